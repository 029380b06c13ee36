#pragma once

#include "hlib_result.h"

#include <QString>
#include <QStringList>

class QColor;
class QImage;
class QPixmap;

// Channel icons: 56 names, each drawn in three sizes as a white line picture
// on a transparent ground, ":/Common/ChIcon/ch_icon_<size>_<file word>" with
// size "small" (0), "normal" (1) or "large" (2).
namespace ZORVAN {

// The 56 icon names in table order ("Kick", "Snare", "Hi-Hat", ..., "Blank").
[[nodiscard]] const QStringList& channelIconNames();

// The icons that the program itself names (a channel kind's default icon),
// by their place in the table; the table checks each place's name when it is
// compiled.
enum class ChannelIcon : int {
    DynamicMic = 26,
    Foh = 33,
    Speaker = 34,
    SubWoofer = 35,
    Monitor = 38,
    Effect = 39,
    Media1 = 41,
    Blank = 55,
};

// The table's name of the icon ("SubWoofer", "Effect", ...).
[[nodiscard]] const char* channelIconName(ChannelIcon icon);

// The stored value of an icon text: the text itself for one of the 56
// names, the table's name for another spelling of it that older files and
// the memory's text table use ("DrumKit" -> "Drumkit", "Effector" ->
// "Effect", "Subwoofer" -> "SubWoofer"); a null text for any other text.
// Other spellings are read as their icon and never written.
[[nodiscard]] QString channelIconStoredName(const QString& text);

// The file word of an icon name ("Hi-Hat" -> "hihat", "DynamicMic" -> "dynamic",
// "ArrowLeft" -> "arrowL"); empty for a name outside the table (names are
// case-sensitive).
[[nodiscard]] QString channelIconFileWord(const QString& iconName);

// The resource path of an icon in size 0-2; empty for a bad name or size.
[[nodiscard]] QString channelIconPath(const QString& iconName, int size);

// Loads the icon picture of the name in size 0-2. A size outside 0-2, a name
// outside the table or a failed load answers 0x80000000 and leaves `image`
// alone. Needs the resource tree (registerResources).
[[nodiscard]] HResult loadChannelIconImage(QImage& image, const QString& iconName, int size);

// The icon picture recoloured: every pixel keeps its alpha and takes the red,
// green and blue of `colour` (for a picture with a colour table the table
// entries change the same way); the colour's own alpha is not used. Failures
// of loadChannelIconImage are passed on and `pixmap` is left alone. Needs a
// QGuiApplication (pixmaps), main thread only.
[[nodiscard]] HResult getChannelIconPixmap(QPixmap& pixmap, const QString& iconName, int size, const QColor& colour);

// The recolouring step alone, on any picture (any thread).
[[nodiscard]] QImage recolourKeepingAlpha(const QImage& image, const QColor& colour);

}  // namespace ZORVAN
