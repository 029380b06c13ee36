// The confirmation base of the console screen: the panel slides up into the
// centre and down again, and its buttons rest for a second after a press.

#include "Confirmation/View_AbstractConfirmation.h"

#include "ZorvanResources.h"
#include "zorvangui_app.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// A confirmation that counts what the base asks of it.
class ProbeConfirmation : public ZORVAN::View_AbstractConfirmation {
public:
    using ZORVAN::View_AbstractConfirmation::View_AbstractConfirmation;
    HResult onOpened() override
    {
        ++opened;
        return 0;
    }
    HResult onClosed() override
    {
        ++closed;
        return 0;
    }
    HResult onDone() override
    {
        ++doneCount;
        return 0;
    }
    HResult onCancel() override
    {
        ++cancelCount;
        return 0;
    }
    int opened = 0;
    int closed = 0;
    int doneCount = 0;
    int cancelCount = 0;
};

class ConfirmationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        (void)ZgTest::consoleApp();
        screen = std::make_unique<QWidget>();
        screen->resize(800, 480);
        view = new ProbeConfirmation(&info, screen.get());
    }
    HResult open()
    {
        QVariantMap args;
        return view->openView(QRect(0, 0, 800, 480), args);
    }
    QPoint panelPos() const { return view->panel()->pos(); }

    UIWidgets::ViewInfo info{QStringLiteral("LayerConfirmation"), QStringLiteral("View_ConfirmWarning")};
    std::unique_ptr<QWidget> screen;
    ProbeConfirmation* view = nullptr;
};

TEST_F(ConfirmationTest, PanelSlidesUpIntoTheCentreAndDownAgainAtEveryOpening)
{
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(open(), 0u);
        // Shown at once, opened only when the panel has arrived.
        EXPECT_FALSE(view->isHidden());
        EXPECT_EQ(view->opened, round - 1);
        EXPECT_GT(panelPos().y(), 134);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->opened == round; }, 20000));
        EXPECT_EQ(panelPos(), QPoint(184, 134));
        EXPECT_EQ(view->message(), QStringLiteral("Message....."));

        // Closing waits for the panel to leave the screen.
        ASSERT_EQ(view->closeView(), 0u);
        EXPECT_EQ(view->closed, round - 1);
        EXPECT_FALSE(view->isHidden());
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->closed == round; }, 20000));
        EXPECT_EQ(panelPos(), QPoint(184, 480));
        EXPECT_TRUE(view->isHidden());
    }
}

TEST_F(ConfirmationTest, ClosedWhileComingUpTheSlideTurnsRound)
{
    ASSERT_EQ(open(), 0u);
    // Part way up: the slide is set there, and the event loop does not run
    // before the close, so it is still coming up, however slow the machine.
    view->slideAnimation()->setCurrentTime(view->slideAnimation()->duration() / 2);
    ASSERT_EQ(view->slideAnimation()->state(), QAbstractAnimation::Running);
    ASSERT_EQ(view->closeView(), 0u);
    EXPECT_EQ(view->slideAnimation()->direction(), QAbstractAnimation::Backward);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->closed == 1; }, 20000));
    // The interrupted opening never completes.
    EXPECT_EQ(view->opened, 0);
    EXPECT_EQ(panelPos().y(), 480);
    // Closing what is closed completes at once.
    EXPECT_EQ(view->closeView(), 0u);
    EXPECT_EQ(view->closed, 2);
    // And opened again it comes up.
    ASSERT_EQ(open(), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->opened == 1; }, 20000));
    EXPECT_EQ(panelPos(), QPoint(184, 134));
}

TEST_F(ConfirmationTest, ButtonsRestForASecondAfterAPressAndCloseActsAsOK)
{
    ASSERT_EQ(open(), 0u);
    screen->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->opened == 1; }, 20000));
    // Mode 0: only Close.
    EXPECT_FALSE(view->closeButton()->isHidden());
    EXPECT_TRUE(view->okButton()->isHidden());
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_EQ(view->doneCount, 1);
    EXPECT_FALSE(view->closeButton()->isEnabled());
    EXPECT_FALSE(view->okButton()->isEnabled());
    EXPECT_FALSE(view->cancelButton()->isEnabled());
    QTest::mouseClick(view->closeButton(), Qt::LeftButton);
    EXPECT_EQ(view->doneCount, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->closeButton()->isEnabled(); }, 20000));
    // Mode 1: Cancel and OK.
    EXPECT_EQ(view->setButtonMode(1), 0u);
    EXPECT_TRUE(view->closeButton()->isHidden());
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(view->cancelCount, 1);
    EXPECT_EQ(view->doneCount, 1);
}

// The answer keys are drawn with their own face in full: a point of the
// face away from the word shows the answer key's picture as it is, and a
// key resting after a press (disabled) shows it faded, unlike the others.
TEST_F(ConfirmationTest, AnswerKeysShowTheirFaceInFullAndFadeOnlyWhileResting)
{
    ASSERT_EQ(ZORVAN::registerResources(), 0u);
    ASSERT_EQ(open(), 0u);
    screen->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->opened == 1; }, 20000));
    QPixmap scratch;
    const QImage face = UIWidgets::GUIResourceCache::instance()
                            .pixmap(scratch, QStringLiteral(":/Common/Confirmation/cfm_bt"))
                            .toImage();
    ASSERT_FALSE(face.isNull());
    // Left of the word, half way down: the face's own fill.
    const QPoint at(12, 25);
    const QColor picture = face.pixelColor(at);
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
               std::abs(a.blue() - b.blue()) <= 6;
    };
    for (int mode : {0, 1}) {
        ASSERT_EQ(view->setButtonMode(mode), 0u);
        const QList<UIWidgets::PAButton*> keys =
            mode == 0 ? QList<UIWidgets::PAButton*>{view->closeButton()}
                      : QList<UIWidgets::PAButton*>{view->cancelButton(), view->okButton()};
        for (UIWidgets::PAButton* key : keys) {
            SCOPED_TRACE(key->objectName().toStdString());
            ASSERT_TRUE(key->isEnabled());
            EXPECT_GE(key->state(), 0);
            const QColor shown = key->grab().toImage().pixelColor(at);
            EXPECT_TRUE(near(shown, picture)) << shown.name().toStdString() << " for " << picture.name().toStdString();
            key->setEnabled(false);
            const QColor resting = key->grab().toImage().pixelColor(at);
            EXPECT_FALSE(near(resting, picture)) << resting.name().toStdString();
            key->setEnabled(true);
        }
    }
}

}  // namespace
