#pragma once

#include "ZorvanLinkSupport.h"

#include <cstdint>
#include <memory>
#include <vector>

// Cue links: the cue-mode node of "Setup" reports changes of "Cue/Mode"; the
// cue stack of "Volatile" keeps the cue switches consistent with the mode
// (last cue or mix cue) and the cue classes' priorities, remembers cancelled
// cues to restore them and keeps stereo partners cued together. Both run
// inside writes of their field (memory lock held); the cue stack's busy flag
// only keeps its own public writes, made from inside, out of it.
namespace ZORVAN {

class ZorvanCueMode : public ZorvanLinkNode {
public:
    ZorvanCueMode() = default;
    HResult attach() override;
    HResult onParameterChanged(const HVariant& newValue, const HVariant& previousValue, std::uint32_t parent,
                               const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context) override;
    ZorvanMMSPluginNodeSubject& observers() { return m_observers; }

private:
    std::unique_ptr<ZorvanLinkTableAddressSet> m_set;
    ZorvanMMSPluginNodeSubject m_observers;
};

// Items of the cue stack's address set ("Volatile").
enum ZorvanCueItem : std::uint32_t {
    kCueRoot = 0,
    kCueActiveCategory = 1,
    kCueInput = 2,
    kCueKeyIn = 3,
    kCueStIn = 4,
    kCueFxRtn = 5,
    kCueGroup = 6,
    kCueMix = 7,
    kCueStMix = 8,
    kCueMatrix = 9,
    kCueStereo = 10,
    kCueMono = 11,
    kCueDCA = 12,
    kCueFX = 13,
    kCueInsFX = 14,
    kCueRecord = 15,
    kCuePlayback = 16,
    kCueNone = 17,
};

class ZorvanCueStack : public ZorvanStLinkOtherField, public ZorvanMMSPluginNodeObserver {
public:
    struct Record {
        std::uint32_t item = kCueNone;
        std::vector<std::uint32_t> channels;
        std::uint32_t category = 0;
        std::uint32_t priority = 0;
    };
    using List = std::vector<Record>;

    ZorvanCueStack(MMS::IField* volatileField, ZorvanMMSStLinkInfo* pairs);

    HResult attach() override;
    HResult onParameterChanged(const HVariant& newValue, const HVariant& previousValue, std::uint32_t parent,
                               const ZorvanMMSChange* change, MMS::MMS_PLUGIN_STRUCT* context) override;
    HResult onNodeNotify(const HVariant& value, const char* text, std::uint32_t length,
                         const ZorvanMMSChange* change) override;
    HResult onPairFormed(std::uint32_t kind, std::uint32_t a, std::uint32_t b, std::uint32_t* counter) override;
    HResult onPairBroken(std::uint32_t kind, std::uint32_t channel, std::uint32_t* counter) override;

    // Switches everything cued off and empties all records; the number of
    // successful writes.
    HResult clearAllCues();
    // Chooses the mode and rebuilds the records from the switches in memory.
    HResult applyCueMode(const HVariant& mode);

    [[nodiscard]] bool isLastCueMode() const { return m_lastCue; }
    [[nodiscard]] bool hasMode() const { return m_hasMode; }
    [[nodiscard]] const Record& current() const { return m_current; }
    [[nodiscard]] const std::vector<Record>& history() const { return m_history; }
    [[nodiscard]] const List& active() const { return m_active; }
    [[nodiscard]] const std::vector<List>& saved() const { return m_saved; }

    // Category and priority of a switch item (0 and 0 for others).
    static std::uint32_t categoryOf(std::uint32_t item);
    static std::uint32_t priorityOf(std::uint32_t item);

private:
    // The partner of a cued channel, or -1.
    std::int32_t partnerOf(std::uint32_t item, std::uint32_t channel) const;
    Record makeRecord(std::uint32_t item, std::uint32_t channel) const;
    bool linkWrite(std::uint32_t item, std::uint32_t channel, bool on, MMS::MMS_PLUGIN_STRUCT* context,
                   std::uint32_t* counter);
    bool publicWrite(std::uint32_t item, std::uint32_t channel, bool on, std::uint32_t* counter);
    // Several switches at once, without the cue stack reacting to them.
    bool quietWrite(std::uint32_t item, std::uint32_t channel, bool on, std::uint32_t* counter);
    bool writeCategory(std::uint32_t category, MMS::MMS_PLUGIN_STRUCT* context);
    HResult lastCue(bool on, std::uint32_t channel, std::uint32_t item, MMS::MMS_PLUGIN_STRUCT* context);
    HResult mixCue(bool on, std::uint32_t channel, std::uint32_t item, MMS::MMS_PLUGIN_STRUCT* context);
    void resetRecords();
    void addPartners(Record* record, std::vector<std::uint32_t>* added) const;

    std::unique_ptr<ZorvanLinkTableAddressSet> m_set;
    bool m_hasMode = false;
    bool m_lastCue = false;
    bool m_busy = false;
    Record m_current;
    std::vector<Record> m_history;
    List m_active;
    std::vector<List> m_saved;
};

}  // namespace ZORVAN
