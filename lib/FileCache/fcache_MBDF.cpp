/*
 * Reads, holds and writes a container file made of a top block, a list of data blocks and an end
 * block. A process-wide table of factories picks the class for a block by its kind. Loading fills
 * local objects and swaps them in after the last step has succeeded; saving writes a temporary
 * file and then lets it replace the target. Blocks may be held without their bodies: m_path and an
 * entry's sourceOffset together say where the stored bytes are, so loadBody and save can fetch
 * them later, and the two must change together.
 */
#include "fcache_MBDF.h"

#include "fcache_FileAccessor.h"
#include "fcache_MBDFFileBlock.h"
#include "fsw.h"
#include "hlib_debug.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace FILECACHE {

namespace {

// The table holds plain pointers and does not own the factories. A factory is used after the lock
// is released, so a registered one must outlive the loads that may look it up.
struct FcacheFactoryRegistry {
    std::mutex mutex;
    std::map<std::string, IMBDFBlockFactory*> factories;
};

// A function-local static is built on first use, so a registration made while another source
// file's globals are being constructed still finds a ready table.
FcacheFactoryRegistry& fcacheRegistry() {
    static FcacheFactoryRegistry registry;
    return registry;
}

MBDFBlockFactory<MBDFTopBlock> g_fcacheTopFactory;
MBDFBlockFactory<MBDFEndBlock> g_fcacheEndFactory;

// A null flag means the operation cannot be aborted. The acquire load pairs with a release store
// by the thread that raises the flag.
bool fcacheAborted(const AbortFlag* abortFlag) {
    return abortFlag != nullptr && abortFlag->load(std::memory_order_acquire) != 0;
}

// Suffix of the temporary file a save writes before it replaces the target.
constexpr const char* kFcacheSaveSuffix = ".saving";

// Copies the stored bytes of one block from the container file it was loaded
// from. The header found there must be the one in memory.
HResult fcacheCopyStoredBlock(FileAccessor* source, std::uint64_t sourceSize, std::uint64_t offset,
                              const MBDFAbstractBlock& block, FileAccessor* out) {
    const std::uint64_t stored = block.getStoredSize();
    // The offset is compared first so that the subtraction cannot wrap, as offset + stored could.
    // With a source of 120 bytes, offset 100 and 36 stored bytes, 20 are left and the block is
    // refused.
    if (offset > sourceSize || sourceSize - offset < stored) {
        return FCACHE_E_FORMAT;
    }
    if (hlib_failed(source->seek(kSeekBegin, static_cast<std::int64_t>(offset)))) {
        return FCACHE_E_ACCESS;
    }
    std::uint8_t header[kBlockHeaderSize];
    std::uint32_t count = 0;
    if (hlib_failed(source->read(header, sizeof header, &count))) {
        return FCACHE_E_ACCESS;
    }
    // Catches a source file that was replaced or changed since the load: other bytes at this
    // offset would otherwise be copied as this block. The comparison covers the header, not the
    // bytes after it.
    if (count != sizeof header || std::memcmp(header, block.getRawHeader(), sizeof header) != 0) {
        return FCACHE_E_FORMAT;
    }
    if (hlib_failed(out->write(header, sizeof header, &count)) || count != sizeof header) {
        return FCACHE_E_ACCESS;
    }
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[65536]);
    if (!buffer) {
        return FCACHE_E_MEMORY;
    }
    // The header is already written, so the rest follows in pieces: 70000 remaining bytes go as
    // 65536 and then 4464.
    std::uint64_t left = stored - sizeof header;
    while (left > 0) {
        const std::uint32_t chunk = left > 65536 ? 65536u : static_cast<std::uint32_t>(left);
        const HResult r = source->read(buffer.get(), chunk, &count);
        if (hlib_failed(r)) {
            return FCACHE_E_ACCESS;
        }
        // A short read is fine, since just the bytes received are written and subtracted. Zero
        // bytes means the file ended inside the block; without this test the loop would not end.
        if (count == 0) {
            return FCACHE_E_FORMAT;
        }
        std::uint32_t written = 0;
        if (hlib_failed(out->write(buffer.get(), count, &written)) || written != count) {
            return FCACHE_E_ACCESS;
        }
        left -= count;
    }
    return FCACHE_OK;
}

}  // namespace

