// The scene keyboard on the console screen over scene lists in a temporary
// folder and the QZ6 memory: a scene stored, retitled and recalled through
// the keyboard and the scene confirmation (asserted on the scene files and
// the selected scene), the fade time typed on the keypad, the limits of the
// boxes, the refusals, and the focus walking between the fields.

#include "Keyboard/tests/keyboard_views_test_support.h"
#include "Service/tests/scene_lists_test_support.h"

#include "Confirmation/View_ConfirmScene.h"
#include "Keyboard/View_KeyboardScene.h"
#include "Service/SceneItemCacheList.h"

#include "ZorvanMMSLinkControl.h"

#include <QApplication>
#include <QClipboard>

namespace {

using ZORVAN::SceneItemCacheList;
using ZORVAN::View_KeyboardScene;
using ZORVAN::ZorvanChInfo;

constexpr const char* kSkbSelectedScene = "/ConsoleSetup/Scene:0/SelectedScene:0";
constexpr const char* kSkbStoreConfirmation = "/ConsoleSetup/Preference:0/Confirmation:0/Store:0";

class SceneKeyboard : public KeyboardTest::KeyboardViewTest {
protected:
    void SetUp() override
    {
        KeyboardViewTest::SetUp();
        lists = std::make_unique<SceneTest::SceneLists>();
        ASSERT_TRUE(lists->ready);
        screen->add<View_KeyboardScene>("LayerIncoming", "View_KeyboardScene");
        screen->add<ZORVAN::View_ConfirmScene>("LayerConfirmation", "View_ConfirmScene", false);
        screen->record("LayerLibrary", "View_ServiceFadeTime");
        screen->record("LayerMain", "View_Overview");
        show();
        write(kSkbStoreConfirmation, HVariant(std::int32_t(0)));
        writeText(kSkbSelectedScene, "A00");
        writeText("/Setup/Scene:0/LastScene:0", "");
    }
    void TearDown() override
    {
        lists.reset();
        KeyboardViewTest::TearDown();
    }
    View_KeyboardScene* openStore(const char* number, const char* title = "", std::int32_t bank = 0)
    {
        return openKeyboard<View_KeyboardScene>(
            "View_KeyboardScene", {{QStringLiteral("_Mode"), true},
                                   {QStringLiteral("_Bank"), QVariant::fromValue(SceneItemCacheList::toBank(bank))},
                                   {QStringLiteral("_Number"), QLatin1String(number)},
                                   {QStringLiteral("_Title"), QLatin1String(title)},
                                   {QStringLiteral("_Comment"), QString()}});
    }
    View_KeyboardScene* openEdit(const char* number, const MMSFUNC::ListItemHandle& handle, const char* title)
    {
        return openKeyboard<View_KeyboardScene>("View_KeyboardScene",
                                                {{QStringLiteral("_Mode"), false},
                                                 {QStringLiteral("_Bank"), 0},
                                                 {QStringLiteral("_Number"), QLatin1String(number)},
                                                 {QStringLiteral("_Title"), QLatin1String(title)},
                                                 {QStringLiteral("_Comment"), QStringLiteral("c")},
                                                 {QStringLiteral("_Handle"), QVariant::fromValue(handle)}});
    }
    static void focusBox(ZORVAN::Widget_LineEdit* box)
    {
        box->lineEdit()->editor()->setFocus();
        box->lineEdit()->editor()->selectAll();
    }
    QString itemTitle(std::uint32_t bank, const char* number)
    {
        const MMSFUNC::ListItemHandle h =
            SceneItemCacheList::findHandleByLabel(HVariant(number, static_cast<int>(std::strlen(number)) + 1));
        HVariant v;
        if (!h.isValid() || hlib_failed(lists->list(bank)->getValue(h, "Info/Title", nullptr, 0, v, 0))) {
            return QString();
        }
        return QString::fromUtf8(v.toString());
    }
    void pressOk(View_KeyboardScene* kb)
    {
        QTest::mouseClick(kb->okButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        settle();
        deliver();
    }

    std::unique_ptr<SceneTest::SceneLists> lists;
};

TEST_F(SceneKeyboard, StoredRetitledAndRecalledThroughKeyboardAndConfirmation)
{
    // Stored at once while the console asks no question.
    View_KeyboardScene* kb = openStore("A03", "Intro");
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->titleLabel()->text(), QStringLiteral(":/Service/Scene/scn_ttl_keyboard"));
    EXPECT_TRUE(infoOf("View_KeyboardScene")->property(QStringLiteral("_StoreMode")).toBool());
    focusBox(kb->titleEdit());
    EXPECT_TRUE(kb->keyboard()->isVisible());
    EXPECT_FALSE(kb->keypad()->isVisible());
    type(kb->keyboard(), QStringLiteral("verse 1"));
    EXPECT_EQ(kb->titleEdit()->text(), QStringLiteral("verse 1"));
    pressOk(kb);
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    EXPECT_EQ(lists->files("BankA").size(), 1);
    EXPECT_EQ(itemTitle(0, "A03"), QStringLiteral("verse 1"));
    EXPECT_EQ(warnings->count("WMID_STORED_SCENE"), 1);

