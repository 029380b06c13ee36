/*
 * Keeps the settings of scene fields as a "Preset" container on disk and in memory, and gives the
 * lists one front for such items. LibraryItem::create takes the implementation from the installed
 * maker, or the whole-field fallback, and later calls are forwarded to it. In the fallback, init
 * must come first; store builds a container from the live fields and writes it, while recallItem
 * goes the other way, reading the file first when no contents are cached. The file name and the
 * cached contents are separate state: releasing the contents keeps the name, so reload can bring
 * them back. The maker and the retry pause are process-wide atomics.
 */
#include "mmsf_LibraryItem.h"

#include "fcache_MBDF.h"
#include "mms_Field.h"
#include "mmsf_ChannelTypeNames.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldData.h"
#include "mmsf_Filter.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

namespace MMSFUNC {

namespace {

constexpr HResult kItemFail = 0x80000000u;
std::atomic<LibraryItemImplMaker> g_mmsfLibraryItemMaker{nullptr};

// Set by tests only; 0 keeps the 100 ms pause between save attempts.
std::atomic<int> g_mmsfSaveRetryPauseMs{0};

}  // namespace

// Takes effect at the next LibraryItem::create; items made before keep the implementation they
// have.
void setLibraryItemImplMaker(LibraryItemImplMaker maker)
{
    g_mmsfLibraryItemMaker.store(maker);
}

void setSaveRetryPauseForTests(int ms)
{
    g_mmsfSaveRetryPauseMs.store(ms);
}

int saveRetryPauseMs()
{
    // Read once into a local, so the value tested is the value returned even if another thread
    // sets it in between. A negative pause gives 100 ms as well.
    const int ms = g_mmsfSaveRetryPauseMs.load();
    return ms > 0 ? ms : 100;
}

// Twelve kinds and the end row make the 13 entries. Each short name is taken at the index equal to
// the row's kind id, so the two must change together; ids 12 and 13 have no row.
const LibraryChannelKind kLibraryChannelKinds[13] = {
    {kChannelTypeShortNames[1], 1, "InputChannel"}, {kChannelTypeShortNames[2], 2, "StInChannel"},
    {kChannelTypeShortNames[3], 3, "FxRtnChannel"}, {kChannelTypeShortNames[4], 4, "Group"},
    {kChannelTypeShortNames[5], 5, "Mix"},          {kChannelTypeShortNames[6], 6, "StMix"},
    {kChannelTypeShortNames[7], 7, "Stereo"},       {kChannelTypeShortNames[8], 8, "Mono"},
    {kChannelTypeShortNames[9], 9, "DCA"},          {kChannelTypeShortNames[10], 10, "FX"},
    {kChannelTypeShortNames[11], 11, "InsFX"},      {kChannelTypeShortNames[14], 14, "Matrix"},
    {nullptr, 0, nullptr},
};

const LibraryChannelKind* findLibraryChannelKind(std::int32_t kindId)
{
    // The row without a short name ends the search and is not compared itself, so id 0 finds
    // nothing although that row holds 0. A null short name higher up would hide the rows after it.
    for (const LibraryChannelKind* row = kLibraryChannelKinds; row->shortName != nullptr; ++row) {
        if (row->kindId == kindId) {
            return row;
        }
    }
    return nullptr;
}

const LibraryChannelKind* findLibraryChannelKind(const char* shortName)
{
    // strcmp must not be given a null pointer.
    if (shortName == nullptr) {
        return nullptr;
    }
    for (const LibraryChannelKind* row = kLibraryChannelKinds; row->shortName != nullptr; ++row) {
        if (std::strcmp(row->shortName, shortName) == 0) {
            return row;
        }
    }
    return nullptr;
}

std::string makeItemFileName()
{
    unsigned char id[16] = {};
    (void)os_generateUniqueId(id, 16);
    static const char kHex[] = "0123456789ABCDEF";
    std::string name;
    // High half first: the byte 0x3F gives "3F" (0x3F >> 4 is 3, 0x3F & 0xF is 15). Sixteen bytes
    // make 32 digits, 36 characters with the extension.
    for (unsigned char b : id) {
        name += kHex[b >> 4];
        name += kHex[b & 0xF];
    }
    return name + ".qzp";
}

bool isValidItemFileName(const std::string& name)
{
    // "." and ".." pass the character test below but name folders.
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (char c : name) {
        // Without the cast, a UTF-8 byte such as 0xC3 would be negative where char is signed and
        // would be refused as a control character.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || c == '"' || c == '*' || c == ':' || c == '<' || c == '>' || c == '?' || c == '|' || c == '/' ||
            c == '\\') {
            return false;
        }
    }
    return true;
}

