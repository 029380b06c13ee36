#pragma once

#include "View_AbstractSelCh.h"

#include "SimpleModelCore.h"
#include "fxapi_FxModelAccess.h"

#include <QFocusEvent>
#include <QPaintEvent>

#include <cstdint>

// The selected channel's effect page ("View_SelChFx"): one view serves the
// four effect kinds that "_FxKind" names at each opening: 0 FX1 and 1 FX2
// seen from a channel that sends to them (modules 9 and 10), 2 the insert
// effect of a Group or StMix channel (module 11), 3 the rack effect of the
// selected FX return (module 8). It hosts the effect's editor (`Widget_Fx`)
// for the type currently loaded and rebuilds it whenever the plug-in name
// changes; around it the channel's send to FX1 or FX2 (kinds 0 and 1 only),
// the effect's bypass and cue, its output meters, the type picker
// ("View_FxSelectType") and the recall-safe shortcut. The editor's "$"
// addresses reach the bound effect's 64 values through the page's secondary
// model; the page expands "#SEL_TOFX", "#SEL_FX", "#SEL_RSAFE_FXTYPE" and
// "#SEL_MSAFE_FXTYPE".
//
// The page remembers, per effect slot, the type, the editor's page and the
// focused control in its view information, so that closing and reopening
// (or rebuilding) comes back where the user was while the type stays; a new
// type starts on page 0.
//
// Slots: 1 the plug-in name, 2 the library name, 3 and 4 the recall-safe
// switch and target (bound at each opening), 5 the current user. Qt main
// thread only.
namespace ZORVAN {

class Widget_Fx;

class View_SelChFx : public View_AbstractSelCh {
    Q_OBJECT
public:
    static constexpr std::uint32_t kSlotPluginName = 1;
    static constexpr std::uint32_t kSlotLibraryName = 2;
    static constexpr std::uint32_t kSlotSafeOn = 3;
    static constexpr std::uint32_t kSlotSafeTarget = 4;
    static constexpr std::uint32_t kSlotUser = 5;
    static constexpr int kMenuCopy = 0;
    static constexpr int kMenuPaste = 1;
    static constexpr int kMenuCompare = 2;
    static constexpr int kMenuDefault = 4;
    static constexpr std::int32_t kCopyKindFx = 10;
    // The effect kind before the first opening, and the type shown before
    // the first editor.
    static constexpr int kNoKind = 5;
    static constexpr int kNoTypeShown = 20;
    static constexpr HResult kBadKind = 0x80000006u;

    View_SelChFx(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SelChFx() override;

    bool expandAddress(QObject* origin, QString& address) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    // The base's opening, then "_FxKind" (0..3, else 0x80000006 and nothing
    // bound) and slots 1..4 bound.
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onOpened() override;
    HResult onNotify(QVariantMap& args) override;
    bool isChannelView() const override { return true; }
    HResult title(QString& out) const override;
    HResult saveState(QVariantMap& args) const override;
    // The base's answer, or true while the type picker stands in front.
    bool isCurrentView() const override;
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;
    // 9, 10, 11 for kinds 0, 1, 2, else 8.
    std::int32_t moduleId() const override;

    // The selected channel has the module of the page's kind.
    bool isAvailable() const;
    // The channel whose effect the page edits (invalid when none).
    ZorvanChInfo fxChannel() const;
    // The effect channel's index / 2.
    int effectNumber() const;
    // The type of the bound plug-in name; 21 while slot 1 is unbound.
    int currentEffectType() const;
    HResult refreshEffect(bool force);
    HResult rebuildEditor();
    // The title picture of the kind and effect; null when there is none.
    const char* titleImage() const;
    HResult updateHeader();
    HResult updateLibraryName();
    HResult updateRecallSafeButton();
    HResult raiseOverlays();
    HResult updateMeters();
    HResult updateMultibandMeters();
    // "_FXSnd<n>_" for kinds 0, 1, 3, "_FXIns<n>_" for kind 2; empty
    // without an effect channel.
    QString focusMemoryPrefix() const;
    HResult saveFocus(const QWidget& widget);
    HResult restoreFocus();
    HResult focusDefault();
    HResult updateMenuState();

    bool enableCopy() const { return isAvailable(); }
    bool enablePaste() const;
    bool enableDefault() const;
    bool enableCompare() const { return enablePaste(); }

    // The bound effect's plug-in name as shown in the library label.
    static QString libraryText(const QString& storedName);

    int fxKind() const { return m_fxKind; }
    int typeShown() const { return m_typeShown; }
    Widget_Fx* editor() const { return m_editor; }
    // How many editors were built since the page was made.
    int rebuildCount() const { return m_rebuilds; }

public Q_SLOTS:
    void chanedFocus(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& returnConsumed);
    void paintRecallSafeButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void paintBaseTop(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void paintEffectTypeButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void paintTitle(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void releaseEffectType(UIWidgets::PAButton* button);
    void releaseRSafeOn(UIWidgets::PAButton* button);
    void menuCopy();
    void menuPaste();
    void menuDefault();
    void menuCompare();
    void pageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void connectFocusWatchers();
    bool userMayOperateEffect() const;

    int m_fxKind = kNoKind;
    int m_typeShown = kNoTypeShown;
    int m_rebuilds = 0;
    Widget_Fx* m_editor = nullptr;
    FXAPI::FxModelAccess m_access;
    ModelFramework::SimpleModelCore m_effectModel;
};

}  // namespace ZORVAN
