// The editor GUI system and its main window, offscreen: layers, registry,
// canvas geometry, zoom against the screen, the close question.

#include "ZorvanClientGUI.h"
#include "ZorvanClientViewRegistry.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorWindow.h"

#include "editor_test_support.h"

#include "gui_View.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QSet>

#include <gtest/gtest.h>

namespace {

class EditorGUI : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)EdTest::app();
        ZORVAN::ZorvanEditorSeams::reset();
        gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
    }
    void TearDown() override
    {
        gui.reset();
        ZORVAN::ZorvanEditorSeams::reset();
    }
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
};

TEST(ViewRegistry, OneRowPerViewWithTheRegistryLayers)
{
    std::size_t count = 0;
    const ZORVAN::ZorvanViewRow* rows = ZORVAN::editorViewRows(&count);
    ASSERT_EQ(count, 81u);
    QSet<QString> names;
    int nonPersistent = 0;
    int editor = 0;
    for (std::size_t i = 0; i < count; ++i) {
        names.insert(QLatin1String(rows[i].view));
        nonPersistent += rows[i].persistent ? 0 : 1;
        editor += rows[i].editorCourse ? 1 : 0;
    }
    EXPECT_EQ(names.size(), 81);
    EXPECT_TRUE(names.contains(QStringLiteral("View_ConfrimStartupHelp")));
    EXPECT_EQ(nonPersistent, 16);
    EXPECT_EQ(editor, 10);
}

TEST_F(EditorGUI, CoursesLayersAndTheSplash)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gui->courseAt(0)->name(), QStringLiteral("EditorCourse"));
    EXPECT_EQ(gui->courseAt(1)->name(), QStringLiteral("MainCourse"));
    EXPECT_EQ(gui->courseAt(0)->containerWidget(), w->editorArea());
    EXPECT_EQ(gui->courseAt(1)->containerWidget(), w->consoleArea());
    EXPECT_EQ(w->consoleArea()->geometry(), QRect(122, 0, 800, 480));
    EXPECT_FALSE(gui->layer(QStringLiteral("LayerEditorPopup"))->isNull());
    EXPECT_TRUE(gui->layer(QStringLiteral("LayerDiagUpper"))->isNull());
    // The splash is open from the start and is a new object each opening.
    UIWidgets::View* first = gui->currentViewOfLayer(QStringLiteral("LayerLogin"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), QStringLiteral("View_OpeningSplash"));
    QPointer<UIWidgets::View> gone(first);
    EXPECT_EQ(gui->closeView(QStringLiteral("LayerLogin"), QString(), false), 0u);
    EXPECT_EQ(gui->openView(QStringLiteral("View_OpeningSplash"), QVariantMap(), false), 0u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_NE(gui->currentViewOfLayer(QStringLiteral("LayerLogin")), nullptr);
    // The persistent strip is the same object every time.
    ASSERT_EQ(gui->openView(QStringLiteral("View_SystemMessage"), QVariantMap(), false), 0u);
    UIWidgets::View* strip = gui->currentViewOfLayer(QStringLiteral("LayerSysMessage"));
    ASSERT_EQ(gui->closeView(QStringLiteral("LayerSysMessage"), QString(), false), 0u);
    ASSERT_EQ(gui->openView(QStringLiteral("View_SystemMessage"), QVariantMap(), false), 0u);
    EXPECT_EQ(gui->currentViewOfLayer(QStringLiteral("LayerSysMessage")), strip);
}

TEST_F(EditorGUI, TitleNamesProjectModelAndProgram)
{
    const QString title = gui->mainWindow()->windowTitle();
    EXPECT_TRUE(title.startsWith(QStringLiteral("Untitled - "))) << title.toStdString();
    EXPECT_TRUE(title.endsWith(QStringLiteral(" - QZ Editor"))) << title.toStdString();
}

TEST_F(EditorGUI, WideContentCentresTheConsoleArea)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    w->setScreenGeometryOverride(QRect(0, 0, 1920, 1080));
    (void)w->resizeWindow(true);
    w->resize(1480, 700 + w->menuBar()->height());
    EXPECT_EQ(w->consoleArea()->x(), 222);
    EXPECT_EQ(ZORVAN::ZorvanEditorWindow::consoleX(1480), 222);
    EXPECT_EQ(ZORVAN::ZorvanEditorWindow::consoleX(1280), 122);
}

TEST_F(EditorGUI, ZoomAgainstTheScreen)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    w->setScreenGeometryOverride(QRect(0, 0, 1920, 1080));
    EXPECT_EQ(w->setScale(0), 0x80000000u);  // the current factor
    EXPECT_EQ(w->setScale(3), 0x80000000u);
    ASSERT_EQ(w->setScale(2), 0u);
    ASSERT_EQ(w->resizeWindow(true), 0u);
    EXPECT_EQ(w->minimumWidth(), 2560);
    EXPECT_EQ(w->maximumWidth(), 2560);
    EXPECT_FALSE(w->fitsScreen());
    w->resizeWindowDelay();
    QAction* maximize = w->action(QStringLiteral("actionMaximize"));
    ASSERT_NE(maximize, nullptr);
    EXPECT_FALSE(maximize->isEnabled());
    ASSERT_EQ(w->setScale(1), 0u);
    ASSERT_EQ(w->resizeWindow(true), 0u);
    w->resizeWindowDelay();
    EXPECT_EQ(w->minimumWidth(), 1920);
    EXPECT_TRUE(maximize->isEnabled());
}

TEST_F(EditorGUI, CancelInTheCloseQuestionKeepsTheWindow)
{
    ZORVAN::ZorvanClientWindow* w = gui->mainWindow();
    QStringList asked;
    ZORVAN::ZorvanEditorSeams::instance().question = [&](QWidget*, const QString&, const QString& text,
                                                        const QStringList& buttons, int escape) {
        asked << text;
        EXPECT_EQ(buttons.join(',').toStdString(), "Save,Don't Save,Cancel");
        return escape;
    };
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).toStdString(), "Save to a File before Exiting QZ Editor ?");
    // "Save" with no file chosen arms nothing and closes nothing.
    ZORVAN::ZorvanEditorSeams::instance().question = [](QWidget*, const QString&, const QString&, const QStringList&,
                                                       int) { return 0; };
    ZORVAN::ZorvanEditorSeams::instance().saveFile = [](QWidget*, const QString&, const QString&, const QString&) {
        return QString();
    };
    EXPECT_FALSE(w->close());
    EXPECT_EQ(w->followUpAction(), 0);
}

TEST_F(EditorGUI, KeysAndWheel)
{
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(gui->handleKeyCommand(&shifted));
    QKeyEvent bank(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier);
    EXPECT_TRUE(gui->handleKeyCommand(&bank));
    QWheelEvent still(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    EXPECT_TRUE(gui->handleWheel(&still));
    EXPECT_FALSE(still.isAccepted());
}

}  // namespace
