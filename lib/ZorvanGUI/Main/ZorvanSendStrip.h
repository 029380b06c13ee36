#pragma once

#include "gui_PALabel.h"

#include "hlib_result.h"

#include <QString>

#include <cstdint>

class QPainter;

// What the send-from and send-to-AUX pages share: the strip of one send (on
// key, pan, level value and fader, pre/post key and a name plate, 78 x 424),
// its container, the geometry of a scroll page (eight strips, 650 pixels)
// and the black page face. A strip's addresses carry the page's macros
// ("#SENDFROM_CH/#SENDFROM_SELCH/..." or "#SENDTO_CH/#SENDTO_SELCH/...");
// the page expands them. Qt main thread only.
namespace ZORVAN {

class Widget_ChNamePlate;
class ZorvanChInfo;
struct ZorvanWidgetDescriptor;

// The strip container: a plain parameter-bound base whose tag is the code
// of the strip's channel and whose object name is that channel's long name.
class sendfromNativePABase : public UIWidgets::PABase {
    Q_OBJECT
public:
    explicit sendfromNativePABase(QWidget* parent = nullptr);
    ~sendfromNativePABase() override;
};

namespace SendStrip {

constexpr int kWidth = 78;
constexpr int kHeight = 424;
constexpr int kPageWidth = 650;
constexpr int kFirstX = 30;
constexpr int kPitch = 80;
constexpr int kPageGap = 90;
constexpr int kViewWidth = 700;
constexpr int kHoldTime = 300;
constexpr int kScrollAnimation = 300;

enum Flavour { kSendFrom = 0, kSendTo = 1 };

// The strip's widget table of the page flavour.
const ZorvanWidgetDescriptor* table(Flavour flavour);

// Builds a strip for channel into parent: the container at (0, 0) tagged
// and named after the channel, its widgets from the table; the sliders
// renamed "<name>_<channel number>", the pan made to give a press up on an
// early movement (it is then moved by encoder steps once focused), the
// name plate showing the channel with state 1. With tagChildren every
// parameter-bound child takes the channel code as its tag too. Null when
// the container cannot be made.
sendfromNativePABase* build(QWidget* parent, const ZorvanChInfo& channel, Flavour flavour, bool tagChildren);

// The content width of a page whose strips end at x (the next free x):
// (x - 30) rounded up to whole scroll pages, plus 50.
int contentWidth(int x);

// The strip's plate, or null.
Widget_ChNamePlate* plateOf(QWidget* strip);

// Gives the focus to the level slider of channel's strip in content: 0 when
// it took the focus, 1 when the strip is hidden from page (the caller's own
// first widget then), 0x80000000 when content holds no such slider.
HResult focusLevelSlider(QWidget* content, const QWidget* page, const ZorvanChInfo& channel);

// The scroll offset of the page that shows strip.
int pageOffsetOf(const QWidget* strip);

}  // namespace SendStrip
}  // namespace ZORVAN