WholeFieldLibraryItemImpl::WholeFieldLibraryItemImpl()
{
    (void)registerFieldBlockFactory();
}

// Defined here because m_contents can be destroyed only where MBDF is a complete type; the header
// just declares it.
WholeFieldLibraryItemImpl::~WholeFieldLibraryItemImpl() = default;

std::string WholeFieldLibraryItemImpl::fullPath() const
{
    // Folder "bank" and name "A.qzp" give "bank/A.qzp"; with an empty folder no slash is added,
    // which would point at the root.
    return m_folder.empty() ? m_fileName : m_folder + "/" + m_fileName;
}

HResult WholeFieldLibraryItemImpl::init(const FieldCollection* fields, const char* folder)
{
    // m_fields doubles as the initialised flag, so a second init is refused before anything
    // changes. The collection is borrowed, not owned, and must outlive the item.
    if (m_fields != nullptr) {
        return 0x80000001u;
    }
    if (fields == nullptr) {
        return kItemFail;
    }
    m_fields = fields;
    m_folder = folder != nullptr ? folder : "";
    m_fileName.clear();
    m_modified = false;
    return 0;
}

// The container is completed in memory, then written, and only then replaces the cached contents,
// so a failure at an earlier step leaves the item as it was. The title is required but not
// written.
HResult WholeFieldLibraryItemImpl::store(const char*, std::uint32_t, const char* fileName, const char* title,
                                         const char*, const char*, const char*, std::uint8_t)
{
    if (m_fields == nullptr || title == nullptr || fileName == nullptr || !isValidItemFileName(fileName)) {
        return kItemFail;
    }
    std::unique_ptr<FILECACHE::MBDF> container(new (std::nothrow) FILECACHE::MBDF());
    std::uint8_t id[16] = {};
    (void)os_generateUniqueId(id, 16);
    if (container == nullptr || hlib_failed(container->create("Preset", "QZ", 0, id, sizeof(id)))) {
        return kItemFail;
    }
    for (std::uint32_t i = 0; i < m_fields->getCount(); ++i) {
        const FieldInfo* info = m_fields->getFieldInfo(i);
        // recallItem applies the same test, so the fields stored and the fields recalled are
        // chosen alike.
        if (info->inScene != 1) {
            continue;
        }
        MBDFMMSFieldBlock block;
        if (hlib_failed(block.initFromField(info->shortName, m_fields->getField(i), nullptr)) ||
            hlib_failed(container->addBlock<MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, block))) {
            return kItemFail;
        }
    }
    // fullPath() builds on m_fileName, so the new name has to be in place before the save and is
    // taken back when the save fails.
    const std::string previous = m_fileName;
    m_fileName = fileName;
    if (hlib_failed(container->save(fullPath().c_str(), nullptr, nullptr))) {
        m_fileName = previous;
        return kItemFail;
    }
    m_contents = std::move(container);
    m_modified = false;
    return 0;
}

