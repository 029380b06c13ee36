/*
 * Keeps one channel preset: the channel snapshots in m_contents, the description in a private info
 * field, m_info. init supplies the field collection that reading, storing and recalling need.
 * store captures the live channel and writes the file; load and reload parse a file and replace
 * the contents only when all its blocks could be read; recallItem reads the file again if
 * snapshots are lacking and passes them to m_contents. Channels this model has not travel in
 * m_kept, so that writing preserves them, and their names in m_missing make checkRecall refuse.
 */
#include "mmsf_LibraryItemImplForQZ.h"

#include "mmsf_Clock.h"
#include "ZorvanProductInfo.h"
#include "dbgc_DataLogger.h"
#include "fcache_MBDF.h"
#include "hlib_debug.h"
#include "hlib_refusal.h"
#include "hlib_string.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_MemoryLayout.h"
#include "mmsf_ProjectFolders.h"

#include <QDateTime>
#include <QFileInfo>

#include <chrono>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace MMSFUNC {

namespace {

using ZorvanAddressSupport::ChannelId;

constexpr const char* kLiiInfoRoot = "Root";
constexpr const char* kLiiInfoBlock = "Preset";
// The position is the snapshot index and the field number at once. The names are the blocks' sub
// names in the file, so writeFile and readFile both depend on them.
const char* const kLiiSnapshotNames[ChLibraryContentsImplForQZ::kSnapshotCount] = {"Mixing", "Process", "FX"};
// Used below "Info/" and below "<kind>/Label/" alike. store relies on the order: labels[0] is the
// category, then name, color and icon.
const char* const kLiiLabelParts[] = {"Category", "Name", "Color", "Icon"};

// Fails on a null field, an unknown path or an address without levels. indices may be null only
// when count is 0; entries from MAX_LEVELS on are ignored.
bool liiBind(MMSAddress& address, MMS::IField* field, const char* root, const std::string& path,
             const std::uint32_t* indices, std::uint32_t count)
{
    if (field == nullptr || hlib_failed(address.setAddress(field, root, path.c_str())) || address.depth() == 0) {
        return false;
    }
    for (std::uint32_t level = 0; level < count && level < MMS::MAX_LEVELS; ++level) {
        (void)address.setIndex(level, static_cast<std::int32_t>(indices[level]));
    }
    return true;
}

// index0 is the element at level 0; the other levels are addressed at 0.
HResult liiWrite(MMS::IField* field, const char* root, const std::string& path, std::uint32_t index0,
                 const HVariant& value, std::uint8_t source)
{
    MMSAddress address;
    const std::uint32_t indices[MMS::MAX_LEVELS] = {index0};
    if (!liiBind(address, field, root, path, indices, 1)) {
        return 0x80000000u;
    }
    return field->setValue(value, root, address.getIds(), indices, address.depth(), source, true, 0, 0, nullptr);
}

bool liiRead(MMS::IField* field, const char* root, const std::string& path, std::uint32_t index0, HVariant* out)
{
    MMSAddress address;
    const std::uint32_t indices[MMS::MAX_LEVELS] = {index0};
    return liiBind(address, field, root, path, indices, 1) &&
           hlib_succeeded(field->getValue(out, nullptr, root, address.getIds(), indices, address.depth(), false, 0));
}

// An unknown kind also gives 0, the row of the first kind, so the result alone cannot tell the two
// apart.
std::size_t liiKindRow(const char* shortName)
{
    const LibraryChannelKind* row = findLibraryChannelKind(shortName);
    return row != nullptr ? static_cast<std::size_t>(row - kLibraryChannelKinds) : 0;
}

// The file's blocks as read, applied to the item only when the whole file
// was read.
struct LiiReadResult {
    std::vector<ChLibraryContentsImplForQZ::Entry> entries;
    std::vector<std::uint8_t> info;
    std::vector<std::string> missing;
};

ILibraryItemImpl* liiMakeItem()
{
    return new (std::nothrow) LibraryItemImplForQZ();
}

}  // namespace

void installLibraryRulesForQZ()
{
    setLibraryItemImplMaker(&liiMakeItem);
}

// Without an info field the object still exists; the methods that need the field then answer
// kNoInfo.
LibraryItemImplForQZ::LibraryItemImplForQZ()
{
    m_info = presetInfoFactory.createField(kLiiInfoRoot, nullptr, false);
    if (m_info == nullptr) {
        (void)H_DBGBRK();
    }
}

LibraryItemImplForQZ::~LibraryItemImplForQZ()
{
    if (m_info != nullptr) {
        (void)presetInfoFactory.releaseField(&m_info);
    }
}

