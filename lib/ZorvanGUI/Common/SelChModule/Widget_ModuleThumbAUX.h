#pragma once

#include "Widget_AbstractModuleThumb.h"

#include "expr_IExpression.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"

#include <QPixmap>
#include <QRect>

#include <array>
#include <memory>
#include <vector>

// The sends-to-AUX thumbnail: one thin bar per Mix bus and per stereo Mix
// pair showing how much of the channel reaches the bus (the send level for
// pre-fader sends; fader + send + assigned DCA faders for post-fader ones).
// The bars are computed only when the cached picture is redrawn; reads go
// through addresses built once, with the indices set per read. Qt main
// thread only.
namespace ZORVAN {

class Widget_ModuleThumbAUX : public Widget_AbstractModuleThumb {
    Q_OBJECT
public:
    static constexpr int kBarWidth = 53;
    static constexpr int kEntryCount = 11;
    static constexpr std::uint32_t kFirstEntrySlot = 2;

    struct SendBar {
        QRect indicator;
        QRect bar;
        std::int32_t busKind;
        std::int32_t busIndex;
        int levelEntry;
        int faderEntry;
        int preEntry;
        int dcaFaderEntry;
        int colourEntry;
        int onEntry;
        int dcaAssignEntry;
        int width = 0;
        int marker = 0;
        bool on = false;
        bool pre = true;
        bool nominal = false;
    };

    explicit Widget_ModuleThumbAUX(QWidget* parent);
    ~Widget_ModuleThumbAUX() override;

    HResult setChInfo(const ZorvanChInfo& channel) override;
    HResult paintContents(QPainter& painter) override;

    // Computes one bar from the memory (also used by the painting).
    HResult computeSendBar(SendBar& bar);
    const std::vector<SendBar>& sendBars() const { return m_bars; }
    bool entriesBound() const { return m_bound; }
    // Reads done since the counter was last cleared (benchmarks, tests).
    std::uint64_t readCount() const { return m_reads; }
    void clearReadCount() { m_reads = 0; }

private:
    struct Entry {
        MMSFUNC::MMSAddress address;
        Expression::ParameterAttributes attrs;
        Expression::IExpression* expression = nullptr;
    };

    HResult bindEntries();
    std::int32_t channelMemoryIndex() const;
    bool readEntry(int entry, std::int32_t level0, std::int32_t level1, HVariant& out);
    int positionOf(int entry, const HVariant& value, int count) const;
    // Appends the fader levels of the DCAs the channel is assigned to.
    void assignedDcaLevels(std::vector<std::int32_t>& terms);
    void paintSendBar(QPainter& painter, const SendBar& bar);

    MMSFUNC::FieldCollectionForQZ m_fields;
    std::array<Entry, kEntryCount> m_entries;
    std::vector<SendBar> m_bars;
    std::vector<std::int32_t> m_terms;
    QString m_boundCollection;
    bool m_bound = false;
    std::uint64_t m_reads = 0;
};

}  // namespace ZORVAN