// Matches blocks to fields by short name. A block without a matching field is passed over without
// an error, and a field without a block keeps its live values. One failing field does not stop the
// others, so a failure answer can mean that part of the settings was applied.
HResult WholeFieldLibraryItemImpl::recallItem(const char*, std::uint32_t, const char* module,
                                              RecallSafe* protection, std::uint8_t)
{
    if (m_fields == nullptr || module == nullptr) {
        return kItemFail;
    }
    // After a load without keepData this is where the file is first read.
    if (m_contents == nullptr && hlib_failed(reload())) {
        return kItemFail;
    }
    const bool filtered = protection != nullptr && protection->isActive();
    bool failed = false;
    for (auto it = m_contents->begin(); it != m_contents->end(); ++it) {
        const FILECACHE::MBDFAbstractBlock* block = m_contents->getBlock(it);
        if (block == nullptr || !isFieldBlock(*block) || block->getBody() == nullptr) {
            continue;
        }
        const std::uint64_t size = block->getBodySize(false);
        for (std::uint32_t i = 0; i < m_fields->getCount(); ++i) {
            const FieldInfo* info = m_fields->getFieldInfo(i);
            if (info->inScene != 1 || info->shortName == nullptr || block->getSubName() != info->shortName) {
                continue;
            }
            FieldData data;
            MMS::Field* field = m_fields->getField(i);
            // A null filter means the field is applied unfiltered, which is the case for all
            // fields when the protection is absent or inactive.
            const AbstractFilter* filter = filtered ? protection->getFilter(i) : nullptr;
            // The body size is 64-bit but setDataWhole takes 32 bits: 0x100000001 would be cut to
            // 1, so larger sizes are refused before the cast. The bytes go into data first, and
            // the live field is written only if they were accepted.
            if (size == 0 || size > 0xFFFFFFFFull ||
                hlib_failed(data.setDataWhole(field, nullptr, block->getBody(), static_cast<std::uint32_t>(size))) ||
                hlib_failed(data.applyWhole(field, nullptr, filter, 0, true, false, true))) {
                failed = true;
            }
        }
    }
    return failed ? kItemFail : 0;
}

HResult WholeFieldLibraryItemImpl::load(const char* fileName, bool keepData)
{
    if (fileName == nullptr || !isValidItemFileName(fileName)) {
        return kItemFail;
    }
    // The list keeps unreadable ".qzp" files as items under their names.
    m_fileName = fileName;
    // Dropped before reload(), which keeps the old contents when it fails; otherwise the previous
    // file's settings would remain under the new name. Without keepData, reading is left to a
    // later reload() or recall.
    m_contents.reset();
    m_modified = false;
    return keepData ? reload() : 0;
}

HResult WholeFieldLibraryItemImpl::getTimeStamp(fsw_dateTime* out, bool toLocal) const
{
    if (out == nullptr || m_fileName.empty()) {
        return kItemFail;
    }
    // On failure the caller gets the error and also a defined date, midnight on 1 January 2000.
    if (hlib_failed(fsw_getFileTimes(nullptr, nullptr, out, fullPath().c_str()))) {
        *out = fsw_dateTime{2000, 1, 1, 0, 0, 0};
        return kItemFail;
    }
    if (toLocal) {
        (void)fsw_utcToLocalTime(out, out);
    }
    return 0;
}

HResult WholeFieldLibraryItemImpl::save()
{
    // Contents released by releaseData() must be reloaded before they can be written again.
    if (m_contents == nullptr || m_fileName.empty()) {
        return kItemFail;
    }
    // Starts as a failure so that the loop is entered. Five attempts have four pauses between
    // them, so at 100 ms a lasting failure holds the calling thread for at least 400 ms.
    HResult r = kItemFail;
    for (int attempt = 0; attempt < 5 && hlib_failed(r); ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(saveRetryPauseMs()));
        }
        r = m_contents->save(fullPath().c_str(), nullptr, nullptr);
    }
    if (hlib_failed(r)) {
        return kItemFail;
    }
    m_modified = false;
    return 0;
}

// The name and any cached contents stay; LibraryList::removeItem drops the item itself once this
// succeeds.
HResult WholeFieldLibraryItemImpl::removeFile()
{
    if (m_fileName.empty()) {
        return kItemFail;
    }
    return hlib_failed(fsw_deleteFile(fullPath().c_str())) ? kItemFail : 0;
}

bool WholeFieldLibraryItemImpl::isModified(bool clear)
{
    const bool modified = m_modified;
    if (clear) {
        m_modified = false;
    }
    return modified;
}

HResult WholeFieldLibraryItemImpl::reload()
{
    if (m_fileName.empty()) {
        return kItemFail;
    }
    // Loaded into a container of its own and swapped in only after the type and validity checks,
    // so a failed read leaves the cached contents as they were.
    std::unique_ptr<FILECACHE::MBDF> container(new (std::nothrow) FILECACHE::MBDF());
    if (container == nullptr || hlib_failed(container->load(fullPath().c_str(), true, nullptr, nullptr)) ||
        !container->isType("Preset") || !container->isValid()) {
        return kItemFail;
    }
    m_contents = std::move(container);
    return 0;
}