// An item is bound to one field collection for good: a second init is refused. A null folder makes
// pathOf return file names unchanged.
HResult LibraryItemImplForQZ::init(const FieldCollection* fields, const char* folder)
{
    if (isInitialised()) {
        return kNotReady;
    }
    m_contents.setFieldCollection(fields);
    m_folder = folder != nullptr ? folder : "";
    m_fileName.clear();
    m_modified = false;
    return 0;
}

std::string LibraryItemImplForQZ::pathOf(const std::string& name) const
{
    return m_folder.empty() ? name : m_folder + "/" + name;
}

HResult LibraryItemImplForQZ::resetInfo()
{
    return m_info != nullptr && hlib_succeeded(presetInfoFactory.resetField(m_info, kLiiInfoRoot, nullptr)) ? 0
                                                                                                           : kFail;
}

// A flag that cannot be read counts as not protected.
bool LibraryItemImplForQZ::isProtected() const
{
    HVariant value;
    return m_info != nullptr && liiRead(m_info, kLiiInfoRoot, "Info/Protect", 0, &value) && value.toInt() != 0;
}

// A missing field, a failed read and a null text all give an empty string, so callers cannot tell
// them from a text that is empty.
std::string LibraryItemImplForQZ::infoText(const char* path) const
{
    HVariant value;
    if (m_info == nullptr || !liiRead(m_info, kLiiInfoRoot, path, 0, &value) || value.toString() == nullptr) {
        return std::string();
    }
    return value.toString();
}

