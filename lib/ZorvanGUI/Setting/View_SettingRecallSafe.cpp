#include "View_SettingRecallSafe.h"

#include "WidgetButtonForMultiBits.h"
#include "Widget_RecallSafeCell.h"
#include "Widget_ScrollBar.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanChInfo.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QEvent>
#include <QPainter>

namespace ZORVAN {

namespace {

constexpr const char* kRssSelected = "/ConsoleSetup/Common:0/SelectedCH:0";
constexpr const char* kRssPage = "/ConsoleStatus/GUI:0/View_SettingRecallSafe:0/Tab:0/Page:0";
constexpr int kRssOmniOutPorts = 16;

const UIWidgets::FaceProperty kRssTopShade = {HVariant(std::int32_t(0)), 2,
                                              ":/Setting/RecallSafe/rcs_list_shade_top"};
const UIWidgets::FaceProperty kRssBottomShade = {HVariant(std::int32_t(0)), 2,
                                                 ":/Setting/RecallSafe/rcs_list_shade_bottom"};

const char* const kRssPictures[] = {
    "rcs_bg_all",         "rcs_bg_fader_on",    "rcs_bg_fx",        "rcs_bg_gain_phi",   "rcs_bg_geq",
    "rcs_bg_ha",          "rcs_bg_inputselect", "rcs_bg_name",      "rcs_bg_processing", "rcs_bg_sendto",
    "rcs_bg_withsend",    "bt_arw_off",         "bt_arw_off_handled", "bt_arw_on",       "bt_arw_on_handled",
    "bt_sf_off",          "bt_sf_off_handled",  "bt_sf_on",         "bt_sf_on_handled",  "rcs_bg_cell1",
    "rcs_bg_cell2",       "rcs_bg_textbase",    "rcs_list_shade_top", "rcs_list_shade_bottom", "bt_rnd_off",
    "bt_rnd_off_handled", "bt_rnd_on",          "bt_rnd_on_handled",
};

UIWidgets::PAWidget* rssChild(QWidget* parent, const char* name)
{
    return parent != nullptr ? parent->findChild<UIWidgets::PAWidget*>(QLatin1String(name)) : nullptr;
}

}  // namespace

View_SettingRecallSafe::View_SettingRecallSafe(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSetting(info, parent)
{
    installEventFilter(this);
    setObjectName(QStringLiteral("View_SettingRecallSafe"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, RecallSafeLooks::screenTable());
    (void)setTitle(QStringLiteral(":/Setting/Background/stt_ttl_recallsafe"));
    // A widget made alone takes no place from its maker: each shade is put
    // where it belongs, or it would stand in the corner at Qt's default size.
    m_topShade = factory.createWidget(this, kZwBase, &kRssTopShade, 15, 168, 770, 12);
    if (m_topShade != nullptr) {
        m_topShade->setGeometry(15, 168, 770, 12);
        m_topShade->setClickable(false);
        (void)m_topShade->setOpaque(false);
        m_topShade->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    (void)setParameterName(QLatin1String(kRssSelected), 0, true);
    (void)setParameterName(QLatin1String(kRssPage), 1, true);
    for (const char* picture : kRssPictures) {
        (void)UIWidgets::GUIResourceCache::instance().addPixmap(
            QStringLiteral(":/Setting/RecallSafe/") + QLatin1String(picture), true);
    }
    if (auto* ch = qobject_cast<UIWidgets::PAButton*>(rssChild(this, "ButtonCategoryCH"))) {
        ch->setText(RecallSafeLooks::tabText(0, ZorvanChInfo::getInputChannelTotal()));
    }
}

View_SettingRecallSafe::~View_SettingRecallSafe()
{
    removeEventFilter(this);
    // The list asks this view for its cells until it goes.
    delete m_contents.data();
    m_table = nullptr;
}

int View_SettingRecallSafe::currentCategory() const
{
    if (modelData(1) == nullptr) {
        return 0;
    }
    const int page = intValue(1);
    return (page >= 0 && page <= 2) || (page >= 4 && page <= 6) ? page : 0;
}

UIWidgets::PAWidget* View_SettingRecallSafe::scrollBar() const { return m_scrollBar; }

Widget_RecallSafeCell* View_SettingRecallSafe::cell(int row) const
{
    return m_table != nullptr ? qobject_cast<Widget_RecallSafeCell*>(m_table->cell(row)) : nullptr;
}

void View_SettingRecallSafe::categoryOfChannel(const ZorvanChInfo& channel, int& category, int& offset)
{
    const int mixes = ZorvanChInfo::getMixCount();
    const int stMixPairs = ZorvanChInfo::getStMixCount() / 2;
    const int stereoPairs = ZorvanChInfo::getStereoCount() / 2;
    const int index = channel.getIndex();
    int row = -1;
    category = 0;
    switch (channel.getKind()) {
    case ZorvanChInfo::kInput:
        row = index;
        break;
    case ZorvanChInfo::kInput2:
        row = index + ZorvanChInfo::getInputChannelCount();
        break;
    case ZorvanChInfo::kStIn:
        category = 1;
        row = 0;
        break;
    case ZorvanChInfo::kFxRtn:
        category = 2;
        row = 0;
        break;
    case ZorvanChInfo::kDCA:
        category = 4;
        row = index;
        break;
    case ZorvanChInfo::kGroup:
        category = 3;
        row = 0;
        break;
    case ZorvanChInfo::kMix:
        category = 5;
        row = index;
        break;
    case ZorvanChInfo::kStMix:
        category = 5;
        row = mixes + index / 2;
        break;
    case ZorvanChInfo::kStereo:
        category = 5;
        row = mixes + stMixPairs + index / 2;
        break;
    case ZorvanChInfo::kMono:
        category = 5;
        row = index + mixes + stMixPairs + stereoPairs;
        break;
    case ZorvanChInfo::kMatrix:
        category = 5;
        row = index + mixes + stMixPairs + stereoPairs + ZorvanChInfo::getMonoCount();
        break;
    default:
        break;
    }
    offset = row >= 0 ? row * RecallSafeLooks::kRowHeight : -1;
}

HResult View_SettingRecallSafe::showCategory(int c)
{
    if (c == m_category) {
        return 0;
    }
    if (m_contents != nullptr) {
        if (m_table != nullptr) {
            m_table->removeEventFilter(this);
        }
        delete m_contents.data();
        m_table = nullptr;
    }
    m_headers.clear();
    m_omniOut = nullptr;
    m_category = c;
    m_rows = nullptr;
    m_rowCount = 0;
    if (const RecallSafePage* page = RecallSafeLooks::page(c)) {
        m_rows = page->rows;
        m_rowCount = RecallSafeLooks::rowCount(c, ZorvanChInfo::getInputChannelTotal());
    }
    ZorvanWidgetFactory factory;
    (void)factory.create(this, RecallSafeLooks::containerTable());
    m_contents = findChild<UIWidgets::PAWidget*>(QStringLiteral("ContentsBase"), Qt::FindDirectChildrenOnly);
    if (m_contents == nullptr) {
        return 0x80000000u;
    }
    ++m_pagesBuilt;
    QWidget* textBase = rssChild(this, "BaseBGText");
    HResult result = 0;
    if (c == RecallSafeLooks::kOmniOutPage) {
        result = buildOmniOutPage();
        if (textBase != nullptr) {
            textBase->hide();
        }
        if (m_topShade != nullptr) {
            m_topShade->hide();
        }
    } else {
        result = buildListPage();
        if (textBase != nullptr) {
            textBase->show();
        }
        if (m_topShade != nullptr) {
            m_topShade->show();
            m_topShade->raise();
        }
    }
    m_contents->show();
    return result;
}

HResult View_SettingRecallSafe::buildOmniOutPage()
{
    m_omniOut = new WidgetButtonForMultiBits(m_contents, 0, 0);
    m_omniOut->setObjectName(QStringLiteral("OmniOutPatch"));
    m_omniOut->setText(QStringLiteral("OMNI OUT Patch"));
    m_omniOut->setTextFlags(0x84);
    m_omniOut->setGeometry(286, 109, 227, 42);
    for (int port = 0; port < kRssOmniOutPorts; ++port) {
        (void)m_omniOut->addBits(RecallSafeLooks::omniOutAddress(port), 1, static_cast<std::uint32_t>(port), true);
    }
    m_omniOut->setClickable(true);
    m_headers.append(m_omniOut);
    return 0;
}

HResult View_SettingRecallSafe::buildListPage()
{
    HResult result = 0;
    ZorvanWidgetFactory factory;
    (void)factory.create(m_contents, RecallSafeLooks::listAreaTable());
    const RecallSafePage* page = RecallSafeLooks::page(m_category);
    if (page != nullptr && m_category != 3) {
        (void)factory.create(m_contents, page->header);
        int k = 0;
        for (UIWidgets::PALabel* label : m_contents->findChildren<UIWidgets::PALabel*>()) {
            const std::uint32_t tag = label->tag();
            if ((tag == 1 || tag == 2) && m_rows != nullptr) {
                auto* button = new WidgetButtonForMultiBits(label, tag == 1 ? 5 : 3, 0);
                button->setGeometry(label->rect());
                button->setObjectName(QStringLiteral("HeaderButton%1").arg(k));
                for (int i = 0; i < m_rowCount; ++i) {
                    const RecallSafeRow& row = m_rows[i];
                    const auto slot = static_cast<std::uint32_t>(i);
                    if (k == 0) {
                        (void)button->addBits(RecallSafeLooks::rowAddress(row, "SafeOn:0"), 1, slot, true);
                    } else if (row.maskCount > k - 1 && row.masks[k - 1] != RecallSafeLooks::kNoButton) {
                        const std::int32_t mask = row.masks[k - 1];
                        if (mask == RecallSafeLooks::kWithSend) {
                            (void)button->addBits(RecallSafeLooks::rowAddress(row, "WithSend:0"), 1, slot, true);
                        } else {
                            (void)button->addBits(RecallSafeLooks::rowAddress(row, "Target:0"), mask, slot, true);
                        }
                    }
                }
                button->setClickable(true);
                m_headers.append(button);
            } else {
                label->update();
            }
            ++k;
        }
    }
    m_listArea = rssChild(m_contents, "OnOffContentsBase");
    m_scrollBar = rssChild(m_contents, "ScrollBarVertical");
    if (m_scrollBar != nullptr && page != nullptr && !page->scrollBar) {
        m_scrollBar->hide();
    }
    if (m_listArea != nullptr) {
        // The rows are made as they come near the view: the page opens as
        // fast as the rows it shows.
        m_table = new RecallSafeTable(m_listArea, 2, m_rows != nullptr ? m_rowCount : 0, this,
                                      UIWidgets::PATable::CellCreation::kNearView);
        m_table->setObjectName(QStringLiteral("RecallSafeTable"));
        m_table->setGeometry(m_listArea->rect());
        (void)m_table->setStepSize(RecallSafeLooks::kRowHeight);
        m_table->setFocusPolicy(Qt::ClickFocus);
        m_table->setFocus(Qt::OtherFocusReason);
        m_table->installEventFilter(this);
        if (auto* bar = qobject_cast<Widget_ScrollBar*>(m_scrollBar.data())) {
            (void)bar->setBuddy(m_table);
            bar->installEventFilter(this);
        }
        (void)connect(m_table, &UIWidgets::PAWidget::delegatePaintEvent, this,
                      &View_SettingRecallSafe::paintContentsArea);
        // The bottom shade stays at the foot of the list while it scrolls.
        ZorvanWidgetFactory shadeFactory;
        if (UIWidgets::PAWidget* shade =
                shadeFactory.createWidget(m_table, kZwBase, &kRssBottomShade, 0, 236, 713, 9)) {
            shade->setGeometry(0, m_table->height() - 9, m_table->width(), 9);
            shade->setClickable(false);
            (void)shade->setOpaque(false);
            shade->setAttribute(Qt::WA_TransparentForMouseEvents);
            shade->raise();
        }
    }
    return result;
}

UIWidgets::PATableCell* View_SettingRecallSafe::createCell(UIWidgets::PATable* /*table*/, int index, QWidget* parent)
{
    if (m_category >= kNoCategory || m_rows == nullptr || index < 0 || index >= m_rowCount) {
        return nullptr;
    }
    auto* cell = new Widget_RecallSafeCell(parent, index, m_rows[index]);
    cell->resize(Widget_RecallSafeCell::kWidth, Widget_RecallSafeCell::kHeight);
    cell->setObjectName(QStringLiteral("RecallSafeCell"));
    cell->setClickable(false);
    return cell;
}

HResult View_SettingRecallSafe::updateCell(UIWidgets::PATable* /*table*/, int /*index*/, UIWidgets::PATableCell* /*cell*/)
{
    return 0;
}

HResult View_SettingRecallSafe::destroyCell(UIWidgets::PATable* /*table*/, int /*index*/, UIWidgets::PATableCell* cell)
{
    delete cell;
    return 0;
}

int View_SettingRecallSafe::cellExtent(UIWidgets::PATable* /*table*/, int /*index*/)
{
    return RecallSafeLooks::kRowHeight;
}

HResult View_SettingRecallSafe::setRowSelected(UIWidgets::PATable* /*table*/, int /*row*/, bool /*selected*/)
{
    return 0;
}

bool View_SettingRecallSafe::isRowSelected(UIWidgets::PATable* /*table*/, int /*row*/) { return false; }

HResult View_SettingRecallSafe::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult base = View_AbstractSetting::onOpen(rect, args);
    setGeometry(rect);
    int c = currentCategory();
    int offset = -1;
    const QString chInfo = QStringLiteral("_ChInfo");
    const QString category = QStringLiteral("_Category");
    if (args.contains(chInfo)) {
        const QVariant v = args.value(chInfo);
        if (v.userType() == qMetaTypeId<ZorvanChInfo>()) {
            const auto channel = v.value<ZorvanChInfo>();
            if (channel.isValid()) {
                categoryOfChannel(channel, c, offset);
            }
        }
    } else if (args.contains(category)) {
        bool ok = false;
        const int value = args.value(category).toInt(&ok);
        c = ok && value >= 0 && value <= RecallSafeLooks::kOmniOutPage ? value : 0;
    }
    (void)setValue(HVariant(std::int32_t(c)), 1);
    const HResult shown = showCategory(c);
    if (offset >= 0 && m_table != nullptr) {
        const int top = m_table->offsetValue();
        if (offset < top || offset >= top + m_table->height()) {
            m_table->setOffsetValue(offset);
        }
    }
    return hlib_failed(shown) ? (base | 0x80000006u) : base;
}

HResult View_SettingRecallSafe::onRefresh()
{
    const HResult result = View_AbstractSetting::onRefresh();
    if (m_table != nullptr) {
        for (int row = 0; row < m_table->cellCount(); ++row) {
            auto* c = qobject_cast<Widget_RecallSafeCell*>(m_table->builtCell(row));
            if (c != nullptr && c->chID() != nullptr) {
                c->chID()->invalidate();
            }
        }
    }
    return result;
}

HResult View_SettingRecallSafe::saveState(QVariantMap& args) const
{
    args.insert(QStringLiteral("_Category"), m_category < kNoCategory ? m_category : 0);
    return 0;
}

HResult View_SettingRecallSafe::title(QString& out) const
{
    out = QStringLiteral("RECALL SAFE");
    return 0;
}

HResult View_SettingRecallSafe::focusFirstWidget()
{
    if (!isCurrentView() || m_table == nullptr) {
        return 0x80000000u;
    }
    m_table->setFocus(Qt::OtherFocusReason);
    return 0;
}

HResult View_SettingRecallSafe::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    if (slot == 1) {
        (void)showCategory(currentCategory());
    }
    return View_AbstractSetting::modelValueChangedEvent(slot, data);
}

bool View_SettingRecallSafe::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && m_table != nullptr &&
        (object == this || object == m_table || object == m_scrollBar)) {
        m_table->setFocus(Qt::OtherFocusReason);
    }
    return View_AbstractSetting::eventFilter(object, event);
}

void View_SettingRecallSafe::paintContentsArea(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                               bool& /*returnConsumed*/)
{
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), QColor(QStringLiteral("#242424")));
}

}  // namespace ZORVAN
