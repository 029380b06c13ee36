#pragma once

// The fixture of the selected-channel module panels: the real selected-
// channel overview ("View_SelChView") open in "LayerMain" as the current
// view, whose five panels the tests drive, beside recording views for the
// module pages and the one-knob confirmation. (PanelHostView, a bare host of
// panels a test makes itself, serves the confirmation tests that only need
// one panel on a console view.)

#include "views_test_support.h"

#include "Main/View_SelChView.h"

#include "SelChModule/Widget_ParameterLabel.h"
#include "SelChModule/Widget_SelChModuleAbstract.h"

#include "ZorvanGUIResources.h"
#include "gui_PanelEvents.h"
#include "wmsg_WarningManager.h"
#include "zv_raised_warnings.h"

#include <QCoreApplication>
#include <QPointer>

#include <map>
#include <string>
#include <vector>

namespace PanelsTest {

// The selected-channel overview as the panels see it.
class PanelHostView : public ZORVAN::ZorvanView {
public:
    PanelHostView(UIWidgets::ViewInfo* info, QWidget* parent) : ZORVAN::ZorvanView(info, parent) { resize(800, 434); }

    // The overview has no slider to focus first; it stays the current view.
    HResult focusFirstWidget() override { return isCurrentView() ? 0 : 0x80000000u; }

    // Takes a panel made with this view as parent and places it.
    template <class T>
    T* add(T* panel)
    {
        panel->setGeometry(ZORVAN::Widget_SelChModuleAbstract::panelRect(panel->moduleKind()));
        m_panels.push_back(panel);
        return panel;
    }
    // Shows each panel whose module the channel has and gives it the
    // channel; hides the others and takes their focus.
    void setChannel(const ZORVAN::ZorvanChInfo& channel)
    {
        for (const auto& p : m_panels) {
            if (p.isNull()) {
                continue;
            }
            if (ZORVAN::hasChModule(channel, p->moduleKind())) {
                p->setVisible(true);
                (void)p->setChInfo(channel);
            } else {
                p->setVisible(false);
                (void)p->clearChildFocus();
            }
        }
    }
    // The visible panel that is the selected module (null when none).
    ZORVAN::Widget_SelChModuleAbstract* selectedPanel() const
    {
        for (const auto& p : m_panels) {
            if (!p.isNull() && p->isVisible() && p->isSelectedModule()) {
                return p.data();
            }
        }
        return nullptr;
    }
    void updateMeters()
    {
        for (const auto& p : m_panels) {
            if (!p.isNull() && p->isVisible()) {
                (void)p->updateMeters();
            }
        }
    }
    // Press events (but of control type 4) and release events go to the
    // selected panel, sent directly.
    bool panelButtonPressEvent(UIWidgets::HUIButtonEvent* event) override
    {
        if (event->id.controlType() == 4) {
            return false;
        }
        return forward(event);
    }
    bool panelButtonReleaseEvent(UIWidgets::HUIButtonEvent* event) override { return forward(event); }

private:
    bool forward(UIWidgets::HUIButtonEvent* event)
    {
        ZORVAN::Widget_SelChModuleAbstract* panel = selectedPanel();
        return panel != nullptr && QCoreApplication::sendEvent(panel, event);
    }

    std::vector<QPointer<ZORVAN::Widget_SelChModuleAbstract>> m_panels;
};

using RaisedWarnings = ZvTest::RaisedWarnings;

// A panel key of a control type (8: the panel knob) and index.
inline UIWidgets::PanelId panelKey(std::uint32_t controlType, std::uint32_t index = 0)
{
    UIWidgets::PanelId id;
    (void)id.set(0, 0, controlType, 0, index);
    return id;
}

inline UIWidgets::HUIEncoderEvent encoderTurn(int delta, int speed = 1, std::uint32_t controlType = 8)
{
    return UIWidgets::HUIEncoderEvent(panelKey(controlType), delta, speed, false);
}

inline UIWidgets::HUIButtonEvent buttonEvent(const UIWidgets::PanelId& id, bool press)
{
    const UIWidgets::PanelEventTypes& t = UIWidgets::PanelEventTypes::get();
    return UIWidgets::HUIButtonEvent(id, press ? t.buttonPress : t.buttonRelease);
}

// The console fixture with the selected-channel overview open on "LayerMain"
// as the current view (home-key mode 3 lets its holder open it) and
// recording views under the page names the panels open, on screen.
class PanelsFixture : public ZvTest::ConsoleTest {
protected:
    void SetUp() override
    {
        ZvTest::ConsoleTest::SetUp();
        screen->add("LayerMain", "View_Overview");
        auto* h = new ZORVAN::View_SelChView::ViewHolder_SelChView(gui.get(), "LayerMain", "View_SelChView", true);
        ASSERT_EQ(gui->addViewHolder(h), 0u);
        for (const char* v : {"View_SelChInput", "View_SelChEQ", "View_SelChGate", "View_SelChComp",
                              "View_SelChGEQ"}) {
            screen->add("LayerMain", v);
        }
        screen->add("LayerConfirmation", "View_ConfirmCompOneKnob", false);
        put(QLatin1String(ZORVAN::View_SelChView::kHomeKeyModeAddress), 3);
        // Changes reach a view on screen: the window is shown first.
        show();
        open("View_SelChView");
        UIWidgets::ViewHolder* holder = gui->viewHolder(QStringLiteral("View_SelChView"));
        ASSERT_NE(holder, nullptr);
        host = dynamic_cast<ZORVAN::View_SelChView*>(holder->view());
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(host->isCurrentView());
    }
    void TearDown() override
    {
        host = nullptr;
        ZvTest::ConsoleTest::TearDown();
    }
    // A new overview in place of the one shown: its panels are made anew
    // (for a model set after the first was built).
    void recreateHost()
    {
        close("LayerMain");
        delete host;
        host = nullptr;
        open("View_SelChView");
        UIWidgets::ViewHolder* holder = gui->viewHolder(QStringLiteral("View_SelChView"));
        ASSERT_NE(holder, nullptr);
        host = dynamic_cast<ZORVAN::View_SelChView*>(holder->view());
        ASSERT_NE(host, nullptr);
    }
    // The view's own panel of a module.
    template <class T>
    T* panelOf(std::int32_t module)
    {
        return dynamic_cast<T*>(host->panel(module));
    }
    // Selects the channel: the view shows the panels of its modules and
    // gives them the channel.
    void setChannel(const ZORVAN::ZorvanChInfo& channel)
    {
        write("/ConsoleSetup/Common:0/SelectedCH:0", HVariant(channel.encode()));
    }
    // Writes and delivers the change to the observers at once.
    void put(const QString& address, std::int32_t value) { write(address.toLatin1().constData(), HVariant(value)); }
    std::int32_t get(const QString& address) { return read(address.toLatin1().constData()); }
    std::int32_t selectedModule() { return read(ZORVAN::Widget_SelChModuleAbstract::kSelectedModuleAddress); }
    void deliver() { (void)gui->onMemoryChangedEvent(); }

    ZORVAN::View_SelChView* host = nullptr;
};

}  // namespace PanelsTest