// Collects everything in local variables and moves it into the item at the end, so a file that
// proves unreadable halfway leaves the present contents as they were.
HResult LibraryItemImplForQZ::readFile(const std::string& name)
{
    const FieldCollection* fields = m_contents.getFieldCollection();
    if (fields == nullptr || name.empty() || !isValidItemFileName(name)) {
        return kNotReady;
    }
    if (m_info == nullptr) {
        return kNoInfo;
    }
    (void)registerFieldBlockFactory();
    FILECACHE::MBDF container;
    if (hlib_failed(container.load(pathOf(name).c_str(), true, nullptr, nullptr))) {
        return kFail;
    }
    // Tested before the integrity check: a file of another type or product family is reported as
    // kWrongType even if it is damaged too.
    if (!container.isType("Preset") || !container.isFamily(ProjectFolders::getProductFamily())) {
        return kWrongType;
    }
    if (!container.isValid()) {
        return kDamaged;
    }
    LiiReadResult read;
    std::vector<KeptBlock> kept;
    bool failed = false;
    // Gathers the consecutive blocks of one channel until a block of another channel arrives.
    ChLibraryContentsImplForQZ::Entry current;
    for (auto it = container.begin(); it != container.end(); ++it) {
        const FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        // Blocks of other kinds are passed over without failing the file.
        if (block == nullptr || !isFieldBlock(*block)) {
            continue;
        }
        const std::string subName = block->getSubName();
        const std::uint64_t size = block->getBodySize(false);
        // setData and setDataWhole take a 32-bit size, so a larger body cannot be passed on. The
        // loop continues, but the file as a whole is refused after it.
        if (block->getBody() == nullptr || size == 0 || size > 0xFFFFFFFFull) {
            failed = true;
            continue;
        }
        // The description block belongs to no channel and is taken before the channel header is
        // looked at.
        if (subName == kLiiInfoBlock) {
            read.info.assign(block->getBody(), block->getBody() + size);
            continue;
        }
        ChannelId channel;
        const std::uint8_t* header = block->getHeaderData();
        if (header == nullptr || block->getHeaderDataSize(false) < 8) {
            failed = true;
        } else {
            // The fifth byte stays 0, so a kind name that fills all four header bytes is still
            // terminated.
            char shortName[5] = {};
            std::memcpy(shortName, header, 4);
            const LibraryChannelKind* row = findLibraryChannelKind(shortName);
            // The channel index is stored with its highest byte first: 00 00 01 02 gives 258.
            const std::uint32_t index = (static_cast<std::uint32_t>(header[4]) << 24) |
                                        (static_cast<std::uint32_t>(header[5]) << 16) |
                                        (static_cast<std::uint32_t>(header[6]) << 8) | header[7];
            // An unknown kind fails the file; a known kind with an index this model lacks is only
            // set aside below.
            if (row == nullptr) {
                failed = true;
            } else {
                channel = ChannelId(static_cast<std::uint32_t>(row->kindId), index);
                if (!channel.isValid()) {
                    // A channel of another model that this one has not: kept
                    // as read, never recalled.
                    const std::string name = std::string(row->shortName) + " " + std::to_string(index + 1);
                    // A channel can have up to three blocks, written one after the other, so
                    // comparing with the last name is enough to list it once. Names count from 1:
                    // index 40 appears as 41.
                    if (read.missing.empty() || read.missing.back() != name) {
                        read.missing.push_back(name);
                    }
                    kept.push_back(KeptBlock{subName, std::vector<std::uint8_t>(header, header + 8),
                                             std::vector<std::uint8_t>(block->getBody(), block->getBody() + size)});
                    continue;
                }
            }
        }
        // Relies on the blocks of a channel standing together, as writeFile puts them. Were they
        // apart, the channel would get two entries, each with a part of its snapshots.
        if (channel != current.channel) {
            if (current.channel.isValid() && !current.isEmpty()) {
                read.entries.push_back(current);
            }
            current = ChLibraryContentsImplForQZ::Entry();
            current.channel = channel;
        }
        // The sub name selects the snapshot; a name that matches none of the three leaves the
        // entry unchanged.
        for (std::uint32_t f = 0; f < ChLibraryContentsImplForQZ::kSnapshotCount; ++f) {
            if (subName != kLiiSnapshotNames[f] || !channel.isValid()) {
                continue;
            }
            MMS::Field* live = fields->getField(f);
            MMSAddress address;
            std::vector<MMSAddress> exclusions;
            // If the field has nothing to resolve for this channel, the snapshot is left absent
            // and the file still counts as readable.
            if (live == nullptr ||
                hlib_failed(m_contents.resolveModule(f, live, channel, ChannelId(), "ALL", 0, &address,
                                                     &exclusions)) ||
                address.getField() == nullptr) {
                break;
            }
            if (hlib_failed(current.data[f].setData(live, nullptr, address, block->getBody(),
                                                    static_cast<std::uint32_t>(size)))) {
                failed = true;
            } else {
                current.present[f] = true;
            }
        }
    }
    // No further block follows to close the last channel, so it is added here.
    if (current.channel.isValid() && !current.isEmpty()) {
        read.entries.push_back(current);
    }
    if (failed) {
        return kFail;
    }
    // The whole file was read: only now the item changes.
    if (hlib_failed(resetInfo())) {
        return kFail;
    }
    // A file without a description block leaves the info field as the reset made it.
    if (!read.info.empty()) {
        FieldData info;
        if (hlib_failed(info.setDataWhole(m_info, kLiiInfoRoot, read.info.data(),
                                          static_cast<std::uint32_t>(read.info.size()))) ||
            hlib_failed(info.applyWhole(m_info, kLiiInfoRoot, nullptr, 0, false, false, false))) {
            return kFail;
        }
    }
    // The three lists describe the same file and have to be replaced together: m_missing blocks
    // the recall and m_kept feeds the next write.
    m_contents.entries() = std::move(read.entries);
    m_missing = std::move(read.missing);
    m_kept = std::move(kept);
    return 0;
}

