/*
 * Shows a scrolling grid of channel name plates, each bound to its channel's flag parameter, and
 * copies a plate's flag to the channel paired with it. It has two modes, chosen in onOpen: in
 * store mode labels and pairs come from the current values, otherwise from the field data of one
 * scene in a scene list. The view owns that data and the plates hold a plain pointer to it, so
 * onClose takes the pointer back before the data is freed. The constructor builds the widgets
 * once, in an order that matters because later steps search for what earlier ones made.
 */
#include "View_ServiceFadeTime.h"

#include "gui_Painting.h"

#include "SceneItemCacheList.h"

#include "Widget_ScrollBar.h"
#include "ZorvanChNamePlates.h"
#include "ZorvanImageWidget.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanProductInfo.h"
#include "gui_GUISystem.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PAScrollArea.h"
#include "gui_View.h"
#include "gui_ViewCourse.h"
#include "mmsf_SceneList.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>

#include <new>
#include <string>

namespace ZORVAN {

namespace {

using UIWidgets::ButtonStateProperty;
using UIWidgets::FaceProperty;

HVariant sftInt(std::int32_t v) { return HVariant(v); }

const FaceProperty kSftContentFace = {sftInt(0), 1, "#242424"};
// The console scroll bar in plain colours: a white knob on a dark groove.
const ScrollBarProperty kSftScrollBarFace = {
    nullptr, 2, {sftInt(0), 1, "#484848"}, {sftInt(0), 1, "#484848"}, -1, 0, true, 1.0f,
    {sftInt(0), 0, "white", nullptr, nullptr, 1, "white", nullptr}, 0};

#define SFT_NONE nullptr, nullptr, nullptr

// buildGrid finds these two widgets again by their tags, not by their names. The content's
// rectangle also becomes that of the scroll area.
const ZorvanWidgetDescriptor kSftTable[] = {
    {kZwBase, "BASE_CH_CONTENT", View_ServiceFadeTime::kTagContent, 62, 57, 665, 301, SFT_NONE, true, false, false,
     nullptr, nullptr, &kSftContentFace, nullptr},
    {kZwScrollBar, "CH_SCROLL_BAR", View_ServiceFadeTime::kTagScrollBar, 723, 65, 23, 286, SFT_NONE, true, false,
     false, nullptr, nullptr, &kSftScrollBarFace, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, SFT_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

const ButtonStateProperty kSftReturnFace = {2, false, nullptr, 132, 1,
    {{sftInt(0), 0, "white", nullptr, nullptr, 2, ":/Setting/Background/stt_btn_return",
      ":/Setting/Background/stt_btn_return_handled"},
     {sftInt(1), 0, "lightgray", nullptr, nullptr, 1, "lightgray", "cyan"}}, 0};

// SLOT() turns the method names into strings, so a renamed slot still compiles and fails to
// connect at run time. onRefresh reaches the two items through kMenuAllOn and kMenuAllOff, which
// must stay in step with the order here.
const ZorvanContextMenuEntry kSftMenu[] = {
    {0, nullptr, 0, 0, nullptr, nullptr},
    {1, "All ON", 1, 1, ":/Common/ContextMenu/icon_setall", SLOT(menuAllOn())},
    {1, "All OFF", 1, 1, ":/Common/ContextMenu/icon_clearall", SLOT(menuAllOff())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

using SftCell = View_ServiceFadeTime::Cell;
constexpr std::int32_t kSftE = View_ServiceFadeTime::kEmptyCell;

// Each entry is a channel kind and an index, in display order. An empty cell takes up room without
// a plate. Some kinds are listed with even indices only, so their odd channels have no plate of
// their own and are reached as partners. The total must stay a multiple of eight, also after a
// kind is left out, because buildGrid counts full rows for the height.
const SftCell kSftGrid[View_ServiceFadeTime::kRows][View_ServiceFadeTime::kColumns] = {
    {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}},
    {{3, 8}, {3, 9}, {3, 10}, {3, 11}, {3, 12}, {3, 13}, {3, 14}, {3, 15}},
    {{3, 16}, {3, 17}, {3, 18}, {3, 19}, {3, 20}, {3, 21}, {3, 22}, {3, 23}},
    {{3, 24}, {3, 25}, {3, 26}, {3, 27}, {3, 28}, {3, 29}, {3, 30}, {3, 31}},
    {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}},
    {{5, 0}, {5, 2}, {6, 0}, {6, 2}, {kSftE, 0}, {kSftE, 0}, {kSftE, 0}, {kSftE, 0}},
    {{7, 0}, {7, 1}, {7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6}, {7, 7}},
    {{9, 0}, {9, 1}, {9, 2}, {9, 3}, {9, 4}, {9, 5}, {9, 6}, {9, 7}},
    {{10, 0}, {10, 2}, {10, 4}, {10, 6}, {10, 8}, {10, 10}, {13, 0}, {12, 0}},
    {{14, 0}, {14, 1}, {14, 2}, {14, 3}, {kSftE, 0}, {kSftE, 0}, {kSftE, 0}, {kSftE, 0}},
};

// The pitches below are 3 pixels larger than the plate in both directions, which is the gap
// between plates. The vertical pitch is also the scroll step, so one step moves one row.
constexpr int kSftPlateWidth = 78;
constexpr int kSftPlateHeight = 53;
constexpr int kSftPitchX = 81;
constexpr int kSftPitchY = 56;

// The link control's relation values of the two sides of a pair.
constexpr std::int32_t kSftFirstOfPair = 128;
constexpr std::int32_t kSftSecondOfPair = 1;

// "No partner" is the none channel.
ZorvanChInfo sftNoChannel() { return ZorvanChInfo(); }

// Also turns away valid channels of a kind below kInput, so callers can use it as the test for
// "there is a partner".
bool sftIsChannel(const ZorvanChInfo& channel)
{
    return channel.isValid() && channel.getKind() >= ZorvanChInfo::kInput;
}

// The memory collection and element of a channel whose label and relation
// live in the mixing field.
bool sftCollection(const ZorvanChInfo& channel, std::string& collection, std::int32_t& index)
{
    // An empty collection counts as a failure, since the callers build a path by adding to it.
    return !hlib_failed(channel.getCollection(&collection, &index)) && !collection.empty();
}

}  // namespace

// ---------------------------------------------------------------------------
// The plate

Widget_ChNamePlateFadeTime::Widget_ChNamePlateFadeTime(QWidget* parent, const ZorvanChInfo& channel)
    : Widget_ChNamePlate(parent, channel, kSmall, 0, true, false, ":/Common/ChNamePlate/cnp_small", 300)
{
}

Widget_ChNamePlateFadeTime::~Widget_ChNamePlateFadeTime() = default;

HResult Widget_ChNamePlateFadeTime::setSceneData(const MMSFUNC::FieldData* data)
{
    // The pointer is kept, not the data: the caller owns it and must pass null before freeing it.
    // It has to be set before the rebinding, which chooses between live and stored addresses by
    // it.
    m_sceneData = data;
    (void)rebindAddresses();
    return invalidate();
}

bool Widget_ChNamePlateFadeTime::showsStored() const
{
    // A monitor plate takes its label from the base class even while a scene is shown.
    return m_sceneData != nullptr && chInfo().getKind() != ZorvanChInfo::kMonitor;
}

HResult Widget_ChNamePlateFadeTime::rebindAddresses()
{
    if (m_sceneData == nullptr) {
        return Widget_ChNamePlate::rebindAddresses();
    }
    (void)m_nameAddress.clear();
    (void)m_colourAddress.clear();
    (void)m_iconAddress.clear();
    const std::int32_t kind = chInfo().getKind();
    // These kinds keep the three addresses cleared above, and that counts as success.
    if (kind < ZorvanChInfo::kInput || kind > ZorvanChInfo::kMatrix || kind == ZorvanChInfo::kMonitor) {
        return 0;
    }
    std::string collection;
    std::int32_t index = 0;
    if (!sftCollection(chInfo(), collection, index)) {
        return 0x80000000u;
    }
    const struct {
        MMSFUNC::MMSAddress* address;
        const char* leaf;
    } rows[] = {{&m_nameAddress, "Name"}, {&m_colourAddress, "Color"}, {&m_iconAddress, "Icon"}};
    // Each label part is a path below the collection plus the channel's element: the collection
    // "/Mixing/Mix" would give "/Mixing/Mix/Label/Name". An address that was set but could not
    // take the index is cleared again, so a half-made one is not left pointing at the wrong
    // element; the other two parts are still tried.
    for (const auto& row : rows) {
        const std::string path = collection + "/Label/" + row.leaf;
        if (hlib_failed(row.address->setAddress(&m_fields, 0, nullptr, path.c_str())) ||
            hlib_failed(row.address->setIndex(0, index))) {
            (void)row.address->clear();
        }
    }
    return 0;
}

HVariant Widget_ChNamePlateFadeTime::storedValue(const MMSFUNC::MMSAddress& address)
{
    // Starts as a failure, so a read that leaves the result untouched is not taken for a value.
    // m_sceneData must not be null here; the three callers make sure of it through showsStored.
    HResult r = 0x80000000u;
    HVariant v = m_sceneData->getValue(nullptr, address, &r);
    if (hlib_failed(r)) {
        v.clear();
    }
    return v;
}

HVariant Widget_ChNamePlateFadeTime::colour()
{
    return showsStored() ? storedValue(m_colourAddress) : Widget_ChNamePlate::colour();
}

HVariant Widget_ChNamePlateFadeTime::icon()
{
    return showsStored() ? storedValue(m_iconAddress) : Widget_ChNamePlate::icon();
}

HVariant Widget_ChNamePlateFadeTime::name()
{
    return showsStored() ? storedValue(m_nameAddress) : Widget_ChNamePlate::name();
}

HResult Widget_ChNamePlateFadeTime::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    // Slot 0 is the flag bound in createPlate and stays live in both modes. Changes in the other
    // slots are dropped while a scene is shown, as its label must come from the stored data.
    if (m_sceneData != nullptr && slot != 0) {
        return 0;
    }
    return Widget_ChNamePlate::modelValueChangedEvent(slot, data);
}

// ---------------------------------------------------------------------------
// The view

const View_ServiceFadeTime::Cell (&View_ServiceFadeTime::grid())[kRows][kColumns] { return kSftGrid; }

const ZorvanWidgetDescriptor* View_ServiceFadeTime::viewTable() { return kSftTable; }

QRect View_ServiceFadeTime::plateRect(int cellNumber)
{
    // Cells count from 0, left to right and then down, with a margin of 10 pixels. Cell 10 is
    // column 2 of row 1, so its plate starts at x = 2 * 81 + 10 = 172 and y = 1 * 56 + 10 = 66.
    return QRect((cellNumber % kColumns) * kSftPitchX + 10, (cellNumber / kColumns) * kSftPitchY + 10,
                 kSftPlateWidth, kSftPlateHeight);
}

QString View_ServiceFadeTime::flagAddress(const ZorvanChInfo& channel)
{
    // The channel's relative address takes the place of "%0" in the pattern. The plates and the
    // writes to a partner both use this method, so they meet at the same parameter.
    return QString::fromLatin1(kFlagAddress)
        .replace(QLatin1String("%0"),
                 QString::fromStdString(channel.getText(ZorvanChInfo::kStyleRelativeAddress)));
}

View_ServiceFadeTime::View_ServiceFadeTime(UIWidgets::ViewInfo* info, QWidget* parent)
    : ZorvanView(info, parent), m_linkControl(std::make_unique<ZorvanMMSLinkControl>())
{
    QSize size(800, 434);
    if (info != nullptr) {
        UIWidgets::ViewLayer* layer = guiSystem()->layer(info->layerName());
        if (layer != nullptr && !layer->rect().isEmpty()) {
            size = layer->rect().size();
        }
    }
    setFixedSize(size);
    (void)m_linkControl->init(&m_fieldCollection);
    // The view filters its own events too, so that a press on its bare surface reaches
    // eventFilter.
    installEventFilter(this);
    setObjectName(QStringLiteral("View_ServiceFadeTime"));

    (void)createImageWidget(this, QRect(QPoint(0, 12), QPoint(799, 49)),
                            QStringLiteral(":/Service/Scene/scn_ttl_fadetime"));
    // The order counts: the table makes the content and the scroll bar that buildGrid looks for,
    // and the plates can be collected only once buildGrid has made them. The relation parameters
    // bound afterwards in slots 0 to 2 are the ones modelValueChangedEvent watches.
    ZorvanWidgetFactory factory;
    (void)factory.create(this, viewTable());
    (void)buildGrid();
    (void)contextMenu()->setItems(this, kSftMenu);
    (void)collectChNamePlates(m_namePlates, this);

    (void)setParameterName(QStringLiteral("/Mixing/InputChannel/Signal/Relation"), 0, false);
    (void)setParameterName(QStringLiteral("/Mixing/Mix/Signal/Relation"), 1, false);
    (void)setParameterName(QStringLiteral("/Mixing/Matrix/Signal/Relation"), 2, false);
}

View_ServiceFadeTime::~View_ServiceFadeTime()
{
    // The children are still alive here, as Qt deletes them after this body has run. Without the
    // removal, their last events could still be sent to a half-destroyed view.
    if (m_scrollBar != nullptr) {
        m_scrollBar->removeEventFilter(this);
    }
    if (m_scrollArea != nullptr) {
        m_scrollArea->removeEventFilter(this);
    }
    removeEventFilter(this);
}

HResult View_ServiceFadeTime::buildGrid()
{
    m_content = nullptr;
    for (QObject* child : children()) {
        auto* base = qobject_cast<UIWidgets::PABase*>(child);
        if (base != nullptr && base->tag() == static_cast<std::uint32_t>(kTagContent)) {
            m_content = base;
            break;
        }
    }
    // Without the content widget there is nothing to put plates on, and the scroll area and the
    // return button are not made either.
    if (m_content == nullptr) {
        return 0x80000000u;
    }
    // Taken before the content is resized and moved below, because the scroll area needs the
    // original rectangle.
    const QRect area = m_content->geometry();
    const std::uint32_t model = ZorvanProductInfo::getInstance().getModel(0);
    const bool oneInputBlock = model == ZorvanProductInfo::kModelQZ2 || model == ZorvanProductInfo::kModelQZRack;
    int cell = 0;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const Cell& c = kSftGrid[row][column];
            // Skipped without counting the cell, so the following plates move up and no gap
            // remains. An empty cell below does count and keeps its place.
            if (c.kind == ZorvanChInfo::kInput2 && oneInputBlock) {
                continue;
            }
            if (c.kind == kEmptyCell) {
                ++cell;
                continue;
            }
            // Chooses the corner of the plate to round: 1 for the first cell, 2 for the end of the
            // first row, 4 for the start of the last row. The last row ends in empty cells, so the
            // fourth corner has no plate to round.
            int mask = 0;
            if (row == 0 && column == 0) {
                mask = 1;
            } else if (row == 0 && column == kColumns - 1) {
                mask = 2;
            } else if (row == kRows - 1 && column == 0) {
                mask = 4;
            }
            createPlate(cell, ZorvanChInfo(c.kind, c.index), mask);
            ++cell;
        }
    }
    // Full rows times the pitch, plus 16 pixels. All 80 cells give 10 * 56 + 16 = 576; with one
    // row of eight left out it is 9 * 56 + 16 = 520. The division drops a row that is not full.
    m_content->resize(area.width(), (cell / kColumns) * kSftPitchY + 16);
    m_content->move(0, 0);

