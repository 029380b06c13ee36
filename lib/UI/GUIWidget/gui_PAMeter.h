#pragma once

#include "gui_PAWidget.h"
#include "gui_Painting.h"

#include <QRect>

#include <cstdint>

namespace METERPOOL {
class MeterPool;
}

// A level meter: polls an accessor on a repaint timer while it is shown and
// draws a bar with a peak line and an over frame. Levels run 0 to 126; 127
// (or bit 7 of the raw level) means over.
//
// With an arrival pool set (setArrivalPool), the repaint ticks run only
// while meter data arrive there: a tick that finds no arrival since the one
// before is the last, and the next arrival (told from the writing thread,
// posted to the meter's) starts them again. The levels only change when
// data arrive, so a sleeping meter shows what it would show awake.
namespace UIWidgets {

class PAMeterTicker;
class PAMeterGate;

class PAMeter : public PAWidget {
    Q_OBJECT
public:
    class IPAMeterAccessor {
    public:
        virtual std::uint32_t getLevel() = 0;
        virtual std::uint32_t getRawLevel() = 0;
        virtual std::uint32_t getPeakLevel() = 0;
        virtual ~IPAMeterAccessor() = default;
    };

    explicit PAMeter(QWidget* parent = nullptr);
    ~PAMeter() override;

    virtual void paintMeter(QPainter& painter, const QRect& rect);
    virtual QRect meterRect(const QRect& rect) const;
    virtual void paintPeak(QPainter& painter, int peakLevel);
    virtual void paintOver(QPainter& painter, const QRect& rect, bool over);

    void setAccessor(IPAMeterAccessor* accessor) { m_accessor = accessor; }
    void setOrientation(int orientation) { m_orientation = orientation; }
    void setReverse(bool reverse) { m_reverse = reverse; }
    void setSegments(unsigned segments) { m_segments = segments; }
    HResult setLevelFace(std::int32_t type, const char* background);
    HResult setBackgroundFace(std::int32_t type, const char* background);
    HResult setInterval(int ms);
    HResult start();
    HResult stop();
    void setLevelTable(const std::uint16_t* table, std::uint32_t size)
    {
        m_levelTable = table;
        m_levelTableSize = size;
    }
    void setShowPeak(bool on) { m_showPeak = on; }
    void setShowOver(bool on) { m_showOver = on; }
    // Repaints driven by one shared timer of the interval instead of a timer
    // per meter: meters that share the interval then repaint in the same
    // tick.
    void setSharedTimer(bool on);
    bool isSharedTimer() const { return m_shared; }

    // Whether repaints are on (shown, started, with an interval), asleep
    // or not.
    bool isTimerRunning() const { return m_timerOn || m_sharedRunning; }
    // Whether a repaint tick is planned: on and not asleep (its own timer or
    // its shared one).
    bool isTicking() const;

    // The pool whose arrivals gate every meter's repaint ticks; null (the
    // default): ticks always run. Qt main thread; the pool outlives its use
    // here (set null before it goes), and a change wakes every sleeper.
    static void setArrivalPool(METERPOOL::MeterPool* pool);
    static METERPOOL::MeterPool* arrivalPool();
    int interval() const { return m_interval; }
    // The lit length for level n over an available length.
    int levelLength(int available, int level) const;
    // The lit rectangle of level n inside r.
    QRect levelRect(const QRect& r, int level) const;
    // The level and peak that the next paint shows, and whether it is over.
    int currentLevel(bool* over = nullptr) const;
    int currentPeak() const;
    std::uint32_t paintCount() const { return m_paintCount; }

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    HResult restartTimer();
    void stopTimer();
    void drawMeterFace(QPainter& painter, const QRect& rect, const FaceStyle& face, int level, bool full);

    FaceStyle m_levelFace;
    FaceStyle m_backgroundFace;
    IPAMeterAccessor* m_accessor = nullptr;
    const std::uint16_t* m_levelTable = nullptr;
    std::uint32_t m_levelTableSize = 0;
    bool m_active = true;
    int m_orientation = 2;
    bool m_reverse = false;
    int m_interval = 30;
    unsigned m_segments = 0;
    int m_timer = 0;
    bool m_timerOn = false;
    PAMeterGate* m_gate = nullptr;  // owned; made with the first own timer
    bool m_showPeak = true;
    bool m_showOver = false;
    bool m_shared = false;
    bool m_sharedRunning = false;
    std::uint32_t m_paintCount = 0;
};

}  // namespace UIWidgets
