/*
 * Saves the memory images of the fields of one backup kind to a container file and restores them
 * from it. initialize must come first: it sets the kind, the collection and the per-field vectors,
 * which share the field index. writeFile captures snapshots, turns them into field and layout
 * blocks, then saves. readFile and checkFile share readOrCheck, which stages the images in local
 * vectors; these then go to applyStaged at once or are kept in m_checked until applyChecked passes
 * them there. Until applyStaged runs, no field has been written.
 */
#include "mmsf_BackupFile.h"

#include "fcache_MBDF.h"
#include "fsw.h"
#include "hlib_debug.h"
#include "mms_Field.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MemoryLayout.h"

#include <cstring>
#include <map>
#include <set>
#include <utility>

namespace MMSFUNC {

namespace {

// Of the four codes, kBackupLayout is the one that comes together with m_layoutReport.refused set
// to true.
constexpr HResult kBackupFail = 0x80000000u;
constexpr HResult kBackupInvalid = 0x80000005u;
constexpr HResult kBackupWrongType = 0x80000009u;
constexpr HResult kBackupLayout = 0x8000000cu;

// The null test must come first, because comparing a std::string with a null char pointer is
// undefined.
bool mmsfSameText(const char* a, const std::string& b)
{
    return a != nullptr && b == a;
}

}  // namespace

BackupFile::BackupFile()
{
    (void)registerFieldBlockFactory();
    (void)registerLayoutBlockFactory();
}

HResult BackupFile::initialize(std::int32_t kind, const FieldCollection* fields, const char* folder)
{
    // Tested before any member is assigned, so a refused call keeps the earlier setup.
    if (kind == 0) {
        return kBackupFail;
    }
    m_kind = kind;
    // Only the pointer is kept, so the collection must outlive the use of this object.
    m_fields = fields;
    m_folder = folder != nullptr ? folder : "";
    // One slot for each field of the collection, not just those of the kind, so that a field index
    // can be used directly. The count is fixed here; the later loops run to this size and not to
    // the collection's current count.
    m_snapshots.assign(fields != nullptr ? fields->getCount() : 0, FieldData());
    // An empty text means "not described yet", so a new initialize makes writeFile describe the
    // fields again.
    m_layouts.assign(m_snapshots.size(), std::string());
    if (!m_folder.empty()) {
        (void)fsw_makeDirTree(m_folder.c_str());
    }
    return 0;
}

std::string BackupFile::getPath(const char* fileName) const
{
    const std::string name = fileName != nullptr ? fileName : "";
    // With folder "bak" and name "a.dat" this gives "bak/a.dat"; with an empty folder it gives
    // "a.dat", without a leading slash.
    return m_folder.empty() ? name : m_folder + "/" + name;
}

const FieldData& BackupFile::getSnapshot(std::uint32_t index) const
{
    // Static, so the reference returned for an index out of range stays valid after the call.
    static const FieldData empty;
    return index < m_snapshots.size() ? m_snapshots[index] : empty;
}

HResult BackupFile::writeFile(const char* fileName)
{
    // Cleared before the first check, so every early return leaves it false.
    m_lastSaved = false;
    if (fileName == nullptr || m_fields == nullptr) {
        return kBackupFail;
    }
    // Failures are collected instead of returned at once, so the log names each field block that
    // could not be added before the write is given up.
    bool failed = false;
    const std::uint32_t count = static_cast<std::uint32_t>(m_snapshots.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        const FieldInfo* info = m_fields->getFieldInfo(i);
        // Fields of other kinds have their snapshots cleared, so after a write getSnapshot holds
        // no old image for them.
        if (info->backupKind == m_kind) {
            if (hlib_failed(m_snapshots[i].captureWhole(m_fields->getField(i), nullptr))) {
                failed = true;
            }
        } else {
            (void)m_snapshots[i].clear();
        }
    }
    std::uint8_t id[FILECACHE::MBDFTopBlock::kIdSize] = {};
    (void)os_generateUniqueId(id, static_cast<int>(sizeof(id)));
    FILECACHE::MBDF container;
    if (hlib_failed(container.create("Backup", "QZ", 0, id, sizeof(id)))) {
        failed = true;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const FieldInfo* info = m_fields->getFieldInfo(i);
        if (info->backupKind != m_kind) {
            continue;
        }
        const char* shortName = info->shortName != nullptr ? info->shortName : "";
        // A field whose image could not be exported is left out: an empty
        // block would make the whole container invalid and unwritable.
        MBDFMMSFieldBlock block;
        // The tests run from left to right: a block reaches the container only after it was filled
        // and found valid.
        if (hlib_failed(block.initFromSnapshot(shortName, m_snapshots[i])) || !block.isValid() ||
            hlib_failed(container.addBlock<MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, block))) {
            H_LOG("[E] BackupFile::writeFile - cannot add [%s] block!\n", shortName);
            failed = true;
        }
    }
    // The layout of each image, behind all of them: a reader that does not
    // know the block skips it, and the blocks before it are as they were.
    for (std::uint32_t i = 0; i < count && !failed; ++i) {
        const FieldInfo* info = m_fields->getFieldInfo(i);
        if (info->backupKind != m_kind) {
            continue;
        }
        // The text is made at the first write and reused by later ones until initialize empties
        // it.
        if (m_layouts[i].empty()) {
            MemoryLayout layout;
            if (hlib_succeeded(layout.describe(m_fields->getField(i), nullptr))) {
                m_layouts[i] = layout.toText();
            }
        }
        MemoryLayout layout;
        MBDFMMSLayoutBlock block;
        // The layout is parsed back from the stored text on the first write too, so each write
        // builds its block in the same way.
        if (hlib_failed(layout.parse(reinterpret_cast<const std::uint8_t*>(m_layouts[i].data()), m_layouts[i].size())) ||
            hlib_failed(block.initFromLayout(info->shortName != nullptr ? info->shortName : "", layout)) ||
            hlib_failed(container.addBlock<MBDFMMSLayoutBlock>(FILECACHE::MBDF::npos, block))) {
            H_LOG("[E] BackupFile::writeFile - cannot add the layout block!\n");
            failed = true;
        }
    }
    if (failed) {
        // A backup without the block of every field of its kind would restore
        // only part of the memory: it is not written at all.
        H_LOG("[E] BackupFile::writeFile - backup not written: a field of the kind is missing!\n");
        return kBackupFail;
    }
    const std::string path = getPath(fileName);
    if (hlib_failed(container.save(path.c_str(), nullptr, nullptr))) {
        return kBackupFail;
    }
    // Reached only when the save has succeeded.
    m_lastSaved = true;
    return 0;
}

