/*
 * Draws a channel's name plate as a button: state background, colour chip, icon, short name and,
 * on plates of type 1, a second name. The plate type is the index into a layout table, and the
 * constructor binds colour, icon and name to model slots 1, 2 and 3 under the channel's style
 * address. Painting pulls everything from those slots, the channel and the button state through
 * small helpers that build resource paths and fit text. Type 0 plates are painted by way of a
 * pixmap cache, so a change to anything drawn has to go through markStale() to become visible.
 */
#include "Strip/widget_EditorChNamePlate.h"

#include "gui_PaintCaches.h"
#include "gui_Painting.h"
#include "hlib_debug.h"

#include <QPainter>

#include <cstring>

namespace ZORVAN {

namespace {

// Geometry is in pixels from the plate's own top left corner. The two prefixes are the start of
// resource paths, completed with an icon word or a lower case colour name.
struct EcnLayout {
    int width;
    int height;
    QPoint icon;
    QPoint chip;
    QRect shortName;
    int shortFont;
    QRect userName;
    int userFont;
    const char* iconPrefix;
    const char* colourPrefix;
    int alignment;
};

// Row order is the plate type, so rows can't be reordered freely. The third row is all zero and
// null: a type 2 plate is valid but has no size, and both path helpers and paintEvent() turn it
// away before its null prefixes are read.
const EcnLayout kEcnLayouts[3] = {
    {50, 45, QPoint(12, 1), QPoint(3, 26), QRect(0, 29, 50, 12), 1, QRect(), 0,
     ":/Editor/ChStrip/ChPlate/ChIcons/chstrip_chicon_", ":/Editor/ChStrip/ChPlate/ChColor/chstrip_chcolor_",
     Qt::AlignCenter},
    {144, 30, QPoint(116, 2), QPoint(7, 7), QRect(14, 3, 50, 22), 7, QRect(65, 3, 78, 22), 7,
     ":/Editor/SendsOnFader/ChIcons/sendsonfader_chicon_", ":/Editor/SendsOnFader/ChColor/sendsonfader_chcolor_",
     Qt::AlignLeft | Qt::AlignVCenter},
    {0, 0, QPoint(), QPoint(), QRect(), 0, QRect(), 0, nullptr, nullptr, 0},
};

// The row whose short name a plate of that type lays out (the third for
// any type but the first two).
const EcnLayout& ecnShortNameRow(int plateType)
{
    return kEcnLayouts[plateType < 0 || plateType > 1 ? 2 : plateType];
}

struct EcnIcon {
    const char* name;
    const char* word;  // null: the name in lower case without "." and "-"
};

const EcnIcon kEcnIcons[] = {
    {"Kick", nullptr},         {"Snare", nullptr},         {"Hi-Hat", nullptr},        {"TomTom", nullptr},
    {"FloorTom", nullptr},     {"Cymbal", nullptr},        {"Drumkit", nullptr},       {"Perc.", nullptr},
    {"Mallets", nullptr},      {"A.Bass", nullptr},        {"E.Bass", nullptr},        {"BassAmp", nullptr},
    {"A.Guitar", nullptr},     {"E.Guitar", nullptr},      {"GuitarAmp", nullptr},     {"Trumpet", nullptr},
    {"Trombone", nullptr},     {"Saxophone", nullptr},     {"Flute", nullptr},         {"Strings", nullptr},
    {"Piano", nullptr},        {"Organ", nullptr},         {"Keyboard", nullptr},      {"Male", nullptr},
    {"Female", nullptr},       {"Choir", nullptr},         {"DynamicMic", "dynamic"},  {"CondenserMic", "condenser"},
    {"InstMic", "inst"},       {"WirelessMic", "wireless"}, {"Headset", nullptr},      {"SpeechMic", "speech"},
    {"DirectBox", nullptr},    {"Foh", nullptr},           {"Speaker", nullptr},       {"SubWoofer", nullptr},
    {"Wedge", nullptr},        {"In-Ear", nullptr},        {"Monitor", nullptr},       {"Effect", nullptr},
    {"Processor", nullptr},    {"Media1", nullptr},        {"Media2", nullptr},        {"Media3", nullptr},
    {"Video", nullptr},        {"Mixer", nullptr},         {"PC", nullptr},            {"Audience", nullptr},
    {"ArrowLeft", "arrowL"},   {"ArrowRight", "arrowR"},   {"Exclamation", nullptr},   {"Smile", nullptr},
    {"Money", nullptr},        {"Star1", nullptr},         {"Star2", nullptr},         {"Blank", nullptr},
};

}  // namespace

// The match is exact and case-sensitive. "Hi-Hat" has no word of its own and becomes "hihat",
// while "DynamicMic" gives "dynamic" and "ArrowLeft" gives "arrowL", keeping its capital. A name
// not in the table gives a null string, which iconPath() takes as no icon.
QString Widget_EditorChNamePlate::iconFileWord(const QString& name)
{
    const QByteArray n = name.toUtf8();
    for (const EcnIcon& row : kEcnIcons) {
        if (std::strcmp(row.name, n.constData()) != 0) {
            continue;
        }
        if (row.word != nullptr) {
            return QLatin1String(row.word);
        }
        QString word = QString::fromLatin1(row.name).toLower();
        word.remove(QLatin1Char('.'));
        word.remove(QLatin1Char('-'));
        return word;
    }
    return QString();
}

Widget_EditorChNamePlate::Widget_EditorChNamePlate(QWidget* parent, const ZorvanChInfo& channel, int plateType,
                                                   int holdTime)
    : UIWidgets::PAButton(parent, plateType == 1 ? 0u : 2u, QString(), holdTime),
      m_channel(channel),
      m_plateType(plateType)
{
    setObjectName(QStringLiteral("Widget_EditorChNamePlate"));
    // An unknown type leaves the object without size, bindings or cache. Since m_plateType keeps
    // the bad value, later code must check its range before indexing the layout table.
    if (plateType < 0 || plateType > 2) {
        (void)hlib_dbgbrk("app/editor/widget_EditorChNamePlate", 132);
        return;
    }
    const EcnLayout& row = kEcnLayouts[plateType];
    resize(row.width, row.height);
    setFocusPolicy(Qt::NoFocus);
    // Without a valid channel no slot is bound here, and slotText() then falls back to its
    // defaults.
    if (channel.getKind() != ZorvanChInfo::kNone && channel.isValid()) {
        const QString node = QString::fromStdString(channel.getText(ZorvanChInfo::kStyleAddress));
        (void)setParameterName(node + QStringLiteral("/Label:0/Color:0"), 1, false);
        (void)setParameterName(node + QStringLiteral("/Label:0/Icon:0"), 2, false);
        (void)setParameterName(node + QStringLiteral("/Label:0/Name:0"), 3, false);
    }
    m_cacheStale = true;
    // Only type 0 gets a cache. On other plates m_cache stays null, which is how paintEvent()
    // knows to paint directly.
    if (plateType == 0 && row.width > 0) {
        m_cache = QPixmap(row.width, row.height);
        m_cache.fill(Qt::transparent);
    }
    update();
}

Widget_EditorChNamePlate::~Widget_EditorChNamePlate() = default;

void Widget_EditorChNamePlate::markStale()
{
    m_cacheStale = true;
    update();
}

// A slot with a model behind it is authoritative: an empty or non-string value gives an empty
// string, not the monitor defaults below. Those apply only when the slot has no model.
QString Widget_EditorChNamePlate::slotText(std::uint32_t slot) const
{
    if (slot < slotCount() && modelData(slot) != nullptr) {
        HVariant v;
        (void)value(v, slot);
        const char* s = v.getType() == HVariant::String ? v.toString() : nullptr;
        return s != nullptr ? QString::fromUtf8(s) : QString();
    }
    if (m_channel.getKind() == ZorvanChInfo::kMonitor) {
        if (slot == 1) {
            return QStringLiteral("Purple");
        }
        if (slot == 2) {
            return QStringLiteral("Blank");
        }
    }
    return QString();
}

QString Widget_EditorChNamePlate::colourName() const
{
    const QString c = slotText(1);
    // An empty colour becomes "Gray", so chipPath() always has a colour to append. On a type 0
    // plate that gives a path ending in "chstrip_chcolor_gray".
    return c.isEmpty() ? QStringLiteral("Gray") : c;
}

QString Widget_EditorChNamePlate::iconName() const { return slotText(2); }

QString Widget_EditorChNamePlate::chipPath() const
{
    if (m_plateType < 0 || m_plateType > 1) {
        return QString();
    }
    return QLatin1String(kEcnLayouts[m_plateType].colourPrefix) + colourName().toLower();
}

QString Widget_EditorChNamePlate::iconPath() const
{
    if (m_plateType < 0 || m_plateType > 1) {
        return QString();
    }
    const QString word = iconFileWord(iconName());
    if (word.isEmpty()) {
        return QString();
    }
    QString suffix;
    if (m_plateType == 1) {
        // Type 1 icons come in two variants. While the button is handled, the "_off" picture is
        // used even if the button is on.
        suffix = isHandled() ? QStringLiteral("_off") : (isOn() ? QStringLiteral("_on") : QStringLiteral("_off"));
    }
    return QLatin1String(kEcnLayouts[m_plateType].iconPrefix) + word + suffix;
}

QString Widget_EditorChNamePlate::shortName() const
{
    if (m_channel.getKind() == ZorvanChInfo::kNone || !m_channel.isValid()) {
        return QString();
    }
    QString text = QString::fromStdString(m_channel.getText(ZorvanChInfo::kStylePairNumber));
    // Plates other than type 0 drop the "AUX" prefix, so "AUX9/10" is shown as "9/10".
    if (m_plateType != 0) {
        text.remove(QStringLiteral("AUX"));
        text = text.trimmed();
    }
    return text;
}

// Tries ever shorter forms and returns the first that fits: the full name, the name without
// spaces, the numbers of a pair, and last the spaceless name cut with "..". A row with no room,
// such as the empty third one, gets the full name unmeasured.
QString Widget_EditorChNamePlate::fittedShortName() const
{
    const EcnLayout& row = ecnShortNameRow(m_plateType);
    // A name keeps a margin of its plate free at either end: one that fills
    // the plate edge to edge ("AUX9/10") reads apart from its neighbours,
    // which show their numbers ("11/12").
    const int room = row.shortName.width() - 2 * kShortNameMargin;
    const QString full = shortName();
    if (room <= 0 || UIWidgets::textFits(full, row.shortFont, room)) {
        return full;
    }
    QString compact = full;
    compact.remove(QLatin1Char(' '));
    if (UIWidgets::textFits(compact, row.shortFont, room)) {
        return compact;
    }
    // Only names with a slash are cut down to their numbers. For "AUX9/10" the loop stops at index
    // 3 and leaves "9/10". If there is no digit, the remainder is empty and the name is elided
    // instead.
    if (compact.contains(QLatin1Char('/'))) {
        int digits = 0;
        while (digits < compact.size() && !compact.at(digits).isDigit()) {
            ++digits;
        }
        const QString numbers = compact.mid(digits);
        if (!numbers.isEmpty() && UIWidgets::textFits(numbers, row.shortFont, room)) {
            return numbers;
        }
    }
    return UIWidgets::elideText(compact, row.shortFont, room, QStringLiteral(".."));
}

QRect Widget_EditorChNamePlate::shortNameRect() const
{
    return ecnShortNameRow(m_plateType).shortName;
}

int Widget_EditorChNamePlate::shortNameFont() const
{
    return ecnShortNameRow(m_plateType).shortFont;
}

// Layers are painted back to front, so the order of the blocks matters. m_plateType indexes the
// table unchecked here; the caller must have ruled out values other than 0 and 1.
void Widget_EditorChNamePlate::paintLayers(QPainter& painter)
{
    const EcnLayout& row = kEcnLayouts[m_plateType];
    // Background: the state's face.
    const int s = std::max(0, state());
    const UIWidgets::StateFace* face = stateFaceAt(s);
    if (face == nullptr) {
        (void)UIWidgets::drawEmptyFace(painter, rect());
    } else {
        // The handled picture is optional; a face without one keeps its normal background while
        // handled.
        const char* picture =
            isHandled() && face->face.backgroundHandled != nullptr ? face->face.backgroundHandled : face->face.background;
        if (picture != nullptr) {
            (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QString::fromUtf8(picture));
        }
    }
    // Colour chip.
    if (m_channel.getKind() != ZorvanChInfo::kNone) {
        QPixmap scratch;
        const QPixmap& chip = UIWidgets::GUIResourceCache::instance().pixmap(scratch, chipPath());
        if (!chip.isNull()) {
            painter.drawPixmap(row.chip, chip);
        }
    }
    // Icon, loaded from the resources.
    const QString icon = iconPath();
    // The picture is loaded anew on each run of this method, which for type 0 the cache limits to
    // stale repaints. A path that fails to load gives a null pixmap and the icon is left out.
    if (!icon.isEmpty()) {
        const QPixmap picture(icon);
        if (!picture.isNull()) {
            painter.drawPixmap(row.icon, picture);
        }
    }
    // Text turns dark only on a type 1 plate in a state above 0; type 0 keeps light text in every
    // state.
    const QColor colour(m_plateType == 1 && state() > 0 ? QStringLiteral("#1c1c1c") : QStringLiteral("#d8d8d8"));
    (void)UIWidgets::drawText(painter, row.shortName, fittedShortName(), row.shortFont, colour, row.alignment);
    if (m_plateType == 1) {
        // The limit of 78 is the width of the userName rectangle in the type 1 row, so the two
        // must change together.
        const QString user = UIWidgets::elideText(slotText(3), row.userFont, 78, QStringLiteral(".."));
        (void)UIWidgets::drawText(painter, row.userName, user, row.userFont, colour, row.alignment);
    }
}

void Widget_EditorChNamePlate::paintEvent(QPaintEvent* /*event*/)
{
    if (m_plateType < 0 || m_plateType > 1) {
        return;
    }
    QPainter painter(this);
    // With caches switched off the stale flag is left alone, so a change made meanwhile is still
    // picked up once they are on again.
    if (!m_cache.isNull() && UIWidgets::paintCachesEnabled()) {
        if (m_cacheStale) {
            // Clearing first keeps old text and icons from showing through wherever the new layers
            // don't cover them.
            m_cache.fill(Qt::transparent);
            // This painter must end before m_cache is drawn below, which the enclosing block
            // ensures.
            QPainter cachePainter(&m_cache);
            paintLayers(cachePainter);
            m_cacheStale = false;
        }
        painter.drawPixmap(0, 0, m_cache);
        return;
    }
    paintLayers(painter);
}

HResult Widget_EditorChNamePlate::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult r = UIWidgets::PAButton::modelValueChangedEvent(slot, data);
    // These are the slots whose values are drawn as colour, icon and name. The base class handles
    // the change first, and its result is passed on.
    if (slot >= 1 && slot <= 3) {
        markStale();
    }
    return r;
}

HResult Widget_EditorChNamePlate::press(std::uint32_t source)
{
    // Marking before the base call works because update() only queues a paint event, so the plate
    // is redrawn after the press has been handled. release() and clearStateChanged() rely on the
    // same order.
    markStale();
    return UIWidgets::PAButton::press(source);
}

HResult Widget_EditorChNamePlate::release(std::uint32_t source)
{
    markStale();
    return UIWidgets::PAButton::release(source);
}

HResult Widget_EditorChNamePlate::clearStateChanged()
{
    markStale();
    return UIWidgets::PAButton::clearStateChanged();
}

}  // namespace ZORVAN
