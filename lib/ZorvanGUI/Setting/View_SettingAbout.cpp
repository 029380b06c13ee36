/*
 * Shows the version numbers on one page and the licence texts on another, each in its own panel.
 * Slot 0 holds the page number: onOpen writes it, onRefresh and model changes pass it to showPage,
 * while the tabs also show their page directly; m_shownPage remembers which panel to hide next.
 * The version page fills its labels by tag and reveals its detail rows only in the debug state,
 * which holding both corner buttons for kGestureMs inverts. The licence page is painted on demand,
 * limited to the lines inside the scroll area's view.
 */
#include "View_SettingAbout.h"

#include "Widget_ScrollBar.h"
#include "ZorvanWidgetFactory.h"

#include "CSlotSetupUiInfo_QB48K.h"
#include "AbstractThread.h"
#include "ThreadRepository.h"
#include "ZorvanLicences.h"
#include "ZorvanProductInfo.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PAScrollArea.h"
#include "gui_Painting.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;
using UIWidgets::LabelProperty;

HVariant absInt(std::int32_t v) { return HVariant(v); }

// Shared by both tabs and by slot 0 of the view, so they all refer to one page number; a change
// here must reach all of them at once.
constexpr const char* kAbsPageAddress = "/ConsoleStatus/GUI:0/View_SettingAbout:0/Tab:0/Page:0";

// Tab looks: off for any other page, lit at their own.
const ButtonStateProperty kAbsVersionTab = {
    3, true, "Version", 132, 2,
    {{absInt(-1), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_tab_l_off",
      ":/Common/Button/bt_tab_l_off_handled"},
     {absInt(0), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_tab_l_on",
      ":/Common/Button/bt_tab_l_on_handled"}},
    0};
const ButtonStateProperty kAbsLicenseTab = {
    3, true, "License", 132, 2,
    {{absInt(-1), 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_tab_r_off",
      ":/Common/Button/bt_tab_r_off_handled"},
     {absInt(1), 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_tab_r_on",
      ":/Common/Button/bt_tab_r_on_handled"}},
    0};

const FaceProperty kAbsPlain = {absInt(0), 0, nullptr};
const FaceProperty kAbsShadeTop = {absInt(0), 2, ":/Setting/About/about_license_top"};
const FaceProperty kAbsShadeBottom = {absInt(0), 2, ":/Setting/About/about_license_btm"};

const LabelProperty kAbsCaptionMain = {false, 13, "#b4b4b4", 0x81, "Main", absInt(0), 0, nullptr};
const LabelProperty kAbsCaptionDante = {false, 13, "#b4b4b4", 0x81, "Dante", absInt(0), 0, nullptr};
const LabelProperty kAbsValue = {false, 13, "#dfdfdf", 0x81, "", absInt(0), 0, nullptr};
const LabelProperty kAbsBoot = {false, 12, "#b4b4b4", 0x81, "Boot Program", absInt(0), 0, nullptr};
const LabelProperty kAbsKernel = {false, 12, "#b4b4b4", 0x81, "Kernel Program", absInt(0), 0, nullptr};
const LabelProperty kAbsMainProgram = {false, 12, "#b4b4b4", 0x81, "Main Program", absInt(0), 0, nullptr};
const LabelProperty kAbsMainCom = {false, 12, "#b4b4b4", 0x81, "MAINCOM Sheet", absInt(0), 0, nullptr};
const LabelProperty kAbsPic = {false, 12, "#b4b4b4", 0x81, "PIC SubCPU", absInt(0), 0, nullptr};
const LabelProperty kAbsPnc = {false, 12, "#b4b4b4", 0x81, "PNC SubCPU", absInt(0), 0, nullptr};
const LabelProperty kAbsPnfd = {false, 12, "#b4b4b4", 0x81, "PNFD", absInt(0), 0, nullptr};
const LabelProperty kAbsHa = {false, 12, "#b4b4b4", 0x81, "HA", absInt(0), 0, nullptr};
const LabelProperty kAbsColon = {false, 12, "#b4b4b4", 0x84, ":", absInt(0), 0, nullptr};

