#pragma once

#include "ZorvanCpuLoadSampler.h"
#include "ZorvanSceneFacade.h"

#include "gui_View.h"

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <cstdint>
#include <memory>

class QTimeLine;

namespace UIWidgets {
class PAButton;
}

// The strip across the top of the console screen ("View_ToolBar" in
// "LayerToolBar", 800 x 46; open while the system runs): the current scene
// (number, title, protect and edit marks; the number blinks while another
// scene is selected in the list), a meter bridge of the output buses, the
// account and message area (a message, the CPU load or the logged-in user)
// and six tab buttons that open the service and setting screens in
// "LayerService" through the tab parameter. Qt main thread only; the
// recorder's events may come from another thread and only emit updated().
//
// Nothing ticks while nothing can change: the meter bridge repaints while
// meter data arrive, and the account area polls only while something can
// change it unseen: the console's clock, a login screen on top, or a tab's
// screen from which one can come up while a message shows; a change of what
// it shows (a message, the user, the tab) repaints it and starts the poll
// again.
namespace ZORVAN {

class ZorvanMeterTicker;

class View_ToolBar : public UIWidgets::View, public ZorvanSceneFacade::ICallback {
    Q_OBJECT
public:
    static constexpr int kMeterPeriodMs = 50;
    static constexpr int kAccountPeriodMs = 200;
    static constexpr int kCpuPeriodMs = 1000;
    static constexpr int kBlinkMs = 2000;
    static constexpr const char* kTabAddress = "/ConsoleStatus/GUI:0/View_ToolBar:0/Tab:0/Services:0";
    static constexpr const char* kCpuLoadAddress = "/Status/CPULoad:0/Total:0";
    // A change of the tab parameter with this source tag was made by the
    // screens themselves and opens nothing.
    static constexpr unsigned kOwnTabTag = 34;

    // The bus groups of the meter bridge, in drawing order.
    enum MeterGroup { kGroupMix, kGroupStMix, kGroupStereo, kGroupMono, kGroupMonitor, kGroupMatrix, kGroupCount };

    // What the account and message area shows.
    enum class AreaContent { Message, CpuLoad, Account };

    View_ToolBar(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ToolBar() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;
    HResult onNotify(QVariantMap& args) override;
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    void onSceneListChanged() override;

    // The meter bridge's checks and the account area's poll (tests and
    // tools).
    ZorvanMeterTicker* meterTicker() const { return m_meterTicker; }
    bool accountPollOn() const { return m_accountTimer != 0; }
    // Recorder events 2 to 5 repaint (through updated(), from any thread).
    void onRecPlayEvent(int code);

    // The scene number text from LastScene and SelectedScene; the blink
    // runs while the selected scene differs. 0.
    HResult updateSceneNumber();
    // The meter ids of the six groups for the metering point of slot 6
    // (0, 1, 2: points 4, 23, 25; the monitor always 23); another point
    // changes none. 0, or 0x80000000 for another point.
    HResult chooseMeterIds();
    // The metering point of a setting 0, 1, 2 (4, 23, 25); -1 for another.
    static int meteringPointOf(int setting);
    // One run of the CPU load sampler: a load of 0 to 100 is written x 10
    // and the area repainted; no sample writes nothing. The load, or -1.
    int runCpuSampler();

    // State for tests and tools
    const QString& sceneNumberText() const { return m_sceneNumber; }
    bool isSceneBlinking() const;
    // The scene's title shown beside the number (empty when none).
    QString sceneTitle() const;
    // The lines the scene key shows of a title, in font kSceneTitleFont: one
    // when the title fits its two-line width, else two of at most that width
    // broken between words; a word wider than a line, or a title whose words
    // would need a third line, fills the first line and goes on in the
    // second. None for an empty title.
    static QStringList sceneTitleLines(const QString& title);
    static constexpr int kSceneTitleFont = 12;
    // The key's 244 pixels less the number's 10 and 78 before the title and
    // the lock and edit marks' 25 beside it.
    static constexpr int kSceneTitleLineWidth = 131;
    int meterId(MeterGroup group) const { return m_meterIds[static_cast<std::size_t>(group)]; }
    const QVector<int>& barPositions(MeterGroup group) const { return m_barX[static_cast<std::size_t>(group)]; }
    // The pixel height of a bar for a meter level (the last step for levels
    // past the scale), 0 without scale; a level above 126 is over.
    static int barHeight(int level, bool stereo);
    static bool isOverLevel(int level) { return level > 126; }
    ZorvanCpuLoadSampler* cpuSampler() const { return m_cpu.get(); }
    // The message (0 access, 1 CUE, 2 oscillator, 3 quick config) that
    // applies now, -1 for none.
    int currentMessage();
    AreaContent areaContent();
    // What the area reads: the message, "CPU: nnn" or the user's name
    // ("Administrator" for user 0).
    QString areaText();
    UIWidgets::PAButton* tabButton(int tab) const;

Q_SIGNALS:
    void updated();

public Q_SLOTS:
    void paintIgnore(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintScene(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintMeter(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintAccountAndMessage(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void stateChanged(UIWidgets::PAButton* button);
    void confirmStateChangeEvent(UIWidgets::PAButton* button, bool& confirmed);

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int selectedTab() const;
    HResult openTabView(int tab);
    void drawHighlight(QPainter& painter, const QRect& rect);
    void drawPlate(QPainter& painter, int image, const QRect& rect);
    void killTimers();
    // Starts the account area's poll when it has something to follow;
    // after a poll, stops it when it has nothing.
    void followAccountArea();
    bool accountAreaChanges();

    std::unique_ptr<ZorvanCpuLoadSampler> m_cpu;
    ZorvanMeterTicker* m_meterTicker = nullptr;  // child
    int m_accountTimer = 0;
    int m_cpuTimer = 0;
    QString m_sceneNumber;
    QTimeLine* m_blink = nullptr;
    UIWidgets::PAButton* m_scene = nullptr;
    UIWidgets::PAButton* m_meter = nullptr;
    UIWidgets::PAButton* m_account = nullptr;
    std::array<int, kGroupCount> m_meterIds{};
    std::array<QVector<int>, kGroupCount> m_barX;
    bool m_sceneCallback = false;
};

}  // namespace ZORVAN
