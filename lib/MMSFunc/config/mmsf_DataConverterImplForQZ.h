#pragma once

#include "mmsf_DataConverter.h"

// The console's data conversion: older files kept the recall-safe target
// bit 0x040; it becomes bits 0x100 and 0x200 ("RecallSafe/QZ/<kind>/Target"
// of the Setup field). Runs on flags 0x100000 and field index 3 only, and
// only for versions from V4.0.0a (0x56040000) on; version 0 always
// converts. Stateless.
namespace MMSFUNC {

class DataConverterImplForQZ : public IDataConverterImpl {
public:
    static constexpr std::uint32_t kConvertFlag = 0x100000u;
    static constexpr std::uint32_t kSetupIndex = 3;
    static constexpr std::uint32_t kFirstVersion = 0x56040000u;

    [[nodiscard]] HResult init() override { return 0; }
    [[nodiscard]] HResult convertField(std::uint32_t flags, std::uint32_t fieldIndex, MMS::Field* field,
                                       std::uint32_t version, std::uint32_t ignored,
                                       const IDataContainer* container) override;
    [[nodiscard]] HResult convertFields(std::uint32_t flags, const FieldCollection* fields, std::uint32_t version,
                                        std::uint32_t ignored, const IDataContainer* container) override;

    // 0x80000000 when a row failed, else 1 when an array was written, else 0.
    [[nodiscard]] static HResult convertSetup(MMS::Field* field);
};

// Installs the maker with the DataConverter front.
void installDataConverterForQZ();

}  // namespace MMSFUNC