// Runs for each container built with it, which is harmless because registering a known kind again
// changes nothing.
MBDF::MBDF() {
    (void)registerBlockFactory("#HALVEX MBDF", &g_fcacheTopFactory);
    (void)registerBlockFactory("#END", &g_fcacheEndFactory);
}

MBDF::~MBDF() { deleteBlocks(); }

// The container owns its blocks through raw pointers, so pointers and iterators obtained earlier
// are dead after this call.
void MBDF::deleteBlocks() {
    for (auto& entry : m_blocks) {
        delete entry.block;
    }
    m_blocks.clear();
}

HResult MBDF::registerBlockFactory(const char* kind, IMBDFBlockFactory* factory) {
    if (kind == nullptr || kind[0] == '\0' || factory == nullptr) {
        return FCACHE_E_FAIL;
    }
    auto& registry = fcacheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // emplace keeps an existing entry: the first factory registered for a kind stays in use, and a
    // later one is ignored although the result is still FCACHE_OK.
    registry.factories.emplace(std::string(kind), factory);
    return FCACHE_OK;
}

// Gives null for an unknown kind. loadInto and loadBody then fall back to a plain
// MBDFAbstractBlock, so a file with unfamiliar kinds can still be read.
IMBDFBlockFactory* MBDF::findBlockFactory(const std::string& kind) {
    auto& registry = fcacheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto it = registry.factories.find(kind);
    return it == registry.factories.end() ? nullptr : it->second;
}

// save refuses a container that fails this test. An empty block list passes as long as the top and
// end blocks are valid.
bool MBDF::isValid() const {
    if (!m_top.isValid() || !m_end.isValid()) {
        return false;
    }
    for (const auto& entry : m_blocks) {
        if (!entry.block->isValid()) {
            return false;
        }
    }
    return true;
}

// The old blocks are gone even when the top block's setup fails. As in clear, m_path stays, so
// reload can still go back to the file last loaded or saved.
HResult MBDF::create(const char* type, const char* family, std::uint32_t version, const std::uint8_t* id,
                     std::size_t idSize) {
    deleteBlocks();
    const HResult r = m_top.setup(type, family, version, id, idSize);
    m_end.setup();
    return hlib_failed(r) ? FCACHE_E_FAIL : FCACHE_OK;
}

void MBDF::clear() {
    m_top.clear();
    m_end.clear();
    deleteBlocks();
}

// The end iterator yields the shared null block instead of a null pointer, so callers test
// isNull(). The result is not theirs to delete.
MBDFAbstractBlock* MBDF::getBlock(iterator it) const {
    if (it == m_blocks.end()) {
        return &MBDFNullBlock::instance();
    }
    return it->block;
}

// Takes over created: it ends up in the list, or is deleted when the copy fails. A position of
// npos or past the last block appends.
HResult MBDF::insertCopy(std::size_t position, MBDFAbstractBlock* created, const MBDFAbstractBlock& source) {
    if (created == nullptr) {
        H_DBGBRK();
        return FCACHE_E_FAIL;
    }
    if (hlib_failed(created->copyFrom(source, true))) {
        delete created;
        return FCACHE_E_FAIL;
    }
    created->copyDetailsFrom(source);
    // The copy has no stored bytes in the file at m_path. With kNoSource, openAt refuses it, and a
    // save that needs its missing body returns FCACHE_E_NO_CONTENT.
    const Entry entry{created, kNoSource};
    if (position == npos || position >= m_blocks.size()) {
        m_blocks.push_back(entry);
    } else {
        m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(position), entry);
    }
    return FCACHE_OK;
}

// Adds up stored sizes in list order: after a top block of 200 bytes and blocks of 50 and 80, the
// third block is at 330. The end iterator gives the offset behind the last block. This can differ
// from sourceOffset, which is the block's place in the file at m_path, once blocks have been
// inserted.
std::uint64_t MBDF::getOffset(iterator it) const {
    std::uint64_t offset = m_top.getStoredSize();
    for (auto i = m_blocks.begin(); i != it && i != m_blocks.end(); ++i) {
        offset += i->block->getStoredSize();
    }
    return offset;
}