HResult WholeFieldLibraryItemImpl::releaseData()
{
    m_contents.reset();
    return 0;
}

LibraryItem::~LibraryItem() = default;

// Attaches an implementation once. m_impl is set only after init succeeds, so after a failure the
// front stays unattached and create may be called again.
HResult LibraryItem::create(const FieldCollection* fields, const char* folder)
{
    if (m_impl != nullptr) {
        return kItemFail;
    }
    const LibraryItemImplMaker maker = g_mmsfLibraryItemMaker.load();
    // The unique_ptr deletes what the maker returns, so a maker must hand over an object made with
    // new. An installed maker that returns null makes create fail; the fallback is not tried then.
    std::unique_ptr<ILibraryItemImpl> impl(maker != nullptr ? maker()
                                                            : new (std::nothrow) WholeFieldLibraryItemImpl());
    if (impl == nullptr || hlib_failed(impl->init(fields, folder))) {
        return kItemFail;
    }
    m_impl = std::move(impl);
    return 0;
}

// Expands to the whole return statement, so it fits only functions answering an HResult; those
// returning text or bool test m_impl themselves. The arguments are not evaluated without an
// implementation.
#define MMSF_LIBRARYITEM_FORWARD(call) return m_impl != nullptr ? m_impl->call : kItemFail

HResult LibraryItem::store(const char* kind, std::uint32_t index, const char* fileName, const char* title,
                           const char* comment, const char* category, const char* ownerName, std::uint8_t source)
{
    MMSF_LIBRARYITEM_FORWARD(store(kind, index, fileName, title, comment, category, ownerName, source));
}

HResult LibraryItem::recall(const char* kind, std::uint32_t index, const char* module, RecallSafe* protection,
                            std::uint8_t source)
{
    MMSF_LIBRARYITEM_FORWARD(recallItem(kind, index, module, protection, source));
}

HResult LibraryItem::open(const char* fileName, bool keepContents)
{
    MMSF_LIBRARYITEM_FORWARD(load(fileName, keepContents));
}

HResult LibraryItem::checkRecall(std::string* reason) const
{
    MMSF_LIBRARYITEM_FORWARD(checkRecall(reason));
}

std::string LibraryItem::getPath() const
{
    return m_impl != nullptr ? m_impl->getFileName() : std::string();
}

HResult LibraryItem::getTimeStamp(fsw_dateTime* out, bool local) const
{
    MMSF_LIBRARYITEM_FORWARD(getTimeStamp(out, local));
}

HResult LibraryItem::getValue(const char* path, const std::uint32_t* indices, std::uint32_t count, HVariant* out,
                              int flag)
{
    MMSF_LIBRARYITEM_FORWARD(getInfo(path, indices, count, out, flag));
}

HResult LibraryItem::setValue(const char* path, const std::uint32_t* indices, std::uint32_t count,
                              const HVariant& value, int flag)
{
    MMSF_LIBRARYITEM_FORWARD(setInfo(path, indices, count, value, flag));
}

HResult LibraryItem::writeFile()
{
    MMSF_LIBRARYITEM_FORWARD(save());
}

HResult LibraryItem::removeFile()
{
    MMSF_LIBRARYITEM_FORWARD(removeFile());
}

HResult LibraryItem::reload()
{
    MMSF_LIBRARYITEM_FORWARD(reload());
}

HResult LibraryItem::freeContents()
{
    MMSF_LIBRARYITEM_FORWARD(releaseData());
}

#undef MMSF_LIBRARYITEM_FORWARD

bool LibraryItem::isModified(bool clear)
{
    return m_impl != nullptr && m_impl->isModified(clear);
}

bool LibraryItem::isAttached() const
{
    return m_impl != nullptr && m_impl->isInitialised();
}

// LibraryList::loadItem asks this first and reloads only when it answers false.
bool LibraryItem::hasContents() const
{
    return m_impl != nullptr && m_impl->hasAllData();
}

}  // namespace MMSFUNC
