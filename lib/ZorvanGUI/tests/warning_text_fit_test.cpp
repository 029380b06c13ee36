// Every warning of the table, with the longest arguments it is raised with,
// fits where it is shown at 100 % in the console fonts: a status message on
// the strip's one line, an alert in the alert's message label (word-wrapped).
#include "zorvangui_app.h"

#include "Confirmation/View_ConfirmWarning.h"
#include "View_SystemMessage.h"
#include "ZorvanGUIResources.h"

#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "gui_View.h"
#include "wmsg_WarningManager.h"
#include "wmsg_WarningMessageTable.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

// The arguments each warning is raised with, as many combinations as tell
// the longest text; a warning not named here is taken with "888" for each
// of its places (scene numbers, counts, channel numbers).
const std::map<std::string, std::vector<Arguments>>& wtfKnownArguments()
{
    static const std::vector<std::string> backups = {"Current", "CurrentList", "CurrentUnloadable", "System"};
    static const std::vector<std::string> reasons = {"Access Denied", "Storage Full", "Folder Missing", "File Busy",
                                                     "Write Error"};
    static const std::map<std::string, std::vector<Arguments>> known = [] {
        std::map<std::string, std::vector<Arguments>> m;
        for (const std::string& b : backups) {
            for (const std::string& r : reasons) {
                m["WMID_BACKUP_WRITE_ERROR"].push_back({b, r});
            }
        }
        for (const std::string& r : reasons) {
            m["WMID_DATA_FOLDER_UNWRITABLE"].push_back({r});
        }
        m["WMID_SETTINGS_WRITE_ERROR"] = {{"Access Denied"}, {"Format Error"}, {"Not a Regular File"}};
        m["WMID_INTERRUPTED_OP_RECOVERED"] = {{"Project Load", "Finished"}, {"Project Save", "Discarded"}};
        m["WMID_LIST_FILES_TAKEN_BACK"] = {{"Scene", "99999"}};
        m["WMID_LAYOUT_CONVERTED"] = {{"Backup CurrentUnloadable", "99999"}, {"Backups", "99999"}};
        m["WMID_LAYOUT_REFUSED"] = {{"Backup CurrentUnloadable"}, {"Backups"}};
        return m;
    }();
    return known;
}

// The texts of a row as the manager makes them: each argument (a text) in
// place of its "%<number>", the whole cut to the manager's 100 characters.
std::vector<std::string> wtfTexts(const WMSG::WarningMessageEntry& row)
{
    std::vector<Arguments> sets;
    const auto known = wtfKnownArguments().find(row.identifier);
    if (known != wtfKnownArguments().end()) {
        sets = known->second;
    } else {
        sets = {{"888", "888", "888"}};
    }
    std::vector<std::string> texts;
    for (const Arguments& set : sets) {
        std::string text = row.messageTemplate;
        for (std::size_t i = 0; i < set.size() && i < 3; ++i) {
            const std::string place = "%" + std::to_string(i + 1);
            const std::size_t at = text.find(place);
            if (at != std::string::npos) {
                text.replace(at, place.size(), set[i]);
            }
        }
        texts.push_back(text.substr(0, WMSG::WMSG_TEXT_MAX));
    }
    return texts;
}

class WarningTextFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        if (!ZgTest::consoleFontsLoaded()) {
            GTEST_SKIP() << "console fonts not built (fonts-mplus missing)";
        }
        // The font as the console's start registers it.
        const QFontInfo info(ZORVAN::consoleFont(12));
        ASSERT_TRUE(info.family().startsWith(QLatin1String("M+ 1c"))) << info.family().toStdString();
    }
};

TEST_F(WarningTextFit, EveryWarningFitsTheStripOrTheAlert)
{
    // The alert's message label as the alert lays it out.
    UIWidgets::ViewInfo info(QStringLiteral("LayerConfirmation"), QStringLiteral("View_ConfirmWarning"));
    ZORVAN::View_ConfirmWarning alert(&info, nullptr);
    const UIWidgets::PALabel* label = alert.messageLabel();
    ASSERT_NE(label, nullptr);
    const QRect alertArea = label->rect();
    const QRect stripArea = ZORVAN::View_SystemMessage::textArea();
    const QFontMetrics metrics(ZORVAN::consoleFont(12));

    std::uint32_t count = 0;
    const WMSG::WarningMessageEntry* rows = WMSG::warningMessageTable(&count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const WMSG::WarningMessageEntry& row = rows[i];
        if (row.identifier == nullptr || row.messageTemplate == nullptr) {
            continue;
        }
        for (const std::string& text : wtfTexts(row)) {
            SCOPED_TRACE(std::string(row.identifier) + ": " + text);
            const QString shown = QString::fromUtf8(text.c_str());
            if (row.category < 10) {
                EXPECT_LE(metrics.horizontalAdvance(shown), stripArea.width());
                EXPECT_LE(metrics.height(), stripArea.height());
            } else {
                const QRect needed =
                    metrics.boundingRect(QRect(0, 0, alertArea.width(), INT_MAX / 2),
                                         label->alignment() | Qt::TextWordWrap, shown);
                EXPECT_LE(needed.width(), alertArea.width());
                EXPECT_LE(needed.height(), alertArea.height());
            }
        }
    }
}

}  // namespace
