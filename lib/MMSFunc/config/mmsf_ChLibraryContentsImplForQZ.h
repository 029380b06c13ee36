#pragma once

#include "ZorvanAddressSupport.h"

#include "hlib_result.h"
#include "mmsf_FieldData.h"
#include "mmsf_MMSAddress.h"

#include <cstdint>
#include <vector>

namespace MMS {
class Field;
}

// The engine of the console's channel libraries and channel copy buffer:
// captures one channel (with its stereo partner, and for a group the input
// channels assigned to it) into entries of three snapshots (Mixing,
// Processing, FX), and recalls such entries into a target channel, whole
// (module "ALL") or one processing module, keeping the target's own values
// of the parameters that never travel between channels and repairing stereo
// pairs afterwards.
//
// Not thread safe: used by one thread at a time (the library list's lock or
// the copy buffer's owner). Memory writes run in the caller's thread.
namespace MMSFUNC {

class FieldCollection;
class RecallSafe;

class ChLibraryContentsImplForQZ {
public:
    static constexpr std::uint32_t kFieldMixing = 0;
    static constexpr std::uint32_t kFieldProcessing = 1;
    static constexpr std::uint32_t kFieldFX = 2;
    static constexpr std::uint32_t kSnapshotCount = 3;
    // resolveModule's success with a non-empty exclusion list.
    static constexpr HResult kHasExclusions = 0xd;

    struct Entry {
        ZorvanAddressSupport::ChannelId channel;
        FieldData data[kSnapshotCount];
        bool present[kSnapshotCount] = {false, false, false};

        [[nodiscard]] bool isEmpty() const { return !present[0] && !present[1] && !present[2]; }
        void reset();
    };

    ChLibraryContentsImplForQZ() = default;
    ChLibraryContentsImplForQZ(const ChLibraryContentsImplForQZ&) = delete;
    ChLibraryContentsImplForQZ& operator=(const ChLibraryContentsImplForQZ&) = delete;

    void setFieldCollection(const FieldCollection* fields) { m_fields = fields; }
    [[nodiscard]] const FieldCollection* getFieldCollection() const { return m_fields; }

    // Fills the entries from the live memory (defaults instead of the
    // current values when withDefaults is set); a title goes into the live
    // effect unit's library name. 0 or 0x80000000.
    [[nodiscard]] HResult capture(const char* title, const char* kind, std::uint32_t index, bool withDefaults);
    // Writes the compatible entries into the target. protection (may be
    // null) is honoured for module "ALL" only; source is the writer tag of
    // every memory write. 0 or 0x80000000.
    [[nodiscard]] HResult recall(const char* title, const char* kind, std::uint32_t index, const char* module,
                                 RecallSafe* protection, std::uint8_t source);
    // The values of the entries' images that their parameters in the live
    // fields cannot hold (FieldData::valuesOutOfRange); a recall brings each
    // to what its parameter can hold.
    [[nodiscard]] FittedValues valuesOutOfRange() const;
    [[nodiscard]] static bool isCompatible(const ZorvanAddressSupport::ChannelId& target,
                                           const ZorvanAddressSupport::ChannelId& entry, const char* module);
    // The module's address in one field and the target's parameters that
    // keep their values. 0x80000000 for a field index outside the
    // collection or an unknown module; otherwise 0, OR kHasExclusions when
    // the list is not empty. No address (depth 0, no field) when the field
    // has nothing for the module. sourceMixing: the source entry's Mixing
    // snapshot (may be null).
    [[nodiscard]] HResult resolveModule(std::uint32_t fieldIndex, MMS::Field* field,
                                        const ZorvanAddressSupport::ChannelId& target,
                                        const ZorvanAddressSupport::ChannelId& source, const char* module,
                                        int mode, MMSAddress* address, std::vector<MMSAddress>* exclusions,
                                        const FieldData* sourceMixing = nullptr) const;

    void clearEntries() { m_entries.clear(); }
    void resize(std::size_t count) { m_entries.resize(count); }
    [[nodiscard]] std::vector<Entry>& entries() { return m_entries; }
    [[nodiscard]] const std::vector<Entry>& entries() const { return m_entries; }
    [[nodiscard]] const std::vector<ZorvanAddressSupport::ChannelId>& capturedChannels() const { return m_channels; }

private:
    [[nodiscard]] HResult recallEntry(const Entry& entry, const ZorvanAddressSupport::ChannelId& target,
                                      const char* module, int mode, RecallSafe* protection, const char* title,
                                      std::uint8_t source);
    [[nodiscard]] HResult writeLibraryName(MMS::Field* fx, const ZorvanAddressSupport::ChannelId& target,
                                           const char* title) const;
    void repairPair(const ZorvanAddressSupport::ChannelId& low, const ZorvanAddressSupport::ChannelId& high,
                    std::uint8_t source, bool splitPans);

    const FieldCollection* m_fields = nullptr;
    std::vector<ZorvanAddressSupport::ChannelId> m_channels;
    std::vector<Entry> m_entries;
};

}  // namespace MMSFUNC
