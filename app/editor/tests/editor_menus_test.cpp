// The main window's menus as a user meets them: each item of a menu has
// its own accelerator letter, File, Setup and Help come back after a load,
// a hand-over and a question, and the zoom offers only what fits the screen.

#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSetting.h"

#include "devctrl_test_support.h"
#include "editor_test_support.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>

namespace {

// The letter after the single "&" of a menu text, lower case; 0 without.
QChar menuMnemonic(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (text.at(i + 1) == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return text.at(i + 1).toLower();
        }
    }
    return QChar();
}

void checkMnemonics(const QString& where, const QList<QAction*>& actions)
{
    std::set<QChar> seen;
    for (QAction* a : actions) {
        if (a->isSeparator()) {
            continue;
        }
        // Choice entries ("30D", "meter", adapter names) carry no letter.
        const QChar m = menuMnemonic(a->text());
        if (m.isNull()) {
            EXPECT_TRUE(a->isCheckable()) << where.toStdString() << ": " << a->text().toStdString();
        }
        EXPECT_TRUE(m.isNull() || seen.insert(m).second) << where.toStdString() << ": " << a->text().toStdString()
                                           << " shares its letter";
        if (a->menu() != nullptr) {
            checkMnemonics(where + QStringLiteral(" > ") + a->text(), a->menu()->actions());
        }
    }
}

class EditorMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(session.result, 0u);
        ZORVAN::ZorvanEditorSeams::instance().networkInterfaces = [] {
            return QVector<ZORVAN::EditorNetworkInterface>();
        };
        setup = std::make_unique<dctest::ProductSetup>(true);
        ASSERT_EQ(setup->loadResult, 0u);
        savedScale = ZORVAN::ZorvanEditorSetting::instance().scaleIndex;
        gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
        system = std::make_unique<ZORVAN::ZorvanClientSystemThread>(0);
    }
    void TearDown() override
    {
        ZORVAN::ZorvanEditorSetting::instance().scaleIndex = savedScale;
        EdTest::endEditor(gui, system, setup);
    }
    bool fileMenuEnabled() const
    {
        ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
        for (const char* name : {"actionFileLoad", "actionFileSave", "actionFileSaveAs", "actionExit"}) {
            QAction* a = w->action(QLatin1String(name));
            if (a == nullptr || !a->isEnabled()) {
                return false;
            }
        }
        QAction* legal = w->action(QStringLiteral("actionLegal"));
        return legal != nullptr && legal->isEnabled() && w->action(QStringLiteral("actionFileLoad"))->shortcut() ==
                                                              QKeySequence(QStringLiteral("Ctrl+O"));
    }

    EdTest::Session session;
    std::uint32_t savedScale = 0;
    std::unique_ptr<dctest::ProductSetup> setup;
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
    std::unique_ptr<ZORVAN::ZorvanClientSystemThread> system;
};

TEST_F(EditorMenus, EveryItemOfAMenuHasItsOwnAcceleratorLetter)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    checkMnemonics(QStringLiteral("menu bar"), w->menuBar()->actions());
    EXPECT_EQ(w->action(QStringLiteral("actionFileSave"))->text(), QStringLiteral("&Save"));
    EXPECT_EQ(w->action(QStringLiteral("actionFileSaveAs"))->text(), QStringLiteral("Save &As"));
}

// A project saved and loaded again through File > Load: once the load has
// ended, File, Setup and Help are usable without a click on the menu bar;
// the same after a file handed over by a second start, and after a load
// question that was cancelled.
TEST_F(EditorMenus, FileSetupAndHelpComeBackAfterALoadAndAHandOver)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    ASSERT_EQ(EdTest::startClient(*gui, *system), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return system->info("MMSState") == 1; }, 120000));
    const QString path = QDir(QString::fromStdString(setup->root)).filePath(QStringLiteral("Menus.qzf"));
    // The signal comes from the device control thread: it is queued to this
    // thread, which alone reads the list.
    QList<QVariantList> finished;
    QObject receiver;
    (void)QObject::connect(
        gui.get(), &ZORVAN::ZorvanClientGUI::notifySaveLoadFinished, &receiver,
        [&finished](uint32_t type, const QString& name, uint32_t result) {
            finished.append(QVariantList{QVariant::fromValue(type), name, QVariant::fromValue(result)});
        },
        Qt::QueuedConnection);
    ASSERT_EQ(w->saveProjectFile(path, QString()), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return !finished.isEmpty(); }, 120000));
    ASSERT_TRUE(QFileInfo::exists(path));
    ASSERT_TRUE(EdTest::waitFor([&] { return fileMenuEnabled(); }, 120000));

    int questions = 0;
    int answer = 1;  // "Don't Save"
    ZORVAN::ZorvanEditorSeams::instance().question = [&](QWidget*, const QString&, const QString&,
                                                        const QStringList&, int) {
        ++questions;
        return answer;
    };
    ZORVAN::ZorvanEditorSeams::instance().openFile = [&](QWidget*, const QString&, const QString&, const QString&) {
        return path;
    };
    struct Step {
        const char* name;
        std::function<void()> run;
        bool loads;
    };
    const Step steps[] = {
        {"File > Load", [&] { w->action(QStringLiteral("actionFileLoad"))->trigger(); }, true},
        {"hand-over", [&] { Q_EMIT w->eventData(path); }, true},
        {"cancelled question",
         [&] {
             answer = 2;
             w->action(QStringLiteral("actionFileLoad"))->trigger();
             answer = 1;
         },
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        finished.clear();
        const int asked = questions;
        step.run();
        EXPECT_EQ(questions, asked + 1);
        if (step.loads) {
            ASSERT_TRUE(EdTest::waitFor([&] { return !finished.isEmpty(); }, 120000));
            EXPECT_EQ(finished.first().at(0).toUInt(), 0u);  // a load
            EXPECT_EQ(finished.first().at(2).toUInt(), 0u);
        }
        EXPECT_TRUE(EdTest::waitFor([&] { return fileMenuEnabled() && gui->inputEnabled(); }, 120000));
    }
}

