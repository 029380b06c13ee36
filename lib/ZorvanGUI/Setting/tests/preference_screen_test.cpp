// The preference screen built for real over QZ6 and QZ-RACK memory: the
// page widget per menu cell, the ON switches and the radio pair writing
// their parameters, the pull-down texts and lists (placed left of their
// button, kept inside the view, opened on the current value), the help
// language written as its folder's name, the home-key buttons keeping one
// lit, the RTA offset box opening its keyboard, and the rack's page 0.
#include "View_SettingPreference.h"
#include "Widget_SettingPreference.h"

#include "Main/tests/model_pages_test_support.h"
#include "Widget_FocusableLabel.h"
#include "Widget_PopupMenu.h"

#include "ZorvanProductInfo.h"
#include "gui_Debug.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <QDir>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using ZORVAN::View_SettingPreference;
using ZORVAN::Widget_PopupMenu;
using ZORVAN::Widget_SettingPreference;

// Holds text, the name of a help folder, and is therefore read with readText(), while the other
// parameters here are read as numbers.
constexpr const char* kPstLanguage = "/StaticSetup/Preference:0/Help:0/Language:0";
constexpr const char* kPstScale = "/ConsoleSetup/Preference:0/Delay:0/Scale:0";
constexpr const char* kPstFrame = "/ConsoleSetup/Preference:0/Delay:0/Frame:0";
constexpr const char* kPstUsb = "/Setup/Usb_1_2_Output:0/Select:0";
constexpr const char* kPstHomeKey = "/StaticSetup/Preference:0/HomeKey:0/Mode:0";