// Builds the complete container in memory and saves it as the last step. Serves both store and
// save, and takes its texts from the info field and its data from m_contents and m_kept.
HResult LibraryItemImplForQZ::writeFile(const std::string& name)
{
    const FieldCollection* fields = m_contents.getFieldCollection();
    if (fields == nullptr || name.empty() || !isValidItemFileName(name)) {
        return kNotReady;
    }
    if (m_info == nullptr) {
        return kNoInfo;
    }
    MMS::Field* mixing = fields->getField(ChLibraryContentsImplForQZ::kFieldMixing);
    // Copies category, name, color and icon from the info field into each mixing snapshot, so
    // texts changed through setInfo also reach the channel data in the file.
    for (ChLibraryContentsImplForQZ::Entry& entry : m_contents.entries()) {
        const LibraryChannelKind* row = findLibraryChannelKind(static_cast<std::int32_t>(entry.channel.getType()));
        if (!entry.present[ChLibraryContentsImplForQZ::kFieldMixing] || row == nullptr || mixing == nullptr) {
            continue;
        }
        for (const char* part : kLiiLabelParts) {
            MMSAddress address;
            const std::uint32_t indices[MMS::MAX_LEVELS] = {entry.channel.getIndex()};
            if (liiBind(address, mixing, nullptr, std::string(row->name) + "/Label/" + part, indices, 1)) {
                (void)entry.data[ChLibraryContentsImplForQZ::kFieldMixing].setValue(
                    address, HVariant(infoText((std::string("Info/") + part).c_str()).c_str(), 17));
            }
        }
    }
    // Each write gets a newly generated id; m_fileId takes it over only after the save.
    FILECACHE::MBDF container;
    std::uint8_t id[16] = {};
    (void)os_generateUniqueId(id, static_cast<int>(sizeof(id)));
    if (hlib_failed(container.create("Preset", ProjectFolders::getProductFamily(), 0, id, sizeof(id)))) {
        return kFail;
    }
    MBDFMMSFieldBlock info;
    if (hlib_failed(info.initFromField(kLiiInfoBlock, m_info, kLiiInfoRoot)) ||
        hlib_failed(container.addBlock<MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, info))) {
        H_LOG("[E] LibraryItemImplForQZ::writeFile - cannot add [%s] block!\n", kLiiInfoBlock);
        return kFail;
    }
    static const char* const kLogs[ChLibraryContentsImplForQZ::kSnapshotCount] = {
        "[E] SceneItemImplForQZ::writeFile - cannot add [%s] mixing block!\n",
        "[E] SceneItemImplForQZ::writeFile - cannot add [%s] processing block!\n",
        "[E] SceneItemImplForQZ::writeFile - cannot add [%s] fx block!\n"};
    bool failed = false;
    for (const ChLibraryContentsImplForQZ::Entry& entry : m_contents.entries()) {
        const LibraryChannelKind* row = findLibraryChannelKind(static_cast<std::int32_t>(entry.channel.getType()));
        // Zero-filled, so a kind name shorter than four characters is padded with zeros and
        // readFile finds its end.
        std::uint8_t header[8] = {};
        if (row != nullptr) {
            std::memcpy(header, row->shortName, std::strlen(row->shortName) < 4 ? std::strlen(row->shortName) : 4);
        }
        const std::uint32_t index = entry.channel.getIndex();
        // Highest byte first, the order readFile expects: index 258 becomes 00 00 01 02.
        header[4] = static_cast<std::uint8_t>(index >> 24);
        header[5] = static_cast<std::uint8_t>(index >> 16);
        header[6] = static_cast<std::uint8_t>(index >> 8);
        header[7] = static_cast<std::uint8_t>(index);
        for (std::uint32_t f = 0; f < ChLibraryContentsImplForQZ::kSnapshotCount; ++f) {
            if (!entry.present[f]) {
                continue;
            }
            MBDFMMSFieldBlock block;
            // A failed block is logged and the loop goes on, so the log names each field that
            // could not be added. An entry of unknown kind fails here as well, since its header
            // could not be read back.
            if (row == nullptr || hlib_failed(block.initFromSnapshot(kLiiSnapshotNames[f], entry.data[f])) ||
                hlib_failed(block.setHeaderData(header, sizeof(header))) ||
                hlib_failed(container.addBlock<MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, block))) {
                H_LOG(kLogs[f], fields->getFieldInfo(f)->shortName);
                failed = true;
            }
        }
    }
    // The channels this model has not go back as they were read.
    for (const KeptBlock& keptBlock : m_kept) {
        // Header and body are passed on byte for byte, with no attempt to interpret them.
        MBDFMMSFieldBlock block;
        if (hlib_failed(block.initFromData(keptBlock.subName.c_str(), keptBlock.body.data(),
                                           static_cast<std::uint32_t>(keptBlock.body.size()))) ||
            hlib_failed(block.setHeaderData(keptBlock.header.data(),
                                            static_cast<std::uint32_t>(keptBlock.header.size()))) ||
            hlib_failed(container.addBlock<MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, block))) {
            H_LOG("[E] LibraryItemImplForQZ::writeFile - cannot add [%s] block!\n", keptBlock.subName.c_str());
            failed = true;
        }
    }
    // An incomplete container is never saved: the file on disk stays whole.
    if (failed) {
        return kFail;
    }
    if (hlib_failed(container.save(pathOf(name).c_str(), nullptr, nullptr))) {
        return kFail;
    }
    const std::uint8_t* written = container.getId();
    // Reached only after a successful save, so m_fileId keeps the id of the last file written.
    if (written != nullptr) {
        std::memcpy(m_fileId, written, sizeof(m_fileId));
    }
    return 0;
}

