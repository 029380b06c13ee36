/*
 * Declares the base class that ties a QWidget to a model collection and an expression collection.
 * Subclasses give addresses to slots, read and write values by slot index, and override the hooks
 * for touch, panel and value-change events. A delegate signal goes ahead of the matching hook,
 * which runs only if the signal is not connected or not consumed. The observer methods bring model
 * changes into the same scheme. Slots and address texts share one index, and the mask of connected
 * delegates is cached between connection changes.
 */
#pragma once

#include "gui_PanelEvents.h"
#include "gui_ParameterAddressCache.h"

#include "IModelData.h"
#include "TempModelData.h"
#include "expr_ExpressionCollection.h"
#include "hlib_variant.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QTouchEvent;

namespace UIWidgets {

using herr_t = HResult;
using hsize32_t = std::uint32_t;

// The base of every widget and view of the GUI: up to 40 parameter slots
// bound by address text, delegate signals through which the containing view
// may consume the widget's events, input gates and panel handlers.
class PAWidget : public QWidget,
                 public ModelFramework::IModelDataObserver,
                 public ModelFramework::IModelNodeObserver {
    Q_OBJECT
    Q_PROPERTY(uint32_t tag READ tag WRITE setTag)
    Q_PROPERTY(QString parameterName READ parameterName0 WRITE setParameterName0)
    Q_PROPERTY(QStringList parameterList READ parameterList WRITE setParameterListProperty DESIGNABLE
                   isParameterListDesignable)
    Q_PROPERTY(bool touchable READ touchable WRITE setTouchable)
    Q_PROPERTY(bool clickable READ clickable WRITE setClickable)
    Q_PROPERTY(bool typeable READ typeable WRITE setTypeable)
    Q_PROPERTY(bool editable READ editable WRITE setEditable)
    Q_PROPERTY(bool debuggable READ debuggable WRITE setDebuggable)
    Q_PROPERTY(QString helpId READ helpId WRITE setHelpId)
    Q_PROPERTY(bool isHandled READ isHandled WRITE setHandled)

public:
    // Slot indices run from 0 to 39; ensureSlot() refuses a higher one.
    static constexpr std::uint32_t kMaxSlots = 40;

    // One bit for each delegate signal, combined by OR: with the mouse and panel button delegates
    // connected the mask is 0x2 | 0x800 = 0x802. A new bit also needs its signal entered in the
    // table that signalSet() builds.
    enum DelegateBit : std::uint32_t {
        kDelegatePaint = 0x1,
        kDelegateMouse = 0x2,
        kDelegateTouch = 0x4,
        kDelegateKey = 0x8,
        kDelegateFocus = 0x10,
        kDelegatePanelEncoder = 0x100,
        kDelegatePanelPotentiometer = 0x200,
        kDelegatePanelTouchSense = 0x400,
        kDelegatePanelButton = 0x800,
        kDelegateModelValueChanged = 0x10000,
    };

    explicit PAWidget(QWidget* parent = nullptr);
    ~PAWidget() override;

    // Hooks, in the order subclasses override them.
    virtual bool expandAddress(QObject* origin, QString& address);
    virtual void setHandled(bool handled);
    virtual bool isHandled() const { return m_handled; }
    // Supplies the DESIGNABLE attribute of parameterList, so the property stays out of Qt
    // Designer's editor unless a subclass returns true.
    virtual bool isParameterListDesignable() const { return false; }
    virtual void touchBeginEvent(QTouchEvent* event);
    virtual void touchUpdateEvent(QTouchEvent* event);
    virtual void touchEndEvent(QTouchEvent* event);
    virtual bool panelEncoderEvent(HUIEncoderEvent* event);
    virtual bool panelPotentiometerEvent(HUIEvent* event);
    virtual bool panelTouchSenseOnEvent(HUIEvent* event);
    virtual bool panelTouchSenseOffEvent(HUIEvent* event);
    virtual bool panelButtonPressEvent(HUIButtonEvent* event);
    virtual bool panelButtonHoldEvent(HUIButtonEvent* event);
    virtual bool panelButtonRepeatEvent(HUIButtonEvent* event);
    virtual bool panelButtonReleaseEvent(HUIButtonEvent* event);
    // slot is the index of the slot whose data changed, so a widget with several slots can tell
    // which value to take over.
    virtual HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data);