    // Asked first: the keyboard stays under the question, the confirmation
    // stores, selects the scene and closes both.
    write(kSkbStoreConfirmation, HVariant(std::int32_t(1)));
    kb = openStore("B07", "", 1);
    ASSERT_NE(kb, nullptr);
    focusBox(kb->titleEdit());
    type(kb->keyboard(), QStringLiteral("chorus"));
    pressOk(kb);
    EXPECT_EQ(layerView("LayerIncoming"), QStringLiteral("View_KeyboardScene"));
    ASSERT_EQ(layerView("LayerConfirmation"), QStringLiteral("View_ConfirmScene"));
    auto* confirm = screen->view<ZORVAN::View_ConfirmScene>("View_ConfirmScene");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->message(), QStringLiteral("Store to Scene Memory #B07?"));
    QTest::mouseClick(confirm->okButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitFor([this] { return layerView("LayerConfirmation").isEmpty(); }, 20000));
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    deliver();
    EXPECT_EQ(lists->files("BankB").size(), 1);
    EXPECT_EQ(itemTitle(1, "B07"), QStringLiteral("chorus"));
    EXPECT_EQ(readText(kSkbSelectedScene), QStringLiteral("B07"));

    // Retitled in edit mode.
    const MMSFUNC::ListItemHandle a03 = SceneItemCacheList::findHandleByLabel(HVariant("A03", 4));
    ASSERT_TRUE(a03.isValid());
    kb = openEdit("A03", a03, "verse 1");
    ASSERT_NE(kb, nullptr);
    EXPECT_FALSE(kb->isStoreMode());
    focusBox(kb->titleEdit());
    type(kb->keyboard(), QStringLiteral("bridge"));
    pressOk(kb);
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    EXPECT_EQ(itemTitle(0, "A03"), QStringLiteral("bridge"));
    EXPECT_EQ(warnings->count("WMID_GENERIC_DONE"), 1);
    EXPECT_EQ(lists->files("BankA").size(), 1);

    // Recalled through the confirmation.
    ASSERT_TRUE(lists->startDeviceControl());
    ASSERT_EQ(open("View_ConfirmScene", {{QStringLiteral("_Mode"), QStringLiteral("recall")},
                                         {QStringLiteral("_Bank"), 0},
                                         {QStringLiteral("_Number"), QStringLiteral("A03")},
                                         {QStringLiteral("_Handle"), QVariant::fromValue(a03)}}),
              0u);
    confirm = screen->view<ZORVAN::View_ConfirmScene>("View_ConfirmScene");
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->okButton(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitFor([this] { return layerView("LayerConfirmation").isEmpty(); }, 20000));
    ASSERT_TRUE(lists->deviceControl->waitRecalls(1));
    deliver();
    EXPECT_EQ(readText(kSkbSelectedScene), QStringLiteral("A03"));
}

