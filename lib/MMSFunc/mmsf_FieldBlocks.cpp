/*
 * Fills container blocks with parameter memory, either a field root's binary image or a filter's
 * bytes, and tells such blocks apart by their kind text. Each init operation restarts the block
 * under its kind and sub-name before it looks at its input, then hands the bytes to setBody. The
 * validity checks read the raw kind area and the body size, so a block without a body does not
 * pass them. The register functions hand the container's registry one factory per kind.
 */
#include "mmsf_FieldBlocks.h"

#include "fcache_MBDF.h"
#include "mms_IField.h"
#include "mmsf_FieldData.h"
#include "mmsf_Filter.h"

#include <cstring>
#include <memory>
#include <new>

namespace MMSFUNC {

namespace {

constexpr HResult kBlockStepFailed = 0x80000001u;
constexpr HResult kBlockNoBuffer = 0x80000005u;

// The kind area holds exactly the kind text, zero-padded.
bool mmsfKindAreaIs(const FILECACHE::MBDFAbstractBlock& block, const char* kind)
{
    const std::uint8_t* header = block.getRawHeader();
    const std::size_t n = std::strlen(kind);
    if (std::memcmp(header, kind, n) != 0) {
        return false;
    }
    // The padding counts too: "#MMS FIELD" has 10 characters, so bytes 10 and 11 must be 0, and a
    // longer kind that merely begins with it is refused.
    for (std::size_t i = n; i < 12; ++i) {
        if (header[i] != 0) {
            return false;
        }
    }
    return true;
}

void mmsfStartBlock(FILECACHE::MBDFAbstractBlock& block, const char* kind, const char* subName)
{
    block.clear();
    block.setKind(kind);
    block.setSubName(subName != nullptr ? subName : "");
}

}  // namespace

bool MBDFMMSFieldBlock::isValid() const
{
    return mmsfKindAreaIs(*this, kFieldBlockKind) && getBodySize(false) != 0;
}

HResult MBDFMMSFieldBlock::initFromField(const char* subName, MMS::IField* field, const char* rootName)
{
    mmsfStartBlock(*this, kFieldBlockKind, subName);
    if (field == nullptr) {
        return kBlockStepFailed;
    }
    std::uint32_t size = 0;
    if (hlib_failed(field->getImageSizeByPath(&size, rootName, nullptr, 0, true)) || size == 0) {
        return kBlockStepFailed;
    }
    // With nothrow a failed allocation gives null, which becomes a result code instead of an
    // exception.
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[size]);
    if (buffer == nullptr) {
        return kBlockNoBuffer;
    }
    std::uint32_t written = 0;
    // The export may write less than the size asked for; only the written bytes become the body.
    if (hlib_failed(field->exportImageByPath(buffer.get(), &written, size, rootName, nullptr, 0, nullptr, 0, true,
                                             false, 0, 0, false, nullptr)) ||
        written == 0 || written > size) {
        return kBlockStepFailed;
    }
    return hlib_failed(setBody(buffer.get(), written)) ? kBlockStepFailed : 0;
}

HResult MBDFMMSFieldBlock::initFromData(const char* subName, const void* data, std::uint32_t size)
{
    mmsfStartBlock(*this, kFieldBlockKind, subName);
    if (data == nullptr || size == 0) {
        return kBlockStepFailed;
    }
    return hlib_failed(setBody(data, size)) ? kBlockStepFailed : 0;
}

HResult MBDFMMSFieldBlock::initFromSnapshot(const char* subName, const FieldData& snapshot)
{
    mmsfStartBlock(*this, kFieldBlockKind, subName);
    // Unlike in initFromData, empty input is a success here, so a result of 0 doesn't prove that
    // the block is valid.
    if (!snapshot.hasData()) {
        return 0;
    }
    return hlib_failed(setBody(snapshot.getData(), snapshot.getSize())) ? kBlockStepFailed : 0;
}

bool MBDFMMSFilterBlock::isValid() const
{
    return mmsfKindAreaIs(*this, kFilterBlockKind) && getBodySize(false) != 0;
}

HResult MBDFMMSFilterBlock::initFromFilter(const char* subName, const AbstractFilter& filter)
{
    mmsfStartBlock(*this, kFilterBlockKind, subName);
    if (filter.getData() == nullptr || filter.getSize() == 0) {
        return kBlockStepFailed;
    }
    return hlib_failed(setBody(filter.getData(), filter.getSize())) ? kBlockStepFailed : 0;
}

bool isFieldBlock(const FILECACHE::MBDFAbstractBlock& block)
{
    // Looks at the kind alone: a field block with an empty body still answers true, though isValid
    // refuses it.
    return block.getKind() == kFieldBlockKind;
}

HResult registerFieldBlockFactory()
{
    // Static because the registry is given its address, which must outlast this call.
    static FILECACHE::MBDFBlockFactory<MBDFMMSFieldBlock> factory;
    (void)FILECACHE::MBDF::registerBlockFactory(kFieldBlockKind, &factory);
    return 0;
}

HResult registerFilterBlockFactory()
{
    static FILECACHE::MBDFBlockFactory<MBDFMMSFilterBlock> factory;
    (void)FILECACHE::MBDF::registerBlockFactory(kFilterBlockKind, &factory);
    return 0;
}

}  // namespace MMSFUNC
