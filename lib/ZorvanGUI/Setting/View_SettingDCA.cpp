/*
 * Builds the screen that assigns channels to DCA groups: a scrolling grid of channel buttons above
 * a strip of eight DCA buttons. The strip buttons share one parameter, the selected DCA, which the
 * view also binds to its own slot 1. Channel buttons carry addresses with the token #SEL_DCA, and
 * expandAddress replaces it with the group selected at that moment. When slot 1 changes,
 * modelValueChangedEvent refreshes the view. The constructor does the building, in an order that
 * buildGrid relies on.
 */
#include "View_SettingDCA.h"

#include "ZorvanWidgetFactory.h"

#include "ZorvanChInfo.h"
#include "ZorvanProductInfo.h"
#include "gui_PALabel.h"

#include <QDebug>
#include <QPainter>

namespace ZORVAN {

namespace {

const UIWidgets::FaceProperty kSdcPanel = {HVariant(std::int32_t(0)), 0, nullptr};

// The template every button is made from before it is set up.
const UIWidgets::ButtonStateProperty kSdcButton = {
    0, true, "", 132, 0,
    {{HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr},
     {HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
    0};

// Panel 1 becomes the channel grid and panel 2 the DCA strip; buildGrid finds them by these tags.
// Grid rows start at y 10 and are 85 apart, so 520 pixels hold six rows: the sixth runs from 435
// to 515.
const ZorvanWidgetDescriptor kSdcTable[] = {
    {kZwBase, nullptr, 1, 0, 0, 800, 520, nullptr, nullptr, nullptr, true, false, true, nullptr, nullptr, &kSdcPanel,
     nullptr},
    {kZwBase, nullptr, 2, 0, 0, 710, 90, nullptr, nullptr, nullptr, true, false, true, nullptr, nullptr, &kSdcPanel,
     nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

// The # is a placeholder. onRefresh rewrites the text of item 0 with the selected number, so the
// clear entry has to stay first.
const ZorvanContextMenuEntry kSdcMenu[] = {
    {1, "Clear DCA#", 1, 1, nullptr, SLOT(menuClearDCA())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

// Bound to slot 1 of the view and to slot 0 of the DCA buttons, so both sides follow one value.
constexpr const char* kSdcSelected = "/ConsoleStatus/GUI:0/View_SettingDCA:0/SelectedDCA:0";
constexpr int kSdcFxReturns = 4;

// Searches direct children only, so a deeper widget with the same tag is not picked up. Returns
// null when no panel has the tag.
UIWidgets::PAWidget* sdcPanel(QWidget* root, std::uint32_t tag)
{
    for (UIWidgets::PAWidget* w : root->findChildren<UIWidgets::PAWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->tag() == tag) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace

View_SettingDCA::View_SettingDCA(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractSetting(info, parent)
{
    // buildGrid uses both scroll areas straight away, so they are made before it runs.
    m_channelScroll = new UIWidgets::PAScrollArea(this);
    m_dcaScroll = new UIWidgets::PAScrollArea(this);
    setObjectName(QStringLiteral("View_SettingDCA"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kSdcTable);
    (void)setParameterName(QLatin1String(kSdcSelected), 1, false);
    (void)buildGrid();
    (void)contextMenu()->setItems(this, kSdcMenu);
}

// The entries were set with this view as their receiver, so they are cleared before it goes away.
View_SettingDCA::~View_SettingDCA() { (void)contextMenu()->clear(); }

// Makes a two-state button and binds it to address through slot 0. The template's states are
// cleared first, then the off state and the on state are added in that order. Returns null when
// the factory yields no PAButton.
UIWidgets::PAButton* View_SettingDCA::makeButton(QWidget* parent, std::uint32_t tag, const QString& text,
                                                 const HVariant& offValue, const HVariant& onValue,
                                                 const QRect& geometry, const QString& address)
{
    ZorvanWidgetFactory factory;
    auto* button =
        qobject_cast<UIWidgets::PAButton*>(factory.createWidget(parent, kZwButton, &kSdcButton, 0, 0, 80, 80));
    if (button == nullptr) {
        return nullptr;
    }
    button->setClickable(true);
    (void)button->setOpaque(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setTag(tag);
    button->setText(text);
    (void)button->clearStates();
    (void)button->addState(offValue, 0, "gray", nullptr, nullptr, 1, "darkBlue", "darkBlue");
    (void)button->addState(onValue, 0, "white", nullptr, nullptr, 1, "blue", "blue");
    button->setGeometry(geometry);
    (void)button->setParameterName(address, 0, true);
    (void)button->setButtonType(0);
    (void)button->setStateLinked(true);
    button->show();
    return button;
}

// Fills both panels and hands them to their scroll areas. A missing panel ends the work with a
// failure code; if it is panel 2, the channel grid is already in place by then.
HResult View_SettingDCA::buildGrid()
{
    m_channelArea = sdcPanel(this, 1);
    if (m_channelArea == nullptr) {
        return 0x80000000u;
    }
    (void)connect(m_channelArea, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SettingDCA::paintAllBase);
    const int firstBlock = ZorvanChInfo::getInputChannelCount();
    const int inputs = firstBlock + ZorvanChInfo::getInputChannel2Count();
    const bool qz2 = ZorvanProductInfo::getInstance().getModel(0) == ZorvanProductInfo::kModelQZ2;
    int n = 0;
    for (int k = 0; k < inputs + kSdcFxReturns; ++k) {
        const std::uint32_t tag = kFirstChannelTag + static_cast<std::uint32_t>(k);
        // On the QZ2, tags 132 to 139 (k from 32 to 39) get no button. Later buttons keep the tag
        // and text derived from k, while n stays put, so the grid closes up without a gap.
        if (qz2 && tag >= 132 && tag <= 139) {
            continue;
        }
        QString text;
        QString address;
        if (k < inputs) {
            text = QStringLiteral("CH%1").arg(k + 1);
            address = QStringLiteral("/Mixing/InputChannel:%1/#SEL_DCA/Assign:0").arg(k);
        } else {
            const int j = k - inputs;
            text = QStringLiteral("FX RTN%1").arg(j + 1);
            // Effect returns take every second model channel: FX RTN1 to FX RTN4 address channels
            // 0, 2, 4 and 6.
            address = QStringLiteral("/Mixing/FxRtnChannel:%1/#SEL_DCA/Assign:0").arg(2 * j);
        }
        // The cell follows n, the number of buttons made so far, not k. With eight to a row, n =
        // 10 gives column 2 of row 1, at x 180 and y 95.
        const QRect at(10 + 85 * (n % 8), 10 + 85 * (n / 8), 80, 80);
        UIWidgets::PAButton* button = makeButton(m_channelArea, tag, text, HVariant(std::int32_t(0)),
                                                 HVariant(std::int32_t(1)), at, address);
        if (button != nullptr) {
            (void)connect(button, &UIWidgets::PAButton::pressed, this, &View_SettingDCA::pressButtonChannel);
            m_channelButtons.push_back(button);
            ++n;
        }
    }
    // Before the view has a size, 800 by 434 is assumed. The grid is then 434 - 91 - 50 + 1 = 294
    // high and covers y 50 to 343, and the strip starts right below it at 344.
    const int w = width() > 0 ? width() : 800;
    const int h = height() > 0 ? height() : 434;
    m_channelScroll->setGeometry(0, 50, w, h - 91 - 50 + 1);
    (void)m_channelScroll->setOrientation(2);
    (void)m_channelScroll->setContent(m_channelArea);
    (void)m_channelScroll->setStepSize(260);
    (void)m_channelScroll->setAnimationDuration(200);

    UIWidgets::PAWidget* strip = sdcPanel(this, 2);
    if (strip == nullptr) {
        return 0x80000000u;
    }
    (void)connect(strip, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_SettingDCA::paintAllBase);
    // The buttons differ in their on value: DCA3 is on when the parameter holds 2. The off value
    // -1 lies outside the indexes 0 to 7.
    for (int j = 0; j < 8; ++j) {
        UIWidgets::PAButton* button =
            makeButton(strip, kFirstDCATag + static_cast<std::uint32_t>(j), QStringLiteral("DCA%1").arg(j + 1),
                       HVariant(std::int32_t(-1)), HVariant(std::int32_t(j)), QRect(10 + 85 * j, 5, 80, 80),
                       QLatin1String(kSdcSelected));
        if (button != nullptr) {
            m_dcaButtons.push_back(button);
        }
    }
    m_dcaScroll->setGeometry(0, h - 90, w, 90);
    (void)m_dcaScroll->setOrientation(1);
    (void)m_dcaScroll->setContent(strip);
    (void)m_dcaScroll->setStepSize(static_cast<std::uint32_t>(w));
    (void)m_dcaScroll->setAnimationDuration(200);
    return 0;
}

int View_SettingDCA::selectedDCA() const { return modelData(1) != nullptr ? intValue(1) : 0; }

// The base class expands the address first, then the token is replaced. With value 2 selected,
// "/Mixing/InputChannel:5/#SEL_DCA/Assign:0" becomes "/Mixing/InputChannel:5/DCAGroup:2/Assign:0".
// The return value is the base class's, whether or not a token was found.
bool View_SettingDCA::expandAddress(QObject* origin, QString& address)
{
    const bool result = View_AbstractSetting::expandAddress(origin, address);
    if (address.contains(QLatin1String("#SEL_DCA"))) {
        address.replace(QLatin1String("#SEL_DCA"), QStringLiteral("DCAGroup:%1").arg(selectedDCA()));
    }
    return result;
}

HResult View_SettingDCA::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractSetting::modelValueChangedEvent(slot, data);
    // Addresses expanded earlier still name the previous group, so a new selection needs a
    // refresh.
    if (slot == 1) {
        (void)refreshView();
    }
    return result;
}

HResult View_SettingDCA::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractSetting::onOpen(rect, args);
    setGeometry(rect);
    return result;
}

HResult View_SettingDCA::onRefresh()
{
    (void)View_AbstractSetting::onRefresh();
    (void)setTitle(QStringLiteral("DCA"));
    // The stored selection counts from 0 and the label from 1, so value 0 reads "Clear DCA1".
    if (ZorvanContextMenuItem* item = contextMenu()->item(0)) {
        item->text = QStringLiteral("Clear DCA%1").arg(selectedDCA() + 1);
    }
    return 0;
}

// Serves both panels: the one with tag 1 is filled dark grey, the other black. handled is written
// only when the widget is refused; otherwise it keeps the caller's value.
void View_SettingDCA::paintAllBase(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& handled)
{
    if (qobject_cast<UIWidgets::PABase*>(&widget) == nullptr) {
        handled = false;
        return;
    }
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), widget.tag() == 1 ? QColor(Qt::darkGray) : QColor(Qt::black));
}

void View_SettingDCA::pressButtonChannel(UIWidgets::PAButton* /*button*/) {}

void View_SettingDCA::menuClearDCA()
{
    qDebug().noquote() << objectName() << QStringLiteral("ContextMenu <Clear DCA%1>").arg(selectedDCA() + 1);
}

void View_SettingDCA::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

}  // namespace ZORVAN
