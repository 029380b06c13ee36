#pragma once

#include "ZorvanChInfo.h"

#include "gui_PAButton.h"

#include <vector>

// The "ON" button of a channel strip: shows and switches the channel's on
// parameter (or, with sends on fader, its send to the target bus). A
// channel silenced by an off DCA or by a mute group blinks on the shared
// 500 ms beat; for a mute-group mute the button switches the channel's
// temporary exclusion instead. Modes: 0 mute-aware, 1 mute-aware with sends
// on fader, 2 plain. Qt main thread only.
namespace ZORVAN {

// The one 500 ms beat of every blinking on button: runs while at least one
// button holds a share.
class ZorvanChOnBlinkTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 500;
    // Made on first use, as a child of the application object.
    static ZorvanChOnBlinkTimer* instance();
    ~ZorvanChOnBlinkTimer() override;

    HResult acquire();
    HResult releaseShare();
    int timerId() const { return m_timerId; }
    int users() const { return m_users; }
    int phase() const { return m_phase; }

Q_SIGNALS:
    void blink();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    explicit ZorvanChOnBlinkTimer(QObject* parent) : QObject(parent) {}

    int m_timerId = 0;
    int m_users = 0;
    int m_phase = 0;
};

class Widget_FaderOnButton : public UIWidgets::PAButton {
    Q_OBJECT
public:
    enum Mode { kMuteAware = 0, kSendsOnFader = 1, kPlain = 2 };

    Widget_FaderOnButton(QWidget* parent, const ZorvanChInfo& channel, const std::vector<UIWidgets::FaceStyle>& faces,
                         int mode, int holdTime);
    ~Widget_FaderOnButton() override;

    HResult setChInfo(const ZorvanChInfo& channel);
    HResult updateAddresses();

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult setState(int index, bool confirm) override;

    const ZorvanChInfo& chInfo() const { return m_channel; }
    int mode() const { return m_mode; }
    int groupMode() const { return m_groupMode; }
    bool isBlinking() const { return m_blinking; }
    bool mutedByDCA() const { return (m_muteFlags & 1) != 0; }
    bool mutedByMuteGroup() const { return (m_muteFlags & 2) != 0; }
    bool fxReturnToFx() const { return m_fxReturnToFx; }
    int sendsOnFaderTarget() const { return m_target; }
    bool sendsOnFaderActive() const;
    bool blinkNeed() const;
    // The face drawn now: -1 for the background-only look.
    int faceIndex() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateSendsOnFaderState();
    void evaluateDCA();
    void evaluateMuteGroup();
    void updateBlinkShare();
    QString collection() const;
    int channelLevel() const;

    ZorvanChInfo m_channel;
    std::vector<UIWidgets::FaceStyle> m_faces;
    int m_mode;
    int m_groupMode = 2;
    bool m_blinking = false;
    std::uint8_t m_muteFlags = 0;
    bool m_fxReturnToFx = false;
    int m_target = 0;
};

}  // namespace ZORVAN
