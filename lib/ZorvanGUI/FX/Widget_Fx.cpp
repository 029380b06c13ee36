/*
 * Builds an effect's editor page from descriptor lists, then wires it to the parameter model and
 * to user input. The constructor creates the child widgets, and the later code finds them again by
 * object name, so the names in the descriptor lists and here must agree. The pages lie side by
 * side in one scroll area, and its offset is the sole record of the current page; a tab click
 * moves the offset, re-marks the tabs, emits pageChanged and may then move the focus. Model
 * changes arrive by slot number and refresh the background, the tempo controls or the BPM readout.
 */
#include "Widget_Fx.h"

#include "ZorvanFxLayouts.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PAScrollArea.h"
#include "gui_PASlider2.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <deque>
#include <vector>

namespace ZORVAN {

namespace {

constexpr int kFxPageWidth = 500;
constexpr int kFxContentHeight = 290;
constexpr int kFxTabWidth = 56;
constexpr int kFxTabY = 371;
constexpr int kFxTabHeight = 42;

// One face of a tab. The value is the button state the face belongs to: 0 for an unmarked tab, 1
// for the tab of the current page, as set in setPage.
const UIWidgets::StateProperty fxTabState(std::int32_t value, const char* color, const char* image,
                                        const char* handled)
{
    return UIWidgets::StateProperty{HVariant(value), 13, color, nullptr, nullptr, 3, image, handled};
}

// Tab faces by place: first, between, last.
const UIWidgets::ButtonStateProperty& fxTabProperty(int type, int page, int count)
{
    // The rows follow the place number. The columns are off, off handled, on, on handled, and the
    // record built below picks them by index, so the order matters.
    static const char* const kImages[3][4] = {
        {":/Common/Button/bt_tab_l_off", ":/Common/Button/bt_tab_l_off_handled", ":/Common/Button/bt_tab_l_on",
         ":/Common/Button/bt_tab_l_on_handled"},
        {":/Common/Button/bt_tab_c_off", ":/Common/Button/bt_tab_c_off_handled", ":/Common/Button/bt_tab_c_on",
         ":/Common/Button/bt_tab_c_on_handled"},
        {":/Common/Button/bt_tab_r_off", ":/Common/Button/bt_tab_r_off_handled", ":/Common/Button/bt_tab_r_on",
         ":/Common/Button/bt_tab_r_on_handled"},
    };
    // One record per (text, place): the button keeps the text pointers.
    struct Key {
        const char* text;
        int place;
    };
    // A deque keeps references to its elements valid when push_back adds more. The descriptors
    // hold pointers to these records, which a growing vector would move.
    static std::deque<std::pair<Key, UIWidgets::ButtonStateProperty>> records;
    const char* text = FxLayouts::pageTabText(type, page);
    // With two tabs, page 0 gets place 0 and page 1 gets place 2; the middle face first appears
    // with three.
    const int place = page == 0 ? 0 : (page == count - 1 ? 2 : 1);
    for (const auto& r : records) {
        // The text is compared by address, not by content. Equal texts at different addresses
        // simply get a record of their own.
        if (r.first.text == text && r.first.place == place) {
            return r.second;
        }
    }
    const char* const* img = kImages[place];
    records.push_back({Key{text, place},
                       UIWidgets::ButtonStateProperty{
                           2, false, text, 132, 2,
                           {fxTabState(0, "white", img[0], img[1]), fxTabState(1, "black", img[2], img[3])}, 0}});
    return records.back().second;
}

}  // namespace

// The order of the steps matters. Header and pages come first because the lookups after them
// search the created children, and the tabs need the page count that pageDescriptors fills in. The
// bypass slot is bound before updateBackground, which gives up while the slot has no model data.
Widget_Fx::Widget_Fx(QWidget* parent, int effectType, int x, int y, int width, int height, int fxKind, unsigned fxId,
                     const ZorvanChInfo& channel)
    : UIWidgets::PAWidget(parent), m_effectType(effectType), m_fxKind(fxKind), m_fxId(fxId), m_channel(channel)
{
    setGeometry(x, y, width, height);
    setTag(kTag);
    {
        ZorvanWidgetFactory common;
        (void)common.create(this, FxLayouts::commonList());
        ZorvanWidgetFactory pages;
        (void)pages.create(this, EffectType::pageDescriptors(effectType, &m_pageCount));
    }
    m_content = findChild<UIWidgets::PAScrollArea*>(QStringLiteral("BASE_MAIN_CONTENT"));
    // Without the scroll area there is nothing to page through, so a count of 0 suppresses the
    // tabs as well.
    if (m_content == nullptr) {
        m_pageCount = 0;
    }
    buildPageTabs(m_pageCount);
    // The header panel ends inside a page narrower than its picture, whole
    // and with a margin (the effect page of the selected channel).
    if (auto* top = findChild<UIWidgets::PAWidget*>(QStringLiteral("BaseTop"))) {
        // The constructor's width parameter hides the member function, hence the qualified call. A
        // page 480 wide leaves 472 for the panel; a panel that already fits keeps its size.
        const int fit = std::max(0, QWidget::width() - kHeaderMargin);
        if (top->width() > fit) {
            top->resize(fit, top->height());
        }
    }
    auto* icon = findChild<UIWidgets::PALabel*>(QStringLiteral("BaseMainSelectEffect"));
    if (icon != nullptr && effectType >= 0 && effectType < EffectType::kTypeCount) {
        // The icon path lives in static storage (the effect-type table).
        static std::vector<QByteArray> iconPaths = [] {
            // Filled once, on first use, and not changed afterwards, so the constData pointers
            // passed to setBackground stay valid for later pages too.
            std::vector<QByteArray> paths;
            for (unsigned t = 0; t < static_cast<unsigned>(EffectType::kTypeCount); ++t) {
                paths.push_back(EffectType::iconPath(t, false).toLatin1());
            }
            return paths;
        }();
        (void)icon->setBackground(HVariant(std::int32_t(0)), 2,
                                  iconPaths[static_cast<std::size_t>(effectType)].constData());
        connect(icon, &UIWidgets::PAWidget::delegateMouseEvent, this, &Widget_Fx::mouseEventEffectTypeLabel);
    }
    (void)ensureSlot(kBypassSlot);
    (void)setParameterName(QStringLiteral("/FX/#SEL_FX/Bypass:0"), kBypassSlot, true);
    (void)updateBackground();
    (void)connectNoteBases();
    (void)setupTempoControls();
    (void)updateTempoEnabled();
    (void)createDelayTimeLabels();
}

Widget_Fx::~Widget_Fx() = default;

bool Widget_Fx::hasTempo(int effectType)
{
    return effectType == 7 || effectType == 8 || (effectType >= 10 && effectType <= 16) || effectType == 18 ||
           effectType == 19;
}

int Widget_Fx::currentPage() const
{
    if (m_content == nullptr) {
        return 0;
    }
    // Adding half a page rounds to the nearest page: offset 249 gives 0, 250 gives 1 and 750 gives
    // 2.
    return (m_content->offsetValue() + kFxPageWidth / 2) / kFxPageWidth;
}

HResult Widget_Fx::setPage(int page)
{
    if (m_content == nullptr) {
        return 0x80000000u;
    }
    m_content->setOffsetValue(page * kFxPageWidth);
    // Tabs are matched by tag, not by list position, because buildPageTabs leaves out a tab it
    // cannot find.
    for (UIWidgets::PAButton* tab : m_tabs) {
        (void)tab->setState(static_cast<int>(tab->tag()) == page ? 1 : 0, false);
        tab->update();
    }
    return 0;
}

HResult Widget_Fx::focusFirstControl()
{
    if (m_content == nullptr) {
        return 0x80000000u;
    }
    const int offset = m_content->offsetValue();
    // The search starts at the right edge and the bottom limit of the current page: at offset 500
    // that is x 1000 and y 290. A slider lower than 290 is not considered.
    int bestX = offset + kFxPageWidth;
    int bestY = kFxContentHeight;
    UIWidgets::PASlider2* candidate = nullptr;
    const QList<UIWidgets::PASlider2*> sliders = m_content->findChildren<UIWidgets::PASlider2*>();
    for (UIWidgets::PASlider2* slider : sliders) {
        // isVisibleTo ignores whether this page itself is shown yet, so a control can be found
        // before the page appears.
        if (!slider->isVisibleTo(this) || !slider->isEnabled()) {
            continue;
        }
        const QPoint p = slider->pos();
        if (p.x() >= offset && p.x() < offset + kFxPageWidth && p.x() <= bestX && p.y() <= bestY) {
            bestX = p.x();
            bestY = p.y();
            candidate = slider;
        }
    }
    if (candidate == nullptr) {
        return 0x80000000u;
    }
    candidate->setFocus(Qt::OtherFocusReason);
    return 0;
}

HResult Widget_Fx::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& /*data*/)
{
    // updateBackground reads the bypass value through its slot, so the data argument is not
    // needed. A tap change just repaints the label, and is ignored while there is none.
    if (slot == kBypassSlot) {
        (void)updateBackground();
    } else if (slot == kSyncSlot) {
        (void)updateTempoEnabled();
    } else if (slot == kTapSlot && m_bpmValueLabel != nullptr) {
        m_bpmValueLabel->update();
    }
    return 0;
}

