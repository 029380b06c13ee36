// The diagnostic pop-ups pressed through QTest: the answers they signal, the
// focus notification they post to "View_Diag" on "LayerDiag", the
// confirmation that stays open while processing, the message pop-up's types
// and its focus frame, and setters without their children.
#include "views_test_support.h"

#include "Diag/Widget_DiagPopups.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <QImage>
#include <QSignalSpy>

#include <memory>

namespace {

using ZORVAN::DiagPopupType;
using ZORVAN::Widget_DiagPopupConfirm;
using ZORVAN::Widget_DiagPopupJudgment;
using ZORVAN::Widget_DiagPopupMessage;

// Finds a button by its object name, which the pop-ups use as the key to their children. The
// result is null when the child is missing or has been deleted.
UIWidgets::PAButton* button(QWidget* popup, const char* name)
{
    return popup->findChild<UIWidgets::PAButton*>(QLatin1String(name));
}

// Sends press and release directly to the button. The ASSERT leaves this helper only, so after a
// null button the test goes on and fails at its next check.
void click(UIWidgets::PAButton* b)
{
    ASSERT_NE(b, nullptr);
    QTest::mousePress(b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(b, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

// The signals carry std::uint32_t, which the spies must know to record.
void registerSignalTypes()
{
    (void)qRegisterMetaType<std::uint32_t>("std::uint32_t");
    (void)qRegisterMetaType<ZORVAN::DiagPopupType>("ZORVAN::DiagPopupType");
}

// The tests compare the whole map, so an additional key in the notification would fail them too.
const QVariantMap kFocusBack{{QStringLiteral("_Diag_Event"), QStringLiteral("SET_FOCUS_DIAG_VIEW")}};

// The pop-ups live on a plain host window of their own, while a recording "View_Diag" is open in
// the console to receive the focus notification.
class DiagPopups : public ZvTest::ConsoleTest {
protected:
    void SetUp() override
    {
        // Registration has to come before the first QSignalSpy, since a spy cannot record
        // arguments of a type the meta-object system does not know.
        registerSignalTypes();
        ZvTest::ConsoleTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        screen->add("LayerDiag", "View_Diag");
        open("View_Diag");
        settle();
        host = std::make_unique<QWidget>();
        host->resize(800, 480);
        host->show();
        // The tests ask isVisible(), which is true only if the pop-up's parent window is shown as
        // well.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    void TearDown() override
    {
        // The host owns the pop-ups, so they are destroyed here, before the base fixture takes the
        // console down.
        host.reset();
        ZvTest::ConsoleTest::TearDown();
    }
    // Returns a reference into the shared log, so a condition that calls it again while waiting
    // sees entries added meanwhile.
    const std::vector<QVariantMap>& notified() { return ZgTest::viewLogs()[QStringLiteral("View_Diag")].notified; }

    std::unique_ptr<QWidget> host;
};

TEST_F(DiagPopups, CancelOfAConfirmationAnswersHidesAndHandsTheFocusBack)
{
    auto* popup = new Widget_DiagPopupConfirm(host.get());
    EXPECT_TRUE(popup->isHidden());
    // The pop-up covers its whole parent and not just the box it draws.
    EXPECT_EQ(popup->geometry(), host->rect());
    QSignalSpy answers(popup, &Widget_DiagPopupConfirm::signalPopupConfirm);
    // Any pop-up type but 1 hides on "Ok" according to these tests' cases; 2 stands for that
    // ordinary kind here.
    ASSERT_EQ(popup->setConfirmType(2), 0u);
    ASSERT_EQ(popup->setMessage(QStringLiteral("Sure?")), 0u);
    EXPECT_EQ(popup->findChild<UIWidgets::PALabel*>(QStringLiteral("Message"))->text(), QStringLiteral("Sure?"));
    popup->show();
    click(button(popup, "Cancel"));
    ASSERT_EQ(answers.count(), 1);
    // The first argument is the answer, 0 for "Cancel" and 1 for "Ok". The second repeats the type
    // set before, so the receiver knows which question was answered.
    EXPECT_EQ(answers.at(0).at(0).toUInt(), 0u);
    EXPECT_EQ(answers.at(0).at(1).toUInt(), 2u);
    EXPECT_TRUE(popup->isHidden());
    // Posted: it arrives once the event loop runs.
    EXPECT_TRUE(notified().empty());
    ASSERT_TRUE(ZgTest::waitFor([&] { return !notified().empty(); }));
    EXPECT_EQ(notified().back(), kFocusBack);

    // "Ok" of another type answers (1, type) and hides as well.
    popup->show();
    click(button(popup, "Ok"));
    ASSERT_EQ(answers.count(), 2);
    EXPECT_EQ(answers.at(1).at(0).toUInt(), 1u);
    EXPECT_EQ(answers.at(1).at(1).toUInt(), 2u);
    EXPECT_TRUE(popup->isHidden());
}

// Type 1 is the exception: "Ok" signals the answer but leaves the pop-up up, with both buttons off
// so that the request cannot be given twice.
TEST_F(DiagPopups, OkOfTheInitialisationQuestionStaysOpenProcessingWithoutFocusNotice)
{
    auto* popup = new Widget_DiagPopupConfirm(host.get());
    QSignalSpy answers(popup, &Widget_DiagPopupConfirm::signalPopupConfirm);
    ASSERT_EQ(popup->setConfirmType(1), 0u);
    ASSERT_EQ(popup->setMessage(QStringLiteral("Initializing all memories?")), 0u);
    popup->show();
    click(button(popup, "Ok"));
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.at(0).at(0).toUInt(), 1u);
    EXPECT_EQ(answers.at(0).at(1).toUInt(), 1u);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->findChild<UIWidgets::PALabel*>(QStringLiteral("Message"))->text(),
              QStringLiteral("Processing..."));
    EXPECT_FALSE(button(popup, "Ok")->isEnabled());
    EXPECT_FALSE(button(popup, "Cancel")->isEnabled());
    // The notification is posted, so its absence means something only after the event loop has had
    // a turn. Checked right after the click, the log would be empty in either case.
    settle();
    EXPECT_TRUE(notified().empty());
    // The next message enables both again.
    ASSERT_EQ(popup->setMessage(QStringLiteral("Again?")), 0u);
    // setMessage() also undoes the processing state. A pop-up used again therefore needs a new
    // message before its buttons work.
    EXPECT_TRUE(button(popup, "Ok")->isEnabled());
    EXPECT_TRUE(button(popup, "Cancel")->isEnabled());
}

TEST_F(DiagPopups, JudgmentAnswersPassAndFailForItsCommand)
{
    auto* popup = new Widget_DiagPopupJudgment(host.get());
    QSignalSpy answers(popup, &Widget_DiagPopupJudgment::signalPopupResult);
    ASSERT_EQ(popup->setCommandId(49), 0u);
    // One pop-up serves both rounds: hiding it does not use it up, and the command id set once
    // holds for both answers.
    for (const char* name : {"Pass", "Fail"}) {
        popup->show();
        click(button(popup, name));
        EXPECT_TRUE(popup->isHidden()) << name;
    }
    ASSERT_EQ(answers.count(), 2);
    EXPECT_EQ(answers.at(0).at(0).toUInt(), 1u);
    EXPECT_EQ(answers.at(0).at(1).toUInt(), 49u);
    EXPECT_EQ(answers.at(1).at(0).toUInt(), 0u);
    // Each answer posts its own notification, so two presses must give two.
    ASSERT_TRUE(ZgTest::waitFor([&] { return notified().size() == 2; }));
}

TEST_F(DiagPopups, MessageTypesShowOrHideTheButtonAndItsFrame)
{
    auto* popup = new Widget_DiagPopupMessage(host.get());
    QSignalSpy types(popup, &Widget_DiagPopupMessage::signalPopupType);
    QSignalSpy results(popup, &Widget_DiagPopupMessage::signalPopupResult);
    UIWidgets::PAButton* b = button(popup, "Button1");
    ASSERT_NE(b, nullptr);
    auto* base = popup->findChild<UIWidgets::PAWidget*>(QStringLiteral("PopupBase"));
    ASSERT_NE(base, nullptr);
    popup->show();
    // Just left of the button's left edge: the frame's pixel.
    auto framePixel = [&] {
        // The button's geometry is relative to its parent while the picture is that of the base,
        // so the pixel is right only as long as both share one origin.
        const QImage image = base->grab().toImage();
        return image.pixelColor(b->geometry().x() - 1, b->geometry().y() + 10);
    };
    ASSERT_EQ(popup->setPopupType(static_cast<DiagPopupType>(2)), 0u);
    EXPECT_FALSE(b->isHidden());
    EXPECT_EQ(framePixel(), QColor(Qt::magenta));
    ASSERT_EQ(popup->setPopupType(ZORVAN::kDiagPopupNoButton), 0u);
    EXPECT_TRUE(b->isHidden());
    EXPECT_EQ(framePixel(), QColor(Qt::white));
    // An unknown type is refused before anything changes: the stored type and the hidden button
    // stay as the call before left them.
    EXPECT_EQ(popup->setPopupType(static_cast<DiagPopupType>(7)), 0x80000000u);
    EXPECT_EQ(popup->popupType, ZORVAN::kDiagPopupNoButton);
    EXPECT_TRUE(b->isHidden());
    ASSERT_EQ(popup->setPopupType(ZORVAN::kDiagPopupType4), 0u);
    EXPECT_FALSE(b->isHidden());

    ASSERT_EQ(popup->setCommandId(106), 0u);
    ASSERT_EQ(popup->setButtonText(QStringLiteral("BREAK")), 0u);
    EXPECT_EQ(b->text(), QStringLiteral("BREAK"));
    click(b);
    // Type 4 answers through signalPopupType with the type and the command id, and
    // signalPopupResult stays silent.
    ASSERT_EQ(types.count(), 1);
    EXPECT_EQ(types.at(0).at(0).value<DiagPopupType>(), ZORVAN::kDiagPopupType4);
    EXPECT_EQ(types.at(0).at(1).toUInt(), 106u);
    EXPECT_EQ(results.count(), 0);
    EXPECT_TRUE(popup->isHidden());
}

TEST_F(DiagPopups, SettersWithoutTheirChildrenFailAndChangeNothing)
{
    auto* confirm = new Widget_DiagPopupConfirm(host.get());
    // Deleting a child also removes it from its parent, so the setter's lookup finds nothing.
    delete button(confirm, "Ok");
    EXPECT_EQ(confirm->setButtonsDisabled(true), 0x80000000u);
    // The setter fails as a whole: with "Ok" missing it does not disable "Cancel" on its own.
    EXPECT_TRUE(button(confirm, "Cancel")->isEnabled());
    delete confirm->findChild<UIWidgets::PALabel*>(QStringLiteral("Message"));
    EXPECT_EQ(confirm->setMessage(QStringLiteral("x")), 0x80000000u);

    auto* message = new Widget_DiagPopupMessage(host.get());
    delete button(message, "Button1");
    EXPECT_EQ(message->setButtonText(QStringLiteral("BREAK")), 0x80000000u);
    // Setting the type does not depend on the button, unlike setting its text, so it still
    // succeeds.
    EXPECT_EQ(message->setPopupType(ZORVAN::kDiagPopupMeasure), 0u);
    delete message->findChild<UIWidgets::PALabel*>(QStringLiteral("Message"));
    EXPECT_EQ(message->setMessage(QStringLiteral("x")), 0x80000000u);
}

// Without a "GUISystem" object the pop-up still answers and hides.
TEST(DiagPopupsAlone, AnswerAndHideWithoutAGuiSystem)
{
    (void)ZgTest::consoleApp();
    registerSignalTypes();
    // Checks the premise of this test: a GUI system left over from another test would make it
    // prove nothing.
    ASSERT_EQ(qApp->findChild<QObject*>(QStringLiteral("GUISystem")), nullptr);
    QWidget host;
    host.resize(800, 480);
    auto* popup = new Widget_DiagPopupConfirm(&host);
    QSignalSpy answers(popup, &Widget_DiagPopupConfirm::signalPopupConfirm);
    ASSERT_EQ(popup->setConfirmType(2), 0u);
    host.show();
    popup->show();
    click(button(popup, "Cancel"));
    ASSERT_EQ(answers.count(), 1);
    EXPECT_EQ(answers.at(0).at(1).toUInt(), 2u);
    EXPECT_TRUE(popup->isHidden());
}

}  // namespace
