/*
 * Shows what each user-defined key, knob and the foot switch is assigned, on three tabbed pages,
 * and opens the matching picker screen. A changed assignment only repaints its page; the paint
 * handler of a control's panel then reads the assignment of the selected bank and fills that
 * control's three text lines. Widget tags tie the parts together, because the widgets of one
 * control sit at the same offset in each of their tag rows. A touch on one of them is sent on to
 * the setup button, whose release checks the permission before it opens a view. The widgets must
 * exist before connectControls() runs, and updatePage() keeps m_page in step with the page
 * parameter.
 */
#include "View_SettingUserDefined.h"

#include "UserDefinedLooks.h"
#include "ZorvanWidgetFactory.h"

#include "UserDefined/ZorvanUserDefined.h"
#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace ZORVAN {

namespace {

constexpr const char* kUdsPageAddress = "/ConsoleStatus/GUI:0/View_SettingUserDefined:0/Tab:0/Page:0";

// Parameter slots 1 to 16: the page, the three bank selects, then Function,
// Parameter1, Parameter2 and Option of every key, knob and foot switch (an
// address without indices reports a change of any instance).
const char* const kUdsSlots[16] = {
    kUdsPageAddress,
    "/ConsoleSetup/UserDefinedKeys:0/BankSelect:0",
    "/ConsoleSetup/UserDefinedKnobs:0/BankSelect:0",
    "/ConsoleSetup/FootSwitch:0/BankSelect:0",
    "/ConsoleSetup/UserDefinedKeys/Bank/Key/Function",
    "/ConsoleSetup/UserDefinedKeys/Bank/Key/Parameter1",
    "/ConsoleSetup/UserDefinedKeys/Bank/Key/Parameter2",
    "/ConsoleSetup/UserDefinedKeys/Bank/Key/Option",
    "/ConsoleSetup/UserDefinedKnobs/Bank/Knob/Function",
    "/ConsoleSetup/UserDefinedKnobs/Bank/Knob/Parameter1",
    "/ConsoleSetup/UserDefinedKnobs/Bank/Knob/Parameter2",
    "/ConsoleSetup/UserDefinedKnobs/Bank/Knob/Option",
    "/ConsoleSetup/FootSwitch/Bank/Port/Function",
    "/ConsoleSetup/FootSwitch/Bank/Port/Parameter1",
    "/ConsoleSetup/FootSwitch/Bank/Port/Parameter2",
    "/ConsoleSetup/FootSwitch/Bank/Port/Option",
};

// The tags of one page: its setup buttons and panels (first and count), and
// for touch forwarding the first tags of its five per-control rows of
// widgets (picture, panel, function, parameter 1, parameter 2).
struct UdsPage {
    // Each range starts at its first tag and runs over as many consecutive tags as the page has
    // controls.
    std::uint32_t firstButton;
    std::uint32_t firstPanel;
    std::uint32_t controls;
    std::uint32_t rows[5];
};
// The tags of the three pages do not overlap (keys 8 to 43, knobs 44 to 67, foot switch 68 to 73).
// widgetByTag() relies on this, since it searches all pages and returns the first match.
const UdsPage kUdsKeys = {8, 20, 6, {14, 20, 26, 32, 38}};
const UdsPage kUdsKnobs = {64, 48, 4, {44, 48, 52, 56, 60}};
const UdsPage kUdsFoot = {73, 69, 1, {68, 69, 70, 71, 72}};

// Indexed by m_page, so the order is that of the page containers.
const char* const kUdsTitles[3] = {"USER DEFINED KEYS", "USER DEFINED KNOBS", "FOOT SWITCH"};

// The control of a widget tag of a page; -1 for a tag of no control.
int udsControlOfTag(const UdsPage& page, std::uint32_t tag)
{
    // Tag 33 on the key page falls into the row starting at 32 and gives control 1, the second
    // key. Button tags lie in none of these rows and give -1.
    for (std::uint32_t first : page.rows) {
        if (tag >= first && tag < first + page.controls) {
            return static_cast<int>(tag - first);
        }
    }
    return -1;
}

// Buttons are tested apart from the rows above because they take the touch themselves and get no
// forwarding handler.
bool udsIsButton(const UdsPage& page, std::uint32_t tag)
{
    return tag >= page.firstButton && tag < page.firstButton + page.controls;
}

}  // namespace