// Leaves the accessor at the first byte of the block's header. Whatever the accessor had open
// before is closed, and it is closed again if opening or seeking fails.
HResult MBDF::openAt(FileAccessor* accessor, iterator it) const {
    if (accessor == nullptr) {
        return FCACHE_E_ARGUMENT;
    }
    if (it == m_blocks.end()) {
        return FCACHE_E_FORMAT;
    }
    if (m_path.empty() || it->sourceOffset == kNoSource) {
        return FCACHE_E_ACCESS;
    }
    if (accessor->isOpen()) {
        (void)accessor->close();
    }
    if (hlib_failed(accessor->open(m_path.c_str(), kModeReadOnly)) ||
        hlib_failed(accessor->seek(kSeekBegin, static_cast<std::int64_t>(it->sourceOffset)))) {
        if (accessor->isOpen()) {
            (void)accessor->close();
        }
        return FCACHE_E_ACCESS;
    }
    return FCACHE_OK;
}

// An accessor that is already open is only repositioned, without a check of which file it has
// open, so the caller must have opened it on m_path, for instance through openAt. Unlike openAt, a
// failed seek leaves it open.
HResult MBDF::seekTo(FileAccessor* accessor, iterator it) const {
    if (accessor == nullptr || !accessor->isOpen()) {
        return openAt(accessor, it);
    }
    if (it == m_blocks.end()) {
        return FCACHE_E_FORMAT;
    }
    if (m_path.empty() || it->sourceOffset == kNoSource ||
        hlib_failed(accessor->seek(kSeekBegin, static_cast<std::int64_t>(it->sourceOffset)))) {
        return FCACHE_E_ACCESS;
    }
    return FCACHE_OK;
}

HResult MBDF::loadBody(iterator it, FileAccessor* accessor) {
    if (it == m_blocks.end()) {
        return FCACHE_E_FORMAT;
    }
    MBDFAbstractBlock* block = it->block;
    if (block->getBodySize(false) == 0) {
        return block->releaseBody();
    }
    FileAccessor own;
    // A caller's accessor spares a second one, but openAt closes and reopens it, so its former
    // file and position are lost.
    FileAccessor* acc = accessor != nullptr ? accessor : &own;
    HResult r = openAt(acc, it);
    if (hlib_failed(r)) {
        return r;
    }
    // Read into a fresh block of the same kind so that a failure leaves the
    // block in the container untouched.
    IMBDFBlockFactory* factory = findBlockFactory(block->getFullKind());
    std::unique_ptr<MBDFAbstractBlock> fresh(factory != nullptr ? factory->create()
                                                                : new (std::nothrow) MBDFAbstractBlock());
    if (!fresh) {
        H_DBGBRK();
        return FCACHE_E_MEMORY;
    }
    r = fresh->read(acc, true);
    if (hlib_failed(r)) {
        return r;
    }
    // The file may have changed since the load, so the fresh block must match the one in memory in
    // its header and header data before its body is accepted. The raw headers are compared first,
    // and a difference there ends the test before header data is touched.
    const std::uint32_t size1 = block->getHeaderDataSize(false);
    if (std::memcmp(fresh->getRawHeader(), block->getRawHeader(), kBlockHeaderSize) != 0 ||
        (size1 != 0 && (block->getHeaderData() == nullptr ||
                        std::memcmp(fresh->getHeaderData(), block->getHeaderData(), size1) != 0))) {
        return FCACHE_E_FORMAT;
    }
    // Swapping contents keeps the block object itself, so pointers to it stay valid; the former
    // contents go away with fresh.
    block->swapContents(*fresh);
    return FCACHE_OK;
}

// A block without its body can still be saved as long as m_path and its sourceOffset lead to the
// matching stored block, because saveTo copies it from there.
HResult MBDF::releaseBody(iterator it) {
    if (it == m_blocks.end()) {
        return FCACHE_E_FAIL;
    }
    return it->block->releaseBody();
}

bool MBDF::isType(const char* text) const { return text != nullptr && m_top.getSubName() == text; }