void Widget_Fx::mouseEventEffectTypeLabel(UIWidgets::PAWidget& /*widget*/, QMouseEvent& event, bool& /*handled*/)
{
    auto* button = findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonEffectType"));
    if (button == nullptr) {
        return;
    }
    // Passes the icon's mouse event on, so that pressing the icon acts on the button. sendEvent
    // delivers before it returns and does not take ownership, so a local copy is enough.
    QMouseEvent copy(event.type(), event.localPos(), event.windowPos(), event.screenPos(), event.button(),
                     event.buttons(), event.modifiers(), Qt::MouseEventSynthesizedByApplication);
    (void)QApplication::sendEvent(button, &copy);
}

void Widget_Fx::releaseJumpButton(UIWidgets::PAButton* button)
{
    if (button == nullptr) {
        return;
    }
    (void)setPage(static_cast<int>(button->tag()));
    // Emitted after the move, so a receiver that asks currentPage gets the new offset.
    Q_EMIT pageChanged();
    QWidget* focus = QApplication::focusWidget();
    // Focus moves to the new page if it was inside this widget; focus held elsewhere is left
    // alone. This must follow setPage, since focusFirstControl searches at the current offset.
    if (focus != nullptr && (focus == this || isAncestorOf(focus))) {
        (void)focusFirstControl();
    }
}