    // Models
    HResult setModels(ModelFramework::IModelDataCollection* model, Expression::IExpressionCollection* expressions);
    HResult setSecondaryModel(ModelFramework::IModelDataCollection* model,
                              Expression::IExpressionCollection* expressions);
    // The primary model is stored in each widget, so no walk through the parents is needed as it
    // is for the secondary one.
    ModelFramework::IModelDataCollection* model() const { return m_model; }
    Expression::IExpressionCollection* expressionCollection() const { return m_expressions; }
    ModelFramework::IModelDataCollection* secondaryModel() const;
    Expression::IExpressionCollection* secondaryExpressionCollection() const;
    HResult setParentWidget(QWidget* parent);

    // Parameter slots
    HResult setParameterList(const QStringList& list);
    // Creates the missing slots up to index. When several addresses are set in a row, passing
    // false for repaint and updating once at the end saves repaint requests.
    HResult setParameterName(const QString& address, std::uint32_t index = 0, bool repaint = true);
    HResult ensureSlot(std::uint32_t index);
    const QStringList& parameterList() const { return m_parameterList; }
    QString parameterName(std::uint32_t index) const;
    HResult refreshParameters(bool repaint);
    // The pointer is the slot's own and may be null; a caller does not release it.
    ModelFramework::IModelData* modelData(std::uint32_t index) const;
    Expression::IExpression* expression(std::uint32_t index) const;
    HResult setExpression(Expression::IExpression* expression, std::uint32_t index, bool repaint = true);
    HResult value(HVariant& out, std::uint32_t index) const;
    std::int32_t intValue(std::uint32_t index) const;
    // A missing or invalid value counts as false, because intValue() gives 0 for it.
    bool boolValue(std::uint32_t index) const { return intValue(index) != 0; }
    HResult setValue(const HVariant& value, std::uint32_t index);
    HResult valueOf(HVariant& out, const QString& address) const;
    HResult setValueOf(const QString& address, const HVariant& value);
    HResult resolveParameter(ModelFramework::TempModelData& out, const QString& address);
    // Counts the slots that ensureSlot() created below a requested index too, whether or not they
    // were given an address.
    std::uint32_t slotCount() const { return static_cast<std::uint32_t>(m_slots.size()); }
    // Points into the slot vector, so it must not be kept across a call that may add a slot:
    // growth can move the elements. An index without a slot gives null.
    const ParameterAddressCache* slot(std::uint32_t index) const;

    // Other operations
    PAWidget* findChildByTag(std::uint32_t value, std::uint32_t mask) const;
    std::uint32_t tag() const { return m_tag; }
    void setTag(std::uint32_t tag);
    bool touchable() const { return m_touchable; }
    void setTouchable(bool on) { m_touchable = on; }
    bool clickable() const { return m_clickable; }
    // Takes effect with the next mouse event and asks for no repaint, unlike setTypeable() and
    // setEditable().
    void setClickable(bool on) { m_clickable = on; }
    bool typeable() const { return m_typeable; }
    void setTypeable(bool on);
    bool editable() const { return m_editable; }
    void setEditable(bool on);
    bool debuggable() const { return m_debuggable; }
    void setDebuggable(bool on);
    QString helpId() const { return m_helpId; }
    void setHelpId(const QString& id) { m_helpId = id; }
    HResult setOpaque(bool on);
    bool isOpaque() const;
    static PAWidget* parentPAWidget(QObject* object);
    // Not const, since it may have to recompute the cached mask.
    std::uint32_t delegateMask();