// Help and the presets page: when no browser takes the address, a message
// says the page could not be opened and gives its address; when one takes
// it, nothing more is said.
TEST_F(EditorMenus, AWebPageThatCannotBeOpenedIsToldWithItsAddress)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    ZORVAN::ZorvanEditorSeams& seams = ZORVAN::ZorvanEditorSeams::instance();
    QStringList asked;
    QStringList messages;
    bool browser = false;
    seams.openUrl = [&](const QString& url) {
        asked << url;
        return browser;
    };
    seams.message = [&](QWidget*, const QString&, const QString& text) { messages << text; };
    for (const char* name : {"actionHelp", "actionPresets"}) {
        SCOPED_TRACE(name);
        QAction* action = w->action(QLatin1String(name));
        ASSERT_NE(action, nullptr);
        for (bool opens : {false, true}) {
            browser = opens;
            asked.clear();
            messages.clear();
            action->trigger();
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked.first().startsWith(QStringLiteral("https://")));
            if (opens) {
                EXPECT_TRUE(messages.isEmpty());
            } else {
                ASSERT_EQ(messages.size(), 1);
                EXPECT_TRUE(messages.first().contains(QStringLiteral("could not be opened")));
                EXPECT_TRUE(messages.first().contains(asked.first())) << messages.first().toStdString();
            }
        }
    }
}

// On a 1920 x 1080 screen 200 % (2560 wide) does not fit: it is not offered,
// a saved 200 % opens at 150 %, and choosing it changes nothing.
TEST_F(EditorMenus, ZoomOffersOnlyWhatFitsTheScreen)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    w->setScreenGeometryOverride(QRect(0, 0, 1920, 1080));
    EXPECT_TRUE(w->scaleFits(0));
    EXPECT_TRUE(w->scaleFits(1));
    EXPECT_FALSE(w->scaleFits(2));
    EXPECT_EQ(w->largestFittingScale(2), 1);
    ZORVAN::ZorvanEditorSetting::instance().scaleIndex = 2;
    ASSERT_EQ(w->applyInitialGeometry(), 0u);
    EXPECT_FLOAT_EQ(w->scaleFactor(), 1.5f);
    w->onMenuWindowShow();
    QAction* zoom200 = w->action(QStringLiteral("actionZoom2"));
    QAction* zoom100 = w->action(QStringLiteral("actionZoom0"));
    ASSERT_NE(zoom200, nullptr);
    ASSERT_NE(zoom100, nullptr);
    EXPECT_FALSE(zoom200->isEnabled());
    EXPECT_TRUE(zoom100->isEnabled());
    w->onMenuWindowSize(zoom200);
    EXPECT_FLOAT_EQ(w->scaleFactor(), 1.5f);
    EXPECT_TRUE(w->action(QStringLiteral("actionZoom1"))->isChecked());
    w->onMenuWindowSize(zoom100);
    EXPECT_FLOAT_EQ(w->scaleFactor(), 1.0f);
    // A large screen offers all three.
    w->setScreenGeometryOverride(QRect(0, 0, 3840, 2100));
    w->onMenuWindowShow();
    EXPECT_TRUE(zoom200->isEnabled());
}

// A zoom that is not offered says why where the user sees it: its menu
// entry's tool tip and status tip give the room it needs and the room the
// screen gives; one that fits has no such reason.
TEST_F(EditorMenus, AZoomNotOfferedTellsWhyInItsEntry)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    w->setScreenGeometryOverride(QRect(0, 0, 1600, 1000));
    (void)w->setScale(0);
    ASSERT_FLOAT_EQ(w->scaleFactor(), 1.0f);
    w->onMenuWindowShow();
    QMenu* zoom = w->findChild<QMenu*>(QStringLiteral("menuZoom"));
    ASSERT_NE(zoom, nullptr);
    EXPECT_TRUE(zoom->toolTipsVisible());
    const int menu = w->menuBar()->height();
    const struct {
        const char* action;
        bool offered;
        QString why;
    } rows[] = {
        {"actionZoom0", true, QString()},
        {"actionZoom1", false,
         QStringLiteral("Zoom 150% needs a screen area of 1920 x %1 pixels; this screen gives 1600 x 1000.")
             .arg(menu + 1050)},
        {"actionZoom2", false,
         QStringLiteral("Zoom 200% needs a screen area of 2560 x %1 pixels; this screen gives 1600 x 1000.")
             .arg(menu + 1400)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.action);
        QAction* a = w->action(QLatin1String(row.action));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->isEnabled(), row.offered);
        EXPECT_EQ(a->statusTip(), row.why);
        if (!row.offered) {
            EXPECT_EQ(a->toolTip(), row.why);
        }
    }
}

}  // namespace