// Opens the preference view once per test; page() then switches to the page a test needs. Tests
// that click call show() first, while those that call the widget's methods directly do without it.
class PreferenceScreen : public ModelPagesTest::ModelPages {
protected:
    void SetUp() override
    {
        ModelPages::SetUp();
        screen->add<View_SettingPreference>("LayerService", "View_SettingPreference");
        screen->record("LayerIncoming", "View_KeyboardRTAOffset", false);
        ASSERT_FALSE(hlib_failed(gui->openView(QStringLiteral("View_SettingPreference"), QVariantMap(), false)));
        settle();
        view = screen->view<View_SettingPreference>("View_SettingPreference");
        // A fatal failure in SetUp() makes googletest skip the test body, so the tests can use the
        // view without checking it again.
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        // The working directory belongs to the whole process. It goes back before the temporary
        // folder is removed with the fixture, and the model is set again so that the product
        // information no longer refers to the test's help folders.
        if (!m_previousDir.isEmpty()) {
            EXPECT_EQ(chdir(m_previousDir.constData()), 0);
            (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(modelCode());
        }
        ModelPages::TearDown();
    }
    // The help folder holds one sub-folder with a page per language; the
    // product information finds it below the working directory.
    void helpLanguages(const QStringList& languages)
    {
        ASSERT_TRUE(m_tmp.isValid());
        for (const QString& l : languages) {
            ASSERT_TRUE(QDir().mkpath(m_tmp.path() + QStringLiteral("/Help/") + l));
            QFile page(m_tmp.path() + QStringLiteral("/Help/") + l + QStringLiteral("/001.png"));
            // Opening for writing creates the page as an empty file. The folder and the page name
            // are all that is provided; there is no picture inside.
            ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        }
        // Saved before the change of directory, and also the sign for TearDown() that there is
        // something to restore.
        m_previousDir = QDir::currentPath().toLocal8Bit();
        ASSERT_EQ(chdir(QFile::encodeName(m_tmp.path()).constData()), 0);
        // Setting the model again after the change of directory makes the product information look
        // for the languages there. Tests call this before page(2), so the help page is built with
        // the new list.
        ASSERT_FALSE(hlib_failed(ZORVAN::ZorvanProductInfo::getInstance().setModel(modelCode())));
    }
    // Goes through the same selection as a menu cell, then returns whatever page the view holds.
    // The result can be a page with number -1 when the index has none.
    Widget_SettingPreference* page(std::uint32_t index)
    {
        view->selectedCell(index);
        settle();
        return view->pageWidget();
    }
    // Searches the current page only, so the page with the button has to be selected first. A name
    // it does not know gives null.
    UIWidgets::PAButton* button(const char* name)
    {
        return view->pageWidget() != nullptr
                   ? view->pageWidget()->findChild<UIWidgets::PAButton*>(QLatin1String(name))
                   : nullptr;
    }
    QString readText(const char* address)
    {
        return gui->readParameter(address).toString();
    }
    // Releases the entry of that text in the open list.
    void choose(Widget_PopupMenu* popup, const QString& text)
    {
        ASSERT_NE(popup, nullptr);
        for (auto* cell : popup->findChildren<ZORVAN::Widget_PopupMenuCell*>()) {
            // Only a visible entry counts, so the window must have been shown before and the list
            // must be open. If nothing matches, the loop ends in the failure below instead of
            // passing silently.
            if (cell->label() != nullptr && cell->label()->text() == text && cell->isVisible()) {
                click(cell);
                deliver();
                settle();
                return;
            }
        }
        FAIL() << "no entry " << text.toStdString();
    }

    View_SettingPreference* view = nullptr;

private:
    // Each test gets a folder of its own, which QTemporaryDir deletes together with the fixture.
    QTemporaryDir m_tmp;
    QByteArray m_previousDir;
};

// Changes just the model, so the same set-up and helpers run over the rack's memory.
class PreferenceScreenRack : public PreferenceScreen {
protected:
    const char* modelName() const override { return "QZ-RACK"; }
    std::uint32_t modelCode() const override { return ZORVAN::ZorvanProductInfo::kModelQZRack; }
};

TEST_F(PreferenceScreen, EachMenuCellBuildsItsPageOnceAndAnIndexPastThePagesBuildsNothing)
{
    Widget_SettingPreference* first = page(3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->page(), 3);
    EXPECT_EQ(first->geometry(), QRect(380, 74, 396, 322));
    EXPECT_NE(first->findChild<UIWidgets::PAButton*>(QStringLiteral("BtnHomeKeyFader")), nullptr);
    // The selected cell again keeps the page.
    EXPECT_EQ(page(3), first);
    Widget_SettingPreference* other = page(1);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->page(), 1);
    const std::uint32_t breaks = UIWidgets::debugBreakCount();
    // Pages run from 0 to 4, so 5 is the first index without one. The view still holds a widget,
    // but with page number -1 and no child widgets.
    Widget_SettingPreference* none = page(5);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->page(), -1);
    EXPECT_TRUE(none->findChildren<UIWidgets::PAWidget*>().isEmpty());
    // Exactly one debug break may be raised by the unknown index. The line checked next tells
    // which one it was, so a break from another place would not pass for it.
    EXPECT_EQ(UIWidgets::debugBreakCount(), breaks + 1);
    EXPECT_EQ(UIWidgets::lastDebugBreak().line, 152);
}