bool MBDF::isFamily(const char* text) const { return text != nullptr && m_top.getFamily() == text; }

std::string MBDF::getFamily() const { return m_top.getFamily(); }

std::uint32_t MBDF::getVersion() const { return m_top.getVersion(); }

const std::uint8_t* MBDF::getId() const { return m_top.getId(); }

// Loads without bodies, so bodies held in memory before are dropped on success. If the load fails,
// the present contents stay.
HResult MBDF::reload() {
    if (m_path.empty()) {
        return FCACHE_E_FAIL;
    }
    const std::string path = m_path;
    return load(path.c_str(), false, nullptr, nullptr);
}

// Touches just the objects passed in, not the container's own. On failure blocks may hold some
// already read, which the caller must delete. The observer must not be null; load puts in a dummy
// for that.
HResult MBDF::loadInto(const char* path, bool withBodies, const AbortFlag* abortFlag, IMBDFObserver* observer,
                       MBDFTopBlock* top, BlockList* blocks, MBDFEndBlock* endBlock) {
    FileAccessor acc;
    if (hlib_failed(acc.open(path, kModeReadOnly))) {
        return FCACHE_E_ACCESS;
    }
    std::uint64_t fileSize = 0;
    // Progress is reported in 32-bit numbers, so a file whose size does not fit is refused here
    // and the later casts of position lose nothing.
    if (hlib_failed(acc.getSize(&fileSize)) || fileSize > 0xFFFFFFFFu) {
        return FCACHE_E_ACCESS;
    }
    const auto total = static_cast<std::uint32_t>(fileSize);
    if (hlib_failed(acc.seek(kSeekBegin, 0))) {
        return FCACHE_E_ACCESS;
    }
    if (fcacheAborted(abortFlag)) {
        // The last argument is true for the closing "Aborted." or "Finished." report and false for
        // the steps before. Other failures send no closing report; load passes them to onError.
        observer->onProgress(0, 0, total, path, "Aborted.", true);
        return FCACHE_E_ABORTED;
    }
    observer->onProgress(0, 0, total, path, "Reading top block...", false);
    HResult r = top->read(&acc, true);
    if (hlib_failed(r)) {
        return r;
    }
    if (!top->isValid()) {
        return FCACHE_E_FORMAT;
    }
    std::uint64_t position = acc.tell();
    // A file that runs out without an "#END" header also leaves the loop, and reading the end
    // block then decides the result.
    while (position < fileSize) {
        if (fcacheAborted(abortFlag)) {
            observer->onProgress(0, static_cast<std::uint32_t>(position), total, path, "Aborted.", true);
            return FCACHE_E_ABORTED;
        }
        observer->onProgress(0, static_cast<std::uint32_t>(position), total, path, "Reading data blocks...", false);
        // Peek at the header to learn the kind.
        std::uint8_t header[kBlockHeaderSize];
        std::uint32_t count = 0;
        if (hlib_failed(acc.read(header, sizeof header, &count))) {
            return FCACHE_E_ACCESS;
        }
        if (count != sizeof header || header[0] == 0) {
            return FCACHE_E_FORMAT;
        }
        // Goes back to the header, because the block's read consumes it again. This also serves
        // the "#END" case, where the end block is read from this same position.
        if (hlib_failed(acc.seek(kSeekBegin, static_cast<std::int64_t>(position)))) {
            return FCACHE_E_ACCESS;
        }
        // A name that fills the whole name area has no closing NUL, hence the bound. "#FILE"
        // followed by a zero byte gives length 5.
        std::size_t kindLength = 0;
        while (kindLength < kBlockNameAreaSize && header[kindLength] != 0) {
            ++kindLength;
        }
        const std::string kind(reinterpret_cast<const char*>(header), kindLength);
        if (kind == "#END") {
            break;
        }
        IMBDFBlockFactory* factory = findBlockFactory(kind);
        std::unique_ptr<MBDFAbstractBlock> block(factory != nullptr ? factory->create()
                                                                    : new (std::nothrow) MBDFAbstractBlock());
        if (!block) {
            H_DBGBRK();
            return FCACHE_E_MEMORY;
        }
        r = block->read(&acc, withBodies);
        if (hlib_failed(r)) {
            return r;
        }
        if (!block->isValid()) {
            return FCACHE_E_FORMAT;
        }
        // Ownership passes to the list. position is the start of the block's header, the place
        // openAt and saveTo later seek to.
        blocks->push_back(Entry{block.release(), position});
        // The next header is expected here, so a block's read must leave the accessor behind the
        // whole stored block, even when the body was not wanted.
        const std::uint64_t next = acc.tell();
        if (next <= position) {
            return FCACHE_E_FORMAT;  // cannot happen: a block is at least 36 bytes
        }
        position = next;
    }
    if (fcacheAborted(abortFlag)) {
        observer->onProgress(0, static_cast<std::uint32_t>(position), total, path, "Aborted.", true);
        return FCACHE_E_ABORTED;
    }
    observer->onProgress(0, static_cast<std::uint32_t>(position), total, path, "Reading end block...", false);
    r = endBlock->read(&acc, true);
    if (hlib_failed(r)) {
        return r;
    }
    if (!endBlock->isValid()) {
        return FCACHE_E_FORMAT;
    }
    observer->onProgress(0, total, total, path, "Finished.", true);
    return FCACHE_OK;
}