    m_scrollArea = new (std::nothrow) UIWidgets::PAScrollArea(this);
    if (m_scrollArea != nullptr) {
        m_scrollArea->setObjectName(QStringLiteral("CH_SCROLL_AREA"));
        m_scrollArea->setGeometry(area);
        (void)m_scrollArea->setOrientation(Qt::Vertical);
        (void)m_scrollArea->setContent(m_content);
        (void)m_scrollArea->setStepSize(kSftPitchY);
        (void)m_scrollArea->setAnimationDuration(200);
        (void)m_scrollArea->setOpaque(true);
        m_scrollArea->setFocusPolicy(Qt::ClickFocus);
        m_scrollArea->kinetic = true;
        m_scrollArea->installEventFilter(this);
        m_scrollArea->show();
    }
    for (QObject* child : children()) {
        auto* bar = qobject_cast<Widget_ScrollBar*>(child);
        if (bar != nullptr && bar->tag() == static_cast<std::uint32_t>(kTagScrollBar)) {
            m_scrollBar = bar;
            break;
        }
    }
    // The bar was made before the scroll area and would lie under it. The area reaches x = 726 and
    // the bar starts at 723, so without raise its left edge would be covered.
    if (m_scrollBar != nullptr) {
        (void)m_scrollBar->setBuddy(m_scrollArea);
        m_scrollBar->installEventFilter(this);
        m_scrollBar->raise();
    }

