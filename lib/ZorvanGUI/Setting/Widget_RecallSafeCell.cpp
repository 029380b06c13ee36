/*
 * Builds one row of the recall-safe list and paints its channel identity. The cell creates its
 * base from one widget table and the base's contents from another, and createButtons then fills
 * the places the record has a use for; the order matters, since each step looks up widgets made by
 * the one before. The buttons and the identity bind their own parameters, so the cell itself has
 * nothing to do when a value changes. The identity draws through a pixmap that a change marks
 * stale and the next paint redraws.
 */
#include "Widget_RecallSafeCell.h"

#include "WidgetButtonForMultiBits.h"
#include "ZorvanGUIResources.h"
#include "ZorvanIcons.h"
#include "ZorvanWidgetFactory.h"

#include "ZorvanChInfo.h"
#include "gui_Painting.h"

#include <QPainter>

namespace ZORVAN {

namespace {

// Where the buttons stand in their places.
const QRect kRscSafeButton(15, 0, 38, 49);
const QRect kRscColumnButton(1, 3, 60, 42);

// The channel-identity kind of a row kind (inputs by their block).
std::int32_t rscChannelKind(std::int32_t kind, std::int32_t index)
{
    switch (kind) {
    case RecallSafeLooks::kInputChannel:
        // Both input blocks share one row kind and one running index: if the count were 32, index
        // 31 would be kInput and index 32 kInput2.
        return index < ZorvanChInfo::getInputChannelCount() ? ZorvanChInfo::kInput : ZorvanChInfo::kInput2;
    case RecallSafeLooks::kStInChannel:
        return ZorvanChInfo::kStIn;
    case RecallSafeLooks::kFxRtnChannel:
        return ZorvanChInfo::kFxRtn;
    case RecallSafeLooks::kGroup:
        return ZorvanChInfo::kGroup;
    case RecallSafeLooks::kMix:
        return ZorvanChInfo::kMix;
    case RecallSafeLooks::kStMix:
        return ZorvanChInfo::kStMix;
    case RecallSafeLooks::kMatrix:
        return ZorvanChInfo::kMatrix;
    case RecallSafeLooks::kStereo:
        return ZorvanChInfo::kStereo;
    case RecallSafeLooks::kMono:
        return ZorvanChInfo::kMono;
    case RecallSafeLooks::kDCA:
        return ZorvanChInfo::kDCA;
    default:
        return ZorvanChInfo::kNone;
    }
}

QString rscLabelAddress(std::int32_t kind, std::int32_t index)
{
    const char* element = RecallSafeLooks::kindElement(kind);
    // A kind without an element has no label; on the empty address the WidgetChID constructor
    // binds nothing.
    if (element == nullptr) {
        return QString();
    }
    // For an element X and index 3 this gives "/Mixing/X:3/Label:0". The index stays zero-based
    // here, unlike the number idText shows.
    return QStringLiteral("/Mixing/%1:%2/Label:0").arg(QLatin1String(element)).arg(index);
}

QString rscText(const HVariant& v)
{
    const char* t = v.toString();
    return t != nullptr ? QString::fromUtf8(t) : QString();
}

bool rscUsesSecondBackground(std::int32_t kind)
{
    // The kinds not named here (kInputChannel, kStInChannel, kGroup, kDCA and unknown ones) get
    // the first background.
    return kind == RecallSafeLooks::kFxRtnChannel || kind == RecallSafeLooks::kMix ||
           kind == RecallSafeLooks::kStMix || kind == RecallSafeLooks::kMatrix || kind == RecallSafeLooks::kStereo ||
           kind == RecallSafeLooks::kMono;
}

}  // namespace

// ---------------------------------------------------------------------------
// Channel identity

Widget_RecallSafeCell::WidgetChID::WidgetChID(UIWidgets::PALabel* parent, std::int32_t kind, std::int32_t index)
    : UIWidgets::PABase(parent), m_kind(kind), m_index(index)
{
    setObjectName(QStringLiteral("WidgetChID"));
    if (parent != nullptr) {
        setGeometry(parent->rect());
    }
    // The widget has just taken the size of its label. An empty size gives a null pixmap, and
    // paintEvent then draws without a cache.
    m_cache = QPixmap(size());
    (void)setOpaque(false);
    const QString label = rscLabelAddress(kind, index);
    // Slots 0, 1 and 2 are name, colour and icon; name() and render() read them by these numbers.
    if (!label.isEmpty()) {
        (void)setParameterName(label + QLatin1String("/Name:0"), 0, true);
        (void)setParameterName(label + QLatin1String("/Color:0"), 1, true);
        (void)setParameterName(label + QLatin1String("/Icon:0"), 2, true);
    }
}

QString Widget_RecallSafeCell::WidgetChID::idText(std::int32_t kind, std::int32_t index)
{
    const std::int32_t chKind = rscChannelKind(kind, index);
    if (chKind == ZorvanChInfo::kNone) {
        return QString();
    }
    const QString name = QLatin1String(ZorvanChInfo::getKindName(chKind, true));
    switch (kind) {
    case RecallSafeLooks::kInputChannel:
    case RecallSafeLooks::kGroup:
    case RecallSafeLooks::kMix:
    case RecallSafeLooks::kDCA:
        // The index runs on through both input blocks, and so does the number: index 33 shows as
        // 34.
        return name + QString::number(index + 1);
    case RecallSafeLooks::kStInChannel:
    case RecallSafeLooks::kFxRtnChannel:
        // Two neighbouring indexes share one number: 0 and 1 give 1, 2 and 3 give 2.
        return name + QString::number(index / 2 + 1);
    case RecallSafeLooks::kStMix: {
        // The pairs are numbered on from the single mixes: with 14 mixes, index 0 gives 15/16 and
        // index 2 gives 17/18.
        const int mixes = ZorvanChInfo::getMixCount();
        return name + QStringLiteral("%1/%2").arg(mixes + index + 1).arg(mixes + index + 2);
    }
    default:
        // The kinds left, kMatrix, kStereo and kMono, show their kind name without a number.
        return name;
    }
}

QString Widget_RecallSafeCell::WidgetChID::name() const
{
    HVariant v;
    (void)value(v, 0);
    return rscText(v);
}

void Widget_RecallSafeCell::WidgetChID::invalidate()
{
    // Qt merges update calls until the next paint, so several changes in a row cost one redraw.
    m_dirty = true;
    update();
}

HResult Widget_RecallSafeCell::WidgetChID::modelValueChangedEvent(std::uint32_t /*slot*/,
                                                                  ModelFramework::IModelData& /*data*/)
{
    // The slot does not matter, as render reads the colour, icon and name afresh.
    invalidate();
    return 0;
}

void Widget_RecallSafeCell::WidgetChID::showEvent(QShowEvent* event)
{
    UIWidgets::PABase::showEvent(event);
    // idText depends on the counts in ZorvanChInfo, which no bound slot reports, so a show is
    // where a changed count is picked up.
    invalidate();
}

void Widget_RecallSafeCell::WidgetChID::render(QPainter& painter)
{
    ++m_renders;
    HVariant colour;
    HVariant icon;
    (void)value(colour, 1);
    (void)value(icon, 2);
    QColor pale;
    // The icon is made with the colour, so if either lookup fails the picture is left out; the two
    // texts are drawn in any case.
    if (!hlib_failed(getChannelColor(pale, rscText(colour), 1))) {
        QPixmap picture;
        if (!hlib_failed(getChannelIconPixmap(picture, rscText(icon), 0, pale))) {
            painter.drawPixmap(QPoint(58, 2), picture);
        }
    }
    // Both text boxes end at 48 (3 + 45 and 23 + 25). They are drawn after the icon and so lie
    // over it where they meet.
    const QColor text(QStringLiteral("#dfdfdf"));
    (void)UIWidgets::drawText(painter, QRect(2, 3, width(), 48 - 3), idText(), 6, text, 1);
    (void)UIWidgets::drawText(painter, QRect(2, 23, width(), 48 - 23), name(), 10, text, 1);
}

void Widget_RecallSafeCell::WidgetChID::paintEvent(QPaintEvent* /*event*/)
{
    if (m_cache.isNull()) {
        QPainter painter(this);
        render(painter);
        return;
    }
    // The size is compared as well, because a resize does not set m_dirty.
    if (m_dirty || m_cache.size() != size()) {
        if (m_cache.size() != size()) {
            m_cache = QPixmap(size());
        }
        // A new QPixmap has undefined contents and a reused one still holds the last drawing, so
        // it is cleared before the text goes on.
        m_cache.fill(Qt::transparent);
        // This painter ends with the block, before the pixmap is drawn to the widget below.
        QPainter cachePainter(&m_cache);
        render(cachePainter);
        m_dirty = false;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_cache);
}

// ---------------------------------------------------------------------------
// Cell

Widget_RecallSafeCell::Widget_RecallSafeCell(QWidget* parent, int row, const RecallSafeRow& record)
    : UIWidgets::PATableCell(parent), m_row(row), m_record(record)
{
    setFixedSize(kWidth, kHeight);
    setObjectName(QStringLiteral("Widget_RecallSafeCell"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, RecallSafeLooks::cellTable());
    auto* base = findChild<UIWidgets::PABase*>(QStringLiteral("CellBase"), Qt::FindDirectChildrenOnly);
    // Without the base the cell stays empty, and chID, safeButton and columnButton return null.
    if (base == nullptr) {
        return;
    }
    (void)connect(base, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_RecallSafeCell::paintBase);
    (void)factory.create(base, RecallSafeLooks::cellContentTable());
    (void)createButtons(base);
}

// The identity and the buttons are Qt children inside the cell and are deleted with it; the
// pointers kept here own nothing.
Widget_RecallSafeCell::~Widget_RecallSafeCell() = default;

HResult Widget_RecallSafeCell::createButtons(UIWidgets::PAWidget* base)
{
    if (base == nullptr) {
        return 0x80000000u;
    }
    if (auto* id = base->findChild<UIWidgets::PALabel*>(QStringLiteral("ChID"))) {
        m_chID = new WidgetChID(id, m_record.kind, m_record.index);
    }
    // The places, in the order they were made, before any button joins them.
    const QList<UIWidgets::PABase*> places = base->findChildren<UIWidgets::PABase*>();
    int column = 0;
    // The tag tells what a place is for: 2 the safe switch, 3 a column. Other widgets in the list
    // are passed over, and column places beyond maskCount stay empty.
    for (UIWidgets::PABase* place : places) {
        if (place->tag() == 2) {
            auto* button = new WidgetButtonForMultiBits(place, 2, kHoldMs);
            button->setGeometry(kRscSafeButton);
            (void)button->addBits(RecallSafeLooks::rowAddress(m_record, "SafeOn:0"), 1, 0, true);
            button->setClickable(true);
            button->setObjectName(QStringLiteral("SafeButton"));
            m_safe = button;
        } else if (place->tag() == 3 && column < m_record.maskCount) {
            const std::int32_t mask = m_record.masks[column];
            WidgetButtonForMultiBits* button = nullptr;
            if (mask != RecallSafeLooks::kNoButton) {
                // The Target buttons of a row share one parameter, each with its own mask. With
                // mask 6 and value 2 a button shows partial; a press makes the value 6 and the
                // next one 0.
                button = new WidgetButtonForMultiBits(place, 4, kHoldMs);
                button->setGeometry(kRscColumnButton);
                // kWithSend is a marker in the mask list and not a set of Target bits, so it has
                // to be caught before the mask is used.
                if (mask == RecallSafeLooks::kWithSend) {
                    (void)button->addBits(RecallSafeLooks::rowAddress(m_record, "WithSend:0"), 1, 0, true);
                } else {
                    (void)button->addBits(RecallSafeLooks::rowAddress(m_record, "Target:0"), mask, 0, true);
                }
                button->setClickable(true);
                button->setObjectName(QStringLiteral("ColumnButton%1").arg(column));
                (void)connect(button, &UIWidgets::PAButton::pressed, this, &Widget_RecallSafeCell::pressedCell);
            }
            // A column without a button adds null and still counts, so entry k belongs to
            // masks[k]: with kNoButton in slot 1, the button of slot 2 is still found at 2.
            m_columns.append(button);
            ++column;
        }
    }
    return 0;
}

WidgetButtonForMultiBits* Widget_RecallSafeCell::columnButton(int k) const
{
    return k >= 0 && k < m_columns.size() ? m_columns.at(k) : nullptr;
}

// Leaves the address as it is: rscLabelAddress already puts the row's element and index into it,
// so there is nothing to fill in.
bool Widget_RecallSafeCell::expandAddress(QObject* /*origin*/, QString& /*address*/) { return true; }

HResult Widget_RecallSafeCell::modelValueChangedEvent(std::uint32_t /*slot*/, ModelFramework::IModelData& /*data*/)
{
    // The cell binds no parameter of its own; WidgetChID and the buttons follow theirs.
    return 0;
}

// A row has no selected look, so selecting it changes nothing and still returns 0.
HResult Widget_RecallSafeCell::setSelected(bool /*selected*/) { return 0; }

// Draws the base's background in place of the cell. The picture depends only on the record's kind,
// which stays the same for the cell's whole life.
void Widget_RecallSafeCell::paintBase(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*returnConsumed*/)
{
    QPainter painter(&widget);
    (void)UIWidgets::drawBackground(painter, widget.rect(), 2,
                                    rscUsesSecondBackground(m_record.kind)
                                        ? QStringLiteral(":/Setting/RecallSafe/rcs_bg_cell2")
                                        : QStringLiteral(":/Setting/RecallSafe/rcs_bg_cell1"));
}

}  // namespace ZORVAN
