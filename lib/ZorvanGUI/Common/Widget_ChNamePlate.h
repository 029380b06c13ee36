#pragma once

#include "ZorvanChInfo.h"

#include "gui_PAButton.h"

#include <QByteArray>
#include <QPixmap>

#include <list>
#include <memory>

namespace UIWidgets {
struct SliderStateProperty;
}

// The button that shows one channel's identity: face image, colour bar,
// icon, short channel text and user name, read from the channel's label
// parameters. Five styles: 0 small, 1 normal, 2 with pan (a "PAN" slider
// child that edits pan or balance), 3 expansion, 4 expansion with the omni
// mark. Qt main thread only.
namespace ZORVAN {

class Widget_Slider;

class Widget_ChNamePlate : public UIWidgets::PAButton {
    Q_OBJECT
public:
    enum Style { kSmall = 0, kNormal = 1, kWithPan = 2, kExpansion = 3, kExpansionOmni = 4 };

    Widget_ChNamePlate(QWidget* parent, const ZorvanChInfo& channel, int style, int cornerMask, bool popup,
                       bool focusMark, const char* imagePrefix, int holdTime);
    ~Widget_ChNamePlate() override;

    // The type follows the style: refused with 0x80000000.
    HResult setButtonType(std::uint32_t type) override;
    HResult press(std::uint32_t source) override;
    HResult release(std::uint32_t source) override;
    HResult clearStateChanged() override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    virtual HVariant colour();
    virtual HVariant icon();
    virtual HVariant name();
    virtual HResult rebindAddresses();
    virtual HResult createPanSlider();
    virtual HResult updatePanFromSlot(ModelFramework::IModelData* relation);

    HResult setChInfo(const ZorvanChInfo& channel);
    HResult invalidate();
    HResult setShowPairSide(bool on);
    HResult setRoundCorners(int mask);
    HResult setFocused(bool on);
    bool isFocused() const;
    HResult setFocusToPlate();
    HResult setPanVisible(bool on);
    HResult updatePanWidget();

    const ZorvanChInfo& chInfo() const { return m_channel; }
    int style() const { return m_style; }
    int cornerMask() const { return m_cornerMask; }
    Widget_Slider* panSlider() const { return m_panSlider; }
    bool isPanVisible() const { return m_panVisible; }
    bool showPairSide() const { return m_showPairSide; }
    const QString& imagePrefix() const { return m_imagePrefix; }
    // What the plate draws now (for tools and tests).
    QString channelText() const;
    QString displayName();
    QString colourBarImage();
    QColor textColour() const;
    // Where an icon of that width is drawn across the plate: right of the
    // channel's number, never over it, as far as the plate allows.
    int iconLeft(int iconWidth) const;
    // Lets a name too wide for the plate's name font take up to steps
    // smaller sizes of the same weight before it is cut with ".." (0, the
    // default: the style's font only). A screen whose plates cannot grow
    // turns it on.
    HResult setNameFontSteps(int steps);
    // The font id the name is drawn in, and the width it has.
    int nameFontFor(const QString& name) const;
    int nameRoom() const;

public Q_SLOTS:
    void panFocusEvent(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& returnConsumed);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    const char* intern(const QString& path);
    void markDirty();
    void updateBalanceLook();
    void paintPlate(QPainter& painter, const QRect& vp);

    std::list<QByteArray> m_pool;
    ZorvanChInfo m_channel;
    int m_style;
    Widget_Slider* m_panSlider = nullptr;
    bool m_panVisible = false;
    int m_cornerMask;
    bool m_popup;
    bool m_focusMark;
    QString m_imagePrefix;
    std::unique_ptr<QPixmap> m_cache;
    bool m_dirty = true;
    int m_paintedState = -1;
    bool m_showPairSide = false;
    int m_nameFontSteps = 0;
    std::unique_ptr<UIWidgets::SliderStateProperty> m_panRecord;
};

}  // namespace ZORVAN
