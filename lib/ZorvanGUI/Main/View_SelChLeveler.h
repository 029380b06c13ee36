#pragma once

#include "View_AbstractSelCh.h"

#include <QString>

#include <cstdint>

namespace UIWidgets {
class PAButton;
class PAWidget;
}  // namespace UIWidgets

// The leveler page of the stereo inputs ("View_SelChLeveler"): on,
// threshold and gain with their values in whole dB, the leveler's transfer
// curve and plain colour meters, built like the ducker page. It always
// edits the leveler of stereo input index 0 ("#SEL_STINCH" =
// "/Mixing/StInChannel:0"), whatever channel is selected, and shows its
// controls while a stereo input has the leveler module (bit 13). It has no
// module id: the base leaves its bookkeeping alone. Qt main thread only.
namespace ZORVAN {

class Widget_CompCurve;
struct ZorvanWidgetDescriptor;

class View_SelChLeveler : public View_AbstractSelCh {
    Q_OBJECT
public:
    static constexpr int kTagUnmeteredMeter = 3;
    static constexpr int kTagCurve = 9;
    static constexpr int kTagThresholdLabel = 10;
    static constexpr int kTagGainLabel = 11;
    static constexpr int kModuleBit = 13;

    View_SelChLeveler(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SelChLeveler() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult onRefresh() override;

    Widget_CompCurve* curve() const { return m_curve; }
    UIWidgets::PAWidget* widgetByTag(int tag) const;
    QString labelText(int tag) const;
    static const ZorvanWidgetDescriptor* pageTable();

public Q_SLOTS:
    void paintLabel(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Widget_CompCurve* m_curve = nullptr;
};

}  // namespace ZORVAN
