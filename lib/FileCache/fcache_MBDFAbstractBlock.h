#pragma once

#include "fcache_result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

// Blocks of the block container format. Every block is a 36-byte header
// (24-byte name area, size1, size2, reserved word, big-endian), then size1
// bytes of header data and size2 bytes of body, each zero-padded to a
// multiple of 4. The kind text is the first K bytes of the name area up to
// the first zero byte (K = getKindLength(): 12 or 24), the sub-name bytes K
// to 23 up to the first zero byte.
//
// A block is used by one thread at a time; blocks have no locks.
namespace FILECACHE {

class FileAccessor;

constexpr std::size_t kBlockHeaderSize = 36;
constexpr std::size_t kBlockNameAreaSize = 24;
// Most header-data and body bytes one block may bring into memory from a file.
constexpr std::uint64_t kBlockReadLimit = 0xA00000;

// Base of every block kind; also the generic block that keeps a block of an
// unknown kind byte for byte (kind length 24, reserved word included).
class MBDFAbstractBlock {
public:
    MBDFAbstractBlock();
    virtual ~MBDFAbstractBlock();
    MBDFAbstractBlock(const MBDFAbstractBlock&) = delete;
    MBDFAbstractBlock& operator=(const MBDFAbstractBlock&) = delete;

    // Parses one block from memory; *consumed (may be null) receives the
    // bytes used. 0x80000001 null buffer or length 0; 0x80000003 when the
    // header, header data or body does not fit into length (block cleared);
    // 0x80000005 out of memory. Checks neither the size limit nor validity.
    [[nodiscard]] virtual HResult readFromBuffer(const void* buffer, std::size_t length, std::size_t* consumed);
    // Clears the block and copies the source's header. The header data and
    // body are always duplicated (each when the source holds it), with deep
    // true or false: two blocks never share a buffer.
    [[nodiscard]] virtual HResult copyFrom(const MBDFAbstractBlock& source, bool deep);
    // Replace the header data (size1) or the body (size2). Need a kind
    // (0x80000002 with a debug-break report); null data or size 0 leave the
    // field empty; 0x80000005 when memory runs out.
    [[nodiscard]] virtual HResult setHeaderData(const void* data, std::uint32_t size);
    [[nodiscard]] virtual HResult setBody(const void* data, std::uint32_t size);
    // Zeroes the 36-byte header and frees both buffers.
    virtual void clear();
    [[nodiscard]] virtual bool isNull() const;
    // Generic rule: the first byte of the name area is not 0.
    [[nodiscard]] virtual bool isValid() const;
    [[nodiscard]] virtual int getKindLength() const;
    // Frees the body; size2 stays. Answers 0.
    virtual HResult releaseBody();
    // Reads one block at the accessor's position. The block's end, computed
    // in 64 bits, must lie inside the file: else 0x80000003 and nothing past
    // the header is read. 0x80000004 no open file / read failed; 0x80000003
    // short read, size over kBlockReadLimit (size1, plus size2 with body),
    // or not valid afterwards; 0x80000005 out of memory. On failure the
    // block is left cleared.
    [[nodiscard]] virtual HResult read(FileAccessor* accessor, bool withBody);
    // Writes header, padded header data and padded body. 0x80000002 (with a
    // debug-break report) when not valid; 0x80000006 when size2 is not 0 and
    // the body is not held; 0x80000004 for any failed or short write.
    [[nodiscard]] virtual HResult write(FileAccessor* accessor);

    // Called by MBDF::addBlock after copyFrom: copies what a derived class
    // keeps beyond the stored bytes (the file block's base folder and level).
    virtual void copyDetailsFrom(const MBDFAbstractBlock& source);
    // True when write() can produce the body itself although it is not held
    // (the file block streaming its file from disk).
    [[nodiscard]] virtual bool canWriteWithoutBody() const;

