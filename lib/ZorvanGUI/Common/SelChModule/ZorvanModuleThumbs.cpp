/*
 * Supplies the channel bar's thumbnail factory with small maker functions and gives the thumbnail
 * widgets a set of shared helpers. registerModuleThumbMakers hands over the makers' addresses, so
 * no widget is built until a maker is called with a parent and its ModuleThumbArgs. The helpers
 * keep no state between calls: each works on the widget, mapper, event or painter it is given. For
 * an encoder turn, isEncoderTurn sorts out the event, stepSlot passes the step to a ValueMapper,
 * and slotText reads the same kind of slot back as text.
 */
#include "ZorvanModuleThumbs.h"

#include "Widget_AbstractModuleThumb.h"
#include "Widget_ModuleThumbAUX.h"
#include "Widget_ModuleThumbAssign.h"
#include "Widget_ModuleThumbDynamics.h"
#include "Widget_ModuleThumbEQ.h"
#include "Widget_ModuleThumbFader.h"
#include "Widget_ModuleThumbFxGateGEQ.h"
#include "Widget_ModuleThumbInput.h"
#include "Widget_ModuleThumbMember.h"

#include "gui_Painting.h"
#include "gui_PanelEvents.h"
#include "gui_ValueMapper.h"

#include <QPainter>

#include <new>

