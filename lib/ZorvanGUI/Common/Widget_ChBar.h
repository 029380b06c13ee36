#pragma once

#include "Widget_AbstractModuleThumb.h"
#include "ZorvanChInfo.h"

#include "gui_PAScrollArea.h"

#include <QList>

#include <cstdint>

namespace UIWidgets {
class PABase;
}

// One vertical channel strip of the overview and of the selected-channel
// navigation column: the module thumbnails of one channel stacked in a
// vertically scrolling area, the name-plate thumbnail fixed at the bottom.
// Bar types: 1 navigation column, 2 overview, 3 navigation column in its
// other mode. A press on a thumbnail selects the channel and the module,
// opens the module's screen or goes back home, by bar type. Qt main thread
// only.
namespace ZORVAN {

class Widget_ChNamePlate;

class Widget_ChBar : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 97;
    static constexpr int kHeight = 418;
    static constexpr int kFaderSection = 403;
    // The rounded ends of the bar's ground picture, kept when it is
    // stretched.
    static constexpr int kGroundEnd = 24;
    // Top edge of the name plate fixed at the bar's foot.
    static constexpr int kPlateTop = 330;
    static constexpr unsigned kPressWriteFlags = 38;

    Widget_ChBar(QWidget* parent, const ZorvanChInfo& channel, int barType);
    ~Widget_ChBar() override;

    bool expandAddress(QObject* origin, QString& address) override;
    bool isParameterListDesignable() const override { return false; }
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    // Structure and scrolling
    int scrollOffset() const { return scrollOffsetFor(m_channel); }
    int scrollOffsetFor(const ZorvanChInfo& channel) const;
    int contentHeight() const;
    int contentOverflow() const;
    HResult placeFaderThumb();
    HResult setLeftPadding(int p);
    HResult setRightPadding(int p);
    HResult setRoundCorners(int mask);
    HResult setBarClickable(bool on);
    HResult refreshModuleThumbs();
    HResult updateThumbMeters();
    Widget_AbstractModuleThumb* createModuleThumb(QWidget* parent, std::int32_t type);

    // Selection, focus and presses
    std::int32_t currentModule();
    HResult setSelected(bool sel);
    HResult refreshSelection(bool sel);
    HResult refreshBlink();
    HResult refreshBlinkIfNavigation();
    HResult clearBlinkAndFocus();
    HResult selectModule(std::int32_t module, std::uint8_t factor, bool select);
    HResult focusBlinkingThumb(int n);
    HResult writeCurrentModule(std::int32_t m);
    HResult writeAlternateModule(std::int32_t m);
    HResult notifyChangedFocus(std::int32_t module);
    HResult notifyChangedSelectedStrip();
    HResult openHomeView();
    int homeKeyMode();
    bool isSelChViewCurrent();

    // Accessors
    const ZorvanChInfo& chInfo() const { return m_channel; }
    bool isSelected() const { return m_selected; }
    std::uint8_t factor() const { return m_factor; }
    void setFactor(std::uint8_t factor) { m_factor = factor; }
    int barType() const { return m_barType; }
    bool overviewMode() const { return m_overviewMode; }
    void setOverviewMode(bool on) { m_overviewMode = on; }
    int stackHeight() const { return m_stackHeight; }
    // How far down the bar's ground (its box, where the thumbnails above
    // the fader section lie) reaches from its top: the picture's 418 pixels,
    // or down to the end of the thumbnail whose middle that would cut.
    int groundHeight() const { return m_groundHeight; }
    // Where the ground starts, as the thumbnails lay their part of it out
    // (in the coordinates of their stack).
    int groundTop() const;
    int leftPadding() const { return m_leftPadding; }
    int rightPadding() const { return m_rightPadding; }
    int cornerMask() const { return m_cornerMask; }
    const QList<Widget_AbstractModuleThumb*>& thumbs() const { return m_thumbs; }
    Widget_ChNamePlate* namePlate() const { return m_namePlate; }
    UIWidgets::PAScrollArea& scrollArea() { return m_scrollArea; }
    UIWidgets::PABase* barBase() const { return m_barBase; }
    Widget_AbstractModuleThumb* thumbOfModule(std::int32_t module) const;
    // The module lists by channel kind: bar types 1 and 2, bar type 3.
    static QList<std::int32_t> moduleList(std::int32_t kind);
    static QList<std::int32_t> navigationModuleList(std::int32_t kind);

Q_SIGNALS:
    void offsetChanged();
    void animationFinished(ZORVAN::Widget_ChBar& bar);

public Q_SLOTS:
    void setOffsetValue(int32_t value, bool isAnimated);
    void setOffsetValue(int32_t value);
    void paintThumbBackground(ZORVAN::Widget_AbstractModuleThumb& widget, QPainter& painter);
    void scrollAnimationFinished();
    void offsetChangedLocal();
    void refreshFocus(uint8_t factor);
    void paintBase(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void pressedThumb(UIWidgets::PAButton* pButton);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HResult buildModuleThumbs(UIWidgets::PABase* base);
    bool hasInputHeader() const;
    void drawBarBackground(QPainter& painter, int y, int height = kHeight);
    HResult drawSelChFrameBottom(QPainter& painter, int h);
    HResult drawFrameCorners(QPainter& painter, int a, int flags, int h);
    QList<Widget_AbstractModuleThumb*> allThumbs() const;
    HResult writeByAddress(const QString& address, const HVariant& value, unsigned flags);
    void pressThumbNavigation(Widget_AbstractModuleThumb* thumb);
    void pressThumbSelCh(Widget_AbstractModuleThumb* thumb);
    void pressThumbOverview(Widget_AbstractModuleThumb* thumb);
    void pressThumbOverviewMode(Widget_AbstractModuleThumb* thumb);
    void makeCurrent(std::int32_t module);

    ZorvanChInfo m_channel;
    bool m_selected = false;
    std::uint8_t m_factor = 0;
    UIWidgets::PAScrollArea m_scrollArea;
    int m_barType;
    bool m_overviewMode = false;
    int m_stackHeight = kHeight;
    int m_groundHeight = kHeight;
    int m_leftPadding = 0;
    int m_rightPadding = 0;
    int m_cornerMask = 0;
    QList<Widget_AbstractModuleThumb*> m_thumbs;
    Widget_ChNamePlate* m_namePlate = nullptr;
    UIWidgets::PABase* m_barBase = nullptr;
    QString m_alternateModuleAddress;
    QString m_channelAddress;  // "#SEL_CH" of this bar, made on first use
};

}  // namespace ZORVAN