// The container changes only after the whole file has been read; on any error or abort its blocks,
// top, end and path are as before.
HResult MBDF::load(const char* path, bool withBodies, const AbortFlag* abortFlag, IMBDFObserver* observer) {
    if (path == nullptr) {
        return FCACHE_E_FAIL;
    }
    DummyMBDFObserver dummy;
    IMBDFObserver* obs = observer != nullptr ? observer : &dummy;
    const std::string pathText(path);

    MBDFTopBlock top;
    BlockList blocks;
    MBDFEndBlock endBlock;
    const HResult r = loadInto(pathText.c_str(), withBodies, abortFlag, obs, &top, &blocks, &endBlock);
    if (hlib_failed(r)) {
        for (auto& entry : blocks) {
            delete entry.block;
        }
        // An abort has already been reported through onProgress, so it is not reported as an error
        // too.
        if (r != FCACHE_E_ABORTED) {
            obs->onError(0, pathText.c_str(), r);
        }
        return r;
    }
    // The old blocks are deleted first, so the swap leaves the local list empty and nothing in it
    // needs deleting.
    deleteBlocks();
    m_blocks.swap(blocks);
    m_top.swapContents(top);
    m_end.swapContents(endBlock);
    m_path = pathText;
    return FCACHE_OK;
}

// offsets must already have one element per block, since it is filled by index. The steps count
// the top block, the data blocks and the end block: three blocks make a total of 5, with the top
// at 0, the blocks at 1 to 3 and the end at 4. Step 5 is reported by save.
HResult MBDF::saveTo(FileAccessor* out, const char* path, const AbortFlag* abortFlag, IMBDFObserver* observer,
                     std::vector<std::uint64_t>* offsets) {
    const std::size_t count = m_blocks.size();
    const auto total = static_cast<std::uint32_t>(count + 2);
    if (fcacheAborted(abortFlag)) {
        observer->onProgress(1, 0, total, path, "Aborted.", true);
        return FCACHE_E_ABORTED;
    }
    observer->onProgress(1, 0, total, path, "Writing top block...", false);
    HResult r = m_top.write(out);
    if (hlib_failed(r)) {
        return r;
    }
    FileAccessor source;
    std::uint64_t sourceSize = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto current = static_cast<std::uint32_t>(i + 1);
        if (fcacheAborted(abortFlag)) {
            observer->onProgress(1, current, total, path, "Aborted.", true);
            return FCACHE_E_ABORTED;
        }
        observer->onProgress(1, current, total, path, "Writing data blocks...", false);
        // The output position is noted before the block is written and becomes its sourceOffset if
        // the save succeeds.
        const Entry& entry = m_blocks[i];
        (*offsets)[i] = out->tell();
        MBDFAbstractBlock* block = entry.block;
        if (block->getBodySize(false) != 0 && block->getBody() == nullptr && !block->canWriteWithoutBody()) {
            // Read without its body: copy the stored bytes from the file the
            // block came from.
            if (m_path.empty() || entry.sourceOffset == kNoSource) {
                return FCACHE_E_NO_CONTENT;
            }
            // Opened for the first block that needs it and then reused. It may be the very file
            // being saved: the output goes to a temporary file, so the old bytes stay readable
            // until the commit.
            if (!source.isOpen()) {
                if (hlib_failed(source.open(m_path.c_str(), kModeReadOnly)) ||
                    hlib_failed(source.getSize(&sourceSize))) {
                    return FCACHE_E_ACCESS;
                }
            }
            r = fcacheCopyStoredBlock(&source, sourceSize, entry.sourceOffset, *block, out);
        } else {
            r = block->write(out);
        }
        if (hlib_failed(r)) {
            return r;
        }
    }
    if (fcacheAborted(abortFlag)) {
        observer->onProgress(1, total - 1, total, path, "Aborted.", true);
        return FCACHE_E_ABORTED;
    }
    observer->onProgress(1, total - 1, total, path, "Writing end block...", false);
    return m_end.write(out);
}