namespace ZORVAN {

namespace {

// The makers share one signature so that their addresses fit the factory, which is why args is
// left unnamed where the widget needs nothing from it. With std::nothrow a failed allocation gives
// a null pointer instead of an exception, so the result has to be tested before use.
Widget_AbstractModuleThumb* zmtMakeEQ(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbEQ(parent);
}

Widget_AbstractModuleThumb* zmtMakeInput(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbInput(parent, 0);
}

Widget_AbstractModuleThumb* zmtMakeGEQ(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbGEQ(parent, 0);
}

Widget_AbstractModuleThumb* zmtMakeGate(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbGate(parent, 0);
}

// Registered for four module types, and the type itself is not a parameter here: the kind, title
// and number in args are what make one FX thumbnail differ from another.
Widget_AbstractModuleThumb* zmtMakeFx(QWidget* parent, const ModuleThumbArgs& args)
{
    return new (std::nothrow) Widget_ModuleThumbFX(parent, args.fxKind, args.fxTitle, args.fxNumber, 0);
}

Widget_AbstractModuleThumb* zmtMakeAssign(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbAssign(parent, true);
}

Widget_AbstractModuleThumb* zmtMakeAutoMixer(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbAutoMixer(parent, 0);
}

// Unlike the other dynamics makers, this one needs args: compPosition must be filled in before the
// call because it goes straight to the constructor.
Widget_AbstractModuleThumb* zmtMakeComp(QWidget* parent, const ModuleThumbArgs& args)
{
    return new (std::nothrow) Widget_ModuleThumbComp(parent, 0, args.compPosition);
}

Widget_AbstractModuleThumb* zmtMakeDelay(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbDelay(parent, 0);
}

Widget_AbstractModuleThumb* zmtMakeDucker(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbDucker(parent);
}

Widget_AbstractModuleThumb* zmtMakeFader(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbFader(parent);
}

Widget_AbstractModuleThumb* zmtMakeAux(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbAUX(parent);
}

Widget_AbstractModuleThumb* zmtMakeMember(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbMember(parent, true);
}

Widget_AbstractModuleThumb* zmtMakeMemberList(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbMemberList(parent);
}

Widget_AbstractModuleThumb* zmtMakeOutput(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbOutput(parent, true);
}

Widget_AbstractModuleThumb* zmtMakeSendFrom(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbSendFrom(parent);
}

Widget_AbstractModuleThumb* zmtMakeLeveler(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbLeveler(parent);
}

}  // namespace

void registerModuleThumbMakers()
{
    (void)registerModuleThumbMaker(kModuleInput, &zmtMakeInput);
    (void)registerModuleThumbMaker(kModuleEQ, &zmtMakeEQ);
    (void)registerModuleThumbMaker(kModuleGEQ, &zmtMakeGEQ);
    (void)registerModuleThumbMaker(kModuleGate, &zmtMakeGate);
    // These types share one maker, so a further FX type needs only another entry in this list. The
    // result of each registration is dropped, so a refused one does not stop those after it.
    for (ModuleType fx : {kModuleFxReturn, kModuleFx1, kModuleFx2, kModuleInsFx}) {
        (void)registerModuleThumbMaker(fx, &zmtMakeFx);
    }
    (void)registerModuleThumbMaker(kModuleAssign, &zmtMakeAssign);
    (void)registerModuleThumbMaker(kModuleAutoMixer, &zmtMakeAutoMixer);
    (void)registerModuleThumbMaker(kModuleComp, &zmtMakeComp);
    (void)registerModuleThumbMaker(kModuleDelay, &zmtMakeDelay);
    (void)registerModuleThumbMaker(kModuleDucker, &zmtMakeDucker);
    (void)registerModuleThumbMaker(kModuleFader, &zmtMakeFader);
    (void)registerModuleThumbMaker(kModuleToAux, &zmtMakeAux);
    (void)registerModuleThumbMaker(kModuleMember, &zmtMakeMember);
    (void)registerModuleThumbMaker(kModuleMemberList, &zmtMakeMemberList);
    (void)registerModuleThumbMaker(kModuleOutput, &zmtMakeOutput);
    (void)registerModuleThumbMaker(kModuleSendFrom, &zmtMakeSendFrom);
    (void)registerModuleThumbMaker(kModuleLeveler, &zmtMakeLeveler);
}

// An empty list sums to 0, which is 0 dB, and terms is then not read. The flag is written on each
// call when a pointer is given, so the caller need not preset it.
std::int32_t sumLevels(const std::int32_t* terms, std::size_t count, bool* minusInfinity)
{
    // Summed in 64 bits so that large 32-bit terms cannot wrap before the result is limited below.
    std::int64_t sum = 0;
    bool silent = false;
    for (std::size_t i = 0; i < count; ++i) {
        // Values under -32768 count as minus infinity too. One such term decides the result, so
        // the remaining terms are not read.
        if (terms[i] <= kLevelMinusInfinity) {
            silent = true;
            break;
        }
        sum += terms[i];
    }
    if (minusInfinity != nullptr) {
        *minusInfinity = silent;
    }
    if (silent) {
        return kLevelMinusInfinity;
    }
    if (sum > INT32_MAX) {
        return INT32_MAX;
    }
    // A finite sum must not look like minus infinity, so it stops one step above it: -20000 +
    // -20000 = -40000 becomes -32767 with the flag false, while -32768 + 600 stays -32768 with the
    // flag true.
    return sum <= kLevelMinusInfinity ? kLevelMinusInfinity + 1 : static_cast<std::int32_t>(sum);
}

std::int32_t sumLevels(std::initializer_list<std::int32_t> terms, bool* minusInfinity)
{
    return sumLevels(terms.begin(), terms.size(), minusInfinity);
}

QString thumbChannelAddress(const ZorvanChInfo& channel)
{
    return channel.isValid() ? QString::fromStdString(channel.getText(ZorvanChInfo::kStyleAddress)) : QString();
}

// Null is tested first, so the result of a failed event cast can be passed in directly.
bool isEncoderTurn(const UIWidgets::HUIEncoderEvent* event)
{
    return event != nullptr && event->id.controlType() == 8;
}

// A null event is refused with the same code as an unbound slot, before the mapper is reached.
// Otherwise the mapper's own result is returned unchanged.
HResult stepSlot(UIWidgets::PAWidget& widget, UIWidgets::ValueMapper& mapper, std::uint32_t slot,
                 const UIWidgets::HUIEncoderEvent* event)
{
    ModelFramework::IModelData* data = widget.modelData(slot);
    if (data == nullptr || event == nullptr) {
        return 0x80000000u;
    }
    const int speed = event->speed == 0 ? 1 : event->speed;
    return mapper.step(data, widget.expression(slot), event->delta, speed, event->shift ? 1 : 2,
                       kThumbEncoderWriteFlags);
}

QRect paintThumbStateFace(QPainter& painter, const QPoint& topLeft, const QString& picture, const QString& words,
                          bool on, const QColor& lit, std::initializer_list<std::int32_t> fonts)
{
    static const QColor kDim(0x8a, 0x90, 0x99);
    QSize size = UIWidgets::pixmapSize(picture);
    // Without a usable picture size the face falls back to 32 x 16, so the plate, the words and
    // the returned rectangle still have an area.
    if (!size.isValid() || size.isEmpty()) {
        size = QSize(32, 16);
    }
    const QRect face(topLeft, size);
    painter.save();
    if (hlib_failed(UIWidgets::drawPixmap(painter, topLeft, picture))) {
        // The half-pixel inset puts the centre of a one-pixel pen in the middle of the border
        // pixels: a 32 x 16 face at 0,0 is stroked from 0.5 to 31.5 across, which keeps the line
        // inside the face.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QColor(0x4a, 0x4e, 0x55));
        painter.setBrush(QColor(0x23, 0x26, 0x2b));
        painter.drawRoundedRect(QRectF(face).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    if (on) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(lit, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(face).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    // Starts from the last font in the list, which is used when none fits; an empty list gives
    // font 0. The first fit wins, so callers should list the preferred, usually larger, font
    // first. Two pixels are kept free on each side, leaving 28 for words on a 32-pixel face.
    std::int32_t font = fonts.size() > 0 ? *(fonts.end() - 1) : 0;
    for (const std::int32_t candidate : fonts) {
        if (UIWidgets::textFits(words, candidate, face.width() - 4)) {
            font = candidate;
            break;
        }
    }
    (void)UIWidgets::drawText(painter, face, words, font, on ? lit : kDim, 0x84);
    painter.restore();
    return face;
}

void reshowKeepingFocus(QWidget& widget)
{
    // A widget that is not visible is left alone, since show() would bring up one that was hidden
    // on purpose.
    if (!widget.isVisible()) {
        return;
    }
    // Read before hide(), because Qt moves the focus away from a widget being hidden and the
    // answer would be lost afterwards.
    const bool focused = widget.hasFocus();
    widget.hide();
    widget.show();
    if (focused) {
        widget.setFocus(Qt::OtherFocusReason);
    }
}

QString slotText(const UIWidgets::PAWidget& widget, const UIWidgets::ValueMapper& mapper, std::uint32_t slot)
{
    QString text;
    ModelFramework::IModelData* data = widget.modelData(slot);
    if (data == nullptr) {
        return text;
    }
    (void)mapper.text(data, widget.expression(slot), text, 1);
    return text;
}

}  // namespace ZORVAN