// Works in a fixed order: copy the present contents, capture the live channel, fill the info
// field, write the file, and only then delete the previous file. A failure up to the write puts
// the copies back and leaves the previous file's name in place.
HResult LibraryItemImplForQZ::store(const char* kind, std::uint32_t index, const char* fileName, const char* title,
                                    const char* comment, const char* category, const char* ownerName,
                                    std::uint8_t source)
{
    const FieldCollection* fields = m_contents.getFieldCollection();
    if (fields == nullptr || fileName == nullptr || title == nullptr) {
        return kNotReady;
    }
    if (m_info == nullptr) {
        return kNoInfo;
    }
    // Asked before anything changes, so a protected item needs no restoring.
    if (isProtected()) {
        return kProtected;
    }
    // What a failed store puts back.
    std::vector<ChLibraryContentsImplForQZ::Entry> previousEntries = m_contents.entries();
    std::vector<std::string> previousMissing = m_missing;
    std::vector<KeptBlock> previousKept = m_kept;
    FieldData previousInfo;
    (void)previousInfo.captureWhole(m_info, kLiiInfoRoot);
    // The new capture is the item's whole contents.
    m_missing.clear();
    // Blocks kept from an earlier file would otherwise be written into the new one, and a name
    // left in m_missing would block its recall.
    m_kept.clear();
    // Moves the copies back, so it can run only once; both callers return right after it.
    auto restore = [&]() {
        m_contents.entries() = std::move(previousEntries);
        m_missing = std::move(previousMissing);
        m_kept = std::move(previousKept);
        // If the info could not be captured beforehand, there is nothing to apply.
        if (previousInfo.hasData()) {
            (void)previousInfo.applyWhole(m_info, kLiiInfoRoot, nullptr, 0, false, false, false);
        }
    };

    const HResult captured = m_contents.capture(title, kind, index, false);
    if (hlib_failed(captured)) {
        restore();
        return captured;
    }
    const LibraryChannelKind* row = findLibraryChannelKind(kind);
    MMS::Field* mixing = fields->getField(ChLibraryContentsImplForQZ::kFieldMixing);
    // Collects the result of the reset and of each write below, so a single test before writeFile
    // decides.
    bool failed = hlib_failed(resetInfo());
    // The time stamp is kept in UTC; getTimeStamp converts it to local time on request.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(MMSFUNC::mmsfNow()), Qt::UTC);
    auto put = [&](const char* path, std::uint32_t element, const HVariant& value) {
        if (hlib_failed(liiWrite(m_info, kLiiInfoRoot, path, 0, value, 0))) {
            (void)element;
            failed = true;
        }
    };
    // Like put, for the arrays of captured channels: level 0 stays at 0 and the slot is the index
    // at level 1.
    auto putAt = [&](const char* path, std::uint32_t slot, const HVariant& value) {
        MMSAddress address;
        const std::uint32_t indices[MMS::MAX_LEVELS] = {0, slot};
        if (!liiBind(address, m_info, kLiiInfoRoot, path, indices, 2) ||
            hlib_failed(m_info->setValue(value, kLiiInfoRoot, address.getIds(), indices, address.depth(), 0, true, 0,
                                         0, nullptr))) {
            failed = true;
        }
    };
    std::string labels[4];
    // Taken from the live channel; a label that cannot be read stays empty.
    for (std::size_t i = 0; i < 4; ++i) {
        HVariant value;
        if (row != nullptr && liiRead(mixing, nullptr, std::string(row->name) + "/Label/" + kLiiLabelParts[i], index,
                                      &value) &&
            value.toString() != nullptr) {
            labels[i] = value.toString();
        }
    }
    // Null keeps the channel's own category; an empty string replaces it with nothing.
    if (category != nullptr) {
        labels[0] = category;
    }
    put("Info/ProductName", 0, HVariant(ProjectFolders::getProductFamily(), 9));
    put("Info/ProductSubName", 0,
        HVariant(ZORVAN::ZorvanProductInfo::getInstance().getModelName(0), 17));
    const std::vector<ChannelId>& channels = m_contents.capturedChannels();
    put("Info/IncludedChNum", 0, HVariant(static_cast<std::uint8_t>(channels.size())));
    // Taken from the field definition: a highest index of 7 gives 8 slots. If the path does not
    // bind, it stays 0 and the loop below writes nothing.
    std::uint32_t slots = 0;
    {
        MMSAddress chType;
        if (liiBind(chType, m_info, kLiiInfoRoot, "Info/ChType", nullptr, 0)) {
            slots = static_cast<std::uint32_t>(chType.getHighestIndex(1) + 1);
        }
    }
    // Goes through all slots, not just the used ones: the rest are set to 0, and IncludedChNum
    // tells how many count.
    for (std::uint32_t slot = 0; slot < slots; ++slot) {
        // The definition keeps the channel kind as its row in the kind table.
        const bool used = slot < channels.size();
        const LibraryChannelKind* kindRow =
            used ? findLibraryChannelKind(static_cast<std::int32_t>(channels[slot].getType())) : nullptr;
        putAt("Info/ChType", slot,
              HVariant(static_cast<std::uint8_t>(kindRow != nullptr ? liiKindRow(kindRow->shortName) : 0)));
        putAt("Info/Ch", slot, HVariant(static_cast<std::uint8_t>(used ? channels[slot].getIndex() : 0)));
    }
    put("Info/Protect", 0, HVariant(std::uint32_t{0}));
    put("Info/Title", 0, HVariant(title, 25));
    put("Info/Comment", 0, HVariant(comment != nullptr ? comment : "", 65));
    put("Info/OwnerName", 0, HVariant(ownerName != nullptr ? ownerName : "", 25));
    put("Info/Category", 0, HVariant(labels[0].c_str(), 17));
    put("Info/Name", 0, HVariant(labels[1].c_str(), 17));
    put("Info/Color", 0, HVariant(labels[2].c_str(), 17));
    put("Info/Icon", 0, HVariant(labels[3].c_str(), 17));
    put("Info/Rating", 0, HVariant(std::uint8_t{0}));
    put("Info/TimeStamp/Year", 0, HVariant(static_cast<std::uint16_t>(now.date().year())));
    put("Info/TimeStamp/Month", 0, HVariant(static_cast<std::uint8_t>(now.date().month())));
    put("Info/TimeStamp/Day", 0, HVariant(static_cast<std::uint8_t>(now.date().day())));
    put("Info/TimeStamp/Hour", 0, HVariant(static_cast<std::uint8_t>(now.time().hour())));
    put("Info/TimeStamp/Minute", 0, HVariant(static_cast<std::uint8_t>(now.time().minute())));
    put("Info/TimeStamp/Second", 0, HVariant(static_cast<std::uint8_t>(now.time().second())));

    // The file is written only if every info value could be set.
    if (failed || hlib_failed(writeFile(fileName))) {
        restore();
        return kFail;
    }
    // Done last, when the new file exists: storing under another name acts as a rename. A failed
    // deletion does not undo the store.
    if (!m_fileName.empty() && m_fileName != fileName) {
        (void)fsw_deleteFile(pathOf(m_fileName).c_str());
    }
    m_fileName = fileName;
    m_modified = false;
    // The channel's last preset title: a courtesy for the views, not part of
    // the store's result.
    if (row != nullptr) {
        (void)liiWrite(mixing, nullptr, std::string(row->name) + "/Library/LastRecallPreset/Title", index,
                       HVariant(infoText("Info/Title").c_str(), 25), source);
    }
    return 0;
}

