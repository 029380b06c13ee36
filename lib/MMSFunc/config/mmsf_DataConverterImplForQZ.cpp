/*
 * Rewrites one flag bit in the recall-safe target arrays of the Setup field, in place. Both entry
 * points, for a single field and for a whole collection, end in convertSetup, which walks a table
 * of paths and reads, converts and writes back one array at a time. No state is kept between
 * calls, and a second run finds the old bit gone and writes nothing.
 */
#include "mmsf_DataConverterImplForQZ.h"

#include "hlib_variant.h"
#include "mms_Field.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"

#include <cstring>
#include <new>

namespace MMSFUNC {

namespace {

struct ConverterRow {
    const char* path;
    std::uint32_t count;
};

// Each count must equal the size of the array level in the field, because convertSetup finds that
// level by comparing sizes; a row whose count matches no level fails.
const ConverterRow kConverterRows[] = {
    {"RecallSafe/QZ/InputChannel/Target", 40}, {"RecallSafe/QZ/StInChannel/Target", 4},
    {"RecallSafe/QZ/FxRtnChannel/Target", 4},  {"RecallSafe/QZ/Group/Target", 16},
    {"RecallSafe/QZ/Mix/Target", 8},           {"RecallSafe/QZ/StMix/Target", 12},
    {"RecallSafe/QZ/Matrix/Target", 4},        {"RecallSafe/QZ/Stereo/Target", 2},
    {"RecallSafe/QZ/Mono/Target", 1},          {"RecallSafe/QZ/DCA/Target", 8},
};

// Unsigned comparison: 0x56040000 passes, 0x5603ffff does not, and 0 passes through the first
// test.
bool versionAllowsConversion(std::uint32_t version)
{
    return version == 0 || version >= DataConverterImplForQZ::kFirstVersion;
}

// Yields null when memory runs out, as the allocation does not throw.
IDataConverterImpl* makeDataConverterForQZ()
{
    return new (std::nothrow) DataConverterImplForQZ();
}

}  // namespace

void installDataConverterForQZ()
{
    setDataConverterImplMaker(&makeDataConverterForQZ);
}

HResult DataConverterImplForQZ::convertSetup(MMS::Field* field)
{
    if (field == nullptr) {
        return 0x80000000u;
    }
    bool failed = false;
    bool changed = false;
    // A failing row is noted and skipped, so the remaining rows are still converted.
    for (const ConverterRow& row : kConverterRows) {
        MMSAddress address;
        if (hlib_failed(address.setAddress(field, "Setup", row.path)) || address.depth() == 0) {
            failed = true;
            continue;
        }
        // The element index runs on the array level of the path (the
        // channel collection); every other level is 0.
        std::uint32_t level = address.depth();
        // The first level of matching size wins. For a count of 1 that may be any single-element
        // level, which does no harm since the only index used is 0.
        for (std::uint32_t l = 0; l < address.depth(); ++l) {
            if (address.getHighestIndex(l) + 1 == static_cast<std::int32_t>(row.count)) {
                level = l;
                break;
            }
        }
        if (level == address.depth()) {
            failed = true;
            continue;
        }
        // 40 is the largest count in the table; a longer row needs both buffers enlarged.
        std::uint32_t values[40] = {};
        bool rowFailed = false;
        bool rowChanged = false;
        // The whole row is read before anything is written, so a read failure leaves it untouched.
        for (std::uint32_t i = 0; i < row.count && !rowFailed; ++i) {
            std::uint32_t idx[MMS::MAX_LEVELS] = {};
            idx[level] = i;
            HVariant v;
            if (hlib_failed(field->getValue(&v, nullptr, "Setup", address.getIds(), idx, address.depth(), false, 0))) {
                rowFailed = true;
                break;
            }
            values[i] = static_cast<std::uint32_t>(v.toInt());
        }
        if (rowFailed) {
            failed = true;
            continue;
        }
        std::uint32_t converted[40] = {};
        for (std::uint32_t i = 0; i < row.count; ++i) {
            // Other bits survive: 0x041 becomes 0x301, while 0x101 stays as it is.
            converted[i] = (values[i] & 0x040u) != 0 ? ((values[i] & ~0x040u) | 0x300u) : values[i];
            rowChanged = rowChanged || converted[i] != values[i];
        }
        if (!rowChanged) {
            continue;
        }
        // Unchanged elements are written too, and a failed write does not stop the rest of the
        // row.
        for (std::uint32_t i = 0; i < row.count; ++i) {
            std::uint32_t idx[MMS::MAX_LEVELS] = {};
            idx[level] = i;
            if (hlib_failed(field->setValue(HVariant(converted[i]), "Setup", address.getIds(), idx, address.depth(), 0,
                                            true, 0, 0, nullptr))) {
                rowFailed = true;
            }
        }
        failed = failed || rowFailed;
        changed = changed || !rowFailed;
    }
    // Failure outranks change, even if other rows were written.
    if (failed) {
        return 0x80000000u;
    }
    return changed ? 1u : 0u;
}

HResult DataConverterImplForQZ::convertField(std::uint32_t flags, std::uint32_t fieldIndex, MMS::Field* field,
                                             std::uint32_t version, std::uint32_t, const IDataContainer*)
{
    if ((flags & kConvertFlag) == 0 || fieldIndex != kSetupIndex || !versionAllowsConversion(version)) {
        return 0;
    }
    // Failure is folded into 0, so the caller sees 1 only when every row succeeded and at least
    // one was written.
    return convertSetup(field) == 1u ? 1u : 0u;
}

HResult DataConverterImplForQZ::convertFields(std::uint32_t flags, const FieldCollection* fields,
                                              std::uint32_t version, std::uint32_t ignored,
                                              const IDataContainer* container)
{
    if (fields == nullptr) {
        return 0;
    }
    return convertField(flags, kSetupIndex, fields->getField(kSetupIndex), version, ignored, container) == 1u ? 1u
                                                                                                             : 0u;
}

}  // namespace MMSFUNC