HResult BackupFile::readFile(const char* fileName)
{
    return readOrCheck(fileName, true);
}

HResult BackupFile::checkFile(const char* fileName)
{
    return readOrCheck(fileName, false);
}

HResult BackupFile::applyChecked()
{
    if (m_checked.empty()) {
        return kBackupFail;
    }
    // The images are moved to locals before they are applied, so they are given up even if a field
    // refuses its image, and a second call without a new check fails.
    std::vector<FieldData> staged = std::move(m_checked);
    const std::vector<bool> found = std::move(m_checkedFound);
    // A moved-from vector has unspecified contents; clearing makes the emptiness test above
    // reliable next time.
    m_checked.clear();
    m_checkedFound.clear();
    return applyStaged(staged, found, m_checkedPath);
}

HResult BackupFile::applyStaged(std::vector<FieldData>& staged, const std::vector<bool>& found,
                                const std::string& path)
{
    bool failed = false;
    FittedValues outOfRange;
    // Bounded by m_snapshots as well, since initialize may have resized it after the check that
    // staged these images.
    for (std::uint32_t i = 0; i < staged.size() && i < found.size() && i < m_snapshots.size(); ++i) {
        if (!found[i]) {
            continue;
        }
        // A refusal does not end the loop: the remaining fields are still applied, so a failure
        // from here can leave part of the memory restored.
        if (hlib_failed(staged[i].applyWhole(m_fields->getField(i), nullptr, nullptr, 0, false, false, true))) {
            failed = true;
        }
        outOfRange += staged[i].lastFitted();
        m_snapshots[i] = staged[i];
    }
    // Only this count is set; what the check noted in the report about conversion stays. After
    // checkFile alone it is 0.
    m_layoutReport.valuesOutOfRange = outOfRange.total();
    logValuesOutOfRange(__FILE__, __LINE__, "BackupFile::readFile", "", "", m_origin.empty() ? path : m_origin,
                        outOfRange);
    return failed ? kBackupFail : 0;
}