// The invisible corner buttons of the debug gesture.
const ButtonStateProperty kAbsCorner = {0, false, "", 132, 1,
                                        {{absInt(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr},
                                         {absInt(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
                                        0};

const UIWidgets::ScrollAreaProperty kAbsScrollArea = {2, 50, 200};
const ScrollBarProperty kAbsScrollBar = {nullptr, 2,    {absInt(0), 0, nullptr}, {absInt(0), 0, nullptr}, -1, 0,
                                         true,    1.0f, {absInt(0), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr},
                                         0};

// Fills the three pointers between the geometry and the flags; the tabs put their page address in
// the first of them instead.
#define ABS_NONE nullptr, nullptr, nullptr
// A panel refers to its child table by a bare pointer without a length, so each table has to close
// with this record.
#define ABS_END {kZwEnd, nullptr, 0, 0, 0, 0, 0, ABS_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr}
// The row stores the address of the look, so the argument must name an object that lives as long
// as the table.
#define ABS_LABEL(name, tag, x, y, w, h, look)                                                                   \
    {kZwLabel, name, tag, x, y, w, h, ABS_NONE, false, false, false, nullptr, nullptr, &look, nullptr}

// The tags steer showVersionPage. Labels tagged above 108 belong to the debug state and are hidden
// outside it; 107, 108 and the captions tagged 0 stay visible. Values sit at 107, 108 and 119 to
// 132, captions at 111 to 118 and colons at 133 to 140. A new label therefore needs a tag on the
// right side of 108, and a value also needs a case in the switch.
const ZorvanWidgetDescriptor kAbsVersionRows[] = {
    ABS_LABEL(nullptr, 0, 280, 163, 80, 30, kAbsCaptionMain),
    ABS_LABEL("about_version_system", 107, 371, 163, 350, 30, kAbsValue),
    ABS_LABEL(nullptr, 0, 280, 221, 80, 30, kAbsCaptionDante),
    ABS_LABEL("about_version_dante", 108, 371, 221, 350, 30, kAbsValue),
    // The captions end where the console's do (x 214 and 473) but start a
    // few pixels further left, so that "MAINCOM Sheet" and "PNC SubCPU" fit
    // in our fonts.
    ABS_LABEL("about_version_label_boot", 111, 62, 265, 152, 30, kAbsBoot),
    ABS_LABEL("about_version_label_kernel", 112, 62, 300, 152, 30, kAbsKernel),
    ABS_LABEL("about_version_label_Main", 113, 62, 335, 152, 30, kAbsMainProgram),
    ABS_LABEL("about_version_label_maincon", 114, 62, 370, 152, 30, kAbsMainCom),
    ABS_LABEL(nullptr, 133, 214, 265, 18, 30, kAbsColon),
    ABS_LABEL(nullptr, 134, 214, 300, 18, 30, kAbsColon),
    ABS_LABEL(nullptr, 135, 214, 335, 18, 30, kAbsColon),
    ABS_LABEL(nullptr, 136, 214, 370, 18, 30, kAbsColon),
    ABS_LABEL("about_version_boot", 119, 234, 265, 70, 30, kAbsValue),
    ABS_LABEL("about_version_kernel", 120, 234, 300, 70, 30, kAbsValue),
    ABS_LABEL("about_version_main", 121, 234, 335, 70, 30, kAbsValue),
    ABS_LABEL("about_version_maincon", 122, 234, 370, 70, 30, kAbsValue),
    ABS_LABEL("about_version_label_pic", 115, 351, 265, 122, 30, kAbsPic),
    ABS_LABEL("about_version_label_pnc", 116, 351, 300, 122, 30, kAbsPnc),
    ABS_LABEL("about_version_label_pnfd", 117, 351, 335, 122, 30, kAbsPnfd),
    ABS_LABEL("about_version_label_ha", 118, 351, 370, 122, 30, kAbsHa),
    ABS_LABEL(nullptr, 137, 473, 265, 18, 30, kAbsColon),
    ABS_LABEL(nullptr, 138, 473, 300, 18, 30, kAbsColon),
    ABS_LABEL(nullptr, 139, 473, 335, 18, 30, kAbsColon),
    ABS_LABEL(nullptr, 140, 473, 370, 18, 30, kAbsColon),
    ABS_LABEL("about_version_pic", 123, 493, 265, 70, 30, kAbsValue),
    ABS_LABEL("about_version_pnc", 124, 493, 300, 70, 30, kAbsValue),
    ABS_LABEL("about_version_pnfd1", 125, 493, 335, 55, 30, kAbsValue),
    ABS_LABEL("about_version_pnfd2", 126, 555, 335, 55, 30, kAbsValue),
    ABS_LABEL("about_version_pnfd3", 127, 617, 335, 55, 30, kAbsValue),
    ABS_LABEL("about_version_pnfd4", 128, 680, 335, 55, 30, kAbsValue),
    ABS_LABEL("about_version_ha1", 129, 493, 370, 55, 30, kAbsValue),
    ABS_LABEL("about_version_ha2", 130, 555, 370, 55, 30, kAbsValue),
    ABS_LABEL("about_version_ha3", 131, 617, 370, 55, 30, kAbsValue),
    ABS_LABEL("about_version_ha4", 132, 680, 370, 55, 30, kAbsValue),
    {kZwButton, "modeButtonL", 109, 0, 360, 65, 70, ABS_NONE, true, false, false, nullptr, nullptr, &kAbsCorner,
     nullptr},
    {kZwButton, "modeButtonR", 110, 735, 360, 65, 70, ABS_NONE, true, false, false, nullptr, nullptr, &kAbsCorner,
     nullptr},
    ABS_END,
};

// The shades lie over the edges of the scroll area: the lower one ends at 370 + 48 = 418, exactly
// where the area ends at 128 + 290. They come after it in the table, and the constructor hides
// them both.
const ZorvanWidgetDescriptor kAbsLicenceRows[] = {
    {kZwScrollArea, "about_license_scroll_area", 105, 50, 128, 710, 290, ABS_NONE, true, false, true, nullptr,
     nullptr, &kAbsScrollArea, nullptr},
    {kZwBase, "about_license_shade_top", 0, 0, 127, 800, 12, ABS_NONE, false, false, false, nullptr, nullptr,
     &kAbsShadeTop, nullptr},
    {kZwBase, "about_license_shade_btm", 0, 0, 370, 800, 48, ABS_NONE, false, false, false, nullptr, nullptr,
     &kAbsShadeBottom, nullptr},
    {kZwScrollBar, "about_license_scrollbar", 106, 760, 128, 23, 290, ABS_NONE, true, false, false, nullptr, nullptr,
     &kAbsScrollBar, nullptr},
    ABS_END,
};

// Both panels cover the same rectangle, so one must be hidden before the other is shown.
const ZorvanWidgetDescriptor kAbsPanels[] = {
    {kZwBase, "VersionBase", 102, 0, 0, 800, 430, ABS_NONE, false, false, false, nullptr, nullptr, &kAbsPlain,
     kAbsVersionRows},
    {kZwBase, "LicenseBase", 103, 0, 0, 800, 430, ABS_NONE, false, false, false, nullptr, nullptr, &kAbsPlain,
     kAbsLicenceRows},
    ABS_END,
};

const ZorvanWidgetDescriptor kAbsTabs[] = {
    {kZwButton, "VersionButton", 100, 258, 67, 142, 42, kAbsPageAddress, nullptr, nullptr, true, false, false,
     nullptr, nullptr, &kAbsVersionTab, nullptr},
    {kZwButton, "LicenseButton", 101, 400, 67, 142, 42, kAbsPageAddress, nullptr, nullptr, true, false, false,
     nullptr, nullptr, &kAbsLicenseTab, nullptr},
    ABS_END,
};

#undef ABS_LABEL
#undef ABS_END
#undef ABS_NONE

// Searches all descendants and returns the first match, or null for a null root or an unknown tag.
// Use it only with tags that are unique below the root; 0 is shared by several widgets.
UIWidgets::PAWidget* absChildTagged(QWidget* root, std::uint32_t tag)
{
    if (root == nullptr) {
        return nullptr;
    }
    for (UIWidgets::PAWidget* w : root->findChildren<UIWidgets::PAWidget*>()) {
        if (w->tag() == tag) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace

View_SettingAbout::View_SettingAbout(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSetting(info, parent), m_texts(consoleLicenceTexts())
{
    setObjectName(QStringLiteral("View_SettingAbout"));
    // The panels are created before the tabs because later siblings lie on top: the tabs start at
    // y 67, inside the 800 x 430 area that the panels cover.
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kAbsPanels);
    (void)factory.create(this, kAbsTabs);
    (void)setTitle(QStringLiteral(":/Setting/Background/stt_ttl_about"));
    for (std::uint32_t tag : {100u, 101u}) {
        if (auto* tab = qobject_cast<UIWidgets::PAButton*>(absChildTagged(this, tag))) {
            (void)connect(tab, &UIWidgets::PAButton::released, this, &View_SettingAbout::releaseButton);
        }
    }
    m_versionPage = findChild<UIWidgets::PAWidget*>(QStringLiteral("VersionBase"));
    if (m_versionPage != nullptr) {
        m_versionPage->hide();
        // The gesture needs presses and releases separately, so the corners are followed through
        // their mouse events and not through released.
        for (std::uint32_t tag : {109u, 110u}) {
            if (UIWidgets::PAWidget* corner = absChildTagged(m_versionPage, tag)) {
                (void)connect(corner, &UIWidgets::PAWidget::delegateMouseEvent, this,
                              &View_SettingAbout::versionModeBtnMouseEvent);
            }
        }
    }
    m_licencePage = findChild<UIWidgets::PAWidget*>(QStringLiteral("LicenseBase"));
    if (m_licencePage != nullptr) {
        m_licenceScrollArea = qobject_cast<UIWidgets::PAScrollArea*>(absChildTagged(m_licencePage, 105));
        if (m_licenceScrollArea != nullptr) {
            // The content widget carries no text of its own; paintLicenseContent draws on it
            // whenever it is painted. Its height is the constant kLicenceContentHeight and is not
            // measured from the texts.
            auto* content = new UIWidgets::PAWidget(this);
            content->setObjectName(QStringLiteral("about_license_content"));
            (void)m_licenceScrollArea->setContent(content);
            content->setGeometry(0, 0, m_licenceScrollArea->width(), kLicenceContentHeight);
            (void)connect(content, &UIWidgets::PAWidget::delegatePaintEvent, this,
                          &View_SettingAbout::paintLicenseContent);
            m_licenceScrollArea->kinetic = true;
        }
        m_licenceScrollBar = absChildTagged(m_licencePage, 106);
        // The bar is tied to the scroll area only if the tagged widget really is a
        // Widget_ScrollBar; otherwise the cast gives null and the step is skipped.
        if (auto* bar = qobject_cast<Widget_ScrollBar*>(m_licenceScrollBar.data())) {
            (void)bar->setBuddy(m_licenceScrollArea);
        }
        m_licencePage->hide();
    }
    (void)setParameterName(QLatin1String(kAbsPageAddress), 0, true);
    for (const char* shade : {"about_license_shade_top", "about_license_shade_btm"}) {
        if (QWidget* w = findChild<QWidget*>(QLatin1String(shade))) {
            w->hide();
        }
    }
}

View_SettingAbout::~View_SettingAbout() { stopGesture(); }

// An unbound slot 0 counts as page 0, the version page.
int View_SettingAbout::page() const { return modelData(0) != nullptr ? intValue(0) : 0; }

HResult View_SettingAbout::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractSetting::onOpen(rect, args);
    m_heldModeButtons = 0;
    std::uint32_t value = 0;
    // A missing "_TabPage", or one that does not convert to a number, leaves 0 and so opens the
    // version page.
    const QVariant tab = args.value(QStringLiteral("_TabPage"));
    if (tab.isValid()) {
        bool ok = false;
        const std::uint32_t v = tab.toUInt(&ok);
        if (ok) {
            value = v;
        }
    }
    if (modelData(0) != nullptr) {
        (void)setValue(HVariant(static_cast<std::int32_t>(value)), 0);
    }
    clearFocus();
    return result;
}

HResult View_SettingAbout::onRefresh()
{
    (void)View_AbstractSetting::onRefresh();
    // Must be read before showPage, since showVersionPage decides by this copy which rows to show.
    // The gesture inverts the same copy and does not ask the bridge again.
    m_debugState = getDebugState();
    showPage(page());
    return 0;
}

HResult View_SettingAbout::onClose()
{
    // A gesture broken off by the closing must not switch the debug state
    // later.
    stopGesture();
    if (m_shownPage != nullptr) {
        m_shownPage->hide();
    }
    // With no page remembered, the next opening has nothing to hide and showPage starts afresh.
    m_shownPage = nullptr;
    return View_AbstractSetting::onClose();
}

HResult View_SettingAbout::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    // Takes the page from the event's own data; changes of the other slots concern only the base
    // class.
    if (slot == 0) {
        showPage(data.getValue().toInt());
    }
    return View_AbstractSetting::modelValueChangedEvent(slot, data);
}

// For a page other than 0 and 1 the caller's string stays untouched, although the result is still
// 0.
HResult View_SettingAbout::title(QString& out) const
{
    const int p = page();
    if (p == 0) {
        out = QStringLiteral("VERSION");
    } else if (p == 1) {
        out = QStringLiteral("LICENCE");
    }
    return 0;
}

HResult View_SettingAbout::saveState(QVariantMap& args) const
{
    // The same key that onOpen reads, so opening the view with these arguments returns to the
    // saved page.
    args.insert(QStringLiteral("_TabPage"), page());
    return 0;
}

// Hides the current panel before choosing the next one. A number other than 0 or 1 leaves both
// panels hidden.
void View_SettingAbout::showPage(int p)
{
    if (m_shownPage != nullptr) {
        m_shownPage->hide();
    }
    if (p == 0) {
        showVersionPage();
    } else if (p == 1) {
        showLicencePage();
    }
}

void View_SettingAbout::showLicencePage()
{
    // Assigned before the null test, so that a missing panel also clears the memory of the
    // previous page.
    m_shownPage = m_licencePage;
    if (m_shownPage == nullptr) {
        return;
    }
    m_shownPage->show();
    if (m_licenceScrollArea != nullptr) {
        m_licenceScrollArea->setFocus(Qt::OtherFocusReason);
    }
}

QString View_SettingAbout::mainComSheet() const
{
    return QString::fromStdString(ZorvanProductInfo::getInstance().getKernelSubVersion());
}

// The result code is dropped: an item that delivers no text gives an empty string, which
// showVersionPage takes as a sign to leave the label alone.
QString View_SettingAbout::versionText(std::uint32_t item) const
{
    std::string text;
    (void)ZorvanProductInfo::getInstance().getVersionText(item, &text);
    return QString::fromStdString(text);
}

// Fills the page anew each time it is shown. It first takes the focus away from the scroll area,
// which showLicencePage had given it, then walks all labels of the panel and picks each text by
// tag.
void View_SettingAbout::showVersionPage()
{
    if (m_licenceScrollArea != nullptr) {
        m_licenceScrollArea->clearFocus();
    }
    if (m_versionPage == nullptr) {
        return;
    }
    // The model only affects tag 124, which shows item 13 on the rack model and item 12 on the
    // others.
    const bool rack = ZorvanProductInfo::getInstance().getModel(0) == ZorvanProductInfo::kModelQZRack;
    for (UIWidgets::PALabel* label : m_versionPage->findChildren<UIWidgets::PALabel*>()) {
        const std::uint32_t tag = label->tag();
        if (tag > 108) {
            label->setVisible(m_debugState);
            // Hidden rows skip the lookup; they are filled when the page is next shown in the
            // debug state.
            if (!m_debugState) {
                continue;
            }
        }
        QString text;
        switch (tag) {
        case 107:
        case 121: text = versionText(0); break;
        case 119: text = versionText(1); break;
        case 120: text = versionText(2); break;
        case 123: text = versionText(18); break;
        case 124: text = versionText(rack ? 13 : 12); break;
        case 125:
        case 126:
        case 127:
        // Four consecutive tags map to items 8 to 11; tag 127, for example, gives 8 + (127 - 125)
        // = 10.
        case 128: text = versionText(8 + (tag - 125)); break;
        case 129:
        case 130:
        case 131:
        // Likewise items 14 to 17; tag 131 gives 14 + (131 - 129) = 16.
        case 132: text = versionText(14 + (tag - 129)); break;
        case 122: text = mainComSheet() + QStringLiteral(" hex"); break;
        case 108: text = danteVersionText(); break;
        default: break;
        }
        // Captions and colons reach the default case with an empty text and so keep the wording
        // from their table.
        if (!text.isEmpty()) {
            (void)label->setText(text);
        }
    }
    m_shownPage = m_versionPage;
    m_shownPage->show();
}

QString View_SettingAbout::danteVersionText()
{
    return QString::fromStdString(slotCardAboutText(CSlotSetupUiInfo_QB48K::getInstance()));
}

// A missing bridge thread, a null one and a failed read all count as debug state off.
bool View_SettingAbout::getDebugState()
{
    TMS::AbstractThread* bridge = TMS::findThread("GUIBridge");
    if (bridge == nullptr || bridge->isNull()) {
        return false;
    }
    HVariant v;
    if (hlib_failed(bridge->getSystemInfo(&v, "DebugState", 0))) {
        return false;
    }
    return v.toInt() != 0;
}

// Writes the value and then commits it. A failed write returns its own code and commits nothing;
// without a usable bridge the result is 0x80000000.
HResult View_SettingAbout::setDebugState(bool on)
{
    TMS::AbstractThread* bridge = TMS::findThread("GUIBridge");
    if (bridge == nullptr || bridge->isNull()) {
        return 0x80000000u;
    }
    const HResult r = bridge->setSystemInfo("DebugState", 0, HVariant(std::uint32_t(on ? 1 : 0)));
    if (hlib_failed(r)) {
        return r;
    }
    return bridge->commitSystemInfo();
}

// Shows the page itself and does not wait for slot 0 to change, so pressing the tab of the current
// page also refills or refocuses it. A page change reported through slot 0 as well merely repeats
// the step.
void View_SettingAbout::releaseButton(UIWidgets::PAButton* button)
{
    if (button == nullptr) {
        return;
    }
    if (button->tag() == 100) {
        if (m_shownPage != nullptr) {
            m_shownPage->hide();
        }
        showVersionPage();
    } else if (button->tag() == 101) {
        if (m_shownPage != nullptr) {
            m_shownPage->hide();
        }
        showLicencePage();
    }
}

void View_SettingAbout::versionModeBtnMouseEvent(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& consumed)
{
    consumed = true;
    // The left corner is bit 1 and the right one bit 2; any other widget gives 0 and changes
    // nothing in the mask.
    const std::uint8_t bit = widget.tag() == 109 ? 1 : (widget.tag() == 110 ? 2 : 0);
    if (event.type() == QEvent::MouseButtonPress) {
        m_heldModeButtons = static_cast<std::uint8_t>(m_heldModeButtons | bit);
        // Pressing left and then right gives 1 | 2 = 3 and starts the timer; the test of the id
        // keeps a further press from starting a second one.
        if (m_heldModeButtons == 3 && m_modeTimerId == 0) {
            m_modeTimerId = startTimer(kGestureMs, Qt::CoarseTimer);
        }
    } else if (event.type() == QEvent::MouseButtonRelease) {
        m_heldModeButtons = static_cast<std::uint8_t>(m_heldModeButtons & ~bit);
        // Letting go of either corner breaks the gesture off. Releasing the left one leaves 3 & ~1
        // = 2, so pressing it again starts the full time anew.
        if (m_modeTimerId != 0) {
            killTimer(m_modeTimerId);
            m_modeTimerId = 0;
        }
    }
}

void View_SettingAbout::stopGesture()
{
    if (m_modeTimerId != 0) {
        killTimer(m_modeTimerId);
        m_modeTimerId = 0;
    }
    // Clearing the mask as well means that both corners must be pressed again before another
    // gesture can start.
    m_heldModeButtons = 0;
}

void View_SettingAbout::timerEvent(QTimerEvent* event)
{
    // Timers other than the gesture's own belong to the base class.
    if (event == nullptr || m_modeTimerId == 0 || event->timerId() != m_modeTimerId) {
        View_AbstractSetting::timerEvent(event);
        return;
    }
    // A timer started with startTimer repeats until it is killed. Without this stop, corners held
    // longer would trigger the switch again after each further interval.
    stopGesture();
    (void)setDebugState(!m_debugState);
}

// Lays out one licence text from row y downwards. Rows are counted in the content widget; t is the
// offset of that widget in the scroll area, negative once scrolled, and H is the height of the
// view. Returns the last row of the last line handled, or y itself for an empty text. Sets runPast
// when the layout has passed the lower edge of the view, which tells the caller to stop.
int View_SettingAbout::drawLicenseText(QPainter* painter, const QByteArray& text, int y, int t, int H, int x2,
                                       std::vector<LicenceLine>* drawn, bool* runPast)
{
    if (runPast != nullptr) {
        *runPast = false;
    }
    int bottom = y;
    int at = 0;
    const int size = text.size();
    while (at < size) {
        // The next line: up to a line feed within the next 256 characters,
        // else the rest of the text.
        const int window = size - at < 256 ? size - at : 256;
        const int feed = text.indexOf('\n', at);
        const bool found = feed >= 0 && feed < at + window;
        const int end = found ? feed : size;
        const QByteArray line = text.mid(at, end - at);
        // Steps over the line feed, so a text that ends in one gives no extra empty line.
        at = found ? feed + 1 : size;
        LicenceLine out{kText, y, kLineHeight, QByteArray()};
        // A line starting with "##--" becomes a rule and its text is dropped; "##* " marks a
        // heading, whose four marker characters are cut off. Both take kHeadingHeight.
        if (line.startsWith("##--")) {
            out.kind = kSeparator;
            out.height = kHeadingHeight;
        } else if (line.startsWith("##* ")) {
            out.kind = kHeading;
            out.height = kHeadingHeight;
            out.text = line.mid(4);
        } else {
            out.text = line;
        }
        // The bottom row belongs to the line, hence the - 1 here and the + 1 where the next line
        // starts.
        bottom = y + out.height - 1;
        // With t = -100 and H = 290, a line ending at row 99 gives -1 and is skipped, while one
        // ending at 109 gives 9 and is drawn. One starting at 390 gives 290 and lies just below
        // the view. Skipped lines still advance y, so the layout does not depend on scrolling.
        const bool visible = t + bottom >= 0 && t + y < H;
        if (visible) {
            if (painter != nullptr) {
                if (out.kind == kSeparator) {
                    painter->setPen(QColor(QStringLiteral("#484848")));
                    painter->drawLine(50, y + 13, x2 - 100, y + 13);
                } else {
                    painter->setPen(QColor(QStringLiteral("#bebebe")));
                    painter->setFont(UIWidgets::GUIResourceCache::instance().font(out.kind == kHeading ? 13 : 2));
                    // A QRect made from two points includes both corners, which suits x2 and
                    // bottom as the last column and row.
                    painter->drawText(QRect(QPoint(50, y), QPoint(x2, bottom)), Qt::AlignLeft | Qt::AlignVCenter,
                                      QString::fromLatin1(out.text));
                }
            }
            // Visible lines are recorded even without a painter, so the layout can be run without
            // drawing.
            if (drawn != nullptr) {
                drawn->push_back(out);
            }
        }
        y = bottom + 1;
        // Lines further down cannot be visible any more, so the rest of a long text is not split
        // at all.
        if (H < t + bottom + 1) {
            if (runPast != nullptr) {
                *runPast = true;
            }
            break;
        }
    }
    return bottom;
}

// Draws the background tiles and then the texts one below the other, and returns the lines that
// fell inside the view. A null painter skips the drawing but gives the same list.
std::vector<View_SettingAbout::LicenceLine> View_SettingAbout::paintLicence(QPainter* painter,
                                                                            const QList<QByteArray>& texts, int t,
                                                                            int H, int width)
{
    std::vector<LicenceLine> drawn;
    if (painter != nullptr) {
        QPixmap scratch;
        const QPixmap& tile =
            UIWidgets::GUIResourceCache::instance().pixmap(scratch, QStringLiteral(":/Setting/About/about_license_bg"));
        const int h = tile.height();
        // A picture without height would make the remainder below divide by zero and the loop
        // never advance.
        if (h > 0) {
            // Starts at the last tile boundary at or above the view, so the pattern scrolls with
            // the text. With t = -130 and a tile height of 50 the first tile is at 130 - 30 = 100,
            // and the tiles continue up to row H + 130.
            for (int y0 = (-t) - ((-t) % h); y0 < H - t; y0 += h) {
                painter->drawPixmap(0, y0, tile);
            }
        }
    }
    // Works out to width - 1, the last column: for a width of 710 the text runs from 50 to 709 and
    // the rules end at 609.
    const int x2 = 50 + (width - 50) - 1;
    int y = 10;
    for (const QByteArray& text : texts) {
        bool runPast = false;
        // The returned row is where the next text starts, so the texts must be handled in order,
        // including those scrolled out of view.
        y = drawLicenseText(painter, text, y, t, H, x2, &drawn, &runPast);
        if (runPast) {
            break;
        }
    }
    return drawn;
}

void View_SettingAbout::paintLicenseContent(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& consumed)
{
    consumed = true;
    if (m_licenceScrollArea == nullptr) {
        return;
    }
    QPainter painter(&widget);
    // The position of the content widget serves as the scroll offset. The whole view is laid out
    // again at each paint, whatever region the event names, and m_lastLines keeps the lines of the
    // latest one.
    m_lastLines = paintLicence(&painter, m_texts, widget.y(), m_licenceScrollArea->height(), widget.width());
}

}  // namespace ZORVAN