TEST_F(SceneKeyboard, TypedFadeTimesAreWrittenInMillisecondsOnTheParametersStep)
{
    struct Row {
        const char* typed;
        std::uint32_t ms;
    };
    const Row rows[] = {{"7", 7000}, {"1.5", 1500}, {"0.25", 200}, {"-3", 0}, {"x", 0},
                        {"25", 25000}, {"100000000000", 60000}, {"", 0}, {"1e3", 60000}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        write(View_KeyboardScene::kFadeTimeAddress, HVariant(std::uint32_t(2500)));
        View_KeyboardScene* kb = openStore("A04", "t");
        ASSERT_NE(kb, nullptr);
        EXPECT_EQ(kb->fadeTimeEdit()->text(), QStringLiteral(" 2.5"));
        EXPECT_FALSE(kb->fadeTimeEdit()->isVisible());
        ASSERT_TRUE(kb->fadeTimeLabel()->isVisible());
        // The fade box: a first press focuses it (the keypad shows), a digit
        // starts a new value.
        QTest::mouseClick(kb->fadeTimeLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        ASSERT_TRUE(kb->fadeTimeLabel()->hasFocus());
        EXPECT_TRUE(kb->keypad()->isVisible());
        EXPECT_FALSE(kb->keyboard()->isVisible());
        const QString typed = QLatin1String(r.typed);
        if (!typed.isEmpty() && typed.at(0).isDigit() && typed.count(QLatin1Char('e')) == 0) {
            type(kb->keypad(), typed);
        } else {
            tap(kb->keypad(), Qt::Key_Backspace);  // opens the value for correction
            ASSERT_TRUE(kb->fadeTimeEdit()->isVisible());
            (void)kb->fadeTimeEdit()->setText(typed);
        }
        ASSERT_TRUE(kb->fadeTimeEdit()->isVisible());
        EXPECT_EQ(kb->fadeTimeEdit()->text(), typed);
        EXPECT_EQ(kb->syncFadeTime(false), 0u);
        EXPECT_EQ(static_cast<std::uint32_t>(read(View_KeyboardScene::kFadeTimeAddress)), r.ms);
        close("LayerIncoming");
        ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    }
    // Stored with the scene, in tenths of a second.
    write(View_KeyboardScene::kFadeTimeAddress, HVariant(std::uint32_t(0)));
    View_KeyboardScene* kb = openStore("A04", "t");
    ASSERT_NE(kb, nullptr);
    QTest::mouseClick(kb->fadeTimeLabel(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    type(kb->keypad(), QStringLiteral("1.5"));
    pressOk(kb);
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    const MMSFUNC::ListItemHandle h = SceneItemCacheList::findHandleByLabel(HVariant("A04", 4));
    ASSERT_TRUE(h.isValid());
    const std::uint32_t indices[2] = {0, 0};
    HVariant v;
    ASSERT_FALSE(hlib_failed(lists->list(0)->getValue(h, "Fading/FadeTime", indices, 2, v, 0)));
    EXPECT_EQ(v.toInt(), 15);
}

TEST_F(SceneKeyboard, TheBoxesKeepTheirLengthsAndBadNamesAreRefused)
{
    View_KeyboardScene* kb = openStore("A06", "");
    ASSERT_NE(kb, nullptr);
    focusBox(kb->titleEdit());
    type(kb->keyboard(), QStringLiteral("abcdefghijklmnopq"));  // 17
    EXPECT_EQ(kb->titleEdit()->text(), QStringLiteral("abcdefghijklmnop"));
    focusBox(kb->commentEdit());
    type(kb->keyboard(), QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789"));  // 36
    EXPECT_EQ(kb->commentEdit()->text().size(), 32);
    // A paste longer than the box allows is refused whole.
    focusBox(kb->titleEdit());
    QApplication::clipboard()->setText(QStringLiteral("a title far longer than sixteen"));
    kb->titleEdit()->lineEdit()->editor()->paste();
    EXPECT_EQ(kb->titleEdit()->text(), QStringLiteral("abcdefghijklmnop"));

    struct Row {
        const char* what;
        QString title;
    };
    const Row rows[] = {{"empty", QString()},
                        {"a NUL inside", QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")},
                        {"a tab inside", QStringLiteral("ab\tcd")}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int before = warnings->count("WMID_INVALID_NAME");
        kb->titleEdit()->lineEdit()->editor()->setText(r.title);
        pressOk(kb);
        EXPECT_EQ(warnings->count("WMID_INVALID_NAME"), before + 1);
        EXPECT_EQ(warnings->texts["WMID_INVALID_NAME"], "Invalid Name!");
        EXPECT_EQ(layerView("LayerIncoming"), QStringLiteral("View_KeyboardScene"));
        ASSERT_TRUE(QTest::qWaitFor([kb] { return kb->okButton()->clickable(); }, 20000));
    }
    EXPECT_TRUE(lists->files("BankA").isEmpty());
}

TEST_F(SceneKeyboard, EditModeRefusesAMissingOrReadOnlyScene)
{
    // No scene to write to: not "Done", and the view stays.
    View_KeyboardScene* kb = openEdit("A08", MMSFUNC::ListItemHandle(), "old");
    ASSERT_NE(kb, nullptr);
    pressOk(kb);
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 1);
    EXPECT_EQ(warnings->count("WMID_GENERIC_DONE"), 0);
    EXPECT_EQ(layerView("LayerIncoming"), QStringLiteral("View_KeyboardScene"));
    close("LayerIncoming");
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));

    ASSERT_EQ(SceneItemCacheList::store(0, "A05", "Five", ""), 0u);
    const MMSFUNC::ListItemHandle h = SceneItemCacheList::findHandleByLabel(HVariant("A05", 4));
    ASSERT_TRUE(h.isValid());
    ASSERT_FALSE(hlib_failed(lists->list(0)->setValue(h, "Info/Protect", nullptr, 0, HVariant(std::uint32_t(1)), 0)));
    kb = openEdit("A05", h, "Six");
    ASSERT_NE(kb, nullptr);
    pressOk(kb);
    EXPECT_EQ(warnings->count("WMID_READONLY_SCENE"), 1);
    EXPECT_EQ(warnings->texts["WMID_READONLY_SCENE"], "SCENE #A05 is Read Only!");
    EXPECT_EQ(itemTitle(0, "A05"), QStringLiteral("Five"));
    EXPECT_EQ(layerView("LayerIncoming"), QStringLiteral("View_KeyboardScene"));
}

TEST_F(SceneKeyboard, ReturnWalksTheFieldsAndTheKeyboardFollowsTheFocus)
{
    write(View_KeyboardScene::kFadeTimeAddress, HVariant(std::uint32_t(3000)));
    View_KeyboardScene* kb = openStore("A09", "x");
    ASSERT_NE(kb, nullptr);
    ASSERT_EQ(kb->focusFirstWidget(), 0u);
    EXPECT_TRUE(kb->titleEdit()->isFocused());
    EXPECT_TRUE(kb->keyboard()->isVisible());
    tap(kb->keyboard(), Qt::Key_Enter);
    EXPECT_TRUE(kb->commentEdit()->isFocused());
    QTest::keyClick(kb->commentEdit()->lineEdit()->editor(), Qt::Key_Return);
    EXPECT_TRUE(kb->fadeTimeLabel()->hasFocus());
    EXPECT_TRUE(kb->keypad()->isVisible());
    // Enter on the fade box opens its value for correction.
    tap(kb->keypad(), Qt::Key_Enter);
    ASSERT_TRUE(kb->fadeTimeEdit()->isVisible());
    EXPECT_TRUE(kb->fadeTimeEdit()->isFocused());
    EXPECT_EQ(kb->fadeTimeEdit()->text(), QStringLiteral(" 3.0"));
    kb->fadeTimeEdit()->lineEdit()->editor()->selectAll();
    type(kb->keypad(), QStringLiteral("4"));
    tap(kb->keypad(), Qt::Key_Enter);  // commits and goes back to Title
    EXPECT_EQ(read(View_KeyboardScene::kFadeTimeAddress), 4000);
    EXPECT_TRUE(kb->titleEdit()->isFocused());
    EXPECT_FALSE(kb->fadeTimeEdit()->isVisible());
    EXPECT_TRUE(kb->fadeTimeLabel()->isVisible());
    EXPECT_TRUE(kb->keyboard()->isVisible());
    // Tab walks the same way.
    QTest::keyClick(kb->titleEdit()->lineEdit()->editor(), Qt::Key_Tab);
    EXPECT_TRUE(kb->commentEdit()->isFocused());
    // Shift on the keyboard turns the encoder into a selection step.
    tap(kb->keyboard(), Qt::Key_Shift);
    EXPECT_TRUE(kb->titleEdit()->lineEdit()->selectionMode);
    tap(kb->keyboard(), Qt::Key_Shift);
    EXPECT_FALSE(kb->titleEdit()->lineEdit()->selectionMode);
    // A slash on the fade box does nothing.
    kb->fadeTimeLabel()->setFocus();
    QTest::keyClick(kb->fadeTimeLabel(), Qt::Key_Slash);
    EXPECT_FALSE(kb->fadeTimeEdit()->isVisible());
}

TEST_F(SceneKeyboard, StoreKeyJumpAndPairing)
{
    // The STORE key's notification acts as OK.
    View_KeyboardScene* kb = openStore("A10", "ten");
    ASSERT_NE(kb, nullptr);
    QVariantMap store{{QStringLiteral("_Command_OK"), QStringLiteral("store")}};
    ASSERT_EQ(gui->notifyView(store, QStringLiteral("LayerIncoming"), QStringLiteral("View_KeyboardScene"), false), 0u);
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    EXPECT_EQ(itemTitle(0, "A10"), QStringLiteral("ten"));

    // The jump button opens the fade-time screen; closing the keyboard
    // closes it again.
    kb = openStore("A12", "twelve");
    QTest::mouseClick(kb->jumpButton(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    settle();
    EXPECT_EQ(layerView("LayerLibrary"), QStringLiteral("View_ServiceFadeTime"));
    const QVariantMap jumped = ZgTest::viewLogs()[QStringLiteral("View_ServiceFadeTime")].opened.back();
    EXPECT_TRUE(jumped.value(QStringLiteral("_StoreMode")).toBool());
    EXPECT_FALSE(jumped.contains(QStringLiteral("_Handle")));
    close("LayerIncoming");
    settle();
    EXPECT_TRUE(layerView("LayerLibrary").isEmpty());
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));

    // Pairing channels in store mode closes it without storing.
    kb = openStore("A13", "thirteen");
    MMSFUNC::FieldCollectionForQZ fields;
    ZORVAN::ZorvanMMSLinkControl link;
    ASSERT_EQ(link.init(&fields), 0u);
    ASSERT_FALSE(hlib_failed(link.pair(ZorvanChInfo(ZorvanChInfo::kMix, 0), ZorvanChInfo(ZorvanChInfo::kMix, 1))));
    deliver();
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    EXPECT_TRUE(itemTitle(0, "A13").isEmpty());
}

TEST_F(SceneKeyboard, OpeningInStoreModeLoadsTheLastScenesFadeSetting)
{
    write(View_KeyboardScene::kFadeTimeAddress, HVariant(std::uint32_t(1200)));
    ASSERT_EQ(SceneItemCacheList::store(1, "B02", "Two", ""), 0u);
    write(View_KeyboardScene::kFadeTimeAddress, HVariant(std::uint32_t(0)));
    writeText("/Setup/Scene:0/LastScene:0", "B02");
    View_KeyboardScene* kb = openStore("A01", "one");
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(read(View_KeyboardScene::kFadeTimeAddress), 1200);
    EXPECT_EQ(kb->fadeTimeEdit()->text(), QStringLiteral(" 1.2"));
    // A last scene that no list holds leaves the setting.
    close("LayerIncoming");
    ASSERT_TRUE(waitClosed(kb, "LayerIncoming"));
    writeText("/Setup/Scene:0/LastScene:0", "Z99");
    write(View_KeyboardScene::kFadeTimeAddress, HVariant(std::uint32_t(300)));
    kb = openStore("A01", "one");
    EXPECT_EQ(read(View_KeyboardScene::kFadeTimeAddress), 300);
    EXPECT_EQ(View_KeyboardScene::fadeTimeMs(QStringLiteral("nan"), 0, 60000, 100), 0u);
    EXPECT_EQ(View_KeyboardScene::fadeTimeMs(QStringLiteral("inf"), 0, 60000, 100), 0u);
}

}  // namespace
