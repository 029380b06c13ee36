#pragma once

#include "hlib_result.h"

#include <cstdint>
#include <memory>

namespace MMS {
class Field;
}

// Conversion of memory data written by older versions (the console's rules:
// DataConverterImplForQZ, installed by the console-rules library with
// setDataConverterImplMaker). The front owns one implementation; without one
// convert answers 0x80000002. Runs in the caller's thread; the field's own
// operations take its lock.
namespace MMSFUNC {

class FieldCollection;
class IDataContainer;

class IDataConverterImpl {
public:
    virtual ~IDataConverterImpl() = default;
    [[nodiscard]] virtual HResult init() = 0;
    // 1 when data changed, 0 otherwise (also after a failure).
    [[nodiscard]] virtual HResult convertField(std::uint32_t flags, std::uint32_t fieldIndex, MMS::Field* field,
                                               std::uint32_t version, std::uint32_t ignored,
                                               const IDataContainer* container) = 0;
    // Converts the fields of the list {3} taken from the collection.
    [[nodiscard]] virtual HResult convertFields(std::uint32_t flags, const FieldCollection* fields,
                                                std::uint32_t version, std::uint32_t ignored,
                                                const IDataContainer* container) = 0;
};

using DataConverterImplMaker = IDataConverterImpl* (*)();
void setDataConverterImplMaker(DataConverterImplMaker maker);

class DataConverter {
public:
    // Makes the installed implementation and calls its init (none: stays empty).
    DataConverter();
    virtual ~DataConverter() = default;
    DataConverter(const DataConverter&) = delete;
    DataConverter& operator=(const DataConverter&) = delete;

    [[nodiscard]] HResult convert(std::uint32_t flags, std::uint32_t fieldIndex, MMS::Field* field,
                                  std::uint32_t version, std::uint32_t ignored, const IDataContainer* container);
    [[nodiscard]] bool hasImplementation() const { return m_impl != nullptr; }

private:
    std::unique_ptr<IDataConverterImpl> m_impl;
};

}  // namespace MMSFUNC
