#pragma once

#include "ZorvanChInfo.h"

#include "gui_PAButton.h"

#include <QMetaType>
#include <QPixmap>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>

class QTimeLine;

// Module thumbnails: the small parameter-bound buttons that summarise one
// processing block of a channel inside a channel bar or a channel view and
// open the block's page on a second press. This is their common base (cached
// background, focus and selection frame with its blink, corner mask, the
// view to open), the module numbering and the makers by module type.
// Qt main thread only.
namespace ZORVAN {

// The module of a channel strip, 0 to 25.
enum ModuleType : std::int32_t {
    kModuleInput = 0,
    kModuleMember = 1,
    kModuleSendFrom = 2,
    kModuleEQ = 3,
    kModuleGEQ = 4,
    kModuleReserved5 = 5,
    kModuleGate = 6,
    kModuleComp = 7,
    kModuleFxReturn = 8,
    kModuleFx1 = 9,
    kModuleFx2 = 10,
    kModuleInsFx = 11,
    kModuleToAux = 12,
    kModuleLeveler = 13,
    kModuleDucker = 14,
    kModuleOutput = 15,
    kModuleAssign = 16,
    kModuleChNamePlate = 17,
    kModuleDelay = 18,
    kModuleAutoMixer = 19,
    kModuleFader = 20,
    kModuleReserved21 = 21,
    kModuleMemberList = 22,
    kModuleSpacer62 = 23,
    kModuleSpacer186 = 24,
    kModuleSpacer124 = 25,
};

class Widget_AbstractModuleThumb;

// What a graphics proxy that embeds a thumbnail's window implements when it
// can show the thumbnail's blink steps without a repaint of the thumbnail
// (the editor's canvas shows them from pictures it keeps of each frame).
class ModuleThumbBlinkStage {
public:
    virtual ~ModuleThumbBlinkStage() = default;
    // A blink step changed the frame's opacity of the shown thumbnail: true
    // when the step is shown without a repaint of the thumbnail, false when
    // the thumbnail is to repaint itself.
    virtual bool showBlinkStep(Widget_AbstractModuleThumb& thumb) = 0;
};

class Widget_AbstractModuleThumb : public UIWidgets::PAButton {
    Q_OBJECT
public:
    Widget_AbstractModuleThumb(QWidget* parent, int index);
    ~Widget_AbstractModuleThumb() override;

    virtual HResult setChInfo(const ZorvanChInfo& channel);
    virtual HResult invalidateBackground();
    virtual HResult updateContents() { return 0; }
    // Re-reads what the thumbnail shows and draws it anew: at once when the
    // screen shows it (its paint follows with the others of the pass), else
    // it only marks itself stale and does both when it is next painted (its
    // bar scrolled or paged into view, or shown).
    HResult refreshContents();
    // Shown: visible and not clipped away by the bar, the table or the page.
    bool isShownOnScreen() const;
    bool isContentsStale() const { return m_contentsStale; }
    virtual bool isFocusable() const { return false; }
    virtual HResult takeFocus();
    virtual bool hasFocus() const { return QWidget::hasFocus(); }
    virtual HResult clearFocusAll();
    virtual HResult setViewArgs(const QVariantMap& args);
    virtual bool paintCustom(const QRegion& dirty);
    virtual HResult updateMeters() { return 0; }
    virtual HResult openModuleView();
    virtual HResult paintMeters(QPainter& painter);
    virtual HResult paintContents(QPainter& painter);
    virtual HResult paintFrame(QPainter& painter);

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    HResult setBackgroundCached(bool on);
    HResult setRoundCorners(int mask);
    HResult setBlink(bool on);
    HResult setStyle(int style);
    bool isChViewStyle() const { return m_style == 1; }