// Fetches the data if needed, checks that this model has all the channels, and lets m_contents
// write the values under the given protection. The follow-up writes to title and labels happen
// only after a successful recall of "ALL".
HResult LibraryItemImplForQZ::recallItem(const char* kind, std::uint32_t index, const char* module,
                                         RecallSafe* protection, std::uint8_t source)
{
    const FieldCollection* fields = m_contents.getFieldCollection();
    if (fields == nullptr) {
        return kNotReady;
    }
    // Has to come before the title and checkRecall, as reading the file renews the info field and
    // m_missing. A preset in which a channel lacks one of its snapshots counts as incomplete too
    // and is read each time.
    if (!hasAllData()) {
        (void)readFile(m_fileName);
    }
    const LibraryChannelKind* row = kind != nullptr ? findLibraryChannelKind(kind) : nullptr;
    MMS::Field* mixing = fields->getField(ChLibraryContentsImplForQZ::kFieldMixing);
    const std::string title = infoText("Info/Title");
    // A recall of a single module leaves the channel's last preset title alone.
    const bool all = module != nullptr && std::strcmp(module, "ALL") == 0;
    if (row == nullptr) {
        return kFail;
    }
    std::string why;
    if (hlib_failed(checkRecall(&why))) {
        // Beside the "Cannot Recall!" warning: the operation log gets the
        // item's title and why; the debug console's error line names the
        // place.
        HlibRefusal refusal;
        refusal.place = "LibraryItemImplForQZ::recallItem";
        refusal.verb = "recall";
        refusal.name = title;
        refusal.source = pathOf(m_fileName);
        refusal.reason = why;
        (void)hlib_logRefusal("mmsf_LibraryItemImplForQZ.cpp", __LINE__, DBGC::DBGC_RING_OPERATION, refusal);
        return kFail;
    }
    const HResult r = m_contents.recall(title.c_str(), kind, index, module, protection, source);
    // Values the file holds that their parameters cannot hold were brought
    // to what they can.
    if (hlib_succeeded(r)) {
        logValuesOutOfRange(__FILE__, __LINE__, "LibraryItemImplForQZ::recallItem", "", title, pathOf(m_fileName),
                            m_contents.valuesOutOfRange());
    }
    // The channel's last preset names only a recall that happened.
    if (hlib_succeeded(r) && all) {
        (void)liiWrite(mixing, nullptr, std::string(row->name) + "/Library/LastRecallPreset/Title", index,
                       HVariant(title.c_str(), 25), source);
    }
    if (hlib_succeeded(r) && all) {
        HVariant filterName;
        if (liiRead(fields->getField(3), nullptr, "Library/QZ/Filter/Name", 0, &filterName) &&
            filterName.toInt() == 0) {
            for (const char* part : kLiiLabelParts) {
                (void)liiWrite(mixing, nullptr, std::string(row->name) + "/Label/" + part, index,
                               HVariant(infoText((std::string("Info/") + part).c_str()).c_str(), 17), source);
            }
        }
    }
    return r;
}