    [[nodiscard]] std::string getKind() const;
    [[nodiscard]] std::string getSubName() const;
    // Kind text over all 24 bytes of the name area (how a container tells
    // the kind of a block it has not created yet).
    [[nodiscard]] std::string getFullKind() const;
    void setKind(const char* kind);
    void setSubName(const char* subName);
    [[nodiscard]] std::uint32_t getHeaderDataSize(bool aligned) const;
    [[nodiscard]] std::uint64_t getBodySize(bool aligned) const;
    [[nodiscard]] const std::uint8_t* getHeaderData() const { return m_headerData.get(); }
    [[nodiscard]] const std::uint8_t* getBody() const { return m_body.get(); }
    [[nodiscard]] std::uint64_t getStoredSize() const;
    // Valid, and size2 is 0 or the body is held.
    [[nodiscard]] bool hasBody() const;
    [[nodiscard]] std::uint32_t getReserved() const;
    // The 36 header bytes exactly as stored.
    [[nodiscard]] const std::uint8_t* getRawHeader() const { return m_header; }
    // Exchanges stored bytes and buffers with another block (no derived state).
    void swapContents(MBDFAbstractBlock& other) noexcept;

protected:
    void setBodySizeField(std::uint32_t size2);
    [[nodiscard]] HResult writeHeaderAndHeaderData(FileAccessor* accessor);
    // Replaces the body without the kind check of setBody (derived classes
    // that refuse setBody fill their body through this).
    [[nodiscard]] HResult storeBody(const void* data, std::uint32_t size);

private:
    [[nodiscard]] HResult readPadded(FileAccessor* accessor, std::uint32_t size,
                                     std::unique_ptr<std::uint8_t[]>* target);

    std::uint8_t m_header[kBlockHeaderSize];
    std::unique_ptr<std::uint8_t[]> m_headerData;
    std::unique_ptr<std::uint8_t[]> m_body;
};

// The block the container hands out for an iterator that points at no
// block: every operation is a no-op answering 0.
class MBDFNullBlock final : public MBDFAbstractBlock {
public:
    static MBDFNullBlock& instance();

    [[nodiscard]] HResult readFromBuffer(const void* buffer, std::size_t length, std::size_t* consumed) override;
    [[nodiscard]] HResult copyFrom(const MBDFAbstractBlock& source, bool deep) override;
    [[nodiscard]] HResult setHeaderData(const void* data, std::uint32_t size) override;
    [[nodiscard]] HResult setBody(const void* data, std::uint32_t size) override;
    void clear() override;
    [[nodiscard]] bool isNull() const override;
    HResult releaseBody() override;
    [[nodiscard]] HResult read(FileAccessor* accessor, bool withBody) override;
    [[nodiscard]] HResult write(FileAccessor* accessor) override;
};

// "#END": kind length 24, valid when the kind is exactly "#END" and size1
// and size2 are both 0.
class MBDFEndBlock : public MBDFAbstractBlock {
public:
    [[nodiscard]] bool isValid() const override;
    // Clears the block and writes the kind "#END".
    void setup();
};

// "#HALVEX MBDF": kind length 12, sub-name = container type, 36 bytes of
// header data: family text (16), version (4, big-endian), container id (16).
class MBDFTopBlock : public MBDFAbstractBlock {
public:
    static constexpr std::size_t kTopHeaderDataSize = 36;
    static constexpr std::size_t kIdSize = 16;

    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] int getKindLength() const override;
    // 0x80000001 for a null id or idSize outside 1 to 16 (block cleared).
    [[nodiscard]] HResult setup(const char* type, const char* family, std::uint32_t version,
                                const std::uint8_t* id, std::size_t idSize);
    // "", 0 and null while the block is not valid.
    [[nodiscard]] std::string getFamily() const;
    [[nodiscard]] std::uint32_t getVersion() const;
    [[nodiscard]] const std::uint8_t* getId() const;
};

// Creates blocks of one kind for the container's registry.
class IMBDFBlockFactory {
public:
    // A new block owned by the caller, or null when memory runs out.
    [[nodiscard]] virtual MBDFAbstractBlock* create() const = 0;
    virtual ~IMBDFBlockFactory() = default;
};

template <class T>
class MBDFBlockFactory final : public IMBDFBlockFactory {
public:
    [[nodiscard]] MBDFAbstractBlock* create() const override { return new (std::nothrow) T(); }
};

}  // namespace FILECACHE
