#pragma once

#include "View_AbstractSelCh.h"

#include <QString>

#include <cstdint>

namespace UIWidgets {
class PAButton;
class PAWidget;
}  // namespace UIWidgets

// The ducker page of the stereo inputs ("View_SelChDucker"): on, threshold
// and range with their values in whole dB, the ducker's transfer curve, the
// key-in source (shown by name; the button itself changes nothing) and
// plain colour meters. It always edits the ducker of stereo input index 2
// ("#SEL_STINCH" = "/Mixing/StInChannel:2" once opened), whatever channel is
// selected, and shows its controls while the selected channel has the
// ducker module (bit 14). Before its first opening its addresses bind
// nothing. It has no module id: the base leaves its bookkeeping alone. Qt
// main thread only.
namespace ZORVAN {

class Widget_GateCurve;
struct ZorvanWidgetDescriptor;

// The text of a raw dynamics level in hundredths of a dB: the whole dB
// (truncated toward zero) followed by "dB"; below infinityBelow whole dB,
// "-oodB". Pass INT32_MIN for no limit.
QString dynamicsLevelText(std::int32_t raw, std::int32_t infinityBelow);

class View_SelChDucker : public View_AbstractSelCh {
    Q_OBJECT
public:
    static constexpr int kTagThresholdLabel = 2;
    static constexpr int kTagRangeLabel = 3;
    static constexpr int kTagUnmeteredMeter = 6;
    static constexpr int kTagSource = 10;
    static constexpr int kTagCurve = 13;
    static constexpr int kModuleBit = 14;
    static constexpr std::int32_t kDuckerIndex = 2;
    static constexpr std::int32_t kRangeFloor = -69;

    View_SelChDucker(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SelChDucker() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;

    const ZorvanChInfo& duckerChannel() const { return m_ducker; }
    Widget_GateCurve* curve() const { return m_curve; }
    UIWidgets::PAWidget* widgetByTag(int tag) const;
    // What the label of the tag (2 or 3) and the source button show now.
    QString labelText(int tag) const;
    QString sourceText() const;
    static const ZorvanWidgetDescriptor* pageTable();

public Q_SLOTS:
    void paintLabel(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void pressButton(UIWidgets::PAButton* button);

protected:
    // Draws nothing: the page has no background of its own.
    void paintEvent(QPaintEvent* event) override;

private:
    void setDuckerChannel();

    ZorvanChInfo m_ducker;
    Widget_GateCurve* m_curve = nullptr;
    UIWidgets::PAButton* m_source = nullptr;
};

}  // namespace ZORVAN