    auto* back = new (std::nothrow) UIWidgets::PAButton(this, 2, QString(), 0);
    if (back != nullptr) {
        back->setObjectName(QStringLiteral("LeftButton"));
        back->setGeometry(11, 11, 50, 54);
        (void)back->setStateLinked(false);
        const UIWidgets::StateProperty& face = kSftReturnFace.states[0];
        (void)back->addState(face.value, face.fontId, face.textColor, face.icon, face.iconHandled,
                             face.backgroundType, face.background, face.backgroundHandled);
        back->setClickable(true);
        (void)back->setOpaque(true);
        (void)connect(back, &UIWidgets::PAButton::released, this, &View_ServiceFadeTime::releaseLeftButton);
    }
    (void)createImageWidget(this, QRect(QPoint(0, 57), QPoint(799, 66)),
                            QStringLiteral(":/Setting/CustomFaderBank/stt_shade_top"));
    (void)createImageWidget(this, QRect(QPoint(11, 348), QPoint(788, 357)),
                            QStringLiteral(":/Setting/CustomFaderBank/stt_shade_btm"));
    (void)createImageWidget(this, QRect(QPoint(11, 358), QPoint(788, 358)),
                            QStringLiteral(":/Setting/CustomFaderBank/stt_bg_under"));
    // The two shades were added after the scroll area and so lie over it, covering its first and
    // last ten pixel rows, y 57 to 66 and 348 to 357.
    return 0;
}

