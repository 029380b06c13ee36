#pragma once

// The test host of the selected-channel module panels: a console view that
// stands where the selected-channel overview will stand, places the panels
// at their rectangles, shows or hides them for a channel's modules, forwards
// the panel keys to the selected panel and ticks their meters; and the
// fixture that registers it as "View_SelChView" beside recording views for
// the module pages and the one-knob confirmation.

#include "views_test_support.h"

#include "SelChModule/Widget_ParameterLabel.h"
#include "SelChModule/Widget_SelChModuleAbstract.h"

#include "ZorvanGUIResources.h"
#include "gui_PanelEvents.h"
#include "wmsg_WarningManager.h"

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

// Warnings raised while a test runs, by identifier.
class RaisedWarnings : public WMSG::IWarningMessageCallback {
public:
    RaisedWarnings() { (void)WMSG::WarningManager::getInstance().addCallback(this); }
    ~RaisedWarnings() override { (void)WMSG::WarningManager::getInstance().removeCallback(this); }
    HResult onWarning(const char* identifier, int, int, const char*) override
    {
        ++raised[identifier];
        return 0;
    }
    std::map<std::string, int> raised;
};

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

// The console fixture with the host open on "LayerMain" as the current view
// and recording views under the page names the panels open. Tests that need
// focus or visible panels (the host forwards keys only to a visible panel)
// call show() first.
class PanelsFixture : public ZvTest::ConsoleTest {
protected:
    void SetUp() override
    {
        ZvTest::ConsoleTest::SetUp();
        screen->add("LayerMain", "View_Overview");
        auto* h = new UIWidgets::DefaultViewHolder<PanelHostView>(gui.get(), "LayerMain", "View_SelChView", true);
        ASSERT_EQ(gui->addViewHolder(h), 0u);
        for (const char* v : {"View_SelChInput", "View_SelChEQ", "View_SelChGate", "View_SelChComp",
                              "View_SelChGEQ"}) {
            screen->add("LayerMain", v);
        }
        screen->add("LayerConfirmation", "View_ConfirmCompOneKnob", false);
        open("View_SelChView");
        UIWidgets::ViewHolder* holder = gui->viewHolder(QStringLiteral("View_SelChView"));
        ASSERT_NE(holder, nullptr);
        host = dynamic_cast<PanelHostView*>(holder->view());
        ASSERT_NE(host, nullptr);
        ASSERT_TRUE(host->isCurrentView());
    }
    void TearDown() override
    {
        host = nullptr;
        ZvTest::ConsoleTest::TearDown();
    }
    // Writes and delivers the change to the observers at once.
    void put(const QString& address, std::int32_t value) { write(address.toLatin1().constData(), HVariant(value)); }
    std::int32_t get(const QString& address) { return read(address.toLatin1().constData()); }
    std::int32_t selectedModule() { return read(ZORVAN::Widget_SelChModuleAbstract::kSelectedModuleAddress); }
    void deliver() { (void)gui->onMemoryChangedEvent(); }

    PanelHostView* host = nullptr;
};

}  // namespace PanelsTest
