#pragma once

#include "Popup/View_AbstractIncoming.h"
#include "ZorvanWidgetDescriptor.h"

#include "ZorvanChInfo.h"
#include "fxapi_FxModelAccess.h"

#include <QByteArray>

#include <memory>
#include <vector>

class QPaintEvent;

namespace UIWidgets {
class PABase;
class PAScrollArea;
}  // namespace UIWidgets

namespace ZORVAN {

class Widget_ScrollBar;

// The pop-up in which the user picks the effect type of one effect: the
// twenty types as a scrolling grid of picture buttons, the current one
// marked. A choice writes the type's plug-in name into the effect, resets
// the effect's parameters to the new type's defaults and closes the view
// 200 ms later. Opened with "_FxKind", "_FxId" and "_ChInfo"; closes by
// itself after a scene recall (200 ms later) and at once when the selected
// channel changes. Qt main thread only.
class View_FxSelectType : public View_AbstractIncoming {
    Q_OBJECT
public:
    static constexpr int kTypeCount = 20;
    static constexpr int kSlotCount = 28;    // 7 rows of 4 columns
    static constexpr int kEmptySlot = 21;
    static constexpr int kRowHeight = 108;
    static constexpr int kColumnWidth = 154;
    static constexpr std::int32_t kTagBase = 999;  // tag of a type button: type + 999
    static constexpr int kCloseDelayMs = 200;
    static constexpr int kScrollHoldMs = 300;
    static constexpr HResult kBadArguments = 0x80000006u;
    // Parameter slots of the view.
    static constexpr std::uint32_t kSelectedChannelSlot = 0;
    static constexpr std::uint32_t kPluginNameSlot = 1;
    static constexpr std::uint32_t kGuiNameSlot = 2;

    View_FxSelectType(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_FxSelectType() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    // "#FX" becomes the effect's element: "FX:<kind>" for kinds 0 and 1,
    // "InsFX:<id>" for kind 2, "FX:<id>" for kind 3.
    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    // 0x80000006 for a missing or bad "_FxKind", "_FxId" or "_ChInfo"
    // (after the frame's open ran); else the frame's result: 10 while the
    // view slides in.
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onClosed() override;
    HResult onNotify(QVariantMap& args) override;
    HResult focusFirstWidget() override;

    // The grid of a kind and fx id: 28 slots holding a type or 21; null when
    // the kind and id have none.
    static const std::int8_t* typeLayout(int kind, unsigned fxId);
    static bool isTypeAvailable(int kind, int type, unsigned fxId);
    int layoutRowCount() const;
    bool needsScroll() const;
    int rowOfType(int type) const;
    // 0, or 0x80000000 when memory for the tables cannot be had (no
    // buttons).
    HResult buildTypeTable();
    HResult destroyTypeButtons();
    HResult applyAvailability();
    HResult setTypeButtonsClickable(bool on);
    // Copies the effect's plug-in name into the chooser's own copy and
    // answers it; empty unless slots 1 and 2 are bound.
    QString syncCurrentName();
    static QString buttonTypeName(const UIWidgets::PAWidget& button);

    int fxKind() const { return m_fxKind; }
    unsigned fxId() const { return m_fxId; }
    const ZorvanChInfo& channel() const { return m_channel; }
    UIWidgets::PAScrollArea* scrollArea() const { return m_scrollArea; }
    UIWidgets::PABase* baseContents() const { return m_baseContents; }
    Widget_ScrollBar* scrollBar() const { return m_scrollBar; }
    // The button of a type, null while it has none.
    UIWidgets::PAButton* typeButton(int type) const;

public Q_SLOTS:
    void delayClose();
    void releaseButton(UIWidgets::PAButton* button);
    void paintButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

private:
    // The effect whose plug-in name slot 1 addresses: insert or rack, and
    // its number.
    bool editedEffect(FXAPI::FxModelAccess::EffectSlot& slot, int& number) const;

    int m_fxKind = 5;
    unsigned m_fxId = 0;
    UIWidgets::PAScrollArea* m_scrollArea = nullptr;
    UIWidgets::PABase* m_baseContents = nullptr;
    Widget_ScrollBar* m_scrollBar = nullptr;
    std::unique_ptr<ZorvanWidgetDescriptor[]> m_typeTable;
    std::unique_ptr<UIWidgets::ButtonStateProperty[]> m_typeRecords;
    std::vector<QByteArray> m_typeNames;  // the object names of m_typeTable
    ZorvanChInfo m_channel;
    FXAPI::FxModelAccess m_fxAccess;
};

}  // namespace ZORVAN
