#pragma once

#include "mms_memory.h"
#include "mms_types.h"

#include <cstdint>

// The binary image of a memory root ("MMS" root image: header, tag area, data
// area) and of a whole field ("MDF" header and one "MDR" record per root).
// Multi-byte numbers are in the byte order named by the image's tag.
namespace MMS {

constexpr std::uint32_t IMAGE_HEADER_SIZE = 88;
constexpr std::uint32_t COLLECTION_TAG_SIZE = 48;
constexpr std::uint32_t PARAMETER_TAG_SIZE = 32;
constexpr std::uint32_t FIELD_HEADER_SIZE = 48;
constexpr std::uint32_t RECORD_HEADER_SIZE = 32;

#pragma pack(push, 1)
struct ImageHeader {
    char mark[3];  // "MMS"
    std::uint8_t headerLength;
    char byteOrder[4];  // "BIG" or "LIT"
    char name[NAME_SIZE];
    char version[VERSION_SIZE];
    char hash[HASH_SIZE];
    std::uint32_t tagSize;
    std::uint32_t dataSize;
};
struct CollectionTag {
    char mark[3];  // "COL"
    std::uint8_t tagLength;
    char name[NAME_SIZE];
    std::uint32_t parameterTagSize;
    std::uint32_t subCollectionTagSize;
    std::uint32_t dataOffset;
    std::uint32_t elementSize;
    std::uint32_t arraySize;
};
struct ParameterTag {
    char mark[2];  // "PR"
    std::uint8_t tagLength;
    std::uint8_t typeClass;
    std::uint16_t elementSize;
    std::uint16_t arraySize;
    char name[NAME_SIZE];
};
struct FieldImageHeader {
    char mark[3];  // "MDF"
    std::uint8_t headerLength;
    char byteOrder[4];
    char name[NAME_SIZE];
    char version[VERSION_SIZE];
    std::uint32_t recordCount;
};
struct RootRecordHeader {
    char mark[3];  // "MDR"
    std::uint8_t headerLength;
    char rootName[NAME_SIZE];
    std::uint32_t imageSize;
};
#pragma pack(pop)
static_assert(sizeof(ImageHeader) == IMAGE_HEADER_SIZE, "root image header is 88 bytes");
static_assert(sizeof(CollectionTag) == COLLECTION_TAG_SIZE, "collection tag is 48 bytes");
static_assert(sizeof(ParameterTag) == PARAMETER_TAG_SIZE, "parameter tag is 32 bytes");
static_assert(sizeof(FieldImageHeader) == FIELD_HEADER_SIZE, "field header is 48 bytes");
static_assert(sizeof(RootRecordHeader) == RECORD_HEADER_SIZE, "record header is 32 bytes");

[[nodiscard]] bool hostIsBigEndian();

// Per-root holder of the tag area, field name, version and MD5 text.
class CollectionTagInfo {
public:
    CollectionTagInfo();
    virtual ~CollectionTagInfo() = default;
    CollectionTagInfo(const CollectionTagInfo&) = delete;
    CollectionTagInfo& operator=(const CollectionTagInfo&) = delete;

    [[nodiscard]] HResult allocateTags(SharedMemWrapper* wrapper, std::uint32_t size);
    [[nodiscard]] HResult copyTags(SharedMemWrapper* wrapper, const void* bytes, std::uint32_t size);
    [[nodiscard]] HResult attachTags(void* bytes, std::uint32_t size);
    void updateTagHash();
    void releaseTags(SharedMemWrapper* wrapper);
    void setName(const char* text);
    void setVersion(const char* text);
    [[nodiscard]] HResult getName(char* out24) const;
    [[nodiscard]] HResult getVersion(char* out12) const;
    [[nodiscard]] HResult getTagHash(char* out36) const;
    [[nodiscard]] std::uint8_t* getTags() const { return m_tags; }
    [[nodiscard]] std::uint32_t getTagsSize() const { return m_tagSize; }
    [[nodiscard]] bool hostBigEndian() const { return m_hostBig; }
    [[nodiscard]] const char* name() const { return m_name; }
    [[nodiscard]] const char* version() const { return m_version; }
    [[nodiscard]] const char* hash() const { return m_hash; }

    // Builds the 88-byte header at the start of image; the tag area follows it.
    // ownTags: the caller copied this root's whole tag block there unchanged
    // (before any conversion), so its identity is the root's own hash
    // without comparing the block again.
    [[nodiscard]] HResult writeImageHeader(void* image, std::uint32_t tagSize, std::uint32_t dataSize,
                                           std::uint32_t byteOrder, bool ownTags = false) const;

