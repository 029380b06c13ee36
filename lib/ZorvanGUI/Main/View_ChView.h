#pragma once

#include "View_AbstractMain.h"

#include "ZorvanChInfo.h"
#include "mmsf_FieldCollection.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

namespace UIWidgets {
class PAButton;
class PABase;
class PALabel;
}  // namespace UIWidgets

// The console's channel view ("View_ChView" in "LayerChView", over the main
// layer): one screen for the selected channel with its name plate and
// channel stepping, its safes, its direct output (first-block inputs), its
// on button, pan or balance, fader with meters, and a strip of module
// thumbnails (a main row with their on buttons and meters, a sub column)
// that marks a module on the first press and opens its page on the second
// (View_ChView_ModuleStrip.cpp). It carries the channel's copy, paste and
// default menu. While a scene fade runs on the channel the fader follows
// the fade level, and a user's move copies that level into the fader.
// Qt main thread only.
namespace ZORVAN {

class Widget_AbstractModuleThumb;
class Widget_FaderOnButton;
class Widget_Meter;
class Widget_PopupMenu;
class Widget_Slider;
class ZorvanMMSLinkControl;

class View_ChView : public View_AbstractMain {
    Q_OBJECT
public:
    static constexpr const char* kDirectOutItems[4] = {"Pre DG", "Pre HPF", "Pre Fader", "Post ON"};
    // The thumbnail code of a gap in a row.
    static constexpr int kGapCode = 21;

    View_ChView(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ChView() override;

    // "#SEL_CH", "#PAN", "#SEL_CAT_CH" and "#FADER_SEL_CH"; always true.
    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onOpened() override { return 0; }
    HResult onClose() override;
    HResult onClosed() override { return 0; }
    HResult onNotify(QVariantMap& args) override;
    bool isChannelView() const override { return true; }
    HResult title(QString& out) const override;
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;

    // Rows, visibilities and bindings for the selected channel.
    HResult fullRebuild();
    HResult partialRebuild();
    HResult updatePairState();
    HResult updateMeters();
    HResult updatePan();
    HResult updateFaderBinding();
    // The direct-out point read back into the button and the pop-up.
    HResult readDirectOutPoint();
    // The previous or next channel, skipping the monitor, becomes the
    // selected channel. 0, or 0x80000000 without a valid channel.
    HResult stepChannel(bool next);

    // The module strip (View_ChView_ModuleStrip.cpp)
    HResult rebuildMainRow();
    HResult rebuildSubColumn();
    HResult applyChannel(const QList<Widget_AbstractModuleThumb*>& thumbs);
    HResult retargetThumbMeters();
    // Marks the thumbnail of the module parameter's module (or writes the
    // first main thumbnail's module when none is there); true when a
    // thumbnail was marked or the module written.
    bool markCurrentModule();
    static int moduleOfCode(int code);
    static int codeOfModule(int module);

    // State for tests and tools
    bool isFadingBinding() const { return m_fadingBinding; }
    bool isPaired() const { return m_paired; }
    const ZorvanChInfo& leftChannel() const { return m_left; }
    const ZorvanChInfo& rightChannel() const { return m_right; }
    UIWidgets::PAWidget* widgetByTag(int tag) const;
    Widget_PopupMenu* directOutPopup() const { return m_directOutPopup; }
    UIWidgets::PAButton* directOutButton() const { return m_directOutButton; }
    Widget_Slider* faderSlider() const { return m_fader; }
    Widget_Slider* panSlider() const { return m_pan; }
    UIWidgets::PALabel* levelLabel() const { return m_levelLabel; }
    Widget_FaderOnButton* onButton() const { return m_onButton; }
    const QList<Widget_AbstractModuleThumb*>& mainThumbs() const { return m_mainThumbs; }
    const QList<Widget_AbstractModuleThumb*>& subThumbs() const { return m_subThumbs; }
    const QList<Widget_Meter*>& thumbMeters() const { return m_thumbMeters; }
    // The meter type of a channel kind (25: none).
    static int meterTypeOf(std::int32_t kind);

public Q_SLOTS:
    void menuCopy();
    void menuPaste();
    void menuDefault();
    void menuCopyWithSend();
    void releasedCloseButton(UIWidgets::PAButton* button);
    void releasedChIncDecButton(UIWidgets::PAButton* button);
    void releasedSettingRecallsafe(UIWidgets::PAButton* button);
    void releasedChAttributeButton(UIWidgets::PAButton* button);
    void releaseButtonDirectOutPoint(UIWidgets::PAButton* button);
    void selectPopupMenunDirectOutPoint(int32_t index);
    void pressedThumbneils(UIWidgets::PAButton* button);
    void pressedThumbneilBase(UIWidgets::PAButton* button);
    void chNamePlateMouseEvent(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& returnConsumed);
    void recallSafeButtonPaintEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintThumbBackgroundSub(ZORVAN::Widget_AbstractModuleThumb& widget, QPainter& painter);
    void paintFocusFrame(ZORVAN::Widget_AbstractModuleThumb& widget, QPainter& painter);
    void paintSelectFrame(ZORVAN::Widget_AbstractModuleThumb& widget, QPainter& painter);
    void paintThumbnailMain(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintThumbnailMeterBaseEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintThumbnailMeterBaseRightEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintThumbnailMeterBaseLeftEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void focusEventViewWidget(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& returnConsumed);
    void delegateSliderPaintEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void refreshFocus(uint8_t factor);
    void paintChInDecButtonEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintSettingRecallSafeButtonEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void delegatePositionChanged();
    void paintCloseButtonEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintPencilButtonEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setShown(int firstTag, int lastTag, bool shown);
    void updatePlateAndStepping();
    void updateDirectOut();
    void updateSafes();
    void updateFaderSection();
    void installMenu();
    void refreshMenus(bool quiet);
    void clearThumbMarks();
    void drawThumbMeterBase(UIWidgets::PAWidget& widget, const char* image);
    Widget_AbstractModuleThumb* makeThumb(QWidget* parent, int code, bool mainRow);

    bool m_fadingBinding = false;
    std::int32_t m_lastKind = 16;
    UIWidgets::PAButton* m_directOutButton = nullptr;
    Widget_PopupMenu* m_directOutPopup = nullptr;
    MMSFUNC::FieldCollectionForQZ m_fields;
    std::unique_ptr<ZorvanMMSLinkControl> m_linkControl;
    QList<Widget_AbstractModuleThumb*> m_mainThumbs;
    QList<Widget_AbstractModuleThumb*> m_subThumbs;
    QList<UIWidgets::PABase*> m_containers;
    QList<Widget_Meter*> m_thumbMeters;
    QList<UIWidgets::PABase*> m_thumbMeterBases;
    QList<QWidget*> m_partitions;
    Widget_Slider* m_fader = nullptr;
    Widget_Slider* m_pan = nullptr;
    UIWidgets::PALabel* m_levelLabel = nullptr;
    Widget_FaderOnButton* m_onButton = nullptr;
    bool m_paired = false;
    ZorvanChInfo m_left;
    ZorvanChInfo m_right;
    QWidget* m_focusedWidget = nullptr;
    QString m_faderLevelAddress;
    QString m_fadeLevelAddress;
    bool m_menuWithSends = false;
};

}  // namespace ZORVAN
