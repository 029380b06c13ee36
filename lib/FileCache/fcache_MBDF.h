#pragma once

#include "fcache_MBDFAbstractBlock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The block container: a top block, data blocks and an end block, stored one
// after the other with nothing before, between or after them. Every file the
// system writes from its memory or from a folder is one container.
//
// A container is used by one thread at a time. The abort byte is the only
// shared state: another thread may set it, and load and save look at it
// before each block.
namespace FILECACHE {

class FileAccessor;
class MBDFFileBlock;

// Progress and errors of container loads and saves, archive extraction.
// direction is 0 for reading and 1 for writing and extracting; path may be
// null. An operation ends with one finishing onProgress call (finished
// true): current equal to total after success, below total after an abort.
class IMBDFObserver {
public:
    virtual ~IMBDFObserver() = default;
    virtual void onProgress(int direction, std::uint32_t current, std::uint32_t total, const char* path,
                            const char* text, bool finished) = 0;
    virtual void onError(int direction, const char* path, HResult result) = 0;
};

class DummyMBDFObserver final : public IMBDFObserver {
public:
    void onProgress(int, std::uint32_t, std::uint32_t, const char*, const char*, bool) override {}
    void onError(int, const char*, HResult) override {}
};

// The abort byte of long file operations: set by another thread.
using AbortFlag = std::atomic<std::uint8_t>;

class MBDF {
public:
    struct Entry {
        MBDFAbstractBlock* block;
        // Where the block's stored bytes start in the file at the stored
        // path; kNoSource for blocks added by addBlock and not saved yet.
        std::uint64_t sourceOffset;
    };
    using BlockList = std::vector<Entry>;
    using iterator = BlockList::const_iterator;

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    static constexpr std::uint64_t kNoSource = static_cast<std::uint64_t>(-1);

    // Empty, not valid; registers the "#HALVEX MBDF" and "#END" factories.
    MBDF();
    virtual ~MBDF();
    MBDF(const MBDF&) = delete;
    MBDF& operator=(const MBDF&) = delete;

    // Top block, end block and every data block valid.
    [[nodiscard]] virtual bool isValid() const;
    // load of the stored path without bodies, abort flag or observer.
    [[nodiscard]] virtual HResult reload();
    // Reads a container. The file is parsed into new blocks that replace the
    // container's contents (and its stored path) only when the whole file
    // was read: a failed or aborted load leaves the container as it was.
    // Results: 0; 0x80000000 null path; 0x80000003 format error (also a
    // block whose end lies beyond the file or "#END" missing); 0x80000004
    // access; 0x80000005 memory; 0x80000007 aborted ("Aborted." reported).
    // Failures other than abort go to observer->onError(0, path, result).
    [[nodiscard]] virtual HResult load(const char* path, bool withBodies, const AbortFlag* abortFlag,
                                       IMBDFObserver* observer);
    // Writes the container to a temporary file beside path and renames it
    // over path only when everything was written; a failed or aborted save
    // leaves the previous file and the stored path as they were. Blocks
    // loaded without body are copied from the file they were loaded from.
    // Results: 0; 0x80000000 invalid container or null path; 0x80000004
    // access; 0x80000006 a block's body cannot be had; 0x80000007 aborted;
    // codes of the blocks' write. Failures other than abort go to
    // observer->onError(1, path, result).
    [[nodiscard]] virtual HResult save(const char* path, const AbortFlag* abortFlag, IMBDFObserver* observer);

    // Deletes every data block, sets up the top and end blocks. 0 or 0x80000000.
    [[nodiscard]] HResult create(const char* type, const char* family, std::uint32_t version,
                                 const std::uint8_t* id, std::size_t idSize);
    // Clears the top and end blocks and deletes every data block; the path stays.
    void clear();

    [[nodiscard]] iterator begin() const { return m_blocks.begin(); }
    [[nodiscard]] iterator end() const { return m_blocks.end(); }
    [[nodiscard]] std::size_t getBlockCount() const { return m_blocks.size(); }
    // The block at the iterator, or the null block for end().
    [[nodiscard]] MBDFAbstractBlock* getBlock(iterator it) const;

