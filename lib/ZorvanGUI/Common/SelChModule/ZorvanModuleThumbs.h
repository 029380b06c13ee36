#pragma once

#include "ZorvanChInfo.h"

#include "gui_PAWidget.h"
#include "hlib_result.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <cstdint>
#include <initializer_list>

class QPainter;
class QPoint;

namespace UIWidgets {
class ValueMapper;
class HUIEncoderEvent;
}  // namespace UIWidgets

// Registration of the module thumbnail classes with the channel bar's makers
// and the small rules the thumbnails share. Qt main thread.
namespace ZORVAN {

// Registers the makers of every module thumbnail class with the channel
// bar's thumbnail factory, one per module type: input, EQ, gate, FX, GEQ,
// assign, automixer, compressor, delay, ducker, fader, sends to AUX, member,
// member list, output, send from and leveler. Called by the registration of
// the whole console GUI (registerConsoleGUI) before the first channel bar
// is made; calling it again changes nothing.
void registerModuleThumbMakers();

// The raw level of minus infinity in the level unit of the model.
constexpr std::int32_t kLevelMinusInfinity = -32768;

// The sum of raw levels (dB x 100) as the console adds gains: any term at
// minus infinity makes the sum minus infinity.
std::int32_t sumLevels(std::initializer_list<std::int32_t> terms, bool* minusInfinity = nullptr);
std::int32_t sumLevels(const std::int32_t* terms, std::size_t count, bool* minusInfinity = nullptr);

// The channel's address text ("/Mixing/InputChannel:3"), empty when the
// channel is not valid.
QString thumbChannelAddress(const ZorvanChInfo& channel);

// A rectangle from inclusive corner points (left, top, right, bottom).
inline QRect thumbRect(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Whether a panel encoder event comes from an encoder (control type 8).
bool isEncoderTurn(const UIWidgets::HUIEncoderEvent* event);

// One encoder step of a widget's slot: the event's delta, its speed (1 for
// 0), step mode 1 with the shift flag else 2. 0x80000000 when the slot is
// unbound.
HResult stepSlot(UIWidgets::PAWidget& widget, UIWidgets::ValueMapper& mapper, std::uint32_t slot,
                 const UIWidgets::HUIEncoderEvent* event);

// The text of a slot's value through its expression (format 1); empty when
// the slot is unbound.
QString slotText(const UIWidgets::PAWidget& widget, const UIWidgets::ValueMapper& mapper, std::uint32_t slot);

// Hides and shows a visible widget again (so that it and its children
// re-read what they show), giving the focus back when it had it: a focused
// thumbnail keeps taking encoder turns while its own value changes.
void reshowKeepingFocus(QWidget& widget);

// Paints a small state face of a thumbnail with its top left corner at
// topLeft: the picture as its plate and the words over it, in the lit colour
// with a rim of it when on and in dim grey when off. The console fonts are
// tried in the order given, until one fits the face. A picture that cannot
// be read leaves a plain plate under the words. Answers the face's
// rectangle.
QRect paintThumbStateFace(QPainter& painter, const QPoint& topLeft, const QString& picture, const QString& words,
                          bool on, const QColor& lit, std::initializer_list<std::int32_t> fonts);

// Write flags of encoder steps on thumbnails.
constexpr unsigned kThumbEncoderWriteFlags = 36;

}  // namespace ZORVAN
