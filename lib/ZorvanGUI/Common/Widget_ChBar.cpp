/*
 * Builds the bar of one channel: a scrolling stack of module thumbnails on a painted base, with
 * the name plate fixed over its foot. The bar type, set once at construction, decides which
 * modules are stacked, how the ground is painted and what a press does. A press runs through
 * pressedThumb to the handler of the bar type, which writes the pressed module to the memory,
 * notifies or opens a view. Blinking and focus are then derived again from the memory by
 * refreshBlink and refreshSelection, which match the current module against the thumbnails' tags.
 */
#include "Widget_ChBar.h"

#include "Widget_ChNamePlate.h"
#include "ZorvanGUISystem.h"
#include "ZorvanView.h"
#include "ZorvanWidgetFactory.h"

#include "TempModelData.h"
#include "ZorvanChStripCollection.h"
#include "ZorvanProductInfo.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QApplication>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace ZORVAN {

namespace {

const UIWidgets::FaceProperty kBarBaseFace = {HVariant(std::int32_t(0)), 1, "darkGreen"};

// The factory makes just the base from this table; the thumbnails, plate and shade are added in
// code. The constructor finds the base again by the name "BarBase", so the two must agree, and
// without it no stack is built. The height of 418 is provisional: the constructor resizes the base
// once the stack's height is known.
const ZorvanWidgetDescriptor kBarTable[] = {
    {kZwBase, "BarBase", 0, 0, 0, 97, 418, nullptr, nullptr, nullptr, true, false, true, nullptr, nullptr,
     &kBarBaseFace, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

constexpr const char* kSelectedChannel = "/ConsoleSetup/Common:0/SelectedCH:0";
constexpr const char* kEmptyPlateName = "EmptyPlate";

// Looks the system up by its object name below the application at each call, so nothing is kept
// that could go stale. It yields null when there is no application object or no such child, and
// the callers turn that into a failure code or false.
ZorvanGUISystem* findGUISystem()
{
    return qApp != nullptr ? qApp->findChild<ZorvanGUISystem*>(QStringLiteral("GUISystem")) : nullptr;
}

}  // namespace

// Modules from top to bottom by channel kind, as numbers of ModuleType. A kind that is not listed,
// such as 11, gives an empty list and so a bar without module thumbnails.
QList<std::int32_t> Widget_ChBar::moduleList(std::int32_t kind)
{
    switch (kind) {
    case 3: return {0, 3, 6, 7, 9, 10, 12, 16, 19};
    case 4: return {0, 3, 9, 10, 12, 16};
    case 5: return {0, 3, 18, 9, 10, 12, 16};
    case 6: return {2, 8, 3, 12, 16};
    case 7: return {1, 22};
    case 8: return {1, 3, 7, 11, 9, 10, 12, 16};
    case 9: return {2, 3, 4, 7, 15};
    case 10: return {2, 3, 7, 11, 15};
    case 12: return {2, 3, 7, 15};
    case 13: return {3, 4, 7, 15};
    case 14: return {2, 3, 18, 15};
    default: return {};
    }
}

// The shorter stack of bar type 3. For the kinds 9, 10, 12, 13 and 14 a spacer takes the room of
// the modules left out, at 62 pixels each: kind 9 replaces 3, 4 and 7 by module 24, which is 186
// high, and kind 10 replaces 3 and 7 by module 25, which is 124 high. Changing either list means
// checking the other for the spacer's size.
QList<std::int32_t> Widget_ChBar::navigationModuleList(std::int32_t kind)
{
    switch (kind) {
    case 3:
    case 4:
    case 5: return {9, 10, 12, 16};
    case 6: return {2, 8, 12, 16};
    case 7: return {1, 22};
    case 8: return {1, 3, 7, 11, 9, 10, 12, 16};
    case 9: return {2, 24, 15};
    case 10: return {2, 25, 11, 15};
    case 12: return {2, 25, 15};
    case 13: return {24, 15};
    case 14: return {2, 25, 15};
    default: return {};
    }
}

Widget_ChBar::Widget_ChBar(QWidget* parent, const ZorvanChInfo& channel, int barType)
    : UIWidgets::PAWidget(parent), m_channel(channel), m_scrollArea(this), m_barType(barType)
{
    // The memory's lock is not held around the build: thumbnails register
    // with lists whose own locks are taken before the memory's elsewhere
    // (the DCA member list's update reads the assignments under its lock).
    setObjectName(QStringLiteral("Widget_ChBar"));
    resize(kWidth, kHeight);
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kBarTable);
    m_barBase = findChild<UIWidgets::PABase*>(QStringLiteral("BarBase"));
    if (m_barBase != nullptr) {
        (void)connect(m_barBase, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_ChBar::paintBase);
        (void)buildModuleThumbs(m_barBase);
        m_scrollArea.setGeometry(0, 0, kWidth, kHeight);
        (void)m_scrollArea.setOrientation(2);
        (void)m_scrollArea.setContent(m_barBase);
        (void)m_scrollArea.setAnimationDuration(300);
        (void)m_scrollArea.setEasingCurve(QEasingCurve::OutSine);
        (void)connect(&m_scrollArea, &UIWidgets::PAScrollArea::offsetChanged, this, &Widget_ChBar::offsetChanged);
        (void)connect(&m_scrollArea, &UIWidgets::PAScrollArea::offsetChanged, this, &Widget_ChBar::offsetChangedLocal);
        (void)connect(&m_scrollArea, &UIWidgets::PAScrollArea::animationFinished, this,
                      &Widget_ChBar::scrollAnimationFinished);
    }
    const std::int32_t kind = m_channel.getKind();
    if (kind > ZorvanChInfo::kRollOut && kind <= ZorvanChInfo::kMatrix) {
        // The plate's parent is the bar itself and not the base, so it stays in place while the
        // stack scrolls. It is not put into m_thumbs either: loops over that list pass it by, and
        // those that must reach it go through allThumbs.
        auto* plate = new Widget_ModuleThumbChNamePlate(this);
        plate->setGeometry(1, kPlateTop, 95, kHeight - kPlateTop);
        plate->setClickable(true);
        (void)plate->UIWidgets::PAButton::setButtonType(2);
        (void)plate->setChInfo(m_channel);
        plate->setTag(kModuleChNamePlate);
        if (m_barType == 2) {
            (void)plate->setHoldTime(300);
        }
        (void)connect(plate, &UIWidgets::PAButton::pressed, this, &Widget_ChBar::pressedThumb);
        m_namePlate = plate->findChild<Widget_ChNamePlate*>();
        auto* shade = new UIWidgets::PABase(this);
        shade->setObjectName(QStringLiteral("Shade"));
        shade->setGeometry(1, 320, 95, 10);
        (void)shade->setBackground(HVariant(std::int32_t(0)), 3, ":/ChBar/cbr_shade");
        shade->setClickable(false);
        shade->setDebuggable(false);
        (void)shade->setOpaque(false);
        // The plate stands over the foot of the scroll area: what scrolls
        // down to it ends at its top edge (under the shade) instead of
        // running on under the plate, where its keys would lie covered.
        // The area keeps its whole height, so the offsets are unchanged.
        m_scrollArea.setMask(QRegion(0, 0, kWidth, kPlateTop));
    } else {
        // A strip without a channel (the unused member strips of the GROUP
        // bank) says so where a channel's name would stand, in the plate's
        // place, instead of standing as a blank bar.
        auto* empty = new UIWidgets::PALabel(this);
        // The name marks the label for setLeftPadding, which has to keep it one pixel further in
        // than the scroll area.
        empty->setObjectName(QLatin1String(kEmptyPlateName));
        empty->setGeometry(1, kPlateTop, 95, kHeight - kPlateTop);
        (void)empty->setText(QStringLiteral("None"));
        (void)empty->setFontId(13);
        (void)empty->setTextColor(QColor(QStringLiteral("#6e747c")));
        (void)empty->setAlignment(Qt::AlignCenter);
        (void)empty->setBackground(HVariant(std::int32_t(0)), 1, "#1b1e23");
        empty->setClickable(false);
    }
    if (m_barType == 3) {
        (void)m_scrollArea.stopScrolling(false);
        // The stack normally begins at 15, so this offset scrolls its empty lead out of sight at
        // the start.
        m_scrollArea.setOffsetValue(15);
        (void)clearBlinkAndFocus();
    }
    (void)setParameterName(QStringLiteral("/ConsoleStatus/GUI:0/Module:0"), 0, true);
    // This address has no slot of its own: it is kept as text and resolved anew at each read in
    // currentModule and each write in writeAlternateModule. It takes the place of slot 0 while the
    // bar is in overview mode.
    m_alternateModuleAddress = QStringLiteral("/ConsoleStatus/GUI:0/Module:1");
    if (m_barBase != nullptr) {
        // The base is never made lower than the bar, so a short or empty stack still gives the
        // scroll area a full page of painted ground.
        m_barBase->resize(m_barBase->width(), std::max(m_stackHeight, kHeight));
    }
    (void)refreshBlink();
    UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
    for (const char* path : {":/ChBar/cbr_frame_selected_round", ":/ChBar/cbr_frame_normal_round", ":/ChBar/cbr_bg",
                             ":/ChBar/cbr_frame_selch", ":/ChBar/cbr_shade"}) {
        (void)cache.addPixmap(QLatin1String(path), true);
    }
}

Widget_ChBar::~Widget_ChBar()
{
    // The thumbnails live inside the scroll area, which goes first.
    m_thumbs.clear();
}

// The sign is tested before the bit because a negative element such as -1 has bit 0x1000 set as
// well and would pass for a header.
bool Widget_ChBar::hasInputHeader() const
{
    return m_channel.isValid() && m_channel.getElement() >= 0 && (m_channel.getElement() & 0x1000) != 0;
}

// Stacks the thumbnails with m_stackHeight as the running position: createModuleThumb places each
// one there and the loop then adds its height. A module for which no thumbnail is made takes no
// room. With three thumbnails of 62 the height goes from 15 to 201, then to 296 with the 95 below
// them; bar type 2 adds a gap of 15 and puts its fader at 311. The constructor needs the final sum
// to size the base.
HResult Widget_ChBar::buildModuleThumbs(UIWidgets::PABase* base)
{
    if (base == nullptr) {
        return 0x80000000u;
    }
    m_stackHeight = 15;
    QList<std::int32_t> list;
    if (m_barType == 3) {
        list = navigationModuleList(m_channel.getKind());
        if (hasInputHeader()) {
            m_stackHeight = 0;
        }
    } else {
        list = moduleList(m_channel.getKind());
    }
    for (std::int32_t type : list) {
        if (Widget_AbstractModuleThumb* t = createModuleThumb(base, type)) {
            m_stackHeight += t->height();
        }
    }
    // The ground reaches to the end of the thumbnail that its picture's
    // lower edge would cut, so that every thumbnail drawn on it (a send's
    // bar, pointer and dot at its foot) lies inside the box.
    m_groundHeight = kHeight;
    const int top = groundTop();
    // The fader does not exist yet here and so cannot stretch the ground. If the ground were 418
    // high and a thumbnail ran from 387 to 449, the ground would become 449; the next one starts
    // at 449, no longer above the ground's end, so the growth stops after one thumbnail.
    for (const Widget_AbstractModuleThumb* t : m_thumbs) {
        const int bottom = t->y() + t->height() - top;
        if (t->y() - top < m_groundHeight && bottom > m_groundHeight) {
            m_groundHeight = bottom;
        }
    }
    m_stackHeight += 95;
    const std::int32_t kind = m_channel.getKind();
    if (m_barType == 2 && kind >= 3 && kind <= 14) {
        m_stackHeight += 15;
        if (Widget_AbstractModuleThumb* t = createModuleThumb(base, kModuleFader)) {
            m_stackHeight += t->height();
        }
    }
    return 0;
}

// Makes one thumbnail at the current stack height and returns it, or null when the maker declines.
// The caller reads its height straight after, so any fixed height must be set before the return.
Widget_AbstractModuleThumb* Widget_ChBar::createModuleThumb(QWidget* parent, std::int32_t type)
{
    ModuleThumbArgs args;
    args.channel = m_channel;
    const int y = m_stackHeight - 15;
    // The position is measured without the stack's lead of 15. A compressor below three thumbnails
    // of 62 lies at 186 and gets position 1; from 233 on it gets 2, and above 186 it gets 0.
    args.compPosition = y >= 233 ? 2 : (y >= 186 ? 1 : 0);
    // Two neighbouring channel indexes share one effect number: 0 and 1 give 0 and the title
    // "FX1", 5 gives 2 and "FX3". A negative index falls back to 0.
    const int half = m_channel.getIndex() >= 0 ? m_channel.getIndex() / 2 : 0;
    switch (type) {
    case kModuleFxReturn:
        args.fxKind = 3;
        args.fxTitle = QStringLiteral("FX%1").arg(half + 1);
        args.fxNumber = half;
        break;
    case kModuleFx1:
        args.fxKind = 0;
        args.fxTitle = QStringLiteral("FX1");
        args.fxNumber = 0;
        break;
    case kModuleFx2:
        args.fxKind = 1;
        args.fxTitle = QStringLiteral("FX2");
        args.fxNumber = 1;
        break;
    case kModuleInsFx:
        args.fxKind = 2;
        args.fxTitle = QStringLiteral("InsFX%1").arg(half + 1);
        args.fxNumber = half;
        break;
    default:
        break;
    }
    Widget_AbstractModuleThumb* thumb = makeModuleThumb(parent, type, args);
    if (thumb == nullptr) {
        return nullptr;
    }
    thumb->move(0, m_stackHeight);
    (void)thumb->setHoldTime(300);
    // The tag is the thumbnail's identity for the rest of the class: blinking, lookup, the fader's
    // special cases and the module number written on a press all go by it.
    thumb->setTag(static_cast<std::uint32_t>(type));
    // Modules up to 22 are bound to the channel and answer presses. The spacers get neither
    // channel nor press connection, but they are connected to the background painting below, so
    // the ground runs on through them without a hole.
    if (type >= 0 && type <= 22) {
        (void)thumb->setChInfo(m_channel);
        (void)connect(thumb, &UIWidgets::PAButton::pressed, this, &Widget_ChBar::pressedThumb);
        (void)connect(thumb, &Widget_AbstractModuleThumb::refreshFocus, this, &Widget_ChBar::refreshFocus);
    } else if (type == kModuleSpacer62 || type == kModuleSpacer186 || type == kModuleSpacer124) {
        thumb->setFixedHeight(type == kModuleSpacer62 ? 62 : (type == kModuleSpacer186 ? 186 : 124));
    } else {
        thumb->setFixedHeight(0);
    }
    (void)connect(thumb, &Widget_AbstractModuleThumb::paintBackground, this, &Widget_ChBar::paintThumbBackground);
    // The order matters: setRoundCorners takes the first entry for the topmost thumbnail. The list
    // does not own its entries; they are children of the base.
    m_thumbs.append(thumb);
    return thumb;
}

// Whatever the macro's name suggests, the text put in is this bar's own channel, not the one
// currently selected in the memory. Bars of different channels can therefore hold thumbnails with
// the same address text. An address without the macro passes unchanged.
bool Widget_ChBar::expandAddress(QObject*, QString& address)
{
    static const QString kSelCh = QStringLiteral("#SEL_CH");
    if (address.contains(kSelCh)) {
        // The bar's channel never changes: its address text is made once.
        if (m_channelAddress.isEmpty()) {
            m_channelAddress = QString::fromStdString(m_channel.getText(ZorvanChInfo::kStyleAddress));
        }
        address.replace(kSelCh, m_channelAddress);
    }
    return true;
}

// A change of the bound module parameter moves nothing by itself. The blink and focus follow when
// refreshBlink, refreshSelection or selectModule is called.
HResult Widget_ChBar::modelValueChangedEvent(std::uint32_t, ModelFramework::IModelData&) { return 0; }

void Widget_ChBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

// ---------------------------------------------------------------------------
// Scrolling and shape

void Widget_ChBar::setOffsetValue(int32_t value, bool isAnimated)
{
    (void)m_scrollArea.stopScrolling(false);
    if (isAnimated) {
        m_scrollArea.setOffsetValueWithAnimated(value, -1, true);
    } else {
        m_scrollArea.setOffsetValue(value);
    }
}

void Widget_ChBar::setOffsetValue(int32_t value) { setOffsetValue(value, false); }

void Widget_ChBar::scrollAnimationFinished() { Q_EMIT animationFinished(*this); }

// The plate stands outside the scrolled content, so it is asked for its own repaint when the
// offset changes.
void Widget_ChBar::offsetChangedLocal()
{
    if (m_namePlate != nullptr) {
        m_namePlate->update();
    }
}

// Gives the offset at which a view should show the given channel, which openHomeView hands on as
// "_ScrollVertical". It depends on the channel for bar type 3 alone: FX returns get 15 whatever
// their element, an element with bit 0 set gets 247 for a stereo input and 309 for other kinds. In
// the remaining cases, including a negative element, the present offset is kept.
int Widget_ChBar::scrollOffsetFor(const ZorvanChInfo& channel) const
{
    if (m_barType == 3 && channel.isValid()) {
        const bool bit0 = channel.getElement() >= 0 && (channel.getElement() & 1) != 0;
        if (channel.getKind() == ZorvanChInfo::kFxRtn) {
            return 15;
        }
        if (bit0) {
            return channel.getKind() == ZorvanChInfo::kStIn ? 247 : 309;
        }
    }
    return m_scrollArea.offsetValue();
}

int Widget_ChBar::contentHeight() const
{
    QWidget* content = m_scrollArea.content();
    return content != nullptr ? content->height() : 0;
}

// The part of the content above the fader's ground. The 15 is the strip between that ground's top
// and the fader itself, the same one that paintBase and paintThumbBackground reckon with, so the
// three must change together.
int Widget_ChBar::contentOverflow() const
{
    return m_barType == 2 ? contentHeight() - kFaderSection - 15 : 0;
}

// Searches the name plate as well as the stack and returns the first match, or null when the bar
// has no such module.
Widget_AbstractModuleThumb* Widget_ChBar::thumbOfModule(std::int32_t module) const
{
    for (Widget_AbstractModuleThumb* t : allThumbs()) {
        if (static_cast<std::int32_t>(t->tag()) == module) {
            return t;
        }
    }
    return nullptr;
}

// Moves the fader from its place in the stack to a fixed distance from the content's foot. It uses
// the content's present height, so it has to be called again after each resize of the content. It
// fails for other bar types and when the bar has no fader.
HResult Widget_ChBar::placeFaderThumb()
{
    if (m_barType != 2) {
        return 0x80000000u;
    }
    for (Widget_AbstractModuleThumb* t : m_thumbs) {
        if (t->tag() == kModuleFader) {
            t->move(0, contentHeight() - kFaderSection);
            return 0;
        }
    }
    return 0x80000000u;
}

// Moves the direct children only; the thumbnails travel along inside the scroll area. The
// positions are absolute, so repeated calls do not add up. Children built at x 1 are recognised by
// their object names: with a padding of 10 the scroll area goes to 10 and the shade to 11.
// Renaming one of them would shift it by a pixel.
HResult Widget_ChBar::setLeftPadding(int p)
{
    if (p == m_leftPadding) {
        return 0;
    }
    m_leftPadding = p;
    resize(p + kWidth, height());
    for (QObject* o : children()) {
        auto* w = qobject_cast<UIWidgets::PAWidget*>(o);
        if (w == nullptr) {
            continue;
        }
        const bool inset = w->objectName() == QLatin1String("Shade") || w->objectName() == QLatin1String("ChNamePlate") ||
                           w->objectName() == QLatin1String(kEmptyPlateName);
        w->move(inset ? p + 1 : p, w->y());
    }
    update();
    return 0;
}

HResult Widget_ChBar::setRightPadding(int p)
{
    if (p == m_rightPadding) {
        return 0;
    }
    m_rightPadding = p;
    resize(p + kWidth, height());
    update();
    return 0;
}

// The bits are 1 top left, 2 top right, 4 bottom left and 8 bottom right. The plate forms the
// bar's foot and gets a bottom bit, while the first thumbnail and the fader each head a ground and
// get top bits. A mask of 5 thus gives the plate 4 and the thumbnails 1; a mask of 10 gives 8 and
// 2. Zero clears them all.
HResult Widget_ChBar::setRoundCorners(int mask)
{
    m_cornerMask = mask;
    if (m_namePlate != nullptr) {
        int plateMask = 0;
        if (mask != 0) {
            if (mask & (1 | 4)) {
                plateMask = 4;
            } else if (mask & (2 | 8)) {
                plateMask = 8;
            }
        }
        (void)m_namePlate->setRoundCorners(plateMask);
    }
    if (!m_thumbs.isEmpty()) {
        const int thumbMask = ((mask & (2 | 8)) != 0 ? 2 : 0) | ((mask & (1 | 4)) != 0 ? 1 : 0);
        (void)m_thumbs.first()->setRoundCorners(thumbMask);
        for (Widget_AbstractModuleThumb* t : m_thumbs) {
            if (t->tag() == kModuleFader) {
                (void)t->setRoundCorners(thumbMask);
            }
        }
    }
    update();
    if (m_barBase != nullptr) {
        m_barBase->update();
    }
    return 0;
}

HResult Widget_ChBar::setBarClickable(bool on)
{
    setClickable(on);
    m_scrollArea.setClickable(on);
    return 0;
}

// Searches the whole tree below the bar, so unlike m_thumbs the result includes the name plate. It
// is built anew at each call.
QList<Widget_AbstractModuleThumb*> Widget_ChBar::allThumbs() const
{
    return findChildren<Widget_AbstractModuleThumb*>();
}

HResult Widget_ChBar::refreshModuleThumbs()
{
    // Thumbnails the screen does not show (other pages, scrolled away, a
    // hidden bar) are read when they are next painted.
    for (Widget_AbstractModuleThumb* t : allThumbs()) {
        (void)t->refreshContents();
    }
    return 0;
}

HResult Widget_ChBar::updateThumbMeters()
{
    for (Widget_AbstractModuleThumb* t : m_thumbs) {
        (void)t->updateMeterRegion();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Painting

int Widget_ChBar::groundTop() const { return m_barType == 3 && hasInputHeader() ? -15 : 0; }

// The y may be negative: a thumbnail passes its own position negated to get the slice of the
// ground that lies behind it. The selection frame goes over the ground with the same y and height,
// so that both stretch alike.
void Widget_ChBar::drawBarBackground(QPainter& painter, int y, int height)
{
    // The picture as it is, or its middle stretched to the height (its
    // rounded ends kept).
    const auto draw = [&painter, y, height](const QString& path) {
        QPixmap scratch;
        const QPixmap& picture = UIWidgets::GUIResourceCache::instance().pixmap(scratch, path);
        if (height == picture.height() || picture.isNull()) {
            (void)UIWidgets::drawPixmap(painter, QPoint(0, y), path);
            return;
        }
        (void)UIWidgets::drawNinePatch(painter, QRect(0, y, picture.width(), height), picture, 0, 0, kGroundEnd,
                                       kGroundEnd);
    };
    draw(QStringLiteral(":/ChBar/cbr_bg"));
    if (m_selected) {
        draw(QStringLiteral(":/ChBar/cbr_frame_selch"));
    }
}

// Repeats the lowest 32 rows of the selection frame higher up in the bar, to close the frame of
// the upper ground. The strip covers h - 450 to h - 419, so with a height of 900 it runs from 450
// to 481. An unselected bar draws nothing and counts as success; a missing picture is a failure.
HResult Widget_ChBar::drawSelChFrameBottom(QPainter& painter, int h)
{
    if (!m_selected) {
        return 0;
    }
    QPixmap scratch;
    const QPixmap& frame = UIWidgets::GUIResourceCache::instance().pixmap(scratch, QStringLiteral(":/ChBar/cbr_frame_selch"));
    if (frame.isNull()) {
        return 0x80000000u;
    }
    painter.drawPixmap(QPoint(0, h - 450), frame, QRect(QPoint(0, frame.height() - 32), QPoint(frame.width() - 1, frame.height() - 1)));
    return 0;
}

// Draws quarters of one picture as corners: the top ones at a, the bottom ones so that they end at
// h. For an odd size the right and lower quarters take the extra pixel, so a width of 95 splits
// into 47 and 48, and the right quarter is then drawn at 49.
HResult Widget_ChBar::drawFrameCorners(QPainter& painter, int a, int flags, int h)
{
    if (flags == 0) {
        return 0;
    }
    const QString path = QStringLiteral(":/ChBar/cbr_frame") +
                         (m_selected ? QLatin1String("_selected") : QLatin1String("_normal")) +
                         QLatin1String("_round");
    QPixmap scratch;
    const QPixmap& image = UIWidgets::GUIResourceCache::instance().pixmap(scratch, path);
    if (image.isNull()) {
        return 0x80000000u;
    }
    const int hw = image.width() / 2;
    const int hh = image.height() / 2;
    const int rightW = image.width() - hw;
    const int bottomH = image.height() - hh;
    struct Part {
        int bit;
        QRect source;
        bool bottom;
        int x;
    };
    const Part parts[4] = {
        {1, QRect(0, 0, hw, hh), false, 0},
        {2, QRect(hw, 0, rightW, hh), false, hw + 2},
        {4, QRect(0, hh, hw, bottomH), true, 0},
        {8, QRect(hw, hh, rightW, bottomH), true, hw + 2},
    };
    for (const Part& p : parts) {
        if ((flags & p.bit) == 0) {
            continue;
        }
        const int y = p.bottom ? h - bottomH : a;
        // Bar type 2 shows two grounds one above the other, so each corner is repeated one bar
        // height further up.
        if (m_barType == 2) {
            painter.drawPixmap(QPoint(p.x, y - kHeight), image, p.source);
        }
        painter.drawPixmap(QPoint(p.x, y), image, p.source);
    }
    return 0;
}

// Paints in place of the base's own painting. The order counts: the grounds come first, and the
// frame's foot and the corners must lie over them. Bar type 2 gets a second ground for the fader,
// which starts 15 above the place placeFaderThumb gives it.
void Widget_ChBar::paintBase(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = true;
    QPainter painter(&widget);
    const int h = widget.height();
    const bool header = m_barType == 3 && hasInputHeader();
    drawBarBackground(painter, header ? 15 : 0, m_groundHeight);
    if (m_barType == 2) {
        drawBarBackground(painter, h - kFaderSection - 15);
        (void)drawSelChFrameBottom(painter, h);
    }
    (void)drawFrameCorners(painter, 15, m_cornerMask, h);
}

// Paints the piece of the ground behind one thumbnail, so that the pieces join without a seam:
// with the ground at 0, a thumbnail at 77 draws the picture at -77. The fader uses a fixed -15
// instead of its own position, because its ground moves with it and starts 15 above it.
void Widget_ChBar::paintThumbBackground(Widget_AbstractModuleThumb& widget, QPainter& painter)
{
    if (widget.tag() == kModuleFader) {
        drawBarBackground(painter, -15);
    } else {
        drawBarBackground(painter, groundTop() - widget.y(), m_groundHeight);
    }
    const int h = widget.height();
    painter.setPen(QColor(QStringLiteral("#5e5e5e")));
    painter.drawLine(11, h - 1, 86, h - 1);
    if (widget.cornerMask() != 0) {
        (void)drawFrameCorners(painter, 0, widget.cornerMask(), h);
    }
}

// ---------------------------------------------------------------------------
// Selection and focus

std::int32_t Widget_ChBar::currentModule()
{
    std::int32_t v = 0;
    if (m_overviewMode) {
        HVariant value;
        (void)valueOf(value, m_alternateModuleAddress);
        v = value.toInt();
    } else {
        v = intValue(0);
    }
    // The numbers from 22 up, the member list and the spacers, cannot be the current module; like
    // negative values they are reported as no module.
    return v >= 0 && v <= 21 ? v : kNoModuleId;
}

// Kinds up to kRollOut cannot be selected. The Monitor never counts as selected either, but each
// call still goes on to end its blinking and focus. Selecting a selected bar again is not cut
// short, since the current module may have changed in the meantime.
HResult Widget_ChBar::setSelected(bool sel)
{
    const std::int32_t kind = m_channel.getKind();
    if (kind <= ZorvanChInfo::kRollOut) {
        sel = false;
        if (!m_selected) {
            return 0;
        }
    } else if (!sel && !m_selected && kind != ZorvanChInfo::kMonitor) {
        return 0;
    }
    if (kind == ZorvanChInfo::kMonitor) {
        sel = false;
    } else {
        m_selected = sel;
    }
    (void)refreshSelection(sel);
    if (isVisible()) {
        hide();
        show();
    } else {
        update();
    }
    if (m_barBase != nullptr) {
        m_barBase->update();
    }
    return 0;
}

HResult Widget_ChBar::refreshSelection(bool sel)
{
    // Maps the current module to one that this bar can show. In overview mode everything but the
    // name plate becomes the fader, so module 3 makes the fader blink. Otherwise the fader and
    // anything from 22 up become the name plate.
    std::int32_t m = currentModule();
    if (m_overviewMode) {
        if (m != kModuleChNamePlate) {
            m = kModuleFader;
        }
    } else if (m == kModuleFader || m >= 22) {
        m = kModuleChNamePlate;
    }
    const bool selChCurrent = m_barType == 3 && isSelChViewCurrent();
    // Focus goes to the blinking thumbnail only in bar type 3 while its view is current, and only
    // if the module is on; a module that is off merely blinks. Thumbnails that do not blink lose
    // their focus.
    for (Widget_AbstractModuleThumb* t : allThumbs()) {
        (void)t->refreshContents();
        const bool blink = sel && static_cast<std::int32_t>(t->tag()) == m;
        (void)t->setBlink(blink);
        if (!blink) {
            (void)t->clearFocusAll();
        } else if (selChCurrent && t->isModuleOn()) {
            (void)t->takeFocus();
        }
    }
    return 0;
}

// Unlike refreshSelection this takes the current module without mapping it, and leaves the fader's
// blinking and focus as they are. Bar type 2 blinks only while selected, as many such bars can
// show the same module.
HResult Widget_ChBar::refreshBlink()
{
    const std::int32_t m = currentModule();
    const bool selChCurrent = m_barType == 3 && isSelChViewCurrent();
    for (Widget_AbstractModuleThumb* t : allThumbs()) {
        if (t->tag() == kModuleFader) {
            continue;
        }
        (void)t->refreshContents();
        bool blink = static_cast<std::int32_t>(t->tag()) == m;
        if (m_barType == 2) {
            blink = blink && m_selected;
        }
        (void)t->setBlink(blink);
        if (!blink) {
            (void)t->clearFocusAll();
        } else if (selChCurrent && t->isModuleOn()) {
            (void)t->takeFocus();
        }
    }
    return 0;
}

HResult Widget_ChBar::refreshBlinkIfNavigation() { return m_barType == 3 ? refreshBlink() : 0; }

// Goes over the stack only; the name plate keeps its blinking and focus.
HResult Widget_ChBar::clearBlinkAndFocus()
{
    for (Widget_AbstractModuleThumb* t : m_thumbs) {
        (void)t->setBlink(false);
        (void)t->clearFocusAll();
    }
    update();
    return 0;
}

// Blinks the given module whatever the factor, but gives it focus only when the factor is this
// bar's own and the module is on. With select false the blinking and focus end on every thumbnail.
HResult Widget_ChBar::selectModule(std::int32_t module, std::uint8_t factor, bool select)
{
    for (Widget_AbstractModuleThumb* t : allThumbs()) {
        const bool blink = select && static_cast<std::int32_t>(t->tag()) == module;
        (void)t->setBlink(blink);
        if (factor == m_factor && blink && t->isModuleOn()) {
            (void)t->takeFocus();
        } else {
            (void)t->clearFocusAll();
        }
    }
    return 0;
}

void Widget_ChBar::refreshFocus(uint8_t factor) { (void)focusBlinkingThumb(letterToIndex(factor)); }

// With n at -1 the factor is left out of account; otherwise it must match this bar's own. The call
// succeeds only if a blinking thumbnail whose module is on took the focus, and it clears the focus
// of the others even when it fails.
HResult Widget_ChBar::focusBlinkingThumb(int n)
{
    if (m_barType != 2) {
        return 0x80000000u;
    }
    const std::uint8_t code = n < 0 ? 0 : indexToLetter(static_cast<std::uint32_t>(n));
    HResult r = 0x80000000u;
    for (Widget_AbstractModuleThumb* t : allThumbs()) {
        if (t->isBlinking() && (n == -1 || code == m_factor) && t->isModuleOn()) {
            (void)t->takeFocus();
            r = 0;
        } else {
            (void)t->clearFocusAll();
        }
    }
    return r;
}

// ---------------------------------------------------------------------------
// Writes and notifications

HResult Widget_ChBar::writeByAddress(const QString& address, const HVariant& value, unsigned flags)
{
    // The address is resolved for this one write and nothing stays bound afterwards. An address
    // that does not resolve writes nothing and returns a failure.
    ModelFramework::TempModelData data;
    if (hlib_failed(resolveParameter(data, address)) || !data.isValid()) {
        return 0x80000000u;
    }
    return data.setValue(value, flags);
}

// Accepts 0 to 21 and needs slot 0 to be bound. The member list, 22, can be pressed but is refused
// here, so its press leaves the current module as it was; the press handlers drop the failure.
HResult Widget_ChBar::writeCurrentModule(std::int32_t m)
{
    if (m < 0 || m >= 22 || modelData(0) == nullptr) {
        return 0x80000000u;
    }
    return modelData(0)->setValue(HVariant(static_cast<std::uint32_t>(m)), kPressWriteFlags);
}

HResult Widget_ChBar::writeAlternateModule(std::int32_t m)
{
    if (m < 0 || m > 21) {
        return 0x80000000u;
    }
    return writeByAddress(m_alternateModuleAddress, HVariant(static_cast<std::uint32_t>(m)), 0);
}

HResult Widget_ChBar::notifyChangedFocus(std::int32_t module)
{
    ZorvanGUISystem* gui = findGUISystem();
    if (gui == nullptr) {
        return 0x80000000u;
    }
    const QVariantMap args{
        {QStringLiteral("_NotificationType"), QStringLiteral("_ChangedFocus")},
        {QStringLiteral("_ModuleType"), QVariant::fromValue(static_cast<ModuleType>(module))},
        {QStringLiteral("_ChInfo"), QVariant::fromValue(m_channel)},
        {QStringLiteral("_Factor"), static_cast<unsigned>(m_factor)}};
    return gui->notifyView(args, QStringLiteral("LayerMain"), QStringLiteral("View_Overview"), false);
}

HResult Widget_ChBar::notifyChangedSelectedStrip()
{
    ZorvanGUISystem* gui = findGUISystem();
    if (gui == nullptr) {
        return 0x80000000u;
    }
    const QVariantMap args{{QStringLiteral("_NotificationType"), QStringLiteral("_ChangedSelectedStrip")},
                           {QStringLiteral("_Factor"), static_cast<unsigned>(m_factor)}};
    return gui->notifyView(args, QStringLiteral("LayerMain"), QStringLiteral("View_Overview"), false);
}

// The unsigned cast makes the one comparison cover negative values too: -1 becomes a huge number
// and yields 0. Modes 3 and 4 hold in every application type, while the editor treats the others
// as 0, so mode 5 stays 5 elsewhere but is 0 in the editor.
int Widget_ChBar::homeKeyMode()
{
    ModelFramework::TempModelData data;
    if (hlib_failed(resolveParameter(data, QStringLiteral("/StaticSetup/Preference:0/HomeKey:0/Mode:0"))) ||
        !data.isValid()) {
        return 0;
    }
    const std::uint32_t v = static_cast<std::uint32_t>(data.getValue().toInt());
    if (v > 6) {
        return 0;
    }
    if (v == 3 || v == 4) {
        return static_cast<int>(v);
    }
    return ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor
               ? 0
               : static_cast<int>(v);
}

// Mode 3 opens the selected channel's view, 4 to 6 the last home view, and 0 to 2 the overview. If
// no last home view is known its name is empty and the call fails without opening anything.
HResult Widget_ChBar::openHomeView()
{
    ZorvanGUISystem* gui = findGUISystem();
    if (gui == nullptr) {
        return 0x80000000u;
    }
    const int mode = homeKeyMode();
    QString view;
    if (mode == 3) {
        view = QStringLiteral("View_SelChView");
    } else if (mode >= 4 && mode <= 6) {
        view = gui->lastHomeViewName();
    } else {
        view = QStringLiteral("View_Overview");
    }
    if (view.isEmpty()) {
        return 0x80000000u;
    }
    const QVariantMap args{{QStringLiteral("_ScrollVertical"), scrollOffsetFor(m_channel)},
                           {QStringLiteral("_ChInfo"), QVariant::fromValue(m_channel)}};
    return gui->openView(view, args, true);
}

bool Widget_ChBar::isSelChViewCurrent()
{
    if (m_barType != 3) {
        return false;
    }
    ZorvanGUISystem* gui = findGUISystem();
    if (gui == nullptr) {
        return false;
    }
    ZorvanView* view = gui->consoleView(QStringLiteral("View_SelChView"));
    return view != nullptr && view->isCurrentView();
}

// ---------------------------------------------------------------------------
// Presses

void Widget_ChBar::makeCurrent(std::int32_t module)
{
    if (m_overviewMode) {
        (void)writeAlternateModule(module);
    } else {
        (void)writeCurrentModule(module);
    }
}

// Overview mode chooses between handlers for bar type 2 alone; in types 1 and 3 it acts later,
// through the address that makeCurrent writes to. Bars of another type ignore presses.
void Widget_ChBar::pressedThumb(UIWidgets::PAButton* pButton)
{
    auto* thumb = qobject_cast<Widget_AbstractModuleThumb*>(pButton);
    if (thumb == nullptr) {
        return;
    }
    switch (m_barType) {
    case 1: pressThumbNavigation(thumb); break;
    case 3: pressThumbSelCh(thumb); break;
    case 2:
        if (m_overviewMode) {
            pressThumbOverviewMode(thumb);
        } else {
            pressThumbOverview(thumb);
        }
        break;
    default: break;
    }
}

void Widget_ChBar::pressThumbNavigation(Widget_AbstractModuleThumb* thumb)
{
    // A press on the blinking thumbnail leads back to the home view, except on the name plate,
    // which opens its own view again.
    if (thumb->isBlinking()) {
        if (qobject_cast<Widget_ModuleThumbChNamePlate*>(thumb) != nullptr) {
            (void)thumb->openModuleView();
        } else {
            (void)openHomeView();
        }
        return;
    }
    // The automixer's view opens without making it the current module, so the module marked before
    // stays marked.
    if (thumb->tag() != kModuleAutoMixer) {
        makeCurrent(static_cast<std::int32_t>(thumb->tag()));
    }
    (void)thumb->openModuleView();
}

// The first press marks the module and the second opens its view. Only the pressed thumbnail is
// touched here; the one that blinked before stops at the next refreshBlink or refreshSelection.
void Widget_ChBar::pressThumbSelCh(Widget_AbstractModuleThumb* thumb)
{
    if (thumb->isBlinking()) {
        (void)thumb->openModuleView();
        return;
    }
    (void)thumb->setBlink(true);
    if (thumb->isModuleOn() && !thumb->hasFocus()) {
        (void)thumb->takeFocus();
    }
    makeCurrent(static_cast<std::int32_t>(thumb->tag()));
}

void Widget_ChBar::pressThumbOverview(Widget_AbstractModuleThumb* thumb)
{
    // Blinking alone is not enough to open the view, since a module can blink without holding the
    // focus. One that is off is not given the focus by this bar, so for it the blinking suffices.
    // The first press writes the channel and the module before it notifies, so that the overview
    // finds both in place when told.
    if (thumb->isBlinking() && (!thumb->isModuleOn() || thumb->hasFocus())) {
        (void)thumb->openModuleView();
        (void)notifyChangedSelectedStrip();
        return;
    }
    (void)writeByAddress(QLatin1String(kSelectedChannel), HVariant(m_channel.encode()), kPressWriteFlags);
    (void)writeCurrentModule(static_cast<std::int32_t>(thumb->tag()));
    (void)notifyChangedFocus(static_cast<std::int32_t>(thumb->tag()));
}

void Widget_ChBar::pressThumbOverviewMode(Widget_AbstractModuleThumb* thumb)
{
    // Here a second press opens a view for the name plate only; on other thumbnails it just
    // notifies the overview.
    if (thumb->isBlinking() && (!thumb->isModuleOn() || thumb->hasFocus())) {
        if (thumb->tag() == kModuleChNamePlate) {
            (void)thumb->openModuleView();
        }
        (void)notifyChangedSelectedStrip();
        return;
    }
    // The Monitor is not written as the selected channel, so pressing its bar leaves the selection
    // where it was. The module still goes to the alternate address and the overview is still told.
    if (m_channel.getKind() != ZorvanChInfo::kMonitor) {
        (void)writeByAddress(QLatin1String(kSelectedChannel), HVariant(m_channel.encode()), kPressWriteFlags);
    }
    (void)writeAlternateModule(static_cast<std::int32_t>(thumb->tag()));
    (void)notifyChangedFocus(static_cast<std::int32_t>(thumb->tag()));
}

}  // namespace ZORVAN
