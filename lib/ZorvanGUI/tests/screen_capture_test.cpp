// The screen capture's file, whose name anybody can foresee
// ("screen_<yyMMddhhmmss>.png" in the storage folder): a link laid at that
// name is refused as it stands, never written through, and the refusal is
// told with the file and the reason.
#include "views_test_support.h"

#include "zv_operation_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

class ScreenCaptureTest : public ZvTest::ConsoleTest {
protected:
    void SetUp() override
    {
        ZvTest::ConsoleTest::SetUp();
        screen->add("LayerMain", "View_Overview");
    }
};

TEST_F(ScreenCaptureTest, ALinkAtTheCapturesNameIsRefusedAndWhatItNamesIsUntouched)
{
    const ZvTest::OperationLog log;
    ASSERT_EQ(log.result, 0u);
    QTemporaryDir storage;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(storage.isValid() && elsewhere.isValid());
    const QString victim = QDir(elsewhere.path()).filePath(QStringLiteral("secret"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("another account's own"), 21);
    }
    gui->setCaptureFolder(storage.path());
    open("View_Overview");
    write("/Status/USBStorage:0/ConnectStatus:0", HVariant(std::int32_t(2)));

    // A link at every name the capture can take in the next two minutes.
    constexpr int kSeconds = 120;
    const QDateTime start = QDateTime::currentDateTime();
    QStringList links;
    for (int s = 0; s <= kSeconds; ++s) {
        const QString name =
            QStringLiteral("screen_%1.png").arg(start.addSecs(s).toString(QStringLiteral("yyMMddhhmmss")));
        links << QDir(storage.path()).filePath(name);
        ASSERT_TRUE(QFile::link(victim, links.back()));
    }
    EXPECT_EQ(gui->captureScreen(), 0u);
    if (start.secsTo(QDateTime::currentDateTime()) >= kSeconds) {
        GTEST_SKIP() << "the capture took longer than the names laid";
    }

    EXPECT_TRUE(gui->lastCaptureFile().isEmpty());
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "another account's own");
    for (const QString& link : links) {
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), victim) << link.toStdString();
    }
    // Nothing beside the links, here or beside what they name.
    EXPECT_EQ(QDir(storage.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
              links.size());
    EXPECT_EQ(QDir(elsewhere.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .join(QLatin1Char(' '))
                  .toStdString(),
              "secret");
    const std::vector<std::string> lines = log.linesWith("[E] ");
    ASSERT_EQ(lines.size(), 1u);
    const std::string head =
        "[E] ZorvanGUISystem::captureScreen - cannot save \"" + storage.path().toStdString() + "/screen_";
    // Told as a link at the name, not as "too many levels" of them.
    const std::string tail = std::string(".png\": Is a symbolic link\n");
    EXPECT_EQ(lines.front().rfind(head, 0), 0u) << lines.front();
    EXPECT_TRUE(lines.front().size() > tail.size() &&
                lines.front().compare(lines.front().size() - tail.size(), tail.size(), tail) == 0)
        << lines.front();
}

}  // namespace