// Order matters here: the factory makes the widgets, and connectControls() at the end finds them
// by tag. Running it earlier would leave m_pages empty and connect nothing.
View_SettingUserDefined::View_SettingUserDefined(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractUserSetting(info, parent)
{
    setObjectName(QStringLiteral("View_SettingUserDefined"));
    // The lists serve the picker screens, so a failure is only logged and this screen is still
    // built. If the first build fails, the second is not tried.
    if (hlib_failed(buildUserDefinedChannelLists()) || hlib_failed(buildUserDefinedKnobLists())) {
        qWarning("[W] View_SettingUserDefined: a channel list of the pickers could not be built");
    }
    ZorvanWidgetFactory factory;
    (void)factory.create(this, UserDefinedLooks::overviewTable());
    (void)setTitle(QStringLiteral(":/Setting/Background/stt_ttl_userdefinedcontrols"));
    // Slots count from 1 and the table from 0. The slot numbers are used as literals in the
    // handlers below, so the order of the table must not change.
    for (std::uint32_t slot = 1; slot <= 16; ++slot) {
        (void)setParameterName(QLatin1String(kUdsSlots[slot - 1]), slot, true);
    }
    (void)connectControls();
}

View_SettingUserDefined::~View_SettingUserDefined()
{
    (void)releaseUserDefinedChannelLists();
}

// Tags 2, 3 and 4 map to entries 0, 1 and 2. The range check comes first because a smaller tag
// would wrap in the unsigned subtraction.
UIWidgets::PAWidget* View_SettingUserDefined::pageWidget(std::uint32_t tag) const
{
    return tag >= kKeyPageTag && tag <= kFootPageTag ? m_pages[tag - kKeyPageTag] : nullptr;
}

UIWidgets::PAWidget* View_SettingUserDefined::widgetByTag(std::uint32_t tag) const
{
    for (UIWidgets::PAWidget* page : m_pages) {
        if (page == nullptr) {
            continue;
        }
        // Hidden pages are searched too, so a control's widgets are found whichever page is
        // showing.
        if (UIWidgets::PAWidget* w = page->findChildByTag(tag, 0xFFFFFFFFu)) {
            return w;
        }
    }
    return nullptr;
}

// Gives null as well when the tag belongs to a widget that is not a label.
UIWidgets::PALabel* View_SettingUserDefined::lineByTag(std::uint32_t tag) const
{
    return qobject_cast<UIWidgets::PALabel*>(widgetByTag(tag));
}

std::int32_t View_SettingUserDefined::readSlotValue(std::uint32_t slot) const
{
    return modelData(slot) != nullptr ? intValue(slot) : 0;
}

HResult View_SettingUserDefined::connectControls()
{
    for (std::uint32_t tag = kKeyPageTag; tag <= kFootPageTag; ++tag) {
        m_pages[tag - kKeyPageTag] = findChildByTag(tag, 0xFFFFFFFFu);
    }
    using Mouse = void (View_SettingUserDefined::*)(UIWidgets::PAWidget&, QMouseEvent&, bool&);
    using Paint = void (View_SettingUserDefined::*)(UIWidgets::PAWidget&, QPaintEvent&, bool&);
    // The three tables run parallel to m_pages: entry i holds the tags, the mouse handler and the
    // paint handler of page i.
    const UdsPage* pages[3] = {&kUdsKeys, &kUdsKnobs, &kUdsFoot};
    const Mouse mouse[3] = {&View_SettingUserDefined::mouseEventKeyLabel, &View_SettingUserDefined::mouseEventKnobLabel,
                            &View_SettingUserDefined::mouseEventFootSwLabel};
    const Paint paint[3] = {&View_SettingUserDefined::paintEventKeyTitle, &View_SettingUserDefined::paintEventKnobTitle,
                            &View_SettingUserDefined::paintEventFootSwTitle};
    for (int i = 0; i < 3; ++i) {
        // A page the factory did not make is skipped, and the others still get their connections.
        if (m_pages[i] == nullptr) {
            continue;
        }
        const UdsPage& page = *pages[i];
        for (QObject* child : m_pages[i]->children()) {
            auto* w = qobject_cast<UIWidgets::PAWidget*>(child);
            if (w == nullptr) {
                continue;
            }
            const std::uint32_t tag = w->tag();
            if (udsIsButton(page, tag)) {
                if (auto* button = qobject_cast<UIWidgets::PAButton*>(w)) {
                    (void)connect(button, &UIWidgets::PAButton::released, this,
                                  &View_SettingUserDefined::releaseButtonSetup);
                }
                // A button must not get the mouse handler below. The foot switch handler forwards
                // every touch it receives to the button, so a connected button would be sent its
                // own event again and again.
                continue;
            }
            // Only the panel gets the paint handler, so one paint of the panel refreshes all three
            // lines of its control.
            if (tag >= page.firstPanel && tag < page.firstPanel + page.controls) {
                (void)connect(w, &UIWidgets::PAWidget::delegatePaintEvent, this, paint[i]);
            }
            (void)connect(w, &UIWidgets::PAWidget::delegateMouseEvent, this, mouse[i]);
        }
    }
    return 0;
}

// The geometry is set even when the base class fails. The page argument is applied before
// updatePage(), which also covers an opening without "_TabPage" or with an unchanged page, where
// no change event need follow.
HResult View_SettingUserDefined::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractUserSetting::onOpen(rect, args);
    setGeometry(rect);
    if (hlib_failed(result)) {
        return result;
    }
    // A "_TabPage" that is no page number leaves the page parameter as it
    // is; the screen still opens, on that page.
    (void)applyTabPageArgument(args);
    (void)updatePage();
    return result;
}