void View_ServiceFadeTime::createPlate(int cellNumber, const ZorvanChInfo& channel, int cornerMask)
{
    // The content is the parent, so the plate scrolls with it and is deleted with it.
    auto* plate = new (std::nothrow) Widget_ChNamePlateFadeTime(m_content, channel);
    if (plate == nullptr) {
        return;
    }
    plate->setObjectName(QStringLiteral("CHANNEL_BUTTON"));
    plate->setTag(channel.encode());
    plate->setClickable(true);
    // A plate must not take the focus when pressed; eventFilter and focusFirstWidget give it to
    // the scroll area.
    plate->setFocusPolicy(Qt::NoFocus);
    (void)plate->setOpaque(false);
    plate->setDebuggable(false);
    plate->setGeometry(plateRect(cellNumber));
    (void)plate->setRoundCorners(cornerMask);
    (void)plate->setStateLinked(true);
    (void)plate->setParameterName(flagAddress(channel), 0, true);
    (void)plate->setShowPairSide(true);
    (void)connect(plate, &UIWidgets::PAButton::released, this, &View_ServiceFadeTime::releaseChNamePlate);
}

Widget_ChNamePlate* View_ServiceFadeTime::plateOf(const ZorvanChInfo& channel) const
{
    // Kind and index must both match. A channel without a plate, such as the odd half of a pair
    // listed once, gives null.
    for (Widget_ChNamePlate* plate : m_namePlates) {
        if (plate != nullptr && plate->chInfo().getKind() == channel.getKind() &&
            plate->chInfo().getIndex() == channel.getIndex()) {
            return plate;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Partners

ZorvanChInfo View_ServiceFadeTime::storedPartner(const ZorvanChInfo& channel)
{
    // Finds the partner as the scene holds it, not as the mixer is linked now. Inputs, mixes and
    // matrices read their stored relation; DCA and mono have no partner; the remaining kinds have
    // fixed pairs.
    const std::int32_t kind = channel.getKind();
    switch (kind) {
    case ZorvanChInfo::kInput:
    case ZorvanChInfo::kInput2:
    case ZorvanChInfo::kMix:
    case ZorvanChInfo::kMatrix: {
        std::string collection;
        std::int32_t element = 0;
        // A missing scene, address or value below is treated like an unpaired channel, so a failed
        // load never leads to a write to a neighbour.
        if (m_sceneData == nullptr || !sftCollection(channel, collection, element)) {
            return sftNoChannel();
        }
        MMSFUNC::MMSAddress relation;
        const std::string path = collection + "/Signal/Relation";
        if (hlib_failed(relation.setAddress(&m_fieldCollection, 0, nullptr, path.c_str())) ||
            hlib_failed(relation.setIndex(0, element))) {
            return sftNoChannel();
        }
        HResult r = 0x80000000u;
        const HVariant value = m_sceneData->getValue(nullptr, relation, &r);
        if (hlib_failed(r)) {
            return sftNoChannel();
        }
        // The relation tells which side of the pair this channel is: 128 on index 4 leads to index
        // 5, and 1 on index 5 leads back to 4. Other values mean no pair.
        const std::int32_t side = value.toInt();
        ZorvanChInfo partner = channel;
        if (side == kSftFirstOfPair) {
            (void)partner.setIndex(channel.getIndex() + 1);
        } else if (side == kSftSecondOfPair) {
            (void)partner.setIndex(channel.getIndex() - 1);
        } else {
            return sftNoChannel();
        }
        // The results of setIndex are not looked at, so the moved channel is tested once more
        // before it is handed out.
        return sftIsChannel(partner) ? partner : sftNoChannel();
    }
    case ZorvanChInfo::kDCA:
    case ZorvanChInfo::kMono:
        return sftNoChannel();
    default: {
        // Fixed pairs of an even index and the odd one after it: flipping the lowest bit turns 6
        // into 7 and 7 into 6.
        ZorvanChInfo partner = channel;
        (void)partner.setIndex(channel.getIndex() ^ 1);
        return partner;
    }
    }
}

ZorvanChInfo View_ServiceFadeTime::partnerChannel(const ZorvanChInfo& channel)
{
    if (!sftIsChannel(channel)) {
        return sftNoChannel();
    }
    // Outside store mode the pairing has to come from the scene itself, because the link control
    // answers for the current state.
    if (!m_storeMode) {
        return storedPartner(channel);
    }
    ZorvanChInfo partner;
    if (!m_linkControl->isPaired(channel) || hlib_failed(m_linkControl->getPartnerChannel(channel, &partner))) {
        return sftNoChannel();
    }
    return partner;
}

// ---------------------------------------------------------------------------
// Opening and closing

HResult View_ServiceFadeTime::onOpen(const QRect& rect, QVariantMap& args)
{
    (void)ZorvanView::onOpen(rect, args);
    setGeometry(rect);
    // Kept in the view info as well as in the member. If the argument is missing, the empty
    // variant converts to false and the view opens in scene mode.
    const QVariant store = args.value(QStringLiteral("_StoreMode"));
    if (viewInfo() != nullptr) {
        (void)viewInfo()->setProperty(QStringLiteral("_StoreMode"), store);
    }
    m_bank = SceneItemCacheList::bankOfArgument(args.value(QStringLiteral("_Bank")));
    m_storeMode = store.toBool();
    m_sceneData.reset();
    if (!m_storeMode) {
        m_itemHandle = SceneItemCacheList::handleOfArgument(args.value(QStringLiteral("_Handle")));
        (void)loadSceneData();
    }
    // In store mode, or when loading failed, this passes null and the plates go back to the live
    // labels.
    for (Widget_ChNamePlate* plate : m_namePlates) {
        auto* fadePlate = dynamic_cast<Widget_ChNamePlateFadeTime*>(plate);
        if (fadePlate != nullptr) {
            (void)fadePlate->setSceneData(m_sceneData.get());
        }
    }
    return 0;
}

HResult View_ServiceFadeTime::loadSceneData()
{
    // Dropped first, so that each failing return below leaves no data of an earlier scene behind.
    m_sceneData.reset();
    if (!m_itemHandle.isValid()) {
        return 0x80000000u;
    }
    MMSFUNC::ISceneList* list = SceneItemCacheList::listOfBank(m_bank);
    if (list == nullptr) {
        return 0x80000000u;
    }
    // Filled in a local object that becomes the member only on success; a read that succeeds but
    // brings no data counts as a failure.
    auto data = std::make_unique<MMSFUNC::FieldData>();
    if (hlib_failed(list->getFieldData(m_itemHandle, 0, *data)) || !data->hasData()) {
        return 0x80000000u;
    }
    m_sceneData = std::move(data);
    return 0;
}

HResult View_ServiceFadeTime::onRefresh()
{
    const HResult result = ZorvanView::onRefresh();
    (void)refreshChNamePlates(m_namePlates);
    // Both items are enabled before refreshMenu is called, so that it works with the new state.
    for (int index : {kMenuAllOn, kMenuAllOff}) {
        ZorvanContextMenuItem* item = contextMenu()->item(index);
        if (item != nullptr) {
            item->enabled = true;
        }
    }
    (void)refreshMenu();
    return result;
}

HResult View_ServiceFadeTime::onClose()
{
    // The plates must let go of the scene data before the reset below, or they would keep a
    // pointer to freed memory and could read it when painted.
    for (Widget_ChNamePlate* plate : m_namePlates) {
        auto* fadePlate = dynamic_cast<Widget_ChNamePlateFadeTime*>(plate);
        if (fadePlate != nullptr) {
            (void)fadePlate->setSceneData(nullptr);
        }
    }
    m_sceneData.reset();
    return ZorvanView::onClose();
}

HResult View_ServiceFadeTime::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = ZorvanView::modelValueChangedEvent(slot, data);
    // Slots 0 to 2 are the relations of inputs, mixes and matrices. In store mode a relation that
    // becomes non-zero closes this view and the scene keyboard. In scene mode the pairs come from
    // the stored data, so live changes are ignored.
    if (m_storeMode && slot <= 2 && data.getValue().toInt() != 0 && guiSystem() != nullptr) {
        (void)guiSystem()->closeView(QStringLiteral("LayerLibrary"), QStringLiteral("View_ServiceFadeTime"), true);
        (void)guiSystem()->closeView(QStringLiteral("LayerIncoming"), QStringLiteral("View_KeyboardScene"), true);
    }
    return result;
}

bool View_ServiceFadeTime::eventFilter(QObject* object, QEvent* event)
{
    // A press on the view, the scroll area or its bar puts the focus on the scroll area. The event
    // is not used up here; the base filter decides about it.
    if (event->type() == QEvent::MouseButtonPress && m_scrollArea != nullptr &&
        (object == this || object == m_scrollArea || (m_scrollBar != nullptr && object == m_scrollBar))) {
        m_scrollArea->setFocus(Qt::OtherFocusReason);
    }
    return ZorvanView::eventFilter(object, event);
}

HResult View_ServiceFadeTime::focusFirstWidget()
{
    // A view that is not the current one reports failure and leaves the focus where it is.
    if (!isCurrentView()) {
        return 0x80000000u;
    }
    if (m_scrollArea != nullptr) {
        m_scrollArea->setFocus(Qt::OtherFocusReason);
    }
    return 0;
}

void View_ServiceFadeTime::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/Service/svc_bg"));
}

// ---------------------------------------------------------------------------
// Slots

void View_ServiceFadeTime::releaseLeftButton(UIWidgets::PAButton* /*button*/)
{
    // The layer's name comes from the view info, so without one the button does nothing.
    if (guiSystem() != nullptr && viewInfo() != nullptr) {
        (void)guiSystem()->closeView(viewInfo()->layerName(), QString(), true);
    }
}

void View_ServiceFadeTime::releaseChNamePlate(UIWidgets::PAButton* button)
{
    auto* plate = qobject_cast<Widget_ChNamePlate*>(button);
    if (plate == nullptr) {
        return;
    }
    // The plate's own flag is not written here, as the plate is linked to its parameter. Only the
    // partner is left to do, and for an unpaired channel there is none.
    const ZorvanChInfo partner = partnerChannel(plate->chInfo());
    if (!sftIsChannel(partner)) {
        return;
    }
    HVariant flag;
    // Copies the value in slot 0 to the partner's address rather than to a plate, so a partner
    // that has no plate is set as well. If the flag cannot be read, the partner keeps its value.
    if (hlib_failed(plate->value(flag, 0))) {
        return;
    }
    (void)setValueOf(flagAddress(partner), flag);
}

// Sets each plate and then runs the release step by hand, which carries the state to partners
// without a plate. When both halves of a pair have plates, each writes the same state to the
// other, so the order of the list does not matter.
void View_ServiceFadeTime::setAll(std::int32_t state)
{
    for (Widget_ChNamePlate* plate : m_namePlates) {
        if (plate == nullptr) {
            continue;
        }
        (void)plate->setState(state, true);
        releaseChNamePlate(plate);
    }
}

void View_ServiceFadeTime::menuAllOn() { setAll(1); }

void View_ServiceFadeTime::menuAllOff() { setAll(0); }

}  // namespace ZORVAN
