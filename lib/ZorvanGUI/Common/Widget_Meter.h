#pragma once

#include "gui_PAMeter.h"

#include <QString>

#include <cstdint>

namespace ZORVAN {

// One meter style: lit length per level step 0-126 (null for none), whether
// the style has an over indicator and a peak line, its size (0: the given
// size) and the over strip (the widget grows by -dx to the left, -dy up).
struct MeterStyle {
    const std::uint16_t* positions;
    std::uint32_t positionCount;
    bool over;
    bool peak;
    std::int32_t width;
    std::int32_t height;
    std::int32_t dx;
    std::int32_t dy;
};

constexpr int kMeterStyleCount = 24;

// The lit-length tables "A" to "N" of the meter styles, 127 entries each.
enum class MeterTable { A, B, C, D, E, F, G, H, I, J, K, L, M, N };
const std::uint16_t* meterLitLengths(MeterTable table);

// The level meter of the console screens: the framework meter fed from one
// value of the console's meter pool, with 24 fixed styles whose lit lengths
// follow the meter pictures and whose over indicator sits in a strip above
// the bar. Qt main thread; the pool is written by the meter reception and
// read here one byte at a time without a lock.
class Widget_Meter : public UIWidgets::PAMeter {
    Q_OBJECT
public:
    class ZorvanMeterAccessor : public UIWidgets::PAMeter::IPAMeterAccessor {
    public:
        ZorvanMeterAccessor(std::int32_t meterType, std::int32_t meterPoint, std::int32_t element);
        std::uint32_t getLevel() override;
        std::uint32_t getRawLevel() override;
        std::uint32_t getPeakLevel() override;
        ~ZorvanMeterAccessor() override = default;

        // The signed level relative to the top (-126 .. 0).
        std::int32_t level() const;
        std::int32_t meterType = 25;
        std::int32_t meterPoint = 25;
        std::uint32_t bank = 81;
        std::uint32_t element = 0;

    private:
        bool read(std::uint8_t* level, std::uint8_t* peak) const;
    };

    Widget_Meter(QWidget* parent, std::int32_t meterType, std::int32_t meterPoint, std::int32_t element);
    ~Widget_Meter() override;

    HResult setMeterAccessor(const ZorvanMeterAccessor& other);
    ZorvanMeterAccessor& accessor() { return m_accessor; }
    // Set the faces first: the over pictures derive from the level face.
    HResult setStyle(int index, int x, int y, int width, int height);
    static const MeterStyle& getMeterScale(int index);
    // The level face, remembered for the over pictures.
    HResult setLevelFace(std::int32_t type, const char* face);

    int styleIndex() const { return m_styleIndex; }
    QPoint barOffset() const { return m_barOffset; }
    const QString& overOnImage() const { return m_overOn; }
    const QString& overOffImage() const { return m_overOff; }

    QRect meterRect(const QRect& rect) const override;
    void paintOver(QPainter& painter, const QRect& rect, bool over) override;

private:
    ZorvanMeterAccessor m_accessor;
    int m_styleIndex = 0;
    QPoint m_barOffset;
    QString m_overOn;
    QString m_overOff;
    QString m_levelFace;
};

}  // namespace ZORVAN