HResult View_SettingUserDefined::applyTabPageArgument(const QVariantMap& args)
{
    const auto found = args.constFind(QStringLiteral("_TabPage"));
    if (found == args.constEnd()) {
        return 0;
    }
    bool ok = false;
    const uint page = found->toUInt(&ok);
    if (!ok || modelData(1) == nullptr) {
        return 0x80000000u;
    }
    // The number is written without a range check. A 1 selects the knobs, while a 7 is stored and
    // makes updatePage() hide all three pages.
    return setValue(HVariant(static_cast<std::int32_t>(page)), 1);
}

HResult View_SettingUserDefined::updatePage()
{
    HVariant v;
    if (modelData(1) == nullptr || hlib_failed(value(v, 1)) || !v.isValid()) {
        return 0x80000000u;
    }
    // m_page changes only here, after a successful read. On failure both the number and the
    // visible page stay as they were.
    m_page = v.toInt();
    for (int i = 0; i < 3; ++i) {
        if (m_pages[i] != nullptr) {
            m_pages[i]->setVisible(m_page == i);
        }
    }
    return 0;
}

HResult View_SettingUserDefined::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    // Four slots belong to each kind, in page order: slot 9 gives (9 - 5) / 4 = 1, the knob page.
    // These slots return without calling the base class.
    if (slot >= 5 && slot <= 16) {
        // A change of an assignment repaints only the page that shows its
        // kind.
        const std::int32_t page = static_cast<std::int32_t>((slot - 5) / 4);
        if (page == m_page && m_pages[page] != nullptr) {
            // Updating the page widget also repaints the panels inside it, and their paint
            // handlers read the assignments again. A page that is not showing needs nothing now,
            // as its panels read when they are next painted.
            m_pages[page]->update();
        }
        return 0;
    }
    const HResult result = View_AbstractUserSetting::modelValueChangedEvent(slot, data);
    // The base class handles the change first, then the visible page follows the new value.
    if (slot == 1) {
        (void)updatePage();
    }
    return result;
}

HResult View_SettingUserDefined::title(QString& out) const
{
    // With no valid page, such as before the first updatePage(), the caller's text is left
    // unchanged.
    if (m_page >= 0 && m_page <= 2) {
        out = QLatin1String(kUdsTitles[m_page]);
    }
    return 0;
}

HResult View_SettingUserDefined::saveState(QVariantMap& args) const
{
    // Uses the key that applyTabPageArgument() reads, so passing the saved state to onOpen()
    // brings back the same page.
    args.insert(QStringLiteral("_TabPage"), m_page);
    return 0;
}

// The screen has no widget that should hold the focus, so focus is removed from whatever has it. A
// view that is not the current one refuses, leaving the focus of another view alone.
HResult View_SettingUserDefined::focusFirstWidget()
{
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    if (QWidget* focus = focusWidget()) {
        focus->clearFocus();
    }
    clearFocus();
    return 0;
}

void View_SettingUserDefined::showAssignment(UserDefinedControl control, UserDefinedAssignmentReader& reader,
                                             std::uint32_t bankSlot, int index, std::uint32_t functionTag,
                                             std::uint32_t parameter1Tag, std::uint32_t parameter2Tag)
{
    // Starts as an empty assignment. The result of read() is ignored on purpose, and the labels
    // are then made from whatever the record holds.
    UserDefinedStoredAssignment stored;
    // A control the memory does not have (a damaged bank select) reads as
    // nothing stored.
    (void)reader.read(readSlotValue(bankSlot), index, &stored);
    QString texts[3];
    userDefinedAssignmentLabels(control, stored, &texts[0], &texts[1], &texts[2]);
    // Same order as the texts, so text i goes into the label of tag i. A missing label is skipped
    // without losing the other lines.
    const std::uint32_t tags[3] = {functionTag, parameter1Tag, parameter2Tag};
    for (int i = 0; i < 3; ++i) {
        if (UIWidgets::PALabel* line = lineByTag(tags[i])) {
            (void)line->setText(texts[i]);
        }
    }
}