TEST_F(PreferenceScreen, SwitchesAndTheRadioPairWriteTheirParameters)
{
    show();
    struct Case {
        std::uint32_t page;
        const char* button;
        const char* address;
    };
    const Case cases[] = {
        {0, "BtnAutoChSelectInput", "/ConsoleSetup/Preference:0/AutoSelect:0/Input:0"},
        {0, "BtnAutoChSelectSelCueLink", "/ConsoleSetup/Preference:0/AutoSelect:0/SelCueLink:0"},
        {0, "BtnAutoChSelectMemSelPosForFaderbank", "/ConsoleSetup/Preference:0/FaderBank:0/MemorizeSel:0"},
        {1, "BtnRecall", "/ConsoleSetup/Preference:0/Confirmation:0/Recall:0"},
        {2, "BtnHelpShowAtStartup", "/StaticSetup/Preference:0/Help:0/ShowAtStartup:0"},
        {3, "BtnTapBlink", "/ConsoleSetup/Preference:0/TapBlink:0/On:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_NE(page(c.page), nullptr);
        UIWidgets::PAButton* b = button(c.button);
        ASSERT_NE(b, nullptr);
        // The starting value is read, not assumed: from 0 the first click must give 1, from
        // anything else 0. The second click has to bring the starting value back.
        const std::int32_t before = read(QLatin1String(c.address));
        click(b);
        deliver();
        EXPECT_EQ(read(QLatin1String(c.address)), before != 0 ? 0 : 1);
        click(b);
        deliver();
        EXPECT_EQ(read(QLatin1String(c.address)), before);
    }
    ASSERT_NE(page(4), nullptr);
    const QString level = QStringLiteral("/StaticSetup/Preference:0/TouchPanel:0/EyesightLevel:0");
    // "BtnStand" comes first so that both writes can be seen: the value goes to 1 and then back to
    // 0. Pressing "BtnSit" first might leave a 0 that was there already.
    click(button("BtnStand"));
    deliver();
    EXPECT_EQ(read(level), 1);
    click(button("BtnSit"));
    deliver();
    EXPECT_EQ(read(level), 0);
}

TEST_F(PreferenceScreen, PullDownsShowTheTextOfTheirValue)
{
    show();
    ASSERT_NE(page(4), nullptr);
    struct Case {
        const char* button;
        const char* address;
        std::int32_t value;
        const char* text;
    };
    // Two values per pull-down show that the text follows the parameter when it changes. The
    // values go into memory directly, without the list, so it is the binding of the button that is
    // tested.
    const Case cases[] = {
        {"PopupmenuUSBOutput", kPstUsb, 5, "MTRX 2 Mono"},     {"PopupmenuUSBOutput", kPstUsb, 0, "Ch 1/2 Direct"},
        {"PopupmenuDelayFrame", kPstFrame, 3, "29.97D"},       {"PopupmenuDelayFrame", kPstFrame, 5, "24"},
        {"PopupmenuDelayScale", kPstScale, 2, "ms"},           {"PopupmenuDelayScale", kPstScale, 3, "frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeInt(QLatin1String(c.address), c.value);
        deliver();
        settle();
        ASSERT_NE(button(c.button), nullptr);
        EXPECT_EQ(button(c.button)->text(), QLatin1String(c.text));
    }
}

TEST_F(PreferenceScreen, FrameRateListOpensLeftOfItsButtonOnTheCurrentValueAndWritesTheChosenRate)
{
    show();
    ASSERT_NE(page(4), nullptr);
    writeInt(QLatin1String(kPstFrame), 3);
    deliver();
    UIWidgets::PAButton* frame = button("PopupmenuDelayFrame");
    ASSERT_NE(frame, nullptr);
    click(frame);
    settle();
    Widget_PopupMenu* popup = view->pageWidget()->popup();
    ASSERT_NE(popup, nullptr);
    // Qt clips a child to its parent. As a child of the view, not of the page, the list can reach
    // out to the left of the page's rectangle.
    EXPECT_EQ(popup->parentWidget(), view);
    EXPECT_EQ(popup->items(), (QStringList{"30", "30D", "29.97", "29.97D", "25", "24"}));
    const QRect b(frame->mapTo(view, QPoint(0, 0)), frame->size());
    // Six rows of 40 pixels and 52 for the frame make 240 + 52 = 292.
    EXPECT_EQ(popup->panelRect().size(), QSize(135, 292));
    // QRect::right() is the last column inside the rectangle, so this means that the panel touches
    // the button without a gap or an overlap.
    EXPECT_EQ(popup->panelRect().right(), b.left() - 1);
    // Half of 292 is 146, so the middle of the panel lies 21 pixels below the button's top edge.
    EXPECT_EQ(popup->panelRect().top(), b.top() + 21 - 146);
    EXPECT_EQ(popup->nozzleSide(), 4);
    EXPECT_EQ(popup->table()->selectedIndex(), 3);
    choose(popup, QStringLiteral("25"));
    // In the frame rate list the row number is the stored value: "25" is row 4 and writes 4.
    EXPECT_EQ(read(QLatin1String(kPstFrame)), 4);
    EXPECT_EQ(frame->text(), QStringLiteral("25"));
    // A second list replaces the first.
    view->pageWidget()->showPopup(frame);
    EXPECT_EQ(view->findChildren<Widget_PopupMenu*>().size(), 1);
    // The new list is marked at the rate just chosen, so the mark is read afresh from the
    // parameter at each opening.
    EXPECT_EQ(view->pageWidget()->popup()->table()->selectedIndex(), 4);
}

TEST_F(PreferenceScreen, ListsOfEveryPullDownOpenOnTheirCurrentValue)
{
    ASSERT_NE(page(4), nullptr);
    struct Case {
        const char* button;
        const char* address;
        std::int32_t value;
        int rows;
        int marked;
    };
    // The rows of the delay scale are not in the order of the values: value 3 is row 0 and value 0
    // is row 1. Marking the row with the raw value would fail in both cases.
    const Case cases[] = {{"PopupmenuDelayScale", kPstScale, 0, 4, 1},
                          {"PopupmenuDelayScale", kPstScale, 3, 4, 0},
                          {"PopupmenuUSBOutput", kPstUsb, 7, 8, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        writeInt(QLatin1String(c.address), c.value);
        deliver();
        view->pageWidget()->showPopup(button(c.button));
        Widget_PopupMenu* popup = view->pageWidget()->popup();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->items().size(), c.rows);
        // The panel grows with its rows: 4 give 160 + 52 = 212 pixels and 8 give 320 + 52 = 372.
        EXPECT_EQ(popup->panelRect().height(), c.rows * 40 + 52);
        EXPECT_EQ(popup->table()->selectedIndex(), c.marked);
    }
}

TEST_F(PreferenceScreen, AListNearTheViewsEdgesStaysInsideWithItsNozzleOnTheButton)
{
    ASSERT_NE(page(4), nullptr);
    Widget_SettingPreference* p = view->pageWidget();
    UIWidgets::PAButton* frame = button("PopupmenuDelayFrame");
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* name;
        int pageTop;
        bool nearTop;
    };
    // The button's centre at 137 - 100 = 37 and at view height - 30.
    const Case cases[] = {{"near the top", -100, true}, {"near the bottom", view->height() - 137 - 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Moving the page carries the button with it; x stays at 380, so only the vertical placing
        // of the list is tried.
        p->move(380, c.pageTop);
        p->showPopup(frame);
        Widget_PopupMenu* popup = p->popup();
        ASSERT_NE(popup, nullptr);
        const int centre = frame->mapTo(view, QPoint(0, 0)).y() + frame->height() / 2;
        const QRect panel = popup->panelRect();
        EXPECT_EQ(panel.height(), 292);
        if (c.nearTop) {
            // Centred on the button at 37, the panel would start at 37 - 146 = -109. It is held at
            // 10 instead.
            EXPECT_EQ(panel.top(), 10);
        } else {
            // QRect::bottom() is the last row inside the rectangle, so the panel ends exactly with
            // the view. Centred on the button it would reach past that edge.
            EXPECT_EQ(panel.bottom(), view->height() - 1);
        }
        // The nozzle's position counts from the panel's top, 10 above the
        // button's centre.
        EXPECT_EQ(popup->nozzlePosition(), centre - panel.top() - 10);
    }
}

TEST_F(PreferenceScreen, ASingleHelpLanguageDisablesItsPullDown)
{
    helpLanguages({QStringLiteral("English")});
    writeText(QLatin1String(kPstLanguage), "English");
    ASSERT_NE(page(2), nullptr);
    UIWidgets::PAButton* pull = button("PopupmenuHelpLanguage");
    ASSERT_NE(pull, nullptr);
    EXPECT_FALSE(pull->isEnabled());
    // The four leading blanks belong to the shown text only; the parameter holds the bare folder
    // name.
    EXPECT_EQ(pull->text(), QStringLiteral("    English"));
    // Calling the method directly goes around the disabled button, so the method itself has to
    // refuse to open a list.
    view->pageWidget()->showPopup(pull);
    EXPECT_EQ(view->pageWidget()->popup(), nullptr);
}

// The help language was a choice of two numbers: the folder name chosen
// could not be written.
TEST_F(PreferenceScreen, ChoosingAHelpLanguageWritesItsFolderName)
{
    show();
    helpLanguages({QStringLiteral("English"), QStringLiteral("Japanese")});
    // Must come after helpLanguages(), since the page takes its list of languages from the folders
    // found then.
    ASSERT_NE(page(2), nullptr);
    EXPECT_EQ(view->pageWidget()->helpLanguages(), (QStringList{"English", "Japanese"}));
    UIWidgets::PAButton* pull = button("PopupmenuHelpLanguage");
    ASSERT_NE(pull, nullptr);
    EXPECT_TRUE(pull->isEnabled());
    // The default names no folder: an empty text and no entry marked.
    EXPECT_EQ(readText(kPstLanguage), QString());
    EXPECT_EQ(pull->text(), QString());
    click(pull);
    settle();
    Widget_PopupMenu* popup = view->pageWidget()->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->table()->selectedIndex(), -1);
    choose(popup, QStringLiteral("Japanese"));
    // The folder name is stored as it is, without the blanks that the button puts in front.
    EXPECT_EQ(readText(kPstLanguage), QStringLiteral("Japanese"));
    EXPECT_EQ(pull->text(), QStringLiteral("    Japanese"));
    click(pull);
    settle();
    EXPECT_EQ(view->pageWidget()->popup()->table()->selectedIndex(), 1);
    // Indexes outside the list write nothing; a text naming no folder
    // shows an empty pull-down.
    for (int bad : {-1, 2, 99}) {
        view->pageWidget()->selectHelpLangPopup(bad);
        deliver();
        EXPECT_EQ(readText(kPstLanguage), QStringLiteral("Japanese"));
    }
    writeText(QLatin1String(kPstLanguage), "Klingon");
    deliver();
    EXPECT_EQ(pull->text(), QString());
}

TEST_F(PreferenceScreen, SelectIndexesOutsideTheirTablesWriteNothing)
{
    ASSERT_NE(page(4), nullptr);
    // All three start from valid values. Frame rate 2 and USB output 6 are neither the first nor
    // the last of their tables, so an index that was clamped instead of refused would show as a
    // change.
    writeInt(QLatin1String(kPstScale), 1);
    writeInt(QLatin1String(kPstFrame), 2);
    writeInt(QLatin1String(kPstUsb), 6);
    Widget_SettingPreference* p = view->pageWidget();
    for (int bad : {-1, 8, 1000}) {
        SCOPED_TRACE(bad);
        // The tables differ in length: 4 scales, 6 frame rates and 8 USB outputs. The 8 stands for
        // "one past the end" and is replaced by 4 and 6 for the shorter ones.
        p->selectDelayScalePopup(bad == 8 ? 4 : bad);
        p->selectDelayFramePopup(bad == 8 ? 6 : bad);
        p->selectUsb1_2OutputPopup(bad);
        deliver();
        EXPECT_EQ(read(QLatin1String(kPstScale)), 1);
        EXPECT_EQ(read(QLatin1String(kPstFrame)), 2);
        EXPECT_EQ(read(QLatin1String(kPstUsb)), 6);
    }
    // The first and last rows of each table.
    p->selectDelayScalePopup(0);
    p->selectDelayFramePopup(5);
    p->selectUsb1_2OutputPopup(7);
    deliver();
    // Row 0 of the scale list stores 3, the value shown as "frame"; for the other two tables row
    // and value are the same.
    EXPECT_EQ(read(QLatin1String(kPstScale)), 3);
    EXPECT_EQ(read(QLatin1String(kPstFrame)), 5);
    EXPECT_EQ(read(QLatin1String(kPstUsb)), 7);
    // A button that is no pull-down of the page opens nothing.
    p->showPopup(nullptr);
    p->showPopup(button("BtnStand"));
    EXPECT_EQ(p->popup(), nullptr);
}

// Each press switches one of three lamps, and the resulting combination is written as a mode. From
// mode 5, fader and selected channel, pressing the strip gives all three, which is mode 6.
TEST_F(PreferenceScreen, HomeKeyButtonsWriteTheirModeAndOneStaysLit)
{
    show();
    ASSERT_NE(page(3), nullptr);
    UIWidgets::PAButton* strip = button("BtnHomeKeyCHStrip");
    UIWidgets::PAButton* fader = button("BtnHomeKeyFader");
    UIWidgets::PAButton* selected = button("BtnHomeKeySelectedCh");
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(fader, nullptr);
    ASSERT_NE(selected, nullptr);
    struct Case {
        const char* name;
        std::int32_t mode;
        UIWidgets::PAButton* pressed;
        std::int32_t written;
    };
    const Case cases[] = {
        {"CH Strip and Selected Channel", 0, selected, 4},
        {"Fader and Selected Channel", 1, selected, 5},
        {"all three", 5, strip, 6},
        {"Fader off of all three", 6, fader, 4},
        // The only lit button comes on again and nothing is written.
        {"the only lit one off", 1, fader, 1},
        {"the only lit one off (Selected Channel)", 3, selected, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeInt(QLatin1String(kPstHomeKey), c.mode);
        deliver();
        click(c.pressed);
        deliver();
        settle();
        EXPECT_EQ(read(QLatin1String(kPstHomeKey)), c.written);
        // The expected lamps come from the class's own conversion, which the next test checks
        // against fixed values. Here the point is that the buttons agree with the written mode.
        const std::array<bool, 3> lit = Widget_SettingPreference::homeKeyButtonsFor(c.written);
        EXPECT_EQ(strip->isOn(), lit[0]);
        EXPECT_EQ(fader->isOn(), lit[1]);
        EXPECT_EQ(selected->isOn(), lit[2]);
    }
}

// Needs no screen, because both conversions are static. The lamps are listed in the order strip,
// fader, selected channel.
TEST(PreferenceHomeKeyModes, ModesPastTheTableCountAsFaderAndSelectedChannel)
{
    struct Case {
        std::int32_t mode;
        std::array<bool, 3> lit;
    };
    // From 7 upwards the modes light the same pair as mode 5, while a negative mode lights
    // nothing.
    const Case cases[] = {{0, {true, false, false}}, {4, {true, false, true}}, {6, {true, true, true}},
                          {7, {false, true, true}},  {8, {false, true, true}}, {9, {false, true, true}},
                          {255, {false, true, true}}, {-1, {false, false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(Widget_SettingPreference::homeKeyButtonsFor(c.mode), c.lit);
    }
    // No lamp at all gives mode 0, which by itself lights the strip. Converting there and back
    // does not return the empty combination, so the buttons must not let the last lamp go out.
    EXPECT_EQ(Widget_SettingPreference::homeKeyModeFor({false, false, false}), 0);
}

TEST_F(PreferenceScreen, TheOffsetBoxOpensItsKeyboardOnItsAddress)
{
    ASSERT_NE(page(4), nullptr);
    ZORVAN::Widget_FocusableLabel* box = view->pageWidget()->offsetLabel();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->objectName(), QStringLiteral("RTAOffset"));
    EXPECT_EQ(box->geometry(), QRect(250, 169, 115, 42));
    // Exactly one widget may carry the name, so the focusable box cannot stand on the page beside
    // a second one called the same.
    EXPECT_EQ(view->pageWidget()->findChildren<UIWidgets::PAWidget*>(QStringLiteral("RTAOffset")).size(), 1);
    EXPECT_NE(box->modelData(0), nullptr);
    // The signal is emitted by hand, which tests the connection to the keyboard without the focus
    // and touch handling of the box.
    Q_EMIT box->releasedOnFocus(box);
    settle();
    const ZgTest::ViewLog& keyboard = log("View_KeyboardRTAOffset");
    ASSERT_EQ(keyboard.opened.size(), 1u);
    EXPECT_EQ(keyboard.opened.back().value(QStringLiteral("_MMSAddress")).toString(),
              QStringLiteral("/ConsoleSetup/Preference:0/RTA:0/Offset:0"));
    // Without a box there is no address to edit, so nothing opens and the count stays at 1.
    view->openNumericKeyboard(nullptr);
    settle();
    EXPECT_EQ(keyboard.opened.size(), 1u);
}

// Every page lets the screen's dark background show between its widgets
// (no placeholder picture behind the light captions), and the screen's
// title is in the title font.
TEST_F(PreferenceScreen, PagesPaintNothingBehindTheirCaptionsAndTheTitleIsInTheTitleFont)
{
    ASSERT_NE(view->titleLabel(), nullptr);
    EXPECT_EQ(view->titleLabel()->fontId(), View_SettingPreference::kTitleFont);
    for (std::uint32_t index = 0; index < 5; ++index) {
        SCOPED_TRACE(testing::Message() << "page " << index);
        Widget_SettingPreference* p = page(index);
        ASSERT_NE(p, nullptr);
        QImage image(p->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, so on the transparent image a pixel
        // stays at alpha 0 unless the page or one of its children paints there.
        p->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The bottom left corner holds no widget on any page.
        EXPECT_EQ(qAlpha(image.pixel(20, p->height() - 20)), 0);
        for (auto* caption : p->findChildren<UIWidgets::PALabel*>()) {
            // The colour rule covers labels that have a text and a name starting with "Label";
            // others may have a colour of their own.
            if (!caption->text().isEmpty() && caption->objectName().startsWith(QLatin1String("Label"))) {
                EXPECT_EQ(caption->textColor(), QColor(QStringLiteral("#bebebe"))) << caption->objectName().toStdString();
            }
        }
    }
}

TEST_F(PreferenceScreen, MenuCellTitleFollowsTheSelection)
{
    ZORVAN::Widget_PreferenceMenuCell cell;
    // Declared after the cell and so destroyed before it. A child on the stack has to go first, or
    // the parent would try to delete it.
    UIWidgets::PALabel title(&cell);
    QPaintEvent event(QRect(0, 0, 10, 10));
    for (bool selected : {true, false}) {
        SCOPED_TRACE(selected);
        (void)cell.setSelected(selected);
        // Preset to true, so that the false below proves that the function sets the flag itself
        // and does not merely leave it alone.
        bool consumed = true;
        cell.paintMenuTitle(title, event, consumed);
        EXPECT_FALSE(consumed);
        EXPECT_EQ(title.fontId(), selected ? 13 : 12);
        EXPECT_EQ(title.textColor(), QColor(selected ? "#FFFFFF" : "#808080"));
    }
}

TEST_F(PreferenceScreenRack, InputAndOutputAreGreyedAndOff)
{
    // Both parameters are switched on in memory, so a button that is off on the rack cannot owe
    // that to a stored 0.
    writeInt(QStringLiteral("/ConsoleSetup/Preference:0/AutoSelect:0/Input:0"), 1);
    writeInt(QStringLiteral("/ConsoleSetup/Preference:0/AutoSelect:0/Output:0"), 1);
    ASSERT_NE(page(0), nullptr);
    for (const char* name : {"LabelAutoChSelectInput", "LabelAutoChSelectOutput"}) {
        SCOPED_TRACE(name);
        QWidget* label = view->pageWidget()->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->isEnabled());
    }
    for (const char* name : {"BtnAutoChSelectInput", "BtnAutoChSelectOutput"}) {
        SCOPED_TRACE(name);
        UIWidgets::PAButton* b = button(name);
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->isEnabled());
        EXPECT_FALSE(b->isOn());
        // With no model bound, the greyed button can neither show the stored 1 nor write to the
        // parameter.
        EXPECT_EQ(b->modelData(0), nullptr);
    }
    // The counter-check: a button beside them stays enabled, so only input and output are blocked
    // and not the whole page.
    UIWidgets::PAButton* cue = button("BtnAutoChSelectCueSelLink");
    ASSERT_NE(cue, nullptr);
    EXPECT_TRUE(cue->isEnabled());
}

}  // namespace
