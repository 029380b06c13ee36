#pragma once

#include <cstdint>

namespace MMS {
class Field;
}

// The file functions reach the memory fields only through a field collection:
// field index -> live field and a constant row of information about it.
namespace MMSFUNC {

// One constant row per field. backupKind: 0 never backed up, 1 to 4 the
// backup file that holds the field.
struct FieldInfo {
    std::int32_t index;
    const char* name;
    const char* shortName;
    std::int32_t inScene;
    std::int32_t backupKind;
};

// The row answered for an index at or beyond getCount: index -1, no names.
extern const FieldInfo kEmptyFieldInfo;

class FieldCollection {
public:
    virtual ~FieldCollection() = default;
    // Null when the index is out of range or the fields are not set up yet.
    [[nodiscard]] virtual MMS::Field* getField(std::uint32_t index) const = 0;
    // Never null: kEmptyFieldInfo for an index at or beyond getCount.
    [[nodiscard]] virtual const FieldInfo* getFieldInfo(std::uint32_t index) const = 0;
    [[nodiscard]] virtual std::uint32_t getCount() const = 0;
    [[nodiscard]] virtual std::uint32_t getReserved() const { return 0; }
};

// The console's eighteen fields. Stateless: build it on the stack wherever a
// field is needed by index. The live fields come from the process-wide field
// table, filled by the device-control thread with registerFields (any thread
// may read it; the table has its own lock).
class FieldCollectionForQZ : public FieldCollection {
public:
    static constexpr std::uint32_t kFieldCount = 18;

    [[nodiscard]] MMS::Field* getField(std::uint32_t index) const override;
    [[nodiscard]] const FieldInfo* getFieldInfo(std::uint32_t index) const override;
    [[nodiscard]] std::uint32_t getCount() const override { return kFieldCount; }

    // Publishes count fields (at most kFieldCount; missing ones stay null).
    // A null array withdraws them all. The caller keeps ownership.
    static void registerFields(MMS::Field* const* fields, std::uint32_t count);
};

}  // namespace MMSFUNC
