/*
 * Turns icon names into resource paths, images and recoloured pixmaps. The row table drives it: a
 * name gives a file word, word and size give a path, the path gives an image, and that is
 * recoloured and made into a pixmap. A bad name or size travels along as an empty string and
 * becomes a failure code before the caller's output is written. Names are compared exactly, so
 * another spelling has to go through channelIconStoredName() first.
 */
#include "ZorvanIcons.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QVector>

namespace ZORVAN {

namespace {

// The spelling table below reuses this type: there `name` is the other spelling and `word` is the
// table's name, not a file word.
struct IconRow {
    const char* name;
    const char* word;
};

// Table order is the console's: the position is what the icon pickers show.
constexpr IconRow kIconRows[] = {
    {"Kick", "kick"},         {"Snare", "snare"},           {"Hi-Hat", "hihat"},         {"TomTom", "tomtom"},
    {"FloorTom", "floortom"}, {"Cymbal", "cymbal"},         {"Drumkit", "drumkit"},      {"Perc.", "perc"},
    {"Mallets", "mallets"},   {"A.Bass", "abass"},          {"E.Bass", "ebass"},         {"BassAmp", "bassamp"},
    {"A.Guitar", "aguitar"},  {"E.Guitar", "eguitar"},      {"GuitarAmp", "guitaramp"},  {"Trumpet", "trumpet"},
    {"Trombone", "trombone"}, {"Saxophone", "saxophone"},   {"Flute", "flute"},          {"Strings", "strings"},
    {"Piano", "piano"},       {"Organ", "organ"},           {"Keyboard", "keyboard"},    {"Male", "male"},
    {"Female", "female"},     {"Choir", "choir"},           {"DynamicMic", "dynamic"},   {"CondenserMic", "condenser"},
    {"InstMic", "inst"},      {"WirelessMic", "wireless"},  {"Headset", "headset"},      {"SpeechMic", "speech"},
    {"DirectBox", "directbox"}, {"Foh", "foh"},             {"Speaker", "speaker"},      {"SubWoofer", "subwoofer"},
    {"Wedge", "wedge"},       {"In-Ear", "inear"},          {"Monitor", "monitor"},      {"Effect", "effect"},
    {"Processor", "processor"}, {"Media1", "media1"},       {"Media2", "media2"},        {"Media3", "media3"},
    {"Video", "video"},       {"Mixer", "mixer"},           {"PC", "pc"},                {"Audience", "audience"},
    {"ArrowLeft", "arrowL"},  {"ArrowRight", "arrowR"},     {"Exclamation", "exclamation"}, {"Smile", "smile"},
    {"Money", "money"},       {"Star1", "star1"},           {"Star2", "star2"},          {"Blank", "blank"},
};

// Usable at compile time, for the static_assert below. The loop runs while either string has
// characters left, so a prefix does not match: "Fo" against "Foh" compares the NUL with 'h' in the
// third step and answers false.
constexpr bool sameName(const char* a, const char* b)
{
    for (; *a != '\0' || *b != '\0'; ++a, ++b) {
        if (*a != *b) {
            return false;
        }
    }
    return true;
}

constexpr bool namedAt(ChannelIcon icon, const char* name)
{
    return sameName(kIconRows[static_cast<int>(icon)].name, name);
}

static_assert(sizeof(kIconRows) / sizeof(kIconRows[0]) == 56, "the console's 56 icons");
// An inserted or moved row shifts the places behind it, so the enumerators are tied to names here:
// Foh = 33 must meet the row "Foh". A new enumerator needs its own check.
static_assert(namedAt(ChannelIcon::DynamicMic, "DynamicMic") && namedAt(ChannelIcon::Foh, "Foh") &&
                  namedAt(ChannelIcon::Speaker, "Speaker") && namedAt(ChannelIcon::SubWoofer, "SubWoofer") &&
                  namedAt(ChannelIcon::Monitor, "Monitor") && namedAt(ChannelIcon::Effect, "Effect") &&
                  namedAt(ChannelIcon::Media1, "Media1") && namedAt(ChannelIcon::Blank, "Blank"),
              "ChannelIcon names a place of the table that holds another icon");

// Other spellings of stored names, read as the same icon.
const IconRow kIconSpellings[] = {{"DrumKit", "Drumkit"}, {"Effector", "Effect"}, {"Subwoofer", "SubWoofer"}};

// Indexed by size; channelIconPath() checks the range 0 to 2 before it reads here.
const char* const kSizePrefixes[] = {
    ":/Common/ChIcon/ch_icon_small_",
    ":/Common/ChIcon/ch_icon_normal_",
    ":/Common/ChIcon/ch_icon_large_",
};

}  // namespace

const QStringList& channelIconNames()
{
    // Built once on the first call, so the returned reference stays valid between calls; C++
    // guards this initialisation against concurrent first calls.
    static const QStringList names = [] {
        QStringList list;
        for (const IconRow& row : kIconRows) {
            list << QLatin1String(row.name);
        }
        return list;
    }();
    return names;
}

// The cast is not range-checked: the value must be a place in the table, 0 to 55.
const char* channelIconName(ChannelIcon icon) { return kIconRows[static_cast<int>(icon)].name; }

QString channelIconStoredName(const QString& text)
{
    if (channelIconNames().contains(text)) {
        return text;
    }
    for (const IconRow& row : kIconSpellings) {
        if (text == QLatin1String(row.name)) {
            return QLatin1String(row.word);
        }
    }
    return QString();
}

QString channelIconFileWord(const QString& iconName)
{
    for (const IconRow& row : kIconRows) {
        if (iconName == QLatin1String(row.name)) {
            return QLatin1String(row.word);
        }
    }
    return QString();
}

QString channelIconPath(const QString& iconName, int size)
{
    if (size < 0 || size > 2) {
        return QString();
    }
    const QString word = channelIconFileWord(iconName);
    if (word.isEmpty()) {
        return QString();
    }
    // "Hi-Hat" in size 0 gives ":/Common/ChIcon/ch_icon_small_hihat".
    return QLatin1String(kSizePrefixes[size]) + word;
}

HResult loadChannelIconImage(QImage& image, const QString& iconName, int size)
{
    const QString path = channelIconPath(iconName, size);
    if (path.isEmpty()) {
        return H_FAIL;
    }
    // Loaded into a local first, so that a failed load cannot replace the caller's picture with a
    // null one.
    QImage loaded(path);
    if (loaded.isNull()) {
        return H_FAIL;
    }
    image = loaded;
    return H_OK;
}

QImage recolourKeepingAlpha(const QImage& image, const QColor& colour)
{
    const int r = colour.red();
    const int g = colour.green();
    const int b = colour.blue();
    // Pixels of these formats are indexes into the colour table, so changing the entries recolours
    // the whole picture and the pixels stay as they are.
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
        image.format() == QImage::Format_MonoLSB) {
        QImage out = image;
        QVector<QRgb> table = out.colorTable();
        for (QRgb& entry : table) {
            entry = qRgba(r, g, b, qAlpha(entry));
        }
        out.setColorTable(table);
        return out;
    }
    // ARGB32 is not premultiplied, so the new colour can be stored beside the old alpha without
    // scaling. With pure red, a half-transparent white pixel 0x80FFFFFF becomes 0x80FF0000. A
    // premultiplied format would need other arithmetic in the loop.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        // scanLine() detaches the image from copies that share its data, so the source picture is
        // not changed.
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            line[x] = qRgba(r, g, b, qAlpha(line[x]));
        }
    }
    return out;
}

HResult getChannelIconPixmap(QPixmap& pixmap, const QString& iconName, int size, const QColor& colour)
{
    QImage image;
    const HResult result = loadChannelIconImage(image, iconName, size);
    if (hlib_failed(result)) {
        return result;
    }
    pixmap = QPixmap::fromImage(recolourKeepingAlpha(image, colour));
    return H_OK;
}

}  // namespace ZORVAN
