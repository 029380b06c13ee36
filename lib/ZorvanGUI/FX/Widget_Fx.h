#pragma once

#include "ZorvanChInfo.h"
#include "ZorvanEffectType.h"
#include "Popup/Widget_FocusableLabel.h"

#include "gui_PAWidget.h"

#include <QList>

class QMouseEvent;
class QPaintEvent;

namespace UIWidgets {
class PAButton;
class PALabel;
class PAScrollArea;
}  // namespace UIWidgets

namespace ZORVAN {

// The editor page of one effect: a header (effect icon, effect and library
// names, recall-safe and mute-safe buttons), the parameter controls of the
// effect type on 500-pixel pages side by side, and page tabs below them.
// Parameters named "$Name" are resolved in the secondary model (the
// effect-parameter model) of the host view, the other addresses expand
// "#SEL_FX" and "#SEL_MSAFE_FXTYPE" through the host. The host decides the
// type: another type means a new page. Qt main thread.
class Widget_Fx : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTag = 400;
    static constexpr std::uint32_t kBypassSlot = 1;
    static constexpr std::uint32_t kSyncSlot = 2;      // "$SyncOn" of the tempo types
    static constexpr std::uint32_t kTapSlot = 3;       // tap interval, with a BPM readout
    // Space kept right of the header panel ("BaseTop") where the page is
    // narrower than the panel's picture.
    static constexpr int kHeaderMargin = 8;

    Widget_Fx(QWidget* parent, int effectType, int x, int y, int width, int height, int fxKind, unsigned fxId,
              const ZorvanChInfo& channel);
    ~Widget_Fx() override;

    // (content offset + 250) / 500; 0 without content.
    int currentPage() const;
    // Moves the content to the page at once and marks its tab; emits
    // nothing. 0x80000000 without content.
    HResult setPage(int page);
    // Focuses the top-left slider of the current page; 0x80000000 without
    // content or candidate.
    HResult focusFirstControl();

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    int effectType() const { return m_effectType; }
    int fxKind() const { return m_fxKind; }
    unsigned fxId() const { return m_fxId; }
    const ZorvanChInfo& channel() const { return m_channel; }
    int pageCount() const { return m_pageCount; }
    // Types 7, 8, 10 to 16, 18 and 19: the effect follows the tempo.
    static bool hasTempo(int effectType);
    const QList<UIWidgets::PAButton*>& tabButtons() const { return m_tabs; }
    UIWidgets::PAScrollArea* contentArea() const { return m_content; }

    // Tempo, note and delay-time set-ups, run at the end of construction in
    // this order (Widget_Fx_TimeControls.cpp).
    HResult connectNoteBases();
    HResult setupTempoControls();
    // Enables the BPM labels while "$SyncOn" is on; 0x80000000 when the
    // sync slot is not bound.
    HResult updateTempoEnabled();
    HResult createDelayTimeLabels();
    // "60000 / interval" in decimal; empty for an interval of 0.
    static QString bpmText(std::uint32_t intervalMs);
    // The note picture of a note value 0..14; null for any other value.
    static const char* noteImage(int value);

Q_SIGNALS:
    // The user released a page tab and the page has moved.
    void pageChanged();

public Q_SLOTS:
    void paintBaseNote(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void mouseEventEffectTypeLabel(UIWidgets::PAWidget& widget, QMouseEvent& event, bool& handled);
    void paintLabelBPMVAlue(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& handled);
    void releaseJumpButton(UIWidgets::PAButton* button);
    void releasedDelayTime(ZORVAN::Widget_FocusableLabel* label);

private:
    void buildPageTabs(int count);
    HResult updateBackground();

    int m_effectType;
    QList<UIWidgets::PAButton*> m_tabs;
    UIWidgets::PAScrollArea* m_content = nullptr;
    UIWidgets::PALabel* m_bpmLabel = nullptr;
    UIWidgets::PALabel* m_bpmValueLabel = nullptr;
    int m_fxKind;
    unsigned m_fxId;
    ZorvanChInfo m_channel;
    int m_pageCount = 0;
};

}  // namespace ZORVAN