    // Model observers
    HResult onChangeModelData(ModelFramework::IModelData* sender, unsigned reason) override;
    HResult onChangeModelNode(ModelFramework::IModelDataCollection* sender, const std::uint32_t* indexAddress,
                              std::uint32_t wordCount, unsigned reason) override;

Q_SIGNALS:
    // The flag is the receiver's answer and is read as soon as the emit returns, so a delegate has
    // to be connected directly, not queued. Several receivers share one flag, and the last one to
    // write it decides.
    void delegatePaintEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void delegateMouseEvent(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& returnConsumed);
    void delegateTouchEvent(UIWidgets::PAWidget& widget, QTouchEvent& event, bool& returnConsumed);
    void delegateKeyEvent(UIWidgets::PAWidget& widget, QKeyEvent& event, bool& returnConsumed);
    void delegateFocusEvent(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& returnConsumed);
    void delegatePanelEncoderEvent(UIWidgets::PAWidget& widget, UIWidgets::HUIEncoderEvent& event,
                                   bool& returnConsumed);
    void delegatePanelPotentiometerEvent(UIWidgets::PAWidget& widget, UIWidgets::HUIPotentiometerEvent& event,
                                         bool& returnConsumed);
    // Sent for both touch-on and touch-off, so the receiver has to tell them apart by the event's
    // type.
    void delegatePanelTouchSenseEvent(UIWidgets::PAWidget& widget, UIWidgets::HUITouchSenseEvent& event,
                                      bool& returnConsumed);
    // Likewise sent for press, hold, repeat and release.
    void delegatePanelButtonEvent(UIWidgets::PAWidget& widget, UIWidgets::HUIButtonEvent& event,
                                  bool& returnConsumed);
    // modelNo is the slot index. The model is const here; a receiver that wants to write can use
    // setValue() of the widget with that index.
    void delegateModelValueChanged(UIWidgets::PAWidget& widget, uint32_t modelNo,
                                   const ModelFramework::IModelData& model, bool& isConsumed);

protected:
    bool event(QEvent* event) override;
    // An override of this or disconnectNotify() has to call the base version, or the delegate mask
    // goes stale and new delegates are not asked.
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;
    void paintEvent(QPaintEvent* event) override;

    // While on, a press that follows the previous one within the application's double-click
    // interval reaches the widget as a MouseButtonDblClick.
    void setSynthesizeDoubleClick(bool on) { m_synthesizeDoubleClick = on; }

private:
    // The test for no slots keeps a mere property read from running into the debug break in
    // parameterName().
    QString parameterName0() const { return m_slots.empty() ? QString() : parameterName(0); }
    void setParameterName0(const QString& address) { (void)setParameterName(address, 0, true); }
    void setParameterListProperty(const QStringList& list) { (void)setParameterList(list); }
    void refreshDelegateMask();
    bool emitDelegate(std::uint32_t bit, QEvent* event);
    bool dispatchPanel(QEvent* event);
    HResult deliverValueChange(std::uint32_t slot, ModelFramework::IModelData& data);

    // These four are bare pointers, and assigning them takes no reference, so the collections have
    // to stay alive for as long as the widget uses them.
    ModelFramework::IModelDataCollection* m_model = nullptr;
    Expression::IExpressionCollection* m_expressions = nullptr;
    ModelFramework::IModelDataCollection* m_secondaryModel = nullptr;
    Expression::IExpressionCollection* m_secondaryExpressions = nullptr;
    // Has the same length as m_parameterList; ensureSlot() is the one place that adds to either.
    std::vector<ParameterAddressCache> m_slots;
    QStringList m_parameterList;
    std::uint32_t m_tag = 0;
    bool m_touchable = false;
    bool m_clickable = true;
    bool m_typeable = true;
    bool m_editable = false;
    // Starts as true, so a widget that does not override paintEvent() shows its object name until
    // this is turned off.
    bool m_debuggable = true;
    QString m_helpId;
    bool m_handled = false;
    // Valid only while m_maskDirty is false. The initial 0 and false agree, as a new widget has no
    // connections yet.
    std::uint32_t m_delegateMask = 0;
    bool m_maskDirty = false;
    bool m_synthesizeDoubleClick = false;
    // Time of the last press that did not complete a pair, or 0 after one that did; updated only
    // while double clicks are synthesized.
    std::uint32_t m_lastPressTime = 0;
};

}  // namespace UIWidgets