// Reads the file and makes it the item's file. Without keepData only description and channel list
// remain in memory, and recallItem reads the snapshots when it needs them.
HResult LibraryItemImplForQZ::load(const char* fileName, bool keepData)
{
    if (fileName == nullptr) {
        return kNotReady;
    }
    const HResult r = readFile(fileName);
    if (hlib_failed(r)) {
        // An item that has no file yet takes the name even of an unreadable one, so reload and
        // removeFile can address it. An item with a file keeps its own name, and kNotReady is left
        // out because the name itself may be what was refused.
        if (r != kNotReady && m_fileName.empty() && isInitialised()) {
            m_fileName = fileName;
        }
        return r;
    }
    // The previous file stays on disk: opening never deletes.
    m_fileName = fileName;
    if (!keepData) {
        (void)releaseData();
    }
    return 0;
}

HResult LibraryItemImplForQZ::getTimeStamp(fsw_dateTime* out, bool toLocal) const
{
    if (out == nullptr) {
        return kFail;
    }
    if (m_info == nullptr) {
        return kNoInfo;
    }
    HVariant v[6];
    const char* const paths[6] = {"Info/TimeStamp/Year", "Info/TimeStamp/Month",  "Info/TimeStamp/Day",
                                  "Info/TimeStamp/Hour", "Info/TimeStamp/Minute", "Info/TimeStamp/Second"};
    // All six parts are read before out is touched, so a failure leaves the caller's value
    // unchanged.
    for (int i = 0; i < 6; ++i) {
        if (!liiRead(m_info, kLiiInfoRoot, paths[i], 0, &v[i])) {
            return kFail;
        }
    }
    out->year = static_cast<std::uint16_t>(v[0].toInt());
    out->month = static_cast<std::uint8_t>(v[1].toInt());
    out->day = static_cast<std::uint8_t>(v[2].toInt());
    out->hour = static_cast<std::uint8_t>(v[3].toInt());
    out->minute = static_cast<std::uint8_t>(v[4].toInt());
    out->second = static_cast<std::uint8_t>(v[5].toInt());
    // Converts in place: out is source and destination.
    if (toLocal) {
        (void)fsw_utcToLocalTime(out, out);
    }
    return 0;
}

// Levels beyond count, or all levels if indices is null, are read at 0.
HResult LibraryItemImplForQZ::getInfo(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                      HVariant* out, int) const
{
    if (m_info == nullptr) {
        return kNoInfo;
    }
    MMSAddress address;
    std::uint32_t idx[MMS::MAX_LEVELS] = {};
    for (std::uint32_t i = 0; i < count && i < MMS::MAX_LEVELS && indices != nullptr; ++i) {
        idx[i] = indices[i];
    }
    // All levels are set from the zero-filled copy, so the caller's array is never read beyond
    // count.
    if (path == nullptr || out == nullptr || !liiBind(address, m_info, kLiiInfoRoot, path, idx, MMS::MAX_LEVELS)) {
        return kFail;
    }
    return hlib_failed(m_info->getValue(out, nullptr, kLiiInfoRoot, address.getIds(), idx, address.depth(), false,
                                        0))
               ? kFail
               : 0;
}

