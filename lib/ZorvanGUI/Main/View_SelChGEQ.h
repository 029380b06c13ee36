#pragma once

#include "View_AbstractSelCh.h"

#include "GEQ/Widget_GEQ.h"

#include <QStringList>

#include <cstdint>

// The selected channel's graphic-EQ page ("View_SelChGEQ", "GEQ", module
// 4; Mix and Stereo channels): it hosts the graphic-EQ panel, which does
// all the graphic-EQ work, binds it to the selected channel, shows it only
// for a channel with the module, passes the fader-assignment arguments on
// ("_GEQOnFader", "_FaderPage", "_StartBand", "_EndBand", "_FocusBand"),
// offers Copy, Paste, Compare and Default of the graphic EQ, and switches
// GEQ on fader off when the page is left (50 ms after closing, unless it
// reopens) or covered by a keyboard, library, service screen or the channel
// view. A confirmation over the page keeps GEQ on fader but the Shift lamp
// stays off until every view above the page has closed again. The editor
// has no GEQ on fader: there the panel writes none of it.
//
// Slots: 1 the sends-on-fader target bus, 2 the current user, 3 the RTA
// display offset. Qt main thread only.
namespace ZORVAN {

class View_SelChGEQ : public View_AbstractSelCh, public Widget_GEQ::ICallBack {
    Q_OBJECT
public:
    static constexpr std::uint32_t kSlotTargetBus = 1;
    static constexpr std::uint32_t kSlotUser = 2;
    static constexpr std::uint32_t kSlotRtaOffset = 3;
    static constexpr int kMenuCopy = 0;
    static constexpr int kMenuPaste = 1;
    static constexpr int kMenuCompare = 2;
    static constexpr int kMenuDefault = 4;
    static constexpr std::int32_t kCopyKindGEQ = 11;
    static constexpr int kReleaseDelayMs = 50;

    View_SelChGEQ(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SelChGEQ() override;

    bool panelButtonPressEvent(UIWidgets::HUIButtonEvent* event) override;
    bool panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* event) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;
    HResult onNotify(QVariantMap& args) override;
    bool isChannelView() const override { return true; }
    HResult title(QString& out) const override;
    HResult saveState(QVariantMap& args) const override;

    // Widget_GEQ::ICallBack: slot 3, 0 while unbound.
    int rtaOffset() override;

    HResult refreshPanel();
    HResult updateMenuState();

    Widget_GEQ& panel() { return m_panel; }
    bool isActive() const { return m_active; }
    // The panel takes panel keys and lights Shift only while no view of
    // another layer covers the page.
    bool isPanelActive() const { return m_panelActive; }
    const QStringList& coveringViews() const { return m_covering; }
    bool releasePending() const { return m_releaseTimer != 0; }

public Q_SLOTS:
    void requestViewOpen(const QString& viewName);
    void menuCopy();
    void menuPaste();
    void menuDefault();
    void menuCompare();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    bool hasGEQ() const;

    Widget_GEQ m_panel;
    bool m_active = false;
    bool m_panelActive = true;
    std::int32_t m_lastTargetBus = 0;
    int m_releaseTimer = 0;
    QStringList m_covering;
};

}  // namespace ZORVAN