HResult BackupFile::readOrCheck(const char* fileName, bool apply)
{
    // Done before the arguments are tested, so any new read or check, even a failing one, drops
    // the images kept by an earlier check.
    m_layoutReport = LayoutReport();
    m_checked.clear();
    m_checkedFound.clear();
    if (fileName == nullptr || m_fields == nullptr) {
        return kBackupFail;
    }
    FILECACHE::MBDF container;
    const std::string path = getPath(fileName);
    if (hlib_failed(container.load(path.c_str(), true, nullptr, nullptr))) {
        return kBackupFail;
    }
    // Tested before validity, so a container of another type answers kBackupWrongType even if it
    // is also invalid.
    if (!container.isType("Backup") || !container.isFamily("QZ")) {
        return kBackupWrongType;
    }
    if (!container.isValid()) {
        return kBackupInvalid;
    }
    // Every block is checked and staged before the memory is touched: a file
    // without the one block of every field of its kind, or with a block that
    // does not fit its field, changes nothing.
    const std::uint32_t count = static_cast<std::uint32_t>(m_snapshots.size());
    std::vector<FieldData> staged(count);
    std::vector<bool> found(count, false);
    // The layouts written beside the images (files of earlier builds have none).
    std::map<std::string, MemoryLayout> layouts;
    std::set<std::string> unreadable;
    // Layouts get a pass of their own because writeFile puts them behind the images, and each
    // image needs its layout when it is staged.
    for (auto it = container.begin(); it != container.end(); ++it) {
        const FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        if (block == nullptr || !isLayoutBlock(*block)) {
            continue;
        }
        MemoryLayout layout;
        if (block->getBody() == nullptr || hlib_failed(layout.parse(block->getBody(), block->getBodySize(false)))) {
            // One unreadable layout block is enough to refuse the image of that name, even if
            // another block of the same name could be read.
            unreadable.insert(block->getSubName());
        } else {
            layouts[block->getSubName()] = layout;
        }
    }
    for (auto it = container.begin(); it != container.end(); ++it) {
        const FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        if (block == nullptr || !isFieldBlock(*block)) {
            continue;
        }
        const std::string subName = block->getSubName();
        const std::uint64_t bodySize = block->getBodySize(false);
        for (std::uint32_t i = 0; i < count; ++i) {
            const FieldInfo* info = m_fields->getFieldInfo(i);
            // A block whose name matches no field of this kind is passed over without an error.
            if (info->backupKind != m_kind || !mmsfSameText(info->shortName, subName)) {
                continue;
            }
            MMS::Field* field = m_fields->getField(i);
            // found[i] catches a second block for the same field. The size limit protects the cast
            // below: 0x100000000 bytes would become 0.
            if (found[i] || field == nullptr || block->getBody() == nullptr || bodySize == 0 ||
                bodySize > 0xFFFFFFFFull) {
                H_LOG("[E] BackupFile::readFile - bad [%s] block!\n", subName.c_str());
                return kBackupFail;
            }
            const auto size = static_cast<std::uint32_t>(bodySize);
            // A layout that cannot be read, or does not describe its image,
            // leaves no safe way to read the image: the file is refused.
            const auto layout = layouts.find(subName);
            if (unreadable.count(subName) != 0 ||
                (layout != layouts.end() && !layout->second.describesImage(block->getBody(), size))) {
                H_LOG("[E] BackupFile::readFile - unreadable layout of [%s]!\n", subName.c_str());
                m_layoutReport.refused = true;
                return kBackupLayout;
            }
            // Written with another layout: the import takes every value by
            // its parameter's name; values the new ranges do not hold are
            // fitted in the image first.
            std::vector<std::uint8_t> image(block->getBody(), block->getBody() + size);
            MemoryLayout current;
            // An image without a layout block, or with one equal to the current layout, skips the
            // fitting and is staged as it was read.
            if (layout != layouts.end() && hlib_succeeded(current.describe(field, nullptr)) &&
                current != layout->second) {
                m_layoutReport.converted = true;
                // Fitting changes the copy, not the container's block, and the count adds up over
                // all fields of the file.
                m_layoutReport.valuesChanged += fitImageToLayout(image.data(), size, layout->second, current);
            }
            if (hlib_failed(staged[i].setDataWhole(field, nullptr, image.data(), size))) {
                H_LOG("[E] BackupFile::readFile - bad [%s] block!\n", subName.c_str());
                return kBackupFail;
            }
            found[i] = true;
        }
    }
    // If fields 0 and 3 are of the kind and only field 0 had a block, found[3] is still false and
    // the file is refused.
    for (std::uint32_t i = 0; i < count; ++i) {
        const FieldInfo* info = m_fields->getFieldInfo(i);
        if (info->backupKind == m_kind && !found[i]) {
            H_LOG("[E] BackupFile::readFile - no [%s] block!\n", info->shortName != nullptr ? info->shortName : "");
            return kBackupFail;
        }
    }
    if (!apply) {
        // All refusals have returned by now, so m_checked is filled only by a check that passed
        // completely.
        m_checked = std::move(staged);
        m_checkedFound = std::move(found);
        m_checkedPath = path;
        return 0;
    }
    return applyStaged(staged, found, path);
}

}  // namespace MMSFUNC