// Changes the value in memory and marks the item as modified; the file follows with save. Missing
// indices count as 0, as in getInfo.
HResult LibraryItemImplForQZ::setInfo(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                      const HVariant& value, int)
{
    if (m_info == nullptr) {
        return kNoInfo;
    }
    if (path == nullptr) {
        return kNotReady;
    }
    // The protection flag itself stays writable, since a protected item could not be released
    // otherwise.
    if (isProtected() && std::strcmp(path, "Info/Protect") != 0) {
        return kProtected;
    }
    MMSAddress address;
    std::uint32_t idx[MMS::MAX_LEVELS] = {};
    for (std::uint32_t i = 0; i < count && i < MMS::MAX_LEVELS && indices != nullptr; ++i) {
        idx[i] = indices[i];
    }
    if (!liiBind(address, m_info, kLiiInfoRoot, path, idx, MMS::MAX_LEVELS) ||
        hlib_failed(m_info->setValue(value, kLiiInfoRoot, address.getIds(), idx, address.depth(), 0, true, 0, 0,
                                     nullptr))) {
        return kFail;
    }
    m_modified = true;
    return 0;
}

HResult LibraryItemImplForQZ::setInfoText(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                          const char* text, int option)
{
    const char* t = text != nullptr ? text : "";
    // The length includes the terminating zero: "Lead" is passed with 5.
    return setInfo(path, indices, count, HVariant(t, static_cast<int>(std::strlen(t) + 1)), option);
}

HResult LibraryItemImplForQZ::save()
{
    if (m_fileName.empty()) {
        return kNotReady;
    }
    HResult r = kFail;
    // Any failure is tried again, up to five attempts in all. The pause comes before each repeat
    // only, so the first attempt starts at once and a final failure returns without waiting.
    for (int attempt = 0; attempt < 5 && hlib_failed(r); ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(saveRetryPauseMs()));
        }
        r = writeFile(m_fileName);
    }
    // After a failed save the item stays marked as modified, so the change is not taken for
    // stored.
    if (hlib_succeeded(r)) {
        m_modified = false;
    }
    return r;
}

HResult LibraryItemImplForQZ::removeFile()
{
    if (m_fileName.empty()) {
        return kNotReady;
    }
    const std::string path = pathOf(m_fileName);
    // An item can also be a directory on disk, which needs a different call.
    const HResult r = QFileInfo(QString::fromUtf8(path.c_str())).isDir() ? fsw_removeDir(path.c_str(), false)
                                                                         : fsw_deleteFile(path.c_str());
    if (hlib_failed(r)) {
        return kFail;  // the item keeps its file
    }
    m_modified = false;
    // With the name gone, save and removeFile answer kNotReady until store or load gives the item
    // a file again. The contents in memory are kept.
    m_fileName.clear();
    return 0;
}

// Returns the state from before the clearing, so one call can ask and acknowledge.
bool LibraryItemImplForQZ::isModified(bool clear)
{
    const bool modified = m_modified;
    if (clear) {
        m_modified = false;
    }
    return modified;
}

// True only if there is at least one entry and each one has all three snapshots; recallItem uses
// it to decide whether the file has to be read again.
bool LibraryItemImplForQZ::hasAllData() const
{
    const auto& entries = m_contents.entries();
    if (entries.empty()) {
        return false;
    }
    for (const auto& entry : entries) {
        if (!entry.present[0] || !entry.present[1] || !entry.present[2]) {
            return false;
        }
    }
    return true;
}

// Without a file name readFile answers kNotReady. Unlike load by default, the snapshots stay in
// memory.
HResult LibraryItemImplForQZ::reload()
{
    return readFile(m_fileName);
}

// One channel this model has not is enough to refuse the whole preset. The reason lists them all,
// joined by commas, and ends up in the operation log through recallItem; a null reason only asks
// for the result.
HResult LibraryItemImplForQZ::checkRecall(std::string* reason) const
{
    if (m_missing.empty()) {
        return 0;
    }
    if (reason != nullptr) {
        std::string channels;
        for (const std::string& name : m_missing) {
            channels += (channels.empty() ? "" : ", ") + name;
        }
        // A null or empty model name is replaced by "console", so the sentence stays readable.
        const char* model = ZORVAN::ZorvanProductInfo::getInstance().getModelName(0);
        *reason = "it holds " + channels + ", which the " + (model != nullptr && model[0] != '\0' ? model : "console") +
                  " has not";
    }
    return kFail;
}

// Resets the entries in place and leaves them in the list. Info field and m_missing are untouched,
// so title and checkRecall still answer without the data.
HResult LibraryItemImplForQZ::releaseData()
{
    if (!isInitialised()) {
        return kNotReady;
    }
    for (auto& entry : m_contents.entries()) {
        entry.reset();
    }
    return 0;
}

}  // namespace MMSFUNC
