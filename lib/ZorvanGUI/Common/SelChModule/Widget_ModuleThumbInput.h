#pragma once

#include "Widget_AbstractModuleThumb.h"
#include "Widget_Meter.h"

#include "gui_PALabel.h"
#include "gui_ValueMapper.h"

#include <QRegion>

// The input stage of mono and stereo input channels: the input thumbnail of
// the channel bars and the channel view, the input-patch thumbnail of the
// channel view, the head-amp block of the selected-channel input panel with
// its gain thumbnail, and the gain finder. They share the input rules below.
// Qt main thread.
namespace ZORVAN {

// Input source of "#SEL_CH/Patch:0/Select:0": 0 built-in, 1 USB, every other
// value the expansion slot (2).
int inputSourceOf(std::int32_t raw);
// Whether the channel is a side of the first stereo input (kind 5, index 0/1).
bool isFirstStereoInput(const ZorvanChInfo& channel);
// "/Processing/BuiltIn:0/InputPort:n" (source 0) or
// "/Processing/Slot:0/InputPort:n" (source 2); empty for USB or without port.
QString inputPortAddress(int source, const ZorvanChInfo& channel);
// Replaces "#INPUTPORT" with "InputPort:n" of the channel's slot port.
// A channel without a slot port leaves the address as it is (so it stays
// unbound) and answers false.
bool expandInputPortMacro(QString& address, const ZorvanChInfo& channel);

// A parameter as the input rules read it: whether it is bound and its value.
struct InputRuleValue {
    bool bound = false;
    std::int32_t value = 0;
};
// Rule 3: the head-amp enable counts as on when unbound if unboundOn.
bool inputHasHeadAmp(int source, const ZorvanChInfo& channel, InputRuleValue enable, bool unboundOn);
// Rule 4: the global head-amp switch counts as on when unbound if unboundOn.
bool inputCanControlHeadAmp(int source, const ZorvanChInfo& channel, InputRuleValue control, bool unboundOn);
// Rule 5.
bool inputIsVirtualPort(int source, const ZorvanChInfo& channel, InputRuleValue virtualFlag);

// Installs the input level accessor of a channel on a meter: kind 3 type 0
// point 2, kind 4 type 0 point 2 at index + the first block's count, kind 5
// type 1 point 4; 0x80000000 (meter unchanged) for other kinds.
HResult setInputLevelAccessor(Widget_Meter& meter, const ZorvanChInfo& channel);

// The two keys under an input's gain: +48V and phase.
enum class InputKey { kPhantom, kPhase };

// Paints the face of an input key with its top left corner at topLeft: the
// picture as its plate and the key's mark written over it ("+48V", the phase
// sign), lit when on (red for +48V, orange for phase) and dim when off. A
// picture that cannot be read leaves a plain plate under the mark. Answers
// the face's rectangle.
QRect paintInputKeyFace(QPainter& painter, const QPoint& topLeft, InputKey key, const QString& picture, bool on);

class Widget_ModuleThumbInput : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    Widget_ModuleThumbInput(QWidget* parent, int noMeter);
    ~Widget_ModuleThumbInput() override;

    bool expandAddress(QObject* origin, QString& address) override;
    bool panelEncoderEvent(UIWidgets::HUIEncoderEvent* event) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult setChInfo(const ZorvanChInfo& channel) override;
    HResult updateContents() override;
    bool isFocusable() const override { return canControlHeadAmp(); }
    bool isModuleOn() const override { return isFocusable(); }
    bool hasFocus() const override;
    bool paintCustom(const QRegion& dirty) override;
    HResult updateMeters() override;
    HResult paintMeters(QPainter& painter) override;
    HResult paintContents(QPainter& painter) override;