void View_SettingUserDefined::paintEventKeyTitle(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& handled)
{
    // The subtraction is done on signed numbers so that a tag below 20 turns negative and fails
    // the check. Panel 22 gives key 2, whose lines are the labels 28, 34 and 40.
    const int key = static_cast<int>(widget.tag()) - 20;
    if (key >= 0 && key < 6) {
        const auto k = static_cast<std::uint32_t>(key);
        showAssignment(UserDefinedControl::Key, m_keyReader, 2, key, 26 + k, 32 + k, 38 + k);
    }
    handled = false;
}

void View_SettingUserDefined::paintEventKnobTitle(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& handled)
{
    // Panel 49 gives knob 1 with the labels 53, 57 and 61. The bank comes from slot 3, the bank
    // select of the knobs.
    const int knob = static_cast<int>(widget.tag()) - 48;
    if (knob >= 0 && knob < 4) {
        const auto k = static_cast<std::uint32_t>(knob);
        showAssignment(UserDefinedControl::Knob, m_knobReader, 3, knob, 52 + k, 56 + k, 60 + k);
    }
    handled = false;
}

void View_SettingUserDefined::paintEventFootSwTitle(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                    bool& handled)
{
    // There is a single foot switch, so its index is 0 and its label tags are fixed. The bank
    // comes from slot 4.
    if (widget.tag() == 69) {
        showAssignment(UserDefinedControl::FootSwitch, m_footSwitchReader, 4, 0, 70, 71, 72);
    }
    handled = false;
}

// sendEvent() delivers at once and leaves ownership with the caller. Posting the event instead
// would hand Qt an object that belongs to the running mouse handler.
void View_SettingUserDefined::forwardTouch(QMouseEvent& event, std::uint32_t buttonTag)
{
    if (UIWidgets::PAWidget* button = widgetByTag(buttonTag)) {
        (void)QCoreApplication::sendEvent(button, &event);
    }
}

void View_SettingUserDefined::mouseEventKeyLabel(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& /*handled*/)
{
    // A touch on label 33 gives key 1 and goes to button 9. Widgets outside the rows, such as
    // decoration, forward nothing.
    const int key = udsControlOfTag(kUdsKeys, widget.tag());
    if (key >= 0) {
        forwardTouch(event, kUdsKeys.firstButton + static_cast<std::uint32_t>(key));
    }
}

void View_SettingUserDefined::mouseEventKnobLabel(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& /*handled*/)
{
    const int knob = udsControlOfTag(kUdsKnobs, widget.tag());
    if (knob >= 0) {
        forwardTouch(event, kUdsKnobs.firstButton + static_cast<std::uint32_t>(knob));
    }
}

void View_SettingUserDefined::mouseEventFootSwLabel(UIWidgets::PAWidget& /*widget*/, QMouseEvent& event,
                                                    bool& /*handled*/)
{
    // With one control on the page every connected widget means the same button, so the tag is not
    // looked up.
    forwardTouch(event, kUdsFoot.firstButton);
}

void View_SettingUserDefined::releaseButtonSetup(UIWidgets::PAButton* button)
{
    if (button == nullptr) {
        return;
    }
    ZorvanUserLevelFacade userLevel;
    // The check comes before the tag is examined, so without permission the user gets the notice
    // and no picker opens, whichever button was released.
    if (!userLevel.isFunctionPermitted(kUserDefinedFunction, 0)) {
        (void)userLevel.notifyPermissionDenied();
        return;
    }
    // The offset from the first button becomes "_Index": button 66 opens the knob picker with
    // index 2. The foot switch passes no index, which its picker reads as 0.
    const std::uint32_t tag = button->tag();
    if (udsIsButton(kUdsKeys, tag)) {
        (void)guiSystem()->openView(QStringLiteral("View_SettingUserDefinedKey"),
                                    {{QStringLiteral("_Index"), static_cast<int>(tag - kUdsKeys.firstButton)}}, true);
    } else if (udsIsButton(kUdsKnobs, tag)) {
        (void)guiSystem()->openView(QStringLiteral("View_SettingUserDefinedKnob"),
                                    {{QStringLiteral("_Index"), static_cast<int>(tag - kUdsKnobs.firstButton)}}, true);
    } else if (udsIsButton(kUdsFoot, tag)) {
        (void)guiSystem()->openView(QStringLiteral("View_SettingUserDefinedFootSwitch"), QVariantMap(), true);
    }
}

}  // namespace ZORVAN
