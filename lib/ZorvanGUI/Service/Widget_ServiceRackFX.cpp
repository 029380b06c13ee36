/*
 * Shows the effect page of one rack or insert slot beside a cue button and a pair of meters, and
 * swaps the page when the slot's effect changes. The constructor opens the slot in an effect model
 * of its own, builds the fixed frame and the first page, and then watches the slot's plug-in name
 * as parameter 0. Each change of that name leads to currentEffectType, and the page is rebuilt
 * only if the type differs from m_effectType. The page holds handles into the effect model, so it
 * must be deleted before the model is detached.
 */
#include "Service/Widget_ServiceRackFX.h"

#include "FX/Widget_Fx.h"
#include "ZorvanEffectType.h"
#include "ZorvanWidgetFactory.h"

#include "fxapi_FxExpression.h"
#include "gui_PAButton.h"

namespace ZORVAN {

namespace {

const UIWidgets::FaceProperty kSrfBaseFx = {HVariant(std::int32_t(0)), 1, "#353535"};
const UIWidgets::FaceProperty kSrfBaseMeter = {HVariant(std::int32_t(0)), 1, "#484848"};

const UIWidgets::ButtonStateProperty kSrfCue = {
    0, true, "ON", 132, 2,
    {{HVariant(std::int32_t(0)), 0, "#ffffff", nullptr, nullptr, 3, ":/Common/button/btA_off",
      ":/Common/button/btA_off_handled"},
     {HVariant(std::int32_t(1)), 0, "#3d3d3d", nullptr, nullptr, 3, ":/Common/button/btA_on",
      ":/Common/button/btA_on_handled"}},
    0};

// "BaseFX" and "BaseMeter" are looked up by name later, as parents of the effect page and of the
// meters, so a renamed entry would leave its area empty.
const ZorvanWidgetDescriptor kSrfTable[] = {
    {kZwBase, "BaseFX", 0, 82, 25, 500, 380, nullptr, nullptr, nullptr, false, false, true, nullptr, nullptr,
     &kSrfBaseFx, nullptr},
    {kZwBase, "BaseMeter", 0, 594, 90, 49, 262, nullptr, nullptr, nullptr, false, false, true, nullptr, nullptr,
     &kSrfBaseMeter, nullptr},
    {kZwButton, nullptr, 0, 589, 364, 58, 36, "/Volatile/Cue:0/#SEL_FX/On:0", nullptr, nullptr, true, false, true,
     nullptr, nullptr, &kSrfCue, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

const MeterProperty kSrfMeter = {2, false, 30, 0, 2, 4, 0, 1, "#B5E61D", 1, "#003030", 0};

// Positions are relative to BaseMeter: two bars 7 pixels wide at 14 and 24, which leaves 3 pixels
// between them.
const ZorvanWidgetDescriptor kSrfMeters[] = {
    {kZwMeter, nullptr, 0, 14, 46, 7, 204, nullptr, nullptr, nullptr, false, false, true, nullptr, nullptr,
     &kSrfMeter, nullptr},
    {kZwMeter, nullptr, 0, 24, 46, 7, 204, nullptr, nullptr, nullptr, false, false, true, nullptr, nullptr,
     &kSrfMeter, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

// Thumb id 8 means a rack effect and 11 an insert effect. For any other id the kind is 5, and the
// constructor opens no effect slot.
std::int32_t srfKindOf(std::int32_t thumbId)
{
    return thumbId == 8 ? EffectType::kRackFx : (thumbId == 11 ? EffectType::kInsertFx : 5);
}

}  // namespace

const ZorvanWidgetDescriptor* Widget_ServiceRackFX::widgetTable() { return kSrfTable; }

// The model is attached and the slot opened before any child is built, because the effect page
// takes handles into that model.
Widget_ServiceRackFX::Widget_ServiceRackFX(QWidget* parent, std::int32_t thumbId, std::int32_t index)
    : UIWidgets::PAWidget(parent), m_fxKind(srfKindOf(thumbId)), m_fxIndex(index)
{
    m_effectAccess.setModelDataCollection(model());
    (void)m_effectModel.attach(&m_effectAccess);
    (void)setSecondaryModel(&m_effectModel, &FXAPI::getFxExpressionCollection());
    if (m_fxKind == EffectType::kInsertFx) {
        (void)m_effectAccess.open(FXAPI::FxModelAccess::EffectSlot::Insert, m_fxIndex,
                                  FXAPI::FxModelAccess::OpenMode::Keep);
    } else if (m_fxKind == EffectType::kRackFx) {
        (void)m_effectAccess.open(FXAPI::FxModelAccess::EffectSlot::Rack, m_fxIndex,
                                  FXAPI::FxModelAccess::OpenMode::Keep);
    }
    setObjectName(QStringLiteral("Widget_ServiceRackFX"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kSrfTable);
    const std::int32_t type = currentEffectType();
    if (type != kTypeNotBuilt) {
        // Stored first, since rebuildEffectPage takes the type from this member and not from an
        // argument.
        m_effectType = type;
        rebuildEffectPage(true);
    }
    if (auto* meterBase = findChild<UIWidgets::PAWidget*>(QStringLiteral("BaseMeter"))) {
        ZorvanWidgetFactory meters;
        (void)meters.create(meterBase, kSrfMeters);
    }
    // modelValueChangedEvent reacts to number 0, the one given here. If no address can be formed,
    // nothing is watched and the first page stays.
    QString address;
    if (!hlib_failed(fxPluginNameAddress(static_cast<unsigned>(m_fxKind), m_fxIndex, address))) {
        (void)setParameterName(address, 0, true);
    }
}

// The page is deleted by hand because Qt would delete children only in the base destructor, after
// the members, the effect model among them, are gone.
Widget_ServiceRackFX::~Widget_ServiceRackFX()
{
    // The page's handles into the effect model go before the model.
    delete m_effectPage;
    m_effectPage = nullptr;
    (void)setParameterName(QString(), 0, false);
    (void)m_effectModel.detach();
}

std::int32_t Widget_ServiceRackFX::currentEffectType()
{
    QString address;
    if (hlib_failed(fxPluginNameAddress(static_cast<unsigned>(m_fxKind), m_fxIndex, address))) {
        return kTypeUnknown;
    }
    HVariant value;
    // The type is tested before toString() is used, and a null text counts as unknown just like a
    // failed read.
    if (hlib_failed(valueOf(value, address)) || value.getType() != HVariant::String || value.toString() == nullptr) {
        return kTypeUnknown;
    }
    return EffectType::kindFromName(QString::fromUtf8(value.toString()));
}

HResult Widget_ServiceRackFX::modelValueChangedEvent(std::uint32_t modelNo, ModelFramework::IModelData& data)
{
    (void)data;
    // Other parameters do not affect the choice of page. For number 0 the type is read afresh
    // through the address, so data is not needed.
    if (modelNo != 0) {
        return 0;
    }
    const std::int32_t type = currentEffectType();
    // A notification that leaves the type as it was keeps the present page, along with whatever
    // state its widgets hold.
    if (type != m_effectType) {
        m_effectType = type;
        rebuildEffectPage(true);
    }
    return 0;
}

void Widget_ServiceRackFX::rebuildEffectPage(bool show)
{
    // The old page goes first, and its connection to selectedEffectType with it. The pointer is
    // cleared at once, so that an early return below leaves null and not a dangling pointer.
    delete m_effectPage;
    m_effectPage = nullptr;
    auto* base = findChild<UIWidgets::PAWidget*>(QStringLiteral("BaseFX"));
    if (base == nullptr) {
        return;
    }
    // The page fills BaseFX from its top left corner, so it takes its size from the table entry,
    // 500 by 380.
    m_effectPage = new Widget_Fx(base, m_effectType, 0, 0, base->width(), base->height(), 0, 0, ZorvanChInfo());
    ++m_pageBuilds;
    // The page's effect-type choice: its "BaseMainSelectEffect" when that is
    // a button, else the type button beside the effect's icon.
    auto* pick = m_effectPage->findChild<UIWidgets::PAButton*>(QStringLiteral("BaseMainSelectEffect"));
    if (pick == nullptr) {
        pick = m_effectPage->findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonEffectType"));
    }
    if (pick != nullptr) {
        (void)connect(pick, &UIWidgets::PAButton::released, this, &Widget_ServiceRackFX::selectedEffectType);
    }
    // A child added to a parent that is already visible stays hidden in Qt until show() is called,
    // so a rebuilt page needs this step.
    if (show) {
        m_effectPage->setEnabled(true);
        m_effectPage->show();
    }
}

}  // namespace ZORVAN