    int inputSource() const;
    bool hasHeadAmp() const;
    bool canControlHeadAmp() const;
    bool isVirtualPort() const;
    // Opacity of the gain and +48V: 0.3 for a head amp that cannot be
    // controlled, else 1.
    qreal gainOpacity() const { return hasHeadAmp() && !canControlHeadAmp() ? 0.3 : 1.0; }
    Widget_Meter* meter() const { return m_meter; }
    // Where a key's face stands in the thumbnail (the phase face whenever
    // the phase is bound, the +48V face with a head amp).
    QRect keyFaceRect(InputKey key) const;
    // The ring of the gain dial: the value arc and the dim track under it.
    QRect dialRingRect() const;
    const QRect& meterRect() const { return m_meterRect; }
    const QRegion& meterRegion() const { return m_meterRegion; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    InputRuleValue ruleValue(std::uint32_t slot) const;
    void paintDial(QPainter& painter, std::uint32_t slot, bool headAmpForm);

    Widget_Meter* m_meter = nullptr;
    QRect m_meterRect{0, 0, -1, -1};
    QRegion m_meterRegion;
    UIWidgets::ValueMapper m_mapper;
};

class Widget_ModuleThumbInputPatch : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    explicit Widget_ModuleThumbInputPatch(QWidget* parent);
    ~Widget_ModuleThumbInputPatch() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult setChInfo(const ZorvanChInfo& channel) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    bool isModuleOn() const override { return isFocusable(); }
    HResult paintContents(QPainter& painter) override;

    // The icon path and the label of the channel with source value v.
    QString iconPath(std::int32_t v) const;
    QString labelText(std::int32_t v) const;
};

class Widget_GainFinder : public Widget_Meter {
    Q_OBJECT
public:
    Widget_GainFinder(QWidget* parent, int variant);
    ~Widget_GainFinder() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult setChInfo(const ZorvanChInfo& channel, bool headAmp);
    HResult updateVirtual();

    // The lit segment for a level (-126..0): -1 below -60, else 0-4.
    static int segmentForLevel(int level);
    // The level the finder shows now (-126 while the meter does not run).
    int shownLevel() const;
    bool showsVirtual() const { return m_showVirtual; }
    int variant() const { return m_variant; }
    const ZorvanChInfo& chInfo() const { return m_chInfo; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ZorvanChInfo m_chInfo;
    int m_variant;
    QString m_prefix;
    QString m_backgroundPath;
    QSize m_backgroundSize{-1, -1};
    QString m_virtualPath;
    QSize m_virtualSize{-1, -1};
    bool m_showVirtual = false;
};

class Widget_ModuleThumbHAGain : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    Widget_ModuleThumbHAGain(QWidget* parent, int variant);
    ~Widget_ModuleThumbHAGain() override;

    bool expandAddress(QObject* origin, QString& address) override;
    bool panelEncoderEvent(UIWidgets::HUIEncoderEvent* event) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult setChInfo(const ZorvanChInfo& channel) override;
    HResult updateContents() override;
    bool isFocusable() const override { return true; }
    bool paintCustom(const QRegion& dirty) override;
    HResult updateMeters() override;
    HResult paintMeters(QPainter& painter) override;
    HResult paintContents(QPainter& painter) override;

    bool hasHeadAmp() const;
    bool canControlHeadAmp() const;
    qreal gainOpacity() const { return hasHeadAmp() && !canControlHeadAmp() ? 0.3 : 1.0; }
    Widget_GainFinder* gainFinder() const { return m_gainFinder; }
    Widget_Meter* levelMeter() const { return m_levelMeter; }

private:
    InputRuleValue ruleValue(std::uint32_t slot) const;

    Widget_GainFinder* m_gainFinder = nullptr;
    Widget_Meter* m_levelMeter = nullptr;
    QRect m_meterRect{0, 0, -1, -1};
    QRegion m_meterRegion;
    UIWidgets::ValueMapper m_mapper;
    int m_variant;
};

class Widget_InputBase : public UIWidgets::PABase {
    Q_OBJECT
public:
    Widget_InputBase(QWidget* parent, int variant);
    ~Widget_InputBase() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult setChInfo(const ZorvanChInfo& channel);
    HResult setSelected(bool on);
    bool isSelected() const;
    HResult rebind();

    Widget_ModuleThumbHAGain* haGain() const { return m_haGain; }
    const ZorvanChInfo& chInfo() const { return m_chInfo; }
    // Where a key's face stands in the block.
    QRect keyFaceRect(InputKey key) const;
    bool hasHeadAmp() const;
    bool canControlHeadAmp() const;

public Q_SLOTS:
    void paintHAGainBackground(ZORVAN::Widget_AbstractModuleThumb& thumb, QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_variant;
    ZorvanChInfo m_chInfo;
    Widget_ModuleThumbHAGain* m_haGain = nullptr;
    QPoint m_phantomPos;
    QPoint m_phasePos;
};

}  // namespace ZORVAN
