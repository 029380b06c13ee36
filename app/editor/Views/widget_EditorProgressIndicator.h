#pragma once

#include "gui_PALabel.h"

class QTimerEvent;

namespace ZORVAN {

// The spinning picture shown while the editor connects: twelve frames
// (":/Common/Confirmation/cfm_progress_circle01" to "...12"), one every
// 125 ms, 44 x 48, hidden while stopped. Qt main thread only.
class Widget_EditorProgressIndicator : public UIWidgets::PABase {
    Q_OBJECT
public:
    static constexpr int kFrameCount = 12;
    static constexpr int kFrameMs = 125;

    explicit Widget_EditorProgressIndicator(QWidget* parent = nullptr);
    ~Widget_EditorProgressIndicator() override;

    // 0x80000000 when running already (the animation goes on).
    HResult start();
    HResult stop();
    bool isRunning() const { return m_timer != 0; }
    int frameIndex() const { return m_frame; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int m_timer = 0;
    int m_frame = 0;
};

}  // namespace ZORVAN