    // Inserts a deep copy of block (as a new T) before the data block with
    // index position, or appends it for npos or a position past the end.
    // The caller keeps block. 0, or 0x80000000 (with a debug-break report
    // when the new T cannot be created).
    template <class T>
    [[nodiscard]] HResult addBlock(std::size_t position, const MBDFAbstractBlock& block) {
        return insertCopy(position, new (std::nothrow) T(), block);
    }

    // Offset of the data block in the file this container writes: stored
    // size of the top block plus those of the data blocks before it (end()
    // gives the offset of the end block).
    [[nodiscard]] std::uint64_t getOffset(iterator it) const;
    // Opens the stored path read-only in accessor (closing what it held) and
    // seeks to the block. 0x80000001 null accessor, 0x80000003 null block,
    // 0x80000004 no stored path, block not in the file, open or seek failed.
    [[nodiscard]] HResult openAt(FileAccessor* accessor, iterator it) const;
    // Moves an accessor that openAt opened on this container's stored file to
    // another block of it, without opening the file again (many blocks read
    // one after another). Results as openAt; an accessor that is not open is
    // opened as openAt does.
    [[nodiscard]] HResult seekTo(FileAccessor* accessor, iterator it) const;
    // Reads the block again with its body from the stored file (own accessor
    // when accessor is null). A block whose size2 is 0 only has its body
    // released. 0x80000003 null block, or the stored block differs from the
    // one in memory; 0x80000004 no stored file position, open or seek failed.
    [[nodiscard]] HResult loadBody(iterator it, FileAccessor* accessor);
    // 0x80000000 for the null block.
    [[nodiscard]] HResult releaseBody(iterator it);

    [[nodiscard]] bool isType(const char* text) const;
    [[nodiscard]] bool isFamily(const char* text) const;
    [[nodiscard]] std::string getFamily() const;
    [[nodiscard]] std::uint32_t getVersion() const;
    [[nodiscard]] const std::uint8_t* getId() const;
    [[nodiscard]] static constexpr std::size_t getIdSize() { return MBDFTopBlock::kIdSize; }
    [[nodiscard]] MBDFTopBlock& getTopBlock() { return m_top; }
    [[nodiscard]] MBDFEndBlock& getEndBlock() { return m_end; }
    // Path of the file last loaded or saved successfully (empty until then).
    [[nodiscard]] const std::string& getPath() const { return m_path; }

    // Adds kind -> factory unless the kind is registered already (the first
    // registration stays). 0x80000000 for a null or empty kind or a null
    // factory. The factory must outlive every container (use a static
    // object). Safe to call from any thread.
    static HResult registerBlockFactory(const char* kind, IMBDFBlockFactory* factory);
    // The factory of a kind text, or null.
    [[nodiscard]] static IMBDFBlockFactory* findBlockFactory(const std::string& kind);

private:
    [[nodiscard]] HResult insertCopy(std::size_t position, MBDFAbstractBlock* created,
                                     const MBDFAbstractBlock& source);
    [[nodiscard]] HResult loadInto(const char* path, bool withBodies, const AbortFlag* abortFlag,
                                   IMBDFObserver* observer, MBDFTopBlock* top, BlockList* blocks,
                                   MBDFEndBlock* endBlock);
    [[nodiscard]] HResult saveTo(FileAccessor* out, const char* path, const AbortFlag* abortFlag,
                                 IMBDFObserver* observer, std::vector<std::uint64_t>* offsets);
    void deleteBlocks();

    MBDFTopBlock m_top;
    BlockList m_blocks;
    MBDFEndBlock m_end;
    std::string m_path;
};

// The data block at the iterator when its kind text is exactly "#FILE", else null.
[[nodiscard]] MBDFFileBlock* toFileBlock(const MBDF& container, MBDF::iterator it);

}  // namespace FILECACHE
