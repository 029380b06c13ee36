#pragma once

// The two calibration pages of the maintenance screen.
//
// The channel-colour page adjusts, for each of the 8 channel colours and
// each of the 33 channel strips (strip 0, the stereo strip, and strips 1 to
// 32), the red, green and blue light values with which the strip shows the
// colour: eight colour buttons pick the colour, three knobs (R, G, B) turn
// with the panel encoder, "Apply" asks for a system backup and "Reset All"
// asks first, then returns all 792 values to their defaults (all or
// nothing) and asks for one backup. The strip being calibrated is the
// page's parameter slot 0; the strip mask ("GrayOut") leaves its column
// uncovered, and a press on a column chooses that strip.
//
// The fader page drives the console's fader calibration through the
// progress parameter: "START", "Cancel" and "Apply" write request codes (or
// open "View_ConfirmFaderCalibration"), a bar shows the progress, and the
// strip mask greys the faders not selected or marks in red the faders that
// failed. Its calibration state and percentage follow the progress
// parameter (slot 0). Qt main thread only.

#include "Widget_DiagPopups.h"

#include "ZorvanWidgetDescriptor.h"

#include "gui_PAWidget.h"

#include <QString>

#include <cstdint>

class QMouseEvent;
class QPaintEvent;

namespace UIWidgets {
class HUIEncoderEvent;
class PAButton;
}  // namespace UIWidgets

namespace ZORVAN {

class Widget_ChColorCalibration : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    static constexpr std::uint32_t kStripCount = 33;
    static constexpr std::uint32_t kColourCount = 8;
    static constexpr std::uint32_t kConfirmResetAll = 2;  // the confirmation type of "Reset All"
    static const char* const kSelectedColour;
    static const char* const kSelectedStrip;

    Widget_ChColorCalibration(QWidget* parent, std::int32_t modelCode);

    static const ZorvanWidgetDescriptor* widgetTable();
    // The colour name of an index ("Purple" .. "Green"); null from 8 on.
    static const char* colourName(std::uint32_t colour);
    // The channel strips shown: 24 on a QZ4, 16 on a QZ2, else 32.
    static std::uint32_t stripsShown(std::int32_t modelCode);
    // The x of a strip position's column: 16 pixels apart, 9 more after
    // every eighth.
    static int columnX(std::uint32_t position);
    // The strip position the mask leaves uncovered for a strip value: the
    // stereo strip (value 0) after the channel strips, value k at k - 1.
    static std::uint32_t maskPosition(std::int32_t modelCode, std::int32_t value);

    std::int32_t modelCode = 0;

    // The light address of a strip (below 33), colour (below 8) and
    // component (0 R, 1 G, 2 B); empty otherwise.
    static QString lightAddress(std::uint32_t strip, std::uint32_t colour, std::uint32_t component);
    HResult readDiagParameter(std::int32_t* out, const QString& address);
    HResult readDiagParameterDefault(std::int32_t* out, const QString& address);
    HResult readDiagParameterMinimum(std::int32_t* out, const QString& address);
    HResult writeDiagParameter(std::uint32_t value, const QString& address);
    HResult stepLight(std::uint32_t strip, std::uint32_t colour, std::uint32_t component, std::int32_t step);
    // Every light back to its default, then one backup request. Every
    // address and default is read before the first write: a failure writes
    // nothing and asks for no backup (0x80000000).
    HResult resetAllLights();

    UIWidgets::PAWidget* widgetOf(std::uint32_t tag) const;
    UIWidgets::PAWidget* grayOut() const { return m_grayOut; }
    Widget_DiagPopupConfirm* confirmPopup() const { return m_confirm; }

protected Q_SLOTS:
    void releaseButton(UIWidgets::PAButton* pButton);
    void encoderKnob(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event, bool& returnConsumed);
    void paintKnob(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintChStripMask(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void pressChStripMask(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& returnConsumed);
    void slotPopupConfirm(std::uint32_t result, std::uint32_t confirmType);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selection(std::uint32_t* colour, std::uint32_t* strip);

    UIWidgets::PAWidget* m_grayOut = nullptr;
    Widget_DiagPopupConfirm* m_confirm = nullptr;
};

class Widget_FaderCalibration : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    static const char* const kProgress;

    Widget_FaderCalibration(QWidget* parent, std::uint32_t faderCount);

    static const ZorvanWidgetDescriptor* widgetTable();
    // The channel faders of a model: 24 on a QZ4, 16 on a QZ2 and the rack,
    // else 32.
    static std::uint32_t faderCountOf(std::int32_t modelCode);
    // The column of channel fader t (0-based) and of fader 0, drawn after
    // the n channel faders.
    static int faderColumnX(std::uint32_t t);
    static int faderZeroX(std::uint32_t n);
    // The part of a bar of that width the progress uncovers: 2 pixels per
    // percent on the 200-pixel bar.
    int progressWidth(int barWidth) const { return progressPercent * (barWidth / 100); }

    std::uint32_t faderCount = 0;
    std::int32_t calibrationState = 0;
    std::uint8_t progressPercent = 0;

    HResult writeDiagParameter(std::uint32_t value, const QString& address);
    UIWidgets::PAWidget* widgetOf(std::uint32_t tag) const;
    UIWidgets::PAWidget* grayOut() const { return m_grayOut; }

    // Takes the state and percentage from the progress parameter; 0x80000000
    // (nothing changed) while it is unbound.
    HResult syncProgress();
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

protected Q_SLOTS:
    void releaseButton(UIWidgets::PAButton* pButton);
    void paintBaseProgress(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintChStripMask(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UIWidgets::PAWidget* m_grayOut = nullptr;
};

}  // namespace ZORVAN