    const ZorvanChInfo& chInfo() const { return m_chInfo; }
    int thumbStyle() const { return m_style; }
    int index() const { return m_index; }
    bool isBlinking() const { return m_blink; }
    bool isBackgroundDirty() const { return m_backgroundDirty; }
    int cornerMask() const { return m_cornerMask; }
    const QString& viewName() const { return m_viewName; }
    void setViewName(const QString& name) { m_viewName = name; }
    const QVariantMap& viewArgs() const { return m_viewArgs; }
    // The blink's time line, made on the first blink (null before).
    QTimeLine* blinkTimeLine() const { return m_blinkLine; }
    // (1 - v) x 0.7 + 0.3 of the pulse's value v (a sine rising from 0 to
    // 1 and back over the 2 s period) at the step of 100 ms nearest the
    // time line's current time, 1.0 from 0.95 up: a pulse has a handful of
    // frames, the same in every period.
    qreal blinkOpacity() const;
    // How many blink steps asked for a repaint of the thumbnail (steps that
    // change nothing on screen ask for none, nor steps that the window's
    // blink stage showed).
    int blinkRepaints() const { return m_blinkRepaints; }
    // Whether the module shown is switched on (thumbnails that have an on
    // parameter answer it).
    virtual bool isModuleOn() const { return true; }
    // The meter region of thumbnails with meters (empty otherwise).
    virtual HResult updateMeterRegion() { return updateMeters(); }

Q_SIGNALS:
    void paintBackground(ZORVAN::Widget_AbstractModuleThumb& widget, QPainter& painter);
    void paintFocusFrameEvent(ZORVAN::Widget_AbstractModuleThumb& widget, QPainter& painter);
    void paintSelectFrameEvent(ZORVAN::Widget_AbstractModuleThumb& widget, QPainter& painter);
    void refreshFocus(uint8_t factor);

public Q_SLOTS:
    void updateBlink();

protected:
    // A thumbnail is made before its channel is set (the bars and screens
    // set it right after). One that expands its channel's addresses itself
    // binds them only once it has a channel: until then an address that
    // names something through a macro ("#SEL_CH", "#SEL_ELEMENT",
    // "#TARGET_CH" ...: all of a thumbnail's name its channel) expands to
    // nothing, which binds nothing and asks the memory nothing. True when
    // the address was emptied so: the expansion stops there. Such a
    // thumbnail's expandAddress asks this first. (Thumbnails that leave
    // "#SEL_CH" to the bar or screen above them bind the container's
    // channel at once.)
    bool awaitsChannel(QString& address) const;

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    ZorvanChInfo m_chInfo;

private:
    QTimeLine* blinkLine();
    // Whether a blink step of the thumbnail can be seen: see updateBlink.
    bool isShownForBlinkStep();

    std::unique_ptr<QPixmap> m_backgroundCache;
    int m_style = 0;
    int m_index;
    bool m_backgroundDirty = true;
    bool m_contentsStale = false;
    bool m_blink = false;
    QTimeLine* m_blinkLine = nullptr;
    qreal m_steppedOpacity = 1.0;  // the frame's opacity after the last blink step
    int m_blinkRepaints = 0;
    bool m_blinkCovered = false;     // by a widget above it, when last looked
    int m_blinkStepsToCoverCheck = 0;  // steps until the cover is looked at again
    QString m_viewName;
    QVariantMap m_viewArgs;
    int m_cornerMask = 0;
};

class Widget_ChNamePlate;

// The channel bar's name plate: embeds a name plate with pan (which also
// switches the channel on) and opens the channel view.
class Widget_ModuleThumbChNamePlate : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    explicit Widget_ModuleThumbChNamePlate(QWidget* parent);
    ~Widget_ModuleThumbChNamePlate() override;

    HResult setChInfo(const ZorvanChInfo& channel) override;
    HResult updateContents() override;
    HResult invalidateBackground() override;
    bool isFocusable() const override { return true; }
    HResult takeFocus() override;
    bool hasFocus() const override;
    HResult clearFocusAll() override;
    // The Monitor's plate selects the monitor tab of the tool bar instead of
    // opening the channel view.
    HResult openModuleView() override;
    Widget_ChNamePlate* plate() const { return m_plate; }

private:
    Widget_ChNamePlate* m_plate = nullptr;
};

// What the makers of the thumbnail classes are given.
struct ModuleThumbArgs {
    ZorvanChInfo channel;
    int compPosition = 0;  // compressor: 0, 1 or 2 by its place in the bar
    int fxKind = 0;        // FX thumbnails: 0-3
    QString fxTitle;       // FX thumbnails: "FX1", "InsFX2" ...
    int fxNumber = 0;
};

using ModuleThumbMaker = Widget_AbstractModuleThumb* (*)(QWidget* parent, const ModuleThumbArgs& args);

// The thumbnail classes register one maker per module type; a type without
// maker makes the plain thumbnail. 0x80000000 for a type outside 0-25.
HResult registerModuleThumbMaker(ModuleType type, ModuleThumbMaker maker);
ModuleThumbMaker moduleThumbMaker(ModuleType type);
// The thumbnail of a type with the arguments (the plain one without maker);
// null for the automixer of a channel other than input 1 to 8.
Widget_AbstractModuleThumb* makeModuleThumb(QWidget* parent, std::int32_t type, const ModuleThumbArgs& args);

}  // namespace ZORVAN

Q_DECLARE_METATYPE(ZORVAN::ModuleType)
