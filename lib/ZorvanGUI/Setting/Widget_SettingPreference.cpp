/*
 * Builds one page of the preference screen from a shared widget table, then finds the page's
 * controls by object name and ties them to model parameters. Releasing a pull-down opens a list
 * beside it; a chosen row is written to the parameter, and modelValueChangedEvent redraws the
 * caption. The PullDown value indexes both the button array and the address array, and adding
 * kSlotHelpLanguage to it gives the parameter slot, so enum, addresses and slots must keep the
 * same order. The three home-key buttons act together as one mode number, converted both ways
 * through a seven-row table.
 */
#include "Widget_SettingPreference.h"

#include "PreferenceTimeLogRowLooks.h"
#include "Widget_FocusableLabel.h"
#include "Widget_PopupMenu.h"
#include "ZorvanGUIResources.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanProductInfo.h"
#include "gui_Debug.h"
#include "gui_PAButton.h"
#include "gui_View.h"

#include <QColor>

#include <algorithm>

namespace ZORVAN {

namespace {

constexpr const char* kWspHelpLanguage = "/StaticSetup/Preference:0/Help:0/Language:0";
constexpr const char* kWspDelayScale = "/ConsoleSetup/Preference:0/Delay:0/Scale:0";
constexpr const char* kWspFrameRate = "/ConsoleSetup/Preference:0/Delay:0/Frame:0";
constexpr const char* kWspUsbOutput = "/Setup/Usb_1_2_Output:0/Select:0";
constexpr const char* kWspHomeKeyMode = "/StaticSetup/Preference:0/HomeKey:0/Mode:0";
constexpr const char* kWspRtaOffset = "/ConsoleSetup/Preference:0/RTA:0/Offset:0";

// CH Strip, Fader, Selected Channel per home-key mode 0-6.
constexpr bool kWspHomeKeyTable[7][3] = {
    {true, false, false}, {false, true, false}, {true, true, false}, {false, false, true},
    {true, false, true},  {false, true, true},  {true, true, true},
};

// The cases are the integer values of PullDown: 1 delay scale, 2 frame rate, 3 USB output.
// HelpLanguage (0) and None (4) have no item table and give null with a count of 0, which callers
// test before indexing.
const SettingMenuItem* wspItems(int which, int& count)
{
    count = 0;
    switch (which) {
    case 1:
        return PreferenceTimeLogRowLooks::delayScaleItems(count);
    case 2:
        return PreferenceTimeLogRowLooks::frameRateItems(count);
    case 3:
        return PreferenceTimeLogRowLooks::usbOutputItems(count);
    default:
        return nullptr;
    }
}

// The search starts at the parent, so the widget itself is never the result. A null widget, or one
// without a View above it, gives null.
UIWidgets::View* wspEnclosingView(QWidget* widget)
{
    for (QWidget* w = widget != nullptr ? widget->parentWidget() : nullptr; w != nullptr; w = w->parentWidget()) {
        if (auto* view = qobject_cast<UIWidgets::View*>(w)) {
            return view;
        }
    }
    return nullptr;
}

}  // namespace

Widget_SettingPreference::Widget_SettingPreference(QWidget* parent, int page) : UIWidgets::PABase(parent)
{
    setObjectName(QStringLiteral("Widget_SettingPreference"));
    (void)setOpaque(false);
    // The page has no picture of its own: the screen's dark background shows
    // through, under the light captions.
    (void)setBackground(HVariant(std::int32_t(0)), 0, nullptr);
    // This must come before buildPage, which dereferences the result of preferencePage(m_page)
    // without a test. After the early return m_page stays -1 and the button pointers stay null,
    // which makes the refresh methods do nothing.
    if (page < 0 || page >= PreferenceTimeLogRowLooks::kPreferencePageCount) {
        (void)UIWidgets::reportDebugBreak("lib/ZorvanGUI/Setting/widget_SettingPreference", 152);
        return;
    }
    m_page = page;
    buildPage();
}

// m_popup is a QPointer, so a list that has already been destroyed reads as null here and the
// delete has no effect.
Widget_SettingPreference::~Widget_SettingPreference()
{
    // The list lives on the view, which outlives this page.
    delete m_popup.data();
}

Widget_PopupMenu* Widget_SettingPreference::popup() const { return m_popup.data(); }

std::array<bool, 3> Widget_SettingPreference::homeKeyButtonsFor(std::int32_t mode)
{
    if (mode < 0) {
        return {false, false, false};
    }
    // Not a clamp to the last row: mode 9 becomes 5, which lights Fader and Selected Channel,
    // while mode 6 would light all three.
    const std::int32_t m = mode >= 7 ? 5 : mode;
    return {kWspHomeKeyTable[m][0], kWspHomeKeyTable[m][1], kWspHomeKeyTable[m][2]};
}

// The seven rows hold every combination of three buttons except all off, so only that one reaches
// the final return. Its result 0 is also the mode of CH Strip alone, so a caller that must tell
// them apart has to test for all off first, as releaseHomeKeyButton does.
std::int32_t Widget_SettingPreference::homeKeyModeFor(const std::array<bool, 3>& lit)
{
    for (std::int32_t m = 0; m < 7; ++m) {
        if (kWspHomeKeyTable[m][0] == lit[0] && kWspHomeKeyTable[m][1] == lit[1] &&
            kWspHomeKeyTable[m][2] == lit[2]) {
            return m;
        }
    }
    return 0;
}

void Widget_SettingPreference::buildPage()
{
    // The factory has to run first, because each case below looks up the widgets it creates by
    // object name.
    ZorvanWidgetFactory factory;
    (void)factory.create(this, PreferenceTimeLogRowLooks::preferencePage(m_page)->table);
    switch (m_page) {
    case 0:
        if (ZorvanProductInfo::getInstance().getModel(0) == ZorvanProductInfo::kModelQZRack) {
            // On the rack model these controls stay on the page but cannot be used. A name that is
            // not found is skipped.
            for (const char* name : {"LabelAutoChSelectInput", "LabelAutoChSelectOutput"}) {
                if (QWidget* w = findChild<QWidget*>(QLatin1String(name))) {
                    w->setEnabled(false);
                }
            }
            for (const char* name : {"BtnAutoChSelectInput", "BtnAutoChSelectOutput"}) {
                if (auto* b = findChild<UIWidgets::PAButton*>(QLatin1String(name))) {
                    b->setEnabled(false);
                    (void)b->setParameterName(QStringLiteral(""), 0, false);
                    (void)b->setStateLinked(false);
                    (void)b->setState(0, false);
                }
            }
        }
        break;
    case 2:
        (void)listHelpTopics(m_helpLanguages);
        // The language list is filled before this call, because bindPullDown ends in a refresh
        // that looks up the current language in m_helpLanguages and enables the button by the size
        // of that list.
        bindPullDown(PullDown::HelpLanguage, "PopupmenuHelpLanguage");
        break;
    case 3: {
        // The order must match the columns of kWspHomeKeyTable: index i means the same button in
        // m_homeKeys, in the table and in the lit triples.
        const char* const names[3] = {"BtnHomeKeyCHStrip", "BtnHomeKeyFader", "BtnHomeKeySelectedCh"};
        for (int i = 0; i < 3; ++i) {
            m_homeKeys[static_cast<std::size_t>(i)] = findChild<UIWidgets::PAButton*>(QLatin1String(names[i]));
            if (UIWidgets::PAButton* b = m_homeKeys[static_cast<std::size_t>(i)]) {
                (void)connect(b, &UIWidgets::PAButton::released, this,
                              &Widget_SettingPreference::releaseHomeKeyButton);
            }
        }
        (void)setParameterName(QLatin1String(kWspHomeKeyMode), kSlotHomeKeyMode, false);
        // The slot has its address by now, so the stored mode can be read and shown at once. Later
        // changes come through modelValueChangedEvent.
        refreshHomeKeyButtons();
        break;
    }
    case 4: {
        bindPullDown(PullDown::DelayScale, "PopupmenuDelayScale");
        bindPullDown(PullDown::FrameRate, "PopupmenuDelayFrame");
        bindPullDown(PullDown::UsbOutput, "PopupmenuUSBOutput");
        auto* placeholder = findChild<UIWidgets::PAWidget*>(QStringLiteral("RTAOffset"));
        // Without the placeholder offsetLabel() stays null, while the three pull-downs bound above
        // still work.
        if (placeholder == nullptr) {
            break;
        }
        // The table supplies only a placeholder for the offset box. The label takes over its
        // geometry, tag and object name, so these must be read before the placeholder is deleted.
        auto* label = new Widget_FocusableLabel(this);
        label->setGeometry(placeholder->geometry());
        label->setTag(placeholder->tag());
        label->setObjectName(placeholder->objectName());
        (void)label->setFontId(13);
        (void)label->setTextColor(QColor(QStringLiteral("#dadada")));
        (void)label->setValueDisplay(1);
        (void)label->setParameterName(QLatin1String(kWspRtaOffset), 0, true);
        (void)connect(label, &Widget_FocusableLabel::releasedOnFocus, this,
                      &Widget_SettingPreference::requestWeightKeyboard);
        // Deleting at once leaves the label as the bearer of this object name, so a later
        // findChild cannot return the placeholder.
        delete placeholder;
        // Qt keeps a child hidden when it is added to a parent that is already visible, so the
        // label is shown explicitly.
        label->show();
        label->setFocus();
        m_offsetLabel = label;
        break;
    }
    default:
        break;
    }
}

// One index picks the button, the address and the slot: FrameRate is 2, so it uses kAddresses[2]
// and slot 2 + 1 = 3. None would index past the four entries and must not be passed. The slot is
// bound even when the button is not found.
void Widget_SettingPreference::bindPullDown(PullDown which, const char* name)
{
    static const char* const kAddresses[4] = {kWspHelpLanguage, kWspDelayScale, kWspFrameRate, kWspUsbOutput};
    const auto i = static_cast<std::size_t>(which);
    m_pullDowns[i] = findChild<UIWidgets::PAButton*>(QLatin1String(name));
    if (m_pullDowns[i] != nullptr) {
        (void)connect(m_pullDowns[i], &UIWidgets::PAButton::released, this, &Widget_SettingPreference::showPopup);
    }
    (void)setParameterName(QLatin1String(kAddresses[i]), static_cast<std::uint32_t>(i) + kSlotHelpLanguage, false);
    refreshPullDown(which);
}

Widget_SettingPreference::PullDown Widget_SettingPreference::pullDownOf(const UIWidgets::PAButton* button) const
{
    for (std::size_t i = 0; i < m_pullDowns.size(); ++i) {
        // Pull-downs that this page lacks are null in the array, so without the null test a null
        // button would match the first of them.
        if (button != nullptr && m_pullDowns[i] == button) {
            return static_cast<PullDown>(i);
        }
    }
    return PullDown::None;
}

QStringList Widget_SettingPreference::listOf(PullDown which) const
{
    if (which == PullDown::HelpLanguage) {
        return m_helpLanguages;
    }
    QStringList texts;
    int count = 0;
    // None has no item table either, so it ends as an empty list.
    const SettingMenuItem* items = wspItems(static_cast<int>(which), count);
    for (int i = 0; items != nullptr && i < count; ++i) {
        texts << QString::fromLatin1(items[i].text);
    }
    return texts;
}

QString Widget_SettingPreference::currentHelpLanguage() const
{
    HVariant v;
    // No model data, a failed read and a null text all give an empty string, which currentIndexOf
    // turns into -1.
    if (modelData(kSlotHelpLanguage) == nullptr || hlib_failed(value(v, kSlotHelpLanguage))) {
        return QString();
    }
    const char* text = v.toString();
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

int Widget_SettingPreference::currentIndexOf(PullDown which) const
{
    if (which == PullDown::None) {
        return -1;
    }
    if (which == PullDown::HelpLanguage) {
        const QString language = currentHelpLanguage();
        return language.isEmpty() ? -1 : m_helpLanguages.indexOf(language);
    }
    const auto slot = static_cast<std::uint32_t>(which) + kSlotHelpLanguage;
    if (modelData(slot) == nullptr) {
        return -1;
    }
    // The model holds the item's value, not its row, so the row is found by comparing values. A
    // value outside the table gives -1 and thus an empty caption.
    const std::int32_t v = intValue(slot);
    int count = 0;
    const SettingMenuItem* items = wspItems(static_cast<int>(which), count);
    for (int i = 0; items != nullptr && i < count; ++i) {
        if (items[i].value == v) {
            return i;
        }
    }
    return -1;
}

void Widget_SettingPreference::refreshPullDown(PullDown which)
{
    UIWidgets::PAButton* button = which == PullDown::None ? nullptr : m_pullDowns[static_cast<std::size_t>(which)];
    if (button == nullptr) {
        return;
    }
    const int index = currentIndexOf(which);
    const QStringList texts = listOf(which);
    QString text = index >= 0 && index < texts.size() ? texts.at(index) : QString();
    if (which == PullDown::HelpLanguage) {
        if (!text.isEmpty()) {
            text.prepend(QStringLiteral("    "));
        }
        // With one language or none there is nothing to choose; showPopup applies the same limit
        // to every list.
        button->setEnabled(m_helpLanguages.size() > 1);
    }
    button->setText(text);
    button->update();
}

void Widget_SettingPreference::refreshHomeKeyButtons()
{
    // Entries are null on every page but 3, and a partly found set is left alone too, because a
    // mode describes all three buttons together.
    if (std::any_of(m_homeKeys.begin(), m_homeKeys.end(), [](UIWidgets::PAButton* b) { return b == nullptr; })) {
        return;
    }
    // Without model data the mode is -1, which lights none of the buttons.
    const std::int32_t mode = modelData(kSlotHomeKeyMode) != nullptr ? intValue(kSlotHomeKeyMode) : -1;
    const std::array<bool, 3> lit = homeKeyButtonsFor(mode);
    for (std::size_t i = 0; i < 3; ++i) {
        (void)m_homeKeys[i]->setState(lit[i] ? 1 : 0, false);
    }
}

HResult Widget_SettingPreference::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    // The base class handles the event first, and its result is returned whatever the refresh
    // does. A slot whose button is not on this page ends in an early return.
    const HResult result = UIWidgets::PABase::modelValueChangedEvent(slot, data);
    switch (slot) {
    case kSlotHelpLanguage:
        refreshPullDown(PullDown::HelpLanguage);
        break;
    case kSlotDelayScale:
        refreshPullDown(PullDown::DelayScale);
        break;
    case kSlotFrameRate:
        refreshPullDown(PullDown::FrameRate);
        break;
    case kSlotUsbOutput:
        refreshPullDown(PullDown::UsbOutput);
        break;
    case kSlotHomeKeyMode:
        refreshHomeKeyButtons();
        break;
    default:
        break;
    }
    return result;
}

void Widget_SettingPreference::showPopup(UIWidgets::PAButton* pButton)
{
    // The old list goes before any check, so a release that opens nothing still closes it and two
    // lists never exist together.
    delete m_popup.data();
    const PullDown which = pullDownOf(pButton);
    if (which == PullDown::None) {
        return;
    }
    const QStringList texts = listOf(which);
    UIWidgets::View* view = wspEnclosingView(this);
    if (view == nullptr || texts.size() < 2) {
        return;
    }
    // Coordinates are those of the view, on which the list is built. The list's right edge meets
    // the button's left edge: a button at x 400 and 180 wide gives a width of 200 and a left of
    // 200.
    const QPoint p = pButton->mapTo(view, QPoint(0, 0));
    const int width = pButton->width() + 20;
    const int height = std::min(texts.size(), kPopupRows) * Widget_PopupMenu::kRowHeight + 52;
    const int left = p.x() - width;
    // Centres the list on the button: a button at y 300 and 40 high with a list 200 high gives 300
    // + 20 - 100 = 220. The nozzle stays -1 as long as the list need not be moved.
    int top = p.y() + pButton->height() / 2 - height / 2;
    int nozzle = -1;
    // Moved down, the list is no longer centred, so the nozzle gets an explicit offset. For a
    // button at y 30 and 40 high and a list 200 high, top is -50, the nozzle 100 - 50 - 20 = 30,
    // and top becomes 10.
    if (top < 0) {
        nozzle = height / 2 + top - 20;
        top = 10;
    }
    if (top + height > view->height()) {
        top = view->height() - height;
        // The same offset measured from the new top: with a view 600 high, a list 200 high and a
        // button at y 560 and 40 high, top is 400 and the nozzle 560 + 20 - 400 - 10 = 170.
        nozzle = p.y() + pButton->height() / 2 - top - 10;
    }
    auto* popup = new Widget_PopupMenu(view, QRect(left, top, width, height), texts, currentIndexOf(which));
    (void)popup->setNozzle(4, nozzle);
    switch (which) {
    case PullDown::HelpLanguage:
        (void)connect(popup, &Widget_PopupMenu::selected, this, &Widget_SettingPreference::selectHelpLangPopup);
        break;
    case PullDown::DelayScale:
        (void)connect(popup, &Widget_PopupMenu::selected, this, &Widget_SettingPreference::selectDelayScalePopup);
        break;
    case PullDown::FrameRate:
        (void)connect(popup, &Widget_PopupMenu::selected, this, &Widget_SettingPreference::selectDelayFramePopup);
        break;
    // This is UsbOutput, since None has already returned above.
    default:
        (void)connect(popup, &Widget_PopupMenu::selected, this, &Widget_SettingPreference::selectUsb1_2OutputPopup);
        break;
    }
    m_popup = popup;
    (void)popup->popup(true);
}

void Widget_SettingPreference::selectHelpLangPopup(int32_t selectedIndex)
{
    if (selectedIndex < 0 || selectedIndex >= m_helpLanguages.size() || modelData(kSlotHelpLanguage) == nullptr) {
        return;
    }
    // The length passed below includes the terminating zero, so a 7-byte name is written as 8
    // bytes. UTF-8 matches the decoding in currentHelpLanguage.
    const QByteArray text = m_helpLanguages.at(selectedIndex).toUtf8();
    (void)setValue(HVariant(text.constData(), static_cast<int>(text.size()) + 1), kSlotHelpLanguage);
}

// Turns a list row into the item's value and writes that. HelpLanguage has no item table, so it
// would return here without a write; its text goes through selectHelpLangPopup.
void Widget_SettingPreference::writeTableValue(PullDown which, int32_t selectedIndex)
{
    int count = 0;
    const SettingMenuItem* items = wspItems(static_cast<int>(which), count);
    const auto slot = static_cast<std::uint32_t>(which) + kSlotHelpLanguage;
    if (items == nullptr || selectedIndex < 0 || selectedIndex >= count || modelData(slot) == nullptr) {
        return;
    }
    (void)setValue(HVariant(items[selectedIndex].value), slot);
}

// The selected signal carries a row but not its list, so each pull-down has its own slot, chosen
// in showPopup.
void Widget_SettingPreference::selectDelayScalePopup(int32_t selectedIndex)
{
    writeTableValue(PullDown::DelayScale, selectedIndex);
}

void Widget_SettingPreference::selectDelayFramePopup(int32_t selectedIndex)
{
    writeTableValue(PullDown::FrameRate, selectedIndex);
}

void Widget_SettingPreference::selectUsb1_2OutputPopup(int32_t selectedIndex)
{
    writeTableValue(PullDown::UsbOutput, selectedIndex);
}

void Widget_SettingPreference::releaseHomeKeyButton(UIWidgets::PAButton* pButton)
{
    if (std::any_of(m_homeKeys.begin(), m_homeKeys.end(), [](UIWidgets::PAButton* b) { return b == nullptr; })) {
        return;
    }
    // All three states are read, not just that of the released button, because the mode stands for
    // the combination: CH Strip and Selected Channel lit give {true, false, true}, mode 4.
    const std::array<bool, 3> lit = {m_homeKeys[0]->isOn(), m_homeKeys[1]->isOn(), m_homeKeys[2]->isOn()};
    if (!lit[0] && !lit[1] && !lit[2]) {
        // One button always stays lit.
        if (pButton != nullptr) {
            (void)pButton->setState(1, false);
        }
        return;
    }
    if (modelData(kSlotHomeKeyMode) != nullptr) {
        (void)setValue(HVariant(homeKeyModeFor(lit)), kSlotHomeKeyMode);
    }
    // Shows the stored mode again, so the buttons follow the model rather than the press. Without
    // model data this puts all three off.
    refreshHomeKeyButtons();
}

}  // namespace ZORVAN
