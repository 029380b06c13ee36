#pragma once

#include "gui_View.h"

#include <QString>

#include <cstdint>

class QPaintEvent;
class QTimerEvent;

namespace UIWidgets {
class PAButton;
class PALabel;
}  // namespace UIWidgets

namespace ZORVAN {

// The connection panel ("LayerEditorConnect", 114 x 310 at (4, 160)): the
// ONLINE / OFFLINE key, the connected console's name and, while the scene
// and library folders are mirrored after synchronising, "Sync" with running
// dots and the number of files still to go. The key opens the connect
// pop-up at editor state 0 and the disconnect pop-up otherwise. A link that
// drops on its own (state back to 0 with neither a reason nor a user's
// Disconnect) reopens the connect pop-up. The panel follows the counters as
// the memory delivers their changes: the dots' timer runs only while files
// are mirrored (and for the step that clears the labels), so a link at rest
// costs the panel nothing. Qt main thread only.
class View_EditorConnect : public UIWidgets::View {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 500;
    // Test hook: the dots' period of timers started from now on; 0 gives
    // back kAnimationMs. The product never calls it.
    static void setAnimationMsForTests(int ms);
    static int animationMs();

    View_EditorConnect(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_EditorConnect() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;
    HResult onNotify(QVariantMap& args) override;
    // A directory-sync counter changed: the labels and the dots follow.
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    std::uint32_t lastState() const { return m_lastState; }
    bool disconnectExpected() const { return m_disconnectExpected; }
    // True while the dots run: linked with files still to mirror, or until
    // the step that clears the labels.
    bool isAnimating() const { return m_timer != 0; }
    int dotPhase() const { return m_phase; }
    // How often the animation timer has fired.
    int animationSteps() const { return m_steps; }
    // "----", or the connected console's name once synchronised.
    QString deviceNameText() const;
    // The directory-sync counts still to go: scenes and libraries.
    void syncCounts(std::int64_t* scenes, std::int64_t* libraries) const;
    // The label texts at the current phase (the status label's painting
    // advances the phase after drawing).
    QString statusText() const;
    QString countText() const;

public Q_SLOTS:
    void releaseButtonConnect(UIWidgets::PAButton* button);
    void paintConnectButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintDeviceNameLabel(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintLabelStatusNameEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintLabelSynchronizingEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool syncing() const;
    bool connectPopupShown() const;
    // Whether a step would change what the labels show.
    bool labelsStale() const;
    // Starts the dots' timer while the labels have something to show or
    // clear (stops it otherwise) and repaints them when what they show
    // changed.
    void followCounts();
    void stopAnimation();

    std::uint32_t m_lastState = 0;
    bool m_disconnectExpected = false;
    UIWidgets::PAButton* m_button = nullptr;
    UIWidgets::PALabel* m_deviceLabel = nullptr;
    UIWidgets::PALabel* m_statusLabel = nullptr;
    UIWidgets::PALabel* m_countLabel = nullptr;
    int m_timer = 0;
    int m_phase = 0;
    int m_steps = 0;
    // What the two labels showed when last painted: a step that would paint
    // them the same (nothing to show, as before) repaints nothing.
    bool m_statusShown = false;
    QString m_countShown;
};

}  // namespace ZORVAN