HResult MBDF::save(const char* path, const AbortFlag* abortFlag, IMBDFObserver* observer) {
    DummyMBDFObserver dummy;
    IMBDFObserver* obs = observer != nullptr ? observer : &dummy;
    // Checked before any file is touched, so an invalid container leaves an existing target alone.
    // A null path gets no onError call, as there is no path to report.
    if (path == nullptr || !isValid()) {
        if (path != nullptr) {
            obs->onError(1, path, FCACHE_E_FAIL);
        }
        return FCACHE_E_FAIL;
    }
    const std::string pathText(path);
    std::string temp;
    std::vector<std::uint64_t> offsets(m_blocks.size(), kNoSource);

    HResult r = FCACHE_OK;
    {
        FileAccessor out;
        // What an earlier save of this file left when it died: a new save
        // never takes it over (its name is new), so it goes here.
        (void)fsw_removeTemporaries((pathText + ".").c_str(), kFcacheSaveSuffix);
        if (hlib_failed(out.createTemporary((pathText + ".").c_str(), kFcacheSaveSuffix, &temp))) {
            r = FCACHE_E_ACCESS;
        } else {
            r = saveTo(&out, pathText.c_str(), abortFlag, obs, &offsets);
            // Private while it is written; once complete: the mode of the
            // file it replaces (or a new file's), its content on the disk
            // before the name points at it, renamed while still open (its
            // writer's lock keeps another save's sweep of leftovers off it),
            // the rename flushed (a failed folder flush is not a failed
            // save: the new file is in place).
            if (hlib_failed(r)) {
                (void)out.close();
            } else if (hlib_failed(out.commitTemporary(temp.c_str(), pathText.c_str()))) {
                r = FCACHE_E_ACCESS;
            }
        }
    }
    if (hlib_failed(r)) {
        // temp is still empty if no temporary file was made, and then there is nothing to remove.
        // The block above has ended, so out is already destroyed at this point.
        if (!temp.empty()) {
            (void)remove(temp.c_str(), false);
        }
        if (r != FCACHE_E_ABORTED) {
            obs->onError(1, pathText.c_str(), r);
        }
        return r;
    }
    // Path and offsets switch to the new file together, and only once it is in place. After a
    // failed save the old pair still leads to the old file.
    m_path = pathText;
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        m_blocks[i].sourceOffset = offsets[i];
    }
    const auto total = static_cast<std::uint32_t>(m_blocks.size() + 2);
    obs->onProgress(1, total, total, pathText.c_str(), "Finshed.", true);
    return FCACHE_OK;
}

// Null for the end iterator, for another kind, and for a "#FILE" block that is not an
// MBDFFileBlock, such as one read as a plain block because no factory was registered. The
// container keeps ownership.
MBDFFileBlock* toFileBlock(const MBDF& container, MBDF::iterator it) {
    MBDFAbstractBlock* block = container.getBlock(it);
    if (block->isNull() || block->getKind() != "#FILE") {
        return nullptr;
    }
    return dynamic_cast<MBDFFileBlock*>(block);
}

}  // namespace FILECACHE