void Widget_Fx::buildPageTabs(int count)
{
    m_tabs.clear();
    if (count < 2) {
        return;
    }
    std::vector<ZorvanWidgetDescriptor> tabs;
    for (int i = 0; i < count; ++i) {
        const char* text = FxLayouts::pageTabText(m_effectType, i);
        ZorvanWidgetDescriptor tab{};
        tab.type = kZwButton;
        tab.objectName = text;
        tab.tag = i;
        // Centres the row in 496 pixels: three tabs take 168, so they start at 164, 220 and 276.
        tab.x = (496 - count * kFxTabWidth) / 2 + i * kFxTabWidth;
        tab.y = kFxTabY;
        tab.width = kFxTabWidth;
        tab.height = kFxTabHeight;
        tab.clickable = true;
        tab.properties = &fxTabProperty(m_effectType, i, count);
        tabs.push_back(tab);
    }
    // The factory receives a bare pointer without a length, so this entry has to mark the end of
    // the list.
    tabs.push_back(ZorvanWidgetDescriptor{kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false,
                                          false, nullptr, nullptr, nullptr, nullptr});
    ZorvanWidgetFactory factory;
    (void)factory.create(this, tabs.data());
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromLatin1(FxLayouts::pageTabText(m_effectType, i));
        // The output delay's tabs "R" share a name only when there are more
        // than two; take the one of this page.
        UIWidgets::PAButton* tab = nullptr;
        // The search stays with direct children, so a button of the same name deeper in the page
        // contents is not taken for a tab.
        for (UIWidgets::PAButton* b : findChildren<UIWidgets::PAButton*>(name, Qt::FindDirectChildrenOnly)) {
            if (static_cast<int>(b->tag()) == i) {
                tab = b;
                break;
            }
        }
        if (tab == nullptr) {
            continue;
        }
        if (i == 0) {
            (void)tab->setState(1, false);
        }
        connect(tab, &UIWidgets::PAButton::released, this, &Widget_Fx::releaseJumpButton);
        m_tabs.append(tab);
    }
}

HResult Widget_Fx::updateBackground()
{
    auto* base = findChild<UIWidgets::PABase*>(QStringLiteral("BackGround"));
    if (base == nullptr) {
        return 0x80000000u;
    }
    // The range check comes before the cast to unsigned, which would turn a negative type into a
    // huge index. On failure the previous picture stays.
    if (modelData(kBypassSlot) == nullptr || m_effectType < 0 || m_effectType >= EffectType::kTypeCount) {
        return 0x80000000u;
    }
    const bool bypassed = intValue(kBypassSlot) != 0;
    (void)base->setBackground(HVariant(std::int32_t(0)), 2,
                              EffectType::backgroundImage(static_cast<unsigned>(m_effectType), bypassed));
    // Hiding and showing again makes the base repaint with the new picture. It also leaves the
    // base shown, even if it was hidden before.
    base->hide();
    base->show();
    return 0;
}

}  // namespace ZORVAN
