#pragma once

#include "hlib_result.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_MemoryLayout.h"

#include <cstdint>
#include <memory>
#include <string>

class HVariant;

namespace MMS {
class IField;
}

// Pieces of the memory kept outside the live fields: the exported image of
// one root, or of the subtree under one address, with the root name and the
// address it came from. A snapshot belongs to one thread; the live field is
// locked by its own operations during export and import. Every operation
// answers 0 or 0x80000000 and never logs.
namespace MMSFUNC {

class AbstractFilter;

class FieldData {
public:
    FieldData() = default;
    // Copies root name, address and a fresh copy of the data (empty when the
    // allocation fails).
    FieldData(const FieldData& other);
    FieldData& operator=(const FieldData& other);
    ~FieldData() = default;

    HResult clear();
    [[nodiscard]] bool hasData() const { return m_data != nullptr && m_size > 0; }
    [[nodiscard]] const std::uint8_t* getData() const { return m_data.get(); }
    [[nodiscard]] std::uint32_t getSize() const { return m_size; }
    [[nodiscard]] const char* getRootName() const { return m_rootName.c_str(); }
    [[nodiscard]] const MMSAddress& getAddress() const { return m_address; }

    // Stores a copy of a ready image. Null bytes or length 0 change nothing
    // and answer 0; a null field answers 0x80000000.
    [[nodiscard]] HResult setData(MMS::IField* field, const char* rootName, const MMSAddress& address,
                                  const void* bytes, std::uint32_t length);
    [[nodiscard]] HResult setDataAt(MMS::IField* field, const char* rootName, const MMSAddress& address,
                                    const void* bytes, std::uint32_t length);
    [[nodiscard]] HResult setDataWhole(MMS::IField* field, const char* rootName, const void* bytes,
                                       std::uint32_t length);

    // Exports from the live field (clear dirty, host byte order, clear import).
    [[nodiscard]] HResult capture(MMS::IField* field, const char* rootName, const MMSAddress& address,
                                  bool wholeArray, bool asDefaults);
    [[nodiscard]] HResult captureWhole(MMS::IField* field, const char* rootName);
    [[nodiscard]] HResult captureAt(MMS::IField* field, const char* rootName, const MMSAddress& address,
                                    bool wholeArray);
    [[nodiscard]] HResult captureDefaultsAt(MMS::IField* field, const char* rootName, const MMSAddress& address,
                                            bool wholeArray);

    // Imports into the live field. Import flags: bit 0 markAsImport, bit 1
    // not clearBit1, bit 4 runLinks (backups restore with flags 3).
    [[nodiscard]] HResult apply(MMS::IField* field, const char* rootName, const MMSAddress& address,
                                const AbstractFilter* filter, std::uint8_t writer, bool runLinks, bool clearBit1,
                                bool markAsImport);
    [[nodiscard]] HResult applyAt(MMS::IField* field, const char* rootName, const MMSAddress& address,
                                  const AbstractFilter* filter, std::uint8_t writer, bool runLinks, bool clearBit1,
                                  bool markAsImport);
    [[nodiscard]] HResult applyWhole(MMS::IField* field, const char* rootName, const AbstractFilter* filter,
                                     std::uint8_t writer, bool runLinks, bool clearBit1, bool markAsImport);
    // The values of the image that the last apply found its parameters
    // could not hold and brought to what they can (fitImageToRanges): the
    // import takes only values the memory can hold. The snapshot itself
    // keeps its bytes. An image whose tags cannot be walked is refused.
    [[nodiscard]] const FittedValues& lastFitted() const { return m_lastFitted; }
    // The values of the image that their parameters in field cannot hold, as
    // an apply to field would find them (on a copy: the snapshot keeps its
    // bytes). None without data.
    [[nodiscard]] FittedValues valuesOutOfRange(MMS::IField* field) const;

    // One parameter's value in the image; the address must lie inside the
    // snapshot's subtree (at least one level below it).
    HVariant getValue(HVariant* out, const MMSAddress& address, HResult* result) const;
    [[nodiscard]] HResult setValue(const MMSAddress& address, const HVariant& value);

private:
    [[nodiscard]] bool relativeLevels(const MMSAddress& target, std::uint32_t* ids, std::uint32_t* indices,
                                      std::uint32_t* count) const;
    [[nodiscard]] HResult writeDefaults(MMS::IField* field, const char* root, std::uint32_t* ids,
                                        std::uint32_t* indices, std::uint32_t depth, std::uint32_t baseDepth);

    std::string m_rootName;
    MMSAddress m_address;
    std::unique_ptr<std::uint8_t[]> m_data;
    std::uint32_t m_size = 0;
    FittedValues m_lastFitted;
};

// A keyed data block handed to the data conversion.
class IDataContainer {
public:
    virtual ~IDataContainer() = default;
    [[nodiscard]] virtual const void* getData(std::int32_t key) const = 0;
    [[nodiscard]] virtual std::int32_t getSize(std::int32_t key) const = 0;
    [[nodiscard]] virtual std::int32_t getReserved(std::int32_t) const { return 0; }
};

class DataContainer : public IDataContainer {
public:
    // The data is not owned and must outlive the container.
    DataContainer(std::int32_t key, const void* data, std::int32_t size) : m_key(key), m_data(data), m_size(size) {}
    [[nodiscard]] const void* getData(std::int32_t key) const override { return key == m_key ? m_data : nullptr; }
    [[nodiscard]] std::int32_t getSize(std::int32_t key) const override { return key == m_key ? m_size : 0; }

private:
    std::int32_t m_key;
    const void* m_data;
    std::int32_t m_size;
};

// A short identity value (1 to 16 bytes) of stored data.
class DataHash {
public:
    // 0x80000000 for null bytes, length 0 or above 16 (the old value stays).
    [[nodiscard]] HResult set(const void* bytes, std::uint32_t length);
    // Match when either is unset or all zero, or both are equal in length and bytes.
    [[nodiscard]] bool matches(const DataHash& other) const;

private:
    std::uint8_t m_value[16] = {};
    std::uint32_t m_length = 0;
};

}  // namespace MMSFUNC