    struct CheckedImage {
        std::uint8_t* tags = nullptr;
        std::uint32_t tagSize = 0;
        std::uint8_t* data = nullptr;
        std::uint32_t dataSize = 0;
        std::uint32_t byteOrder = 0;
        bool sameLayout = false;
        // The tag block is byte for byte the knownTags given (and was not
        // walked again).
        bool knownTags = false;
    };
    // Reads, checks and converts (in place) a root image offered for import.
    // Nothing is changed when the image is refused. A host-order image whose
    // tag block is byte for byte knownTags (knownTagSize bytes, a block an
    // earlier image of knownDataSize data bytes passed the checks with) and
    // whose data size is the same is not walked tag by tag again.
    [[nodiscard]] HResult checkImage(void* image, std::uint32_t length, CheckedImage* out,
                                     const std::uint8_t* knownTags = nullptr, std::uint32_t knownTagSize = 0,
                                     std::uint64_t knownDataSize = 0) const;
    // The data area of a filter image of this root's layout.
    [[nodiscard]] HResult checkFilterImage(const void* image, std::uint32_t length, const std::uint8_t** data,
                                           std::uint32_t* dataSize) const;

private:
    bool m_owned = false;
    char m_name[NAME_SIZE] = {};
    char m_version[VERSION_SIZE] = {};
    char m_hash[HASH_SIZE] = {};
    std::uint8_t* m_tags = nullptr;
    std::uint32_t m_tagSize = 0;
    bool m_hostBig = false;
};

// The 88-byte header of a root image: name, version and hash text as the
// root holds them, the sizes, and the byte order the image is written in
// (bigEndian); swapSizes: the sizes go in the other order than the host's.
void writeRootImageHeader(void* image, const char* name24, const char* version, const char* hash36,
                          std::uint32_t tagSize, std::uint32_t dataSize, bool bigEndian, bool swapSizes);
// True when an image written in byteOrder needs its numbers converted from
// the host's order.
[[nodiscard]] bool imageOrderIsForeign(std::uint32_t byteOrder);

[[nodiscard]] HResult writeCollectionTag(void* place, const char* name, std::uint32_t parameterTagSize,
                                         std::uint32_t subTagSize, std::uint32_t dataOffset,
                                         std::uint32_t elementSize, std::uint32_t arraySize);
[[nodiscard]] HResult writeParameterTag(void* place, const char* name, std::uint32_t elementSize,
                                        std::uint32_t arraySize, std::uint32_t type);

[[nodiscard]] HResult readImageHeader(ImageHeader* copy, std::uint32_t* byteOrder, const void* image,
                                      std::uint32_t length);
[[nodiscard]] HResult readCollectionTag(CollectionTag* copy, const void* bytes, std::uint32_t length, bool convert);
[[nodiscard]] HResult readParameterTag(ParameterTag* copy, const void* bytes, std::uint32_t length, bool convert);

// Checks the tag block at offset (marks, lengths, sizes and, with a data area,
// that every element lies inside it). Tags must be in host order.
[[nodiscard]] HResult validateTagBlock(const std::uint8_t* tags, std::uint32_t tagSize, std::uint32_t offset,
                                       std::uint64_t dataSize);

[[nodiscard]] HResult convertImageToForeign(std::uint8_t* tags, std::uint32_t tagSize, std::uint8_t* data,
                                            std::uint32_t dataSize, std::uint32_t byteOrder);
[[nodiscard]] HResult convertImageToNative(std::uint8_t* tags, std::uint32_t tagSize, std::uint8_t* data,
                                           std::uint32_t dataSize, std::uint32_t byteOrder);

[[nodiscard]] const CollectionTag* collectionTagAt(const std::uint8_t* tags, std::uint32_t offset);
[[nodiscard]] const ParameterTag* parameterTagAt(const std::uint8_t* tags, std::uint32_t offset);
[[nodiscard]] HResult collectionBlockSize(std::uint32_t* out, const std::uint8_t* tags, std::uint32_t offset);
[[nodiscard]] bool sameTagsBehind(const std::uint8_t* tags, std::uint32_t offset, const void* other,
                                  std::uint32_t length);

// MD5 of bytes as 32 lowercase hex digits (text36 is zero-filled behind them).
void hashToText(char* text36, const void* bytes, std::uint32_t length);

void initFieldImageHeader(FieldImageHeader* header);
void initRootRecordHeader(RootRecordHeader* header);
[[nodiscard]] HResult setFieldImageByteOrder(FieldImageHeader* header, std::uint32_t byteOrder);
[[nodiscard]] HResult setRootRecordByteOrder(RootRecordHeader* header, std::uint32_t byteOrder);
[[nodiscard]] HResult readFieldImageHeader(FieldImageHeader* copy, std::uint32_t* byteOrder, const void* bytes,
                                           std::uint32_t length);
[[nodiscard]] HResult readRootRecordHeader(RootRecordHeader* copy, const void* bytes, std::uint32_t length,
                                           std::uint32_t byteOrder);
[[nodiscard]] HResult findRootRecord(const std::uint8_t** record, RootRecordHeader* headerCopy, const void* fieldImage,
                                     std::uint32_t length, std::uint32_t maxRecords, const char* rootName,
                                     std::uint32_t byteOrder);

}  // namespace MMS
