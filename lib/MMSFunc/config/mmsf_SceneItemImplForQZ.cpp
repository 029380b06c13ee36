/*
 * Holds one scene as an information field of its own plus an image and a layout text per scene
 * field, and moves it between the live fields, memory and a container file. store captures the
 * live fields and calls writeFile; open and reload go through readFile, and recall lets
 * checkRecall fit foreign images before it touches a live field. The per-field vectors use the row
 * numbers of the field collection, so one index serves them all. initialize has to come first,
 * because the file and live-field methods refuse to work without m_fields. Images may be released
 * and are read back from the file when needed.
 */
#include "mmsf_SceneItemImplForQZ.h"

#include "mmsf_Clock.h"
#include "ZorvanProductInfo.h"
#include "mmsf_FocusRecallImplForQZ.h"
#include "mmsf_SceneFilterImplForQZ.h"

#include "fcache_FileAccessor.h"
#include "fcache_MBDF.h"
#include "fsw.h"
#include "hlib_debug.h"
#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_image.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_ImageAccess.h"

#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

namespace MMSFUNC {

namespace {

constexpr HResult kSceneFail = 0x80000000u;
constexpr HResult kSceneBadArgument = 0x80000001u;
constexpr HResult kSceneProtected = 0x80000007u;
constexpr HResult kSceneNoInfo = 0x80000008u;
constexpr HResult kSceneWrongType = 0x80000009u;
constexpr HResult kSceneInvalid = 0x80000005u;
constexpr HResult kSceneMoveAside = 0x8000000cu;
constexpr HResult kSceneMoveIn = 0x8000000bu;
// Lacks the high bit that the failure codes above carry. recall returns it when the file is not
// the expected one, before any live field has changed.
constexpr HResult kSceneIdDiffers = 6;
// Row of the live scene information in the field collection. Its short name also labels the
// information blocks in the file, so writeFile and readFile must use the same row.
constexpr std::uint32_t kSceneInfoRow = 12;
constexpr int kSceneTextLimit = 1024;

// writeFile stamps this name into the container and sceneItemLoad compares it, so a scene saved
// under one family name is refused under another.
const char* sceneItemFamily()
{
    return ZORVAN::ZorvanProductInfo::getInstance().getModelFamilyName();
}

bool sceneItemExists(const std::string& path)
{
    int attributes = 0;
    return !hlib_failed(fsw_getAttributes(&attributes, path.c_str()));
}

// Binds and indexes an address in a field's default root; levels beyond count get 0.
HResult sceneItemAddress(MMSAddress* address, MMS::Field* field, const char* path, const std::uint32_t* indices,
                         std::uint32_t count)
{
    if (hlib_failed(sceneBind(address, field, path))) {
        return kSceneFail;
    }
    for (std::uint32_t level = 0; level < address->depth(); ++level) {
        const std::uint32_t index = (indices != nullptr && level < count) ? indices[level] : 0;
        // Compared as 64-bit signed values because the highest index may be negative: with -1,
        // index 0 is already too large and is refused, while an unsigned comparison would let it
        // through.
        if (static_cast<std::int64_t>(index) > address->getHighestIndex(level) ||
            hlib_failed(address->setIndex(level, static_cast<std::int32_t>(index)))) {
            return kSceneFail;
        }
    }
    return 0;
}

// Staging area of readFile. The three vectors are sized like m_images and indexed by the same row,
// so they can be swapped into the item once the file has passed its checks.
struct SceneFileParts {
    bool hasInfo = false;
    FieldData info;
    std::vector<FieldData> images;
    std::vector<std::vector<std::uint8_t>> filters;
    std::vector<std::string> layouts;
    DataHash id;
};


// The layout text of the scene information field, made from the SceneInfo
// definition of the descriptor folder in use (read once per folder: every
// item opens its file's information, and a list opens all its scenes).
std::string sceneItemInfoLayout(MMS::Field* info)
{
    static std::mutex lock;
    static std::string folder;
    static std::string text;
    const std::string now = FieldFactory::getDescriptorFolder();
    const std::lock_guard<std::mutex> guard(lock);
    // An empty text does not count as cached, so a layout that could not be made is tried again on
    // the next call.
    if (text.empty() || folder != now) {
        text = liveLayoutText(info);
        folder = now;
    }
    return text;
}

// Adds the layout block of sub-name (its text as MemoryLayout writes it) to a
// container being written.
bool sceneItemAddLayout(FILECACHE::MBDF& container, const char* subName, const std::string& text)
{
    MBDFMMSLayoutBlock block;
    block.setKind(kLayoutBlockKind);
    block.setSubName(subName);
    // An empty text is a failure here. Callers for which a missing layout is acceptable have to
    // skip the call, as writeFile does for scene fields without one.
    return !text.empty() && !hlib_failed(block.setBody(text.data(), static_cast<std::uint32_t>(text.size()))) &&
           !hlib_failed(container.addBlock<MBDFMMSLayoutBlock>(FILECACHE::MBDF::npos, block));
}

bool sceneItemParse(MemoryLayout* layout, const std::string& text)
{
    return !hlib_failed(layout->parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Whether the layout text written beside an image reads and describes it.
bool sceneItemDescribes(const std::string& text, const FieldData& image)
{
    MemoryLayout layout;
    // Parsing alone is not enough: a well-formed layout that belongs to another image must fail
    // too.
    return sceneItemParse(&layout, text) && layout.describesImage(image.getData(), image.getSize());
}

}  // namespace

// Combines filters while copying as late as possible. The first filter is just remembered by
// pointer; the second makes an own filter that starts as a copy of the first and takes the second
// in; further ones are merged into that. With focus and recall safe both given, the count goes 0,
// 1, 2 and the result is the merged copy. The first filter must therefore stay alive as long as
// the builder is used, and neither source is changed.
HResult FilterBuilder::add(const AbstractFilter* filter)
{
    // A missing filter adds no restriction and is not counted, so it cannot make getFilter return
    // null after a real one was added.
    if (filter == nullptr) {
        return 0;
    }
    if (m_count == 0) {
        m_first = filter;
    } else if (m_count == 1) {
        if (m_built == nullptr) {
            m_built.reset(new (std::nothrow) AbstractFilter());
            if (m_built == nullptr) {
                return kSceneFail;
            }
        }
        if (m_first == nullptr || hlib_failed(m_built->copyFrom(*m_first)) || hlib_failed(m_built->merge(*filter))) {
            return kSceneFail;
        }
    } else {
        if (m_built == nullptr || hlib_failed(m_built->merge(*filter))) {
            return kSceneFail;
        }
    }
    // Counted after success, so a failed merge leaves the count as it was.
    ++m_count;
    return 0;
}

// Gives null when nothing was added, which the import takes as no filter. A single filter is
// handed out as the caller's own object; from two on it is the builder's copy, which goes away
// with the builder.
const AbstractFilter* FilterBuilder::getFilter() const
{
    if (m_count == 0) {
        return nullptr;
    }
    return m_count == 1 ? m_first : m_built.get();
}

// Registers the factories for the three block kinds that readFile and writeFile work with, then
// makes the item's own information field. If that field cannot be made, m_info stays null and the
// methods that need it return an error.
SceneItemImplForQZ::SceneItemImplForQZ()
{
    (void)registerFieldBlockFactory();
    (void)registerFilterBlockFactory();
    (void)registerLayoutBlockFactory();
    m_info = sceneInfoFactory.createField("Root", nullptr, false);
}

SceneItemImplForQZ::~SceneItemImplForQZ()
{
    m_images.clear();
    // The field goes back to the factory that created it.
    if (m_info != nullptr) {
        (void)sceneInfoFactory.releaseField(&m_info);
    }
}

// Gate for the loops over the per-field vectors. Rows that are not part of a scene keep empty
// entries instead of being left out, so that a vector index stays equal to the collection row. It
// also answers false before initialize and for an index past the end.
bool SceneItemImplForQZ::isSceneField(std::uint32_t index) const
{
    return m_fields != nullptr && index < m_images.size() && m_fields->getFieldInfo(index)->inScene == 1;
}

HResult SceneItemImplForQZ::initialize(const FieldCollection* fields, const char* baseDirectory)
{
    // A set m_fields doubles as the mark that initialize has run, so an item cannot be moved to
    // another field list.
    if (m_fields != nullptr) {
        return kSceneBadArgument;
    }
    if (fields == nullptr) {
        return kSceneBadArgument;
    }
    m_fields = fields;
    m_baseDirectory = baseDirectory != nullptr ? baseDirectory : "";
    m_images.clear();
    // One entry per row of the collection, scene field or not; m_layouts and m_fitted must keep
    // the same size.
    m_images.resize(fields->getCount());
    m_layouts.assign(m_images.size(), std::string());
    m_fitted.assign(m_images.size(), FieldData());
    m_checked = false;
    m_byName = false;
    m_fileName.clear();
    m_itemName.clear();
    // The focus filter reads its settings from m_info, so it is set up when that field exists and
    // not otherwise.
    if (m_info != nullptr) {
        std::unique_ptr<ISceneFilterImpl> focus(new (std::nothrow) FocusRecallImplForQZ());
        (void)m_focus.initialize(std::move(focus), fields, m_info);
    }
    m_modified = false;
    return 0;
}

HResult SceneItemImplForQZ::resetInfo()
{
    return m_info != nullptr ? sceneInfoFactory.resetField(m_info, nullptr, nullptr) : kSceneNoInfo;
}

// Goes through setValue, so the protect flag applies to it as well.
HResult SceneItemImplForQZ::writeInfo(const char* path, const HVariant& value, std::int32_t source)
{
    return setValue(path, nullptr, 0, value, source);
}

// Captures the live scene fields into the item, fills in the information and writes the file. The
// item's members change along the way, so the earlier images, layouts and information are kept
// aside and put back on failure. Names are taken over after the file has been written, which
// leaves a failed store under its old name.
HResult SceneItemImplForQZ::store(const char* fileName, const char* itemName, const char* title,
                                  const char* comment, const char* owner, std::int32_t source)
{
    if (m_fields == nullptr || fileName == nullptr || itemName == nullptr || title == nullptr) {
        return kSceneBadArgument;
    }
    if (!isPlainSceneFileName(fileName)) {
        return kSceneFail;
    }
    // Tested before anything is captured, so a protected scene keeps its contents and its file.
    if (isProtected()) {
        return kSceneProtected;
    }
    if (m_info == nullptr) {
        return kSceneFail;
    }
    const std::string target = fileName;
    // Has to be asked before writeFile runs; afterwards the target may exist because of this very
    // store, and the clean-up could not tell the two cases apart.
    const bool targetExisted = sceneItemExists(pathOf(target));
    // What the item held before, put back when the store fails.
    FieldData infoBefore;
    const bool infoSaved = !hlib_failed(infoBefore.captureWhole(m_info, nullptr));
    const std::vector<FieldData> imagesBefore = m_images;
    const std::vector<std::string> layoutsBefore = m_layouts;
    HResult result = 0;
    for (std::uint32_t i = 0; i < m_images.size(); ++i) {
        if (isSceneField(i)) {
            // The image and the layout it is written with.
            m_layouts[i] = liveLayoutText(m_fields->getField(i));
            // Image and layout have to come from the same field at the same time. An image without
            // its layout could not be checked or fitted by a later recall, so an empty layout
            // fails the store.
            if (hlib_failed(m_images[i].captureWhole(m_fields->getField(i), nullptr)) || m_layouts[i].empty()) {
                result = kSceneFail;
            }
        } else {
            (void)m_images[i].clear();
            m_layouts[i].clear();
        }
    }
    // Fitted images and the check result belong to the old images; kept, they would let recall
    // import the previous scene.
    m_fitted.assign(m_images.size(), FieldData());
    m_checked = false;
    m_byName = false;
    MMS::Field* liveInfo = m_fields->getField(kSceneInfoRow);
    if (liveInfo != nullptr) {
        // Starts from the live information, so settings that are not written below, such as the
        // focus targets, come along from there. Without a live row the information starts from a
        // reset.
        if (hlib_failed(liveInfo->copyRootToField(nullptr, m_info, nullptr, 0, 0))) {
            result = kSceneFail;
        }
    } else if (hlib_failed(resetInfo())) {
        result = kSceneFail;
    }
    // The time is split as UTC; getTimeStamp converts to local time when asked to.
    const std::time_t now = MMSFUNC::mmsfNow();
    std::tm utc{};
    if (gmtime_r(&now, &utc) == nullptr) {
        result = kSceneFail;
    }
    std::int32_t mixerMode = 0;
    MMSAddress mode;
    if (!hlib_failed(result) && !hlib_failed(sceneBind(&mode, m_fields->getField(3), "MixerConfiguration/Mode"))) {
        // Mode 0 stands when the address cannot be bound or the value cannot be read.
        mixerMode = sceneReadInt(mode, 0);
    }
    const ZORVAN::ZorvanProductInfo& product = ZORVAN::ZorvanProductInfo::getInstance();
    const char* modelName = product.getModelName(0);
    // A missing model name does not fail the store; a placeholder text goes in.
    if (modelName == nullptr || modelName[0] == '\0') {
        modelName = "---";
    }
    // Must be the first write. The copied live information may carry a set protect flag, and
    // setValue refuses every other path while it is set. The results are joined with OR, so one
    // failure among the writes is enough to keep the file from being written.
    result |= writeInfo("Info/Protect", HVariant(std::uint32_t{0}), source);
    result |= setValueText("Info/ProductName", nullptr, 0, product.getModelFamilyName(), source);
    result |= setValueText("Info/ProductSubName", nullptr, 0, modelName, source);
    result |= writeInfo("Info/DataType", HVariant(std::uint32_t{0}), source);
    result |= setValueText("Info/Title", nullptr, 0, title, source);
    result |= setValueText("Info/Comment", nullptr, 0, comment, source);
    result |= setValueText("Info/OwnerName", nullptr, 0, owner, source);
    // The calendar structure counts years from 1900 and months from 0: a year of 124 is stored as
    // 2024 and, on the next line, month 0 as 1.
    result |= writeInfo("Info/TimeStamp/Year", HVariant(std::int32_t{utc.tm_year + 1900}), source);
    result |= writeInfo("Info/TimeStamp/Month", HVariant(std::int32_t{utc.tm_mon + 1}), source);
    result |= writeInfo("Info/TimeStamp/Day", HVariant(std::int32_t{utc.tm_mday}), source);
    result |= writeInfo("Info/TimeStamp/Hour", HVariant(std::int32_t{utc.tm_hour}), source);
    result |= writeInfo("Info/TimeStamp/Minute", HVariant(std::int32_t{utc.tm_min}), source);
    result |= writeInfo("Info/TimeStamp/Second", HVariant(std::int32_t{utc.tm_sec}), source);
    result |= writeInfo("QZ/MixerConfiguration", HVariant(mixerMode), source);
    result |= setValueText("Focus/DataFormat", nullptr, 0, product.getModelFamilyName(), source);
    (void)m_focus.reset(0);
    // The file is written once the information is complete, since writeFile takes it from m_info.
    if (!hlib_failed(result)) {
        result = writeFile(target);
    }
    if (hlib_failed(result)) {
        // Only a file this store created goes; a file that was there already
        // (the item's own among them) is never replaced by a failed store.
        if (!targetExisted) {
            (void)deleteFile(target);
        }
        // The images return together with their layouts, as the two describe each other.
        m_images = imagesBefore;
        m_layouts = layoutsBefore;
        // Written straight into the field rather than through setValue, so a restored protect flag
        // cannot block the rest. The focus masks are rebuilt afterwards because they follow these
        // settings.
        if (infoSaved) {
            (void)infoBefore.applyWhole(m_info, nullptr, nullptr, 0, false, false, true);
        }
        (void)m_focus.reset(0);
        return kSceneFail;
    }
    // The item's previous file (if any) stays: the list retires replaced
    // scenes into their undo files and collects stray files itself.
    m_itemName = itemName;
    m_fileName = target;
    // The information writes above raised this flag; the file now holds those values.
    m_modified = false;
    return 0;
}

// Builds a whole container in memory and saves it at the end: first the information, then the
// images, the focus filters and the layouts. It serves both store and save and does not change
// m_fileName, so the old file can still be read while the new contents are put together. A block
// that fails does not end the loops, so the log names every field block that could not be added.
HResult SceneItemImplForQZ::writeFile(const std::string& fileName)
{
    if (m_fields == nullptr || fileName.empty()) {
        return kSceneBadArgument;
    }
    if (m_info == nullptr) {
        return kSceneNoInfo;
    }
    FILECACHE::MBDF container;
    // Each write gets a new id, so a recall that expects the id of an earlier version of the scene
    // is told that the file differs.
    std::uint8_t id[16] = {};
    (void)os_generateUniqueId(id, 16);
    if (hlib_failed(container.create("Scene", sceneItemFamily(), 0, id, sizeof(id)))) {
        return kSceneFail;
    }
    const FieldInfo* infoRow = m_fields->getFieldInfo(kSceneInfoRow);
    // readFile finds the information block by this name, so the fallback text must be the same
    // there.
    const char* infoName = infoRow->shortName != nullptr ? infoRow->shortName : "Scene";
    MBDFMMSFieldBlock infoBlock;
    if (hlib_failed(infoBlock.initFromField(infoName, m_info, nullptr)) ||
        hlib_failed(container.addBlock<MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, infoBlock))) {
        H_LOG("[E] SceneItemImplForQZ::writeFile - cannot add [%s] block!\n", infoName);
        return kSceneFail;
    }
    HResult result = 0;
    for (std::uint32_t i = 0; i < m_images.size(); ++i) {
        if (!isSceneField(i)) {
            continue;
        }
        const char* shortName = m_fields->getFieldInfo(i)->shortName;
        // An item that holds only its information writes the images its file has.
        FieldData fromFile;
        const FieldData* image = &m_images[i];
        // After open without keepData the images are released, and saving a changed title would
        // otherwise lose them. The missing image is then read from the item's present file, which
        // means loading that container again for each such field.
        if (!image->hasData() && !m_fileName.empty() && !hlib_failed(readFieldBlock(m_fileName, i, fromFile))) {
            image = &fromFile;
        }
        MBDFMMSFieldBlock block;
        if (!image->hasData() || hlib_failed(block.initFromData(shortName, image->getData(), image->getSize())) ||
            hlib_failed(container.addBlock<MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, block))) {
            H_LOG("[E] SceneItemImplForQZ::writeFile - cannot add [%s] field block!\n", shortName);
            result = kSceneFail;
        }
    }
    // Filter blocks are written for an active focus, and just for the rows that have a mask: 0, 1
    // and 2. A mask without data is left out and is not an error.
    if (m_focus.isActive()) {
        for (std::uint32_t i = 0; i < m_images.size(); ++i) {
            if (!isSceneField(i) || i >= SceneFilterImplBaseForQZ::kMaskCount) {
                continue;
            }
            const AbstractFilter* filter = m_focus.getFilter(i);
            if (filter == nullptr || filter->getData() == nullptr || filter->getSize() == 0) {
                continue;
            }
            const char* shortName = m_fields->getFieldInfo(i)->shortName;
            MBDFMMSFilterBlock block;
            if (hlib_failed(block.initFromFilter(shortName, *filter)) ||
                hlib_failed(container.addBlock<MBDFMMSFilterBlock>(FILECACHE::MBDF::npos, block))) {
                H_LOG("[E] SceneItemImplForQZ::writeFile - cannot add [%s] filter block!\n", shortName);
                result = kSceneFail;
            }
        }
    }
    // The layout of every image, behind them all: the information's as it
    // runs, each scene field's as its image was written (a scene of another
    // model keeps its own; an image of unknown layout goes without).
    if (!sceneItemAddLayout(container, infoName, sceneItemInfoLayout(m_info))) {
        H_LOG("[E] SceneItemImplForQZ::writeFile - cannot add [%s] layout block!\n", infoName);
        result = kSceneFail;
    }
    for (std::uint32_t i = 0; i < m_images.size(); ++i) {
        if (!isSceneField(i) || m_layouts[i].empty()) {
            continue;
        }
        const char* shortName = m_fields->getFieldInfo(i)->shortName;
        if (!sceneItemAddLayout(container, shortName, m_layouts[i])) {
            H_LOG("[E] SceneItemImplForQZ::writeFile - cannot add [%s] layout block!\n", shortName);
            result = kSceneFail;
        }
    }
    // A scene without all its blocks is never written: the file on disk (if
    // any) keeps its complete contents.
    if (hlib_failed(result)) {
        return kSceneFail;
    }
    // Nothing has reached the disk up to here. The id is taken over after the save, so a failed
    // write leaves m_fileId matching the earlier file.
    if (hlib_failed(container.save(pathOf(fileName).c_str(), nullptr, nullptr))) {
        return kSceneFail;
    }
    (void)m_fileId.set(id, sizeof(id));
    return 0;
}

namespace {

// Loads and checks a scene container. 0, 0x80000000 (load), 0x80000009
// (type or family), 0x80000005 (invalid).
HResult sceneItemLoad(FILECACHE::MBDF& container, const std::string& path)
{
    if (hlib_failed(container.load(path.c_str(), true, nullptr, nullptr))) {
        return kSceneFail;
    }
    // Asked before validity, so a file of another kind or family is reported as such and not as an
    // invalid scene. open passes both codes on, and checkRecall words its reason by the first.
    if (!container.isType("Scene") || !container.isFamily(sceneItemFamily())) {
        return kSceneWrongType;
    }
    return container.isValid() ? 0 : kSceneInvalid;
}

// Gives a block's body size as 32 bits, the width the image functions take. A block without a
// body, with length 0 or with more than 4294967295 bytes is refused, and size is left alone then.
bool sceneItemBlockBody(const FILECACHE::MBDFAbstractBlock& block, std::uint32_t* size)
{
    const std::uint64_t bodySize = block.getBodySize(false);
    if (block.getBody() == nullptr || bodySize == 0 || bodySize > 0xFFFFFFFFull) {
        return false;
    }
    *size = static_cast<std::uint32_t>(bodySize);
    return true;
}

}  // namespace

// Tells whether an image has exactly the size of the live field's whole image and a root that can
// be located in it. Equal size does not prove an equal layout, so checkRecall also compares the
// layout texts.
bool SceneItemImplForQZ::fitsLiveField(std::uint32_t index, const FieldData& image) const
{
    MMS::Field* live = m_fields != nullptr ? m_fields->getField(index) : nullptr;
    if (live == nullptr || !image.hasData()) {
        return false;
    }
    std::uint32_t liveSize = 0;
    // The size comparison comes before the parse, so an image of another size is turned away
    // without being looked into.
    if (hlib_failed(live->getImageSizeByPath(&liveSize, nullptr, nullptr, 0, true)) || liveSize != image.getSize()) {
        return false;
    }
    std::uint8_t* data = nullptr;
    std::uint32_t dataSize = 0;
    MMS::CollectionTag top{};
    // The image is only read here; the parser takes a writable block.
    return !hlib_failed(MMS::locateRootData(&data, &dataSize, &top, const_cast<std::uint8_t*>(image.getData()),
                                            image.getSize(), nullptr));
}

// Exports the live field's own image and compares the tag part that follows the header with the
// one in the given image; the values behind it may differ. checkRecall uses this to spare itself
// parsing a layout: the same text and the same tags mean that the live layout describes the image.
bool SceneItemImplForQZ::hasLiveTags(std::uint32_t index, const FieldData& image) const
{
    MMS::Field* live = m_fields != nullptr ? m_fields->getField(index) : nullptr;
    std::uint32_t size = 0;
    if (live == nullptr || !image.hasData() ||
        hlib_failed(live->getImageSizeByPath(&size, nullptr, nullptr, 0, true)) || size != image.getSize()) {
        return false;
    }
    std::vector<std::uint8_t> own(size);
    std::uint32_t written = 0;
    MMS::ImageHeader mine;
    MMS::ImageHeader theirs;
    std::uint32_t myOrder = 0;
    std::uint32_t theirOrder = 0;
    // The order of the conditions matters. The live export has to fill the expected size, both
    // headers have to be readable and agree in order and tag size, and the tag part has to end
    // inside the image before its bytes are compared; otherwise the comparison could run past the
    // end of either buffer.
    return !hlib_failed(live->exportImageByPath(own.data(), &written, size, nullptr, nullptr, 0, nullptr, 0, true,
                                                false, 0, 0, false, nullptr)) &&
           written == size && !hlib_failed(MMS::readImageHeader(&mine, &myOrder, own.data(), size)) &&
           !hlib_failed(MMS::readImageHeader(&theirs, &theirOrder, image.getData(), size)) && myOrder == theirOrder &&
           mine.tagSize == theirs.tagSize && std::uint64_t(MMS::IMAGE_HEADER_SIZE) + mine.tagSize <= size &&
           std::memcmp(own.data() + MMS::IMAGE_HEADER_SIZE, image.getData() + MMS::IMAGE_HEADER_SIZE,
                       mine.tagSize) == 0;
}

// Reads in two stages. The loop over the blocks collects the file's contents in parts, where an
// error leaves the item untouched; then the information is applied and the vectors are swapped in.
// A missing image is no error here: hasData then stays false and checkRecall names the field. The
// item's file name is not set by this method; open does that after success.
HResult SceneItemImplForQZ::readFile(const std::string& fileName)
{
    if (m_fields == nullptr || fileName.empty()) {
        return kSceneBadArgument;
    }
    if (m_info == nullptr) {
        return kSceneNoInfo;
    }
    FILECACHE::MBDF container;
    const HResult loaded = sceneItemLoad(container, pathOf(fileName));
    if (hlib_failed(loaded)) {
        return loaded;
    }
    // Everything is read and checked first; the item changes only when the
    // whole file is sound.
    SceneFileParts parts;
    // Same size as m_images, so that a swap keeps the rows of the collection.
    parts.images.resize(m_images.size());
    parts.filters.resize(m_images.size());
    parts.layouts.resize(m_images.size());
    const FieldInfo* infoRow = m_fields->getFieldInfo(kSceneInfoRow);
    const std::string infoName = infoRow->shortName != nullptr ? infoRow->shortName : "Scene";
    std::string infoLayout;
    for (auto it = container.begin(); it != container.end(); ++it) {
        const FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        if (block == nullptr) {
            continue;
        }
        const std::string kind = block->getKind();
        const std::string sub = block->getSubName();
        // Layout blocks are dealt with first because they carry the same sub-names as the image
        // blocks and must not be taken for images.
        if (isLayoutBlock(*block)) {
            // Kept as written: a scene field's layout is read when a recall
            // needs it (checkRecall), the information's below when it is not
            // the one in use.
            std::string* layout = sub == infoName ? &infoLayout : nullptr;
            // The loop does not run when the name was that of the information, and it ends at the
            // first matching field. A name that matches nothing leaves layout null, and the block
            // is passed over.
            for (std::uint32_t i = 0; layout == nullptr && i < m_images.size(); ++i) {
                const char* shortName = m_fields->getFieldInfo(i)->shortName;
                if (isSceneField(i) && shortName != nullptr && sub == shortName) {
                    layout = &parts.layouts[i];
                }
            }
            std::uint32_t size = 0;
            if (layout != nullptr) {
                // A known layout block without a usable body refuses the file; a block that is
                // absent altogether does not.
                if (!sceneItemBlockBody(*block, &size)) {
                    return kSceneFail;
                }
                layout->assign(reinterpret_cast<const char*>(block->getBody()), size);
            }
            continue;
        }
        const bool fieldBlock = kind == kFieldBlockKind;
        const bool filterBlock = kind == kFilterBlockKind;
        // Blocks of other kinds are passed over, so a file that carries additional ones can still
        // be read.
        if (!fieldBlock && !filterBlock) {
            continue;
        }
        std::uint32_t size = 0;
        if (fieldBlock && sub == infoName) {
            if (!sceneItemBlockBody(*block, &size) ||
                hlib_failed(parts.info.setDataWhole(m_info, nullptr, block->getBody(), size))) {
                return kSceneFail;
            }
            parts.hasInfo = true;
            continue;
        }
        // Matching goes by short name and not by position, so the order of the blocks in the file
        // does not matter.
        for (std::uint32_t i = 0; i < m_images.size(); ++i) {
            const char* shortName = m_fields->getFieldInfo(i)->shortName;
            if (!isSceneField(i) || shortName == nullptr || sub != shortName) {
                continue;
            }
            if (!sceneItemBlockBody(*block, &size)) {
                return kSceneFail;
            }
            if (fieldBlock) {
                if (hlib_failed(parts.images[i].setDataWhole(m_fields->getField(i), nullptr, block->getBody(), size)) ||
                    !parts.images[i].hasData()) {
                    return kSceneFail;
                }
            } else {
                // Copied out of the block, because the container is gone when this method returns.
                parts.filters[i].assign(block->getBody(), block->getBody() + size);
            }
        }
    }
    // Information written under other definitions: its layout must
    // describe it, and its values are fitted to the ranges of the item's own
    // field before it is read by name; a layout that cannot be read refuses
    // the file.
    const std::string currentInfo = infoLayout.empty() ? std::string() : sceneItemInfoLayout(m_info);
    // Decided after the loop, since the layout block may come before or after the information it
    // describes. The same text means the values can be taken as they are.
    if (!infoLayout.empty() && infoLayout != currentInfo) {
        MemoryLayout written;
        MemoryLayout current;
        // A differing layout without an information block, or one that does not fit the image
        // beside it, gives no reliable reading of the values.
        if (!parts.hasInfo || !sceneItemParse(&written, infoLayout) ||
            !written.describesImage(parts.info.getData(), parts.info.getSize())) {
            return kSceneFail;
        }
        if (sceneItemParse(&current, currentInfo)) {
            // Fitting changes the bytes in place, so it works on a copy that is then set as the
            // new image.
            std::vector<std::uint8_t> bytes(parts.info.getData(), parts.info.getData() + parts.info.getSize());
            (void)fitImageToLayout(bytes.data(), static_cast<std::uint32_t>(bytes.size()), written, current);
            if (hlib_failed(parts.info.setDataWhole(m_info, nullptr, bytes.data(),
                                                    static_cast<std::uint32_t>(bytes.size())))) {
                return kSceneFail;
            }
        }
    }
    if (parts.hasInfo) {
        // Proven on a scratch field before the item's own takes it.
        MMS::Field* scratch = sceneInfoFactory.createField("Root", nullptr, false);
        const bool fits =
            scratch != nullptr && !hlib_failed(parts.info.applyWhole(scratch, nullptr, nullptr, 0, false, false, true));
        if (scratch != nullptr) {
            (void)sceneInfoFactory.releaseField(&scratch);
        }
        if (!fits) {
            return kSceneFail;
        }
    }
    // Reset first, so that a file without an information block does not leave the previous scene's
    // title and focus settings in the item.
    HResult result = resetInfo();
    if (parts.hasInfo && hlib_failed(parts.info.applyWhole(m_info, nullptr, nullptr, 0, false, false, true))) {
        result = kSceneFail;
    }
    // From here on the item shows the new file; the old images and layouts leave with parts.
    m_images.swap(parts.images);
    m_layouts.swap(parts.layouts);
    // What an earlier checkRecall found out was about the old images.
    m_fitted.assign(m_images.size(), FieldData());
    m_checked = false;
    m_byName = false;
    (void)m_focus.clear();
    for (std::uint32_t i = 0; i < parts.filters.size(); ++i) {
        // A stored selection is one of the live layout (the masks are built
        // again from the focus settings below in any case).
        if (!parts.filters[i].empty() && fitsLiveField(i, m_images[i])) {
            (void)m_focus.select(i, parts.filters[i].data(), static_cast<std::uint32_t>(parts.filters[i].size()));
        }
    }
    // The focus masks follow the stored focus settings.
    (void)m_focus.reset(0);
    (void)m_fileId.set(container.getId(), static_cast<std::uint32_t>(FILECACHE::MBDF::getIdSize()));
    return hlib_failed(result) ? kSceneFail : 0;
}

// Fetches a single image from a scene file and leaves the item as it is, which lets writeFile and
// getFieldData work on an item whose images were released. The container is loaded and checked in
// full each time, so reload is the cheaper way to get several images.
HResult SceneItemImplForQZ::readFieldBlock(const std::string& fileName, std::uint32_t index, FieldData& out) const
{
    if (m_fields == nullptr || fileName.empty() || !isSceneField(index)) {
        return kSceneBadArgument;
    }
    FILECACHE::MBDF container;
    const HResult loaded = sceneItemLoad(container, pathOf(fileName));
    if (hlib_failed(loaded)) {
        return loaded;
    }
    const char* shortName = m_fields->getFieldInfo(index)->shortName;
    for (auto it = container.begin(); it != container.end(); ++it) {
        const FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        std::uint32_t size = 0;
        // The first matching block ends the search, whatever the outcome. Running through without
        // a match is a failure, so the caller cannot mistake a missing image for an empty one.
        if (block != nullptr && block->getKind() == kFieldBlockKind && block->getSubName() == shortName) {
            if (!sceneItemBlockBody(*block, &size)) {
                return kSceneFail;
            }
            return out.setDataWhole(m_fields->getField(index), nullptr, block->getBody(), size) == 0 ? 0 : kSceneFail;
        }
    }
    return kSceneFail;
}

// Reads the file first and takes over the names after that, so a failed read leaves the item under
// its old names. Without keepData the images are dropped again once checked, while information,
// layouts and id stay; a list of scenes can thus be shown without holding every image, and recall
// reloads them.
HResult SceneItemImplForQZ::open(const char* itemName, const char* fileName, bool keepData)
{
    if (m_fields == nullptr || fileName == nullptr) {
        return kSceneBadArgument;
    }
    if (!isPlainSceneFileName(fileName)) {
        return kSceneFail;
    }
    const HResult r = readFile(fileName);
    if (hlib_failed(r)) {
        // A file of another kind or an invalid container says so.
        return (r == kSceneWrongType || r == kSceneInvalid) ? r : kSceneFail;
    }
    // Opening another file never deletes the previous one.
    m_itemName = itemName != nullptr ? itemName : "";
    m_fileName = fileName;
    if (!keepData) {
        (void)releaseData();
    }
    return 0;
}

// Brings the scene into the live fields in a fixed order: load if needed, compare the id, check
// and fit, import field by field, copy the information, repair stereo pairs. The steps up to
// checkRecall can refuse without any live field having changed; after that a field that fails is
// reported at the end but does not hold back the others.
HResult SceneItemImplForQZ::recall(RecallSafe* recallSafe, Isolate*, const DataHash* expectedId, std::int32_t source)
{
    if (m_fields == nullptr) {
        return kSceneBadArgument;
    }
    if (!hasData()) {
        (void)reload();
    }
    // Compared after the possible reload, so that the id is the one of the file the images were
    // just read from.
    if (expectedId != nullptr && !expectedId->matches(m_fileId)) {
        return kSceneIdDiffers;
    }
    // Nothing is imported unless every image can be taken.
    if (hlib_failed(checkRecall(nullptr))) {
        return kSceneFail;
    }
    const bool focusActive = m_focus.isActive();
    const bool safeActive = recallSafe != nullptr && recallSafe->isActive();
    HResult result = 0;
    for (std::uint32_t i = 0; i < m_images.size(); ++i) {
        if (!isSceneField(i)) {
            continue;
        }
        // A builder per field, because the masks differ from field to field. Focus and recall safe
        // marks are merged, so both restrict the import; when neither is active the filter is null
        // and the whole image goes in.
        FilterBuilder builder;
        if (focusActive) {
            result |= builder.add(m_focus.getFilter(i));
        }
        if (safeActive) {
            result |= builder.add(recallSafe->getFilter(i));
        }
        const AbstractFilter* filter = builder.getFilter();
        // An image of another layout goes in as checkRecall fitted it.
        FieldData& image = i < m_fitted.size() && m_fitted[i].hasData() ? m_fitted[i] : m_images[i];
        if (hlib_failed(image.applyWhole(m_fields->getField(i), nullptr, filter, static_cast<std::uint8_t>(source),
                                         false, false, true))) {
            result = kSceneFail;
        }
    }
    // The live information follows the recalled scene, so captureLiveData has to save that row too
    // if the recall is to be undone.
    MMS::Field* liveInfo = m_fields->getField(kSceneInfoRow);
    if (liveInfo != nullptr && m_info != nullptr &&
        hlib_failed(m_info->copyRootToField(nullptr, liveInfo, nullptr, 0, 0))) {
        result = kSceneFail;
    }
    (void)repairStereoRelation("InputChannel/Signal");
    (void)repairStereoRelation("Mix/Signal");
    (void)repairStereoRelation("Matrix/Signal");
    // The three repairs above must run after the imports: a filter may hold back one channel of a
    // pair while the other is recalled, leaving half a pair in the live field.
    return hlib_failed(result) ? kSceneFail : 0;
}

// Decides whether a recall can take every image and prepares those that need fitting, without
// touching a live field. Success is remembered in m_checked, so a caller may ask first and recall
// afterwards without doing the work twice; store, readFile and releaseData cancel it. A failure is
// not remembered and is worked out again next time. For instance, when field 0 has the live layout
// and field 1 another one, m_fitted gets an entry for row 1 alone, and recall takes row 0 from
// m_images.
HResult SceneItemImplForQZ::checkRecall(std::string* reason)
{
    std::string why;
    HResult result = 0;
    if (m_fields == nullptr) {
        return kSceneBadArgument;
    }
    if (m_checked) {
        return 0;
    }
    if (!hasData()) {
        const HResult read = reload();
        // A file of the wrong type gets its own wording; every other read error shares the next
        // one.
        if (read == kSceneWrongType) {
            why = "it is no scene of these consoles";
            result = kSceneFail;
        } else if (hlib_failed(read)) {
            why = "its file cannot be read";
            result = kSceneFail;
        }
    }
    // Kept in a local vector until all fields have passed, so a failure halfway does not leave
    // some fitted images in the item.
    std::vector<FieldData> fitted(m_images.size());
    bool byName = false;
    for (std::uint32_t i = 0; !hlib_failed(result) && i < m_images.size(); ++i) {
        if (!isSceneField(i)) {
            continue;
        }
        const std::string name = m_fields->getFieldInfo(i)->name;
        if (!m_images[i].hasData()) {
            why = "its file holds no " + name + " memory";
            result = kSceneFail;
            break;
        }
        // One damage, one reason, on every model: what the file holds is
        // checked as it stands - its image, then the layout written beside
        // it - before the live layout decides how it is taken.
        if (!imageHoldsTogether(m_images[i].getData(), m_images[i].getSize())) {
            why = "its " + name + " memory is damaged";
            result = kSceneFail;
            break;
        }
        // Left empty when the image came without a layout. The comparison further down then finds
        // two empty texts equal, and the image is taken as it stands if it fits the live field.
        const std::string current = m_layouts[i].empty() ? std::string() : liveLayoutText(m_fields->getField(i));
        // The stored layout is parsed against its image unless its text equals the live one and
        // the image carries the live tags; in that case the cheaper comparison has already shown
        // that they belong together.
        if (!m_layouts[i].empty() && !(m_layouts[i] == current && hasLiveTags(i, m_images[i])) &&
            !sceneItemDescribes(m_layouts[i], m_images[i])) {
            why = "its " + name + " layout is damaged";
            result = kSceneFail;
            break;
        }
        // Taken as it stands when written with the live layout (or of the
        // live size, by a build that wrote no layout).
        if (fitsLiveField(i, m_images[i]) && m_layouts[i] == current) {
            continue;
        }
        // An image that gets here has another size or another layout text. Its fitted version goes
        // into the same row of the local vector, and the stored image stays as the file has it.
        result = fitToLiveField(i, &fitted[i], &why);
        byName = true;
    }
    if (hlib_failed(result)) {
        if (reason != nullptr) {
            *reason = why;
        }
        return kSceneFail;
    }
    // The values the import will bring to what their parameters can hold,
    // counted on the images it takes.
    FittedValues outOfRange;
    // Counted on the fitted image where there is one, as that is what recall will import.
    for (std::uint32_t i = 0; i < m_images.size(); ++i) {
        if (isSceneField(i)) {
            outOfRange += (fitted[i].hasData() ? fitted[i] : m_images[i]).valuesOutOfRange(m_fields->getField(i));
        }
    }
    // Taken over together, so that the fitted images, the flags and the count describe the same
    // check.
    m_fitted.swap(fitted);
    m_byName = byName;
    m_outOfRange = outOfRange;
    m_checked = true;
    return 0;
}

// Produces an image the live field will accept, or says why there is none. With a stored layout
// the values are first fitted to the live one; then the result is imported into a scratch field
// made by the live field's definition. out is written on full success and stays unchanged
// otherwise, and so do the item and the live field.
HResult SceneItemImplForQZ::fitToLiveField(std::uint32_t index, FieldData* out, std::string* reason) const
{
    MMS::Field* live = m_fields->getField(index);
    const FieldData& image = m_images[index];
    const std::string what = std::string("its ") + m_fields->getFieldInfo(index)->name + " memory";
    if (live == nullptr || !image.hasData()) {
        *reason = what + " has no place";
        return kSceneFail;
    }
    // The values the live ranges do not hold are fitted first, as a project
    // of another layout is read; the import then takes every parameter by
    // its name.
    std::vector<std::uint8_t> bytes(image.getData(), image.getData() + image.getSize());
    const std::uint32_t size = image.getSize();
    if (!m_layouts[index].empty()) {
        // A layout that cannot be read, or that does not describe the image,
        // leaves no safe way to read it.
        MemoryLayout written;
        MemoryLayout current;
        if (!sceneItemParse(&written, m_layouts[index]) || !written.describesImage(bytes.data(), size)) {
            *reason = std::string("its ") + m_fields->getFieldInfo(index)->name + " layout is damaged";
            return kSceneFail;
        }
        // Nothing needs fitting between equal layouts. If the live text cannot be parsed, the
        // bytes go on unfitted and the trial import below decides.
        if (sceneItemParse(&current, liveLayoutText(live)) && current != written) {
            (void)fitImageToLayout(bytes.data(), size, written, current);
        }
    }
    FieldData fitted;
    char rootName[MMS::NAME_SIZE + 1] = {};
    // The root name is needed as well: the scratch field has to be created under the live field's
    // name for the import to find its root.
    bool taken = !hlib_failed(fitted.setDataWhole(live, nullptr, bytes.data(), size)) &&
                 !hlib_failed(live->getRootName(rootName, 0));
    // Proven on a copy of the live field: the live one is only ever given an
    // image it takes whole.
    if (taken) {
        FieldFactory factory(live);
        MMS::Field* copy = factory.createField(rootName, nullptr, false);
        taken = copy != nullptr && !hlib_failed(fitted.applyWhole(copy, nullptr, nullptr, 0, false, false, true));
        if (copy != nullptr) {
            (void)factory.releaseField(&copy);
        }
    }
    // The scratch field has already been released at this point, on success and on failure alike.
    if (!taken) {
        *reason = what + " is damaged";
        return kSceneFail;
    }
    *out = fitted;
    return 0;
}

// Finds channels whose Relation value claims a partner that does not match and replaces their
// collection with that of a fresh scratch field. 128 must be followed by 1, and 1 must be preceded
// by 128. In 128, 1, 128, 0 the first two form a pair and the third is broken; in 0, 1 the second
// is. One pass is enough, because a valid half has a valid partner and resetting the broken
// channels cannot break a pair.
HResult SceneItemImplForQZ::repairStereoRelation(const char* collectionPath)
{
    if (m_fields == nullptr || collectionPath == nullptr) {
        return kSceneBadArgument;
    }
    MMS::Field* mixing = m_fields->getField(0);
    const std::string base = collectionPath;
    MMSAddress relation;
    if (hlib_failed(sceneBind(&relation, mixing, (base + "/Relation").c_str()))) {
        return kSceneFail;
    }
    const std::uint32_t channels = sceneLevelSize(relation, 0);
    std::vector<std::int32_t> values(channels, 0);
    // All values are read before any is judged, so the checks see one consistent state and a read
    // error ends the method with the field unchanged.
    for (std::uint32_t k = 0; k < channels; ++k) {
        MMSAddress element = relation;
        (void)element.setIndex(0, static_cast<std::int32_t>(k));
        HVariant v;
        if (hlib_failed(sceneReadValue(element, &v))) {
            return kSceneFail;
        }
        values[k] = v.toInt();
    }
    std::vector<std::uint32_t> broken;
    for (std::uint32_t k = 0; k < channels; ++k) {
        // The tests for the last and the first channel stand before the neighbour is read, which
        // keeps k + 1 and k - 1 inside the vector. A 128 in the last channel or a 1 in the first
        // is broken for lack of a neighbour.
        if ((values[k] == 128 && (k + 1 == channels || values[k + 1] != 1)) ||
            (values[k] == 1 && (k == 0 || values[k - 1] != 128))) {
            broken.push_back(k);
        }
    }
    // Also the way out when the level has no elements.
    if (broken.empty()) {
        return 0;
    }
    FieldFactory factory(mixing);
    char rootName[32] = {};
    if (hlib_failed(mixing->getRootName(rootName, 0))) {
        return kSceneFail;
    }
    // The corrected channel is put together in this scratch field, so the live field receives it
    // in one import rather than value by value. Every way out from here has to release it.
    MMS::Field* copy = factory.createField(rootName, nullptr, false);
    MMSAddress collection;
    MMSAddress panLink;
    (void)sceneBind(&panLink, copy, (base + "/PanLink").c_str());
    std::uint32_t size = 0;
    // The bind above may run on a null copy because sceneBind refuses a null field; the pointer
    // itself is tested here.
    if (copy == nullptr || hlib_failed(sceneBind(&collection, copy, collectionPath))) {
        if (copy != nullptr) {
            (void)factory.releaseField(&copy);
        }
        return kSceneFail;
    }
    std::uint32_t zero[MMS::MAX_LEVELS] = {};
    // Sizes one buffer that is used again for each broken channel; a size of 0 would leave nothing
    // to carry over.
    if (hlib_failed(copy->getImageSize(&size, nullptr, collection.getIds(), collection.depth(), false)) || size == 0) {
        (void)factory.releaseField(&copy);
        return kSceneFail;
    }
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[size]);
    if (buffer == nullptr) {
        (void)factory.releaseField(&copy);
        return kSceneFail;
    }
    MMSAddress copyRelation;
    (void)sceneBind(&copyRelation, copy, (base + "/Relation").c_str());
    for (std::uint32_t k : broken) {
        std::uint32_t indices[MMS::MAX_LEVELS] = {};
        indices[0] = k;
        HResult r = copy->setValue(HVariant(std::uint32_t{0}), nullptr, copyRelation.getIds(), indices,
                                   copyRelation.depth(), 0, true, 0, 0, nullptr);
        // PanLink is optional: when its path could not be bound the address has no levels, and
        // Relation alone is reset.
        if (panLink.depth() > 0) {
            r |= copy->setValue(HVariant(std::int32_t{0}), nullptr, panLink.getIds(), indices, panLink.depth(), 0, true,
                                0, 0, nullptr);
        }
        // A channel that could not be set in the scratch field is left as it is in the live one,
        // and the next is tried.
        if (hlib_failed(r)) {
            continue;
        }
        std::uint32_t written = 0;
        if (!hlib_failed(copy->exportImage(buffer.get(), &written, size, nullptr, collection.getIds(), indices,
                                           collection.depth(), false, false, 0, 0, false, nullptr)) &&
            written > 0) {
            (void)mixing->importImageInPlace(buffer.get(), written, nullptr, 0, nullptr, collection.getIds(), indices,
                                             collection.depth(), 0, true, 0x03, 0);
        }
    }
    (void)zero;
    (void)factory.releaseField(&copy);
    return 0;
}

// Snapshot of what a recall overwrites, in the row order of the collection, to be handed back to
// applyData. Rows outside the scene stay empty, apart from the scene information.
HResult SceneItemImplForQZ::captureLiveData(std::vector<FieldData>& out)
{
    out.clear();
    out.resize(m_images.size());
    HResult result = 0;
    for (std::uint32_t i = 0; i < out.size(); ++i) {
        if (isSceneField(i)) {
            result |= out[i].captureWhole(m_fields->getField(i), nullptr);
        }
    }
    // A recall also overwrites the live scene information: the undo of the
    // recall needs it back.
    MMS::Field* liveInfo = m_fields != nullptr ? m_fields->getField(kSceneInfoRow) : nullptr;
    // The row must exist in out, and it is skipped when it counts as a scene field, since the loop
    // above has captured it by then.
    if (liveInfo != nullptr && kSceneInfoRow < out.size() && !isSceneField(kSceneInfoRow)) {
        result |= out[kSceneInfoRow].captureWhole(liveInfo, nullptr);
    }
    return hlib_failed(result) ? kSceneFail : 0;
}

// Counterpart of captureLiveData: puts a captured set of images into the live fields. The item's
// own images, information and file are not involved, but initialize must have run, as it fixes
// which rows are scene fields. A field that fails does not keep the others from being applied.
HResult SceneItemImplForQZ::applyData(std::vector<FieldData>& data, Isolate* filterSource,
                                      std::int32_t source, bool optionB, bool optionC)
{
    if (m_fields == nullptr) {
        return kSceneBadArgument;
    }
    HResult result = 0;
    // Bounded by both vectors, so a shorter set of data is applied as far as it goes.
    for (std::uint32_t i = 0; i < m_images.size() && i < data.size(); ++i) {
        if (!isSceneField(i)) {
            continue;
        }
        FilterBuilder builder;
        // A filter without marks for this field is not added; the builder then gives null and the
        // whole image is applied.
        if (filterSource != nullptr && filterSource->hasSelection(i)) {
            result |= builder.add(filterSource->getFilter(i));
        }
        if (hlib_failed(data[i].applyWhole(m_fields->getField(i), nullptr, builder.getFilter(),
                                           static_cast<std::uint8_t>(source), optionB, optionC, true))) {
            result = kSceneFail;
        }
    }
    // Live scene information captured with the data (captureLiveData).
    MMS::Field* liveInfo = m_fields->getField(kSceneInfoRow);
    // A set without captured information leaves the live row alone instead of failing.
    if (liveInfo != nullptr && kSceneInfoRow < data.size() && !isSceneField(kSceneInfoRow) &&
        data[kSceneInfoRow].hasData() &&
        hlib_failed(data[kSceneInfoRow].applyWhole(liveInfo, nullptr, nullptr, static_cast<std::uint8_t>(source),
                                                   optionB, optionC, true))) {
        result = kSceneFail;
    }
    return hlib_failed(result) ? kSceneFail : 0;
}

// Changes the name in memory alone; the title in the information field and m_modified are not
// affected.
HResult SceneItemImplForQZ::setName(const char* name)
{
    m_itemName = name != nullptr ? name : "";
    return 0;
}

// Reads the six stored numbers, converts them from UTC on request and forces each into its range.
// A missing number reads as 0, so a scene without a time stamp comes out as 1 January 2000,
// 00:00:00 when no conversion is asked for.
HResult SceneItemImplForQZ::getTimeStamp(FILECACHE::DateTime& out, bool toLocal)
{
    if (m_info == nullptr) {
        return kSceneNoInfo;
    }
    const char* const paths[6] = {"Info/TimeStamp/Year",   "Info/TimeStamp/Month",  "Info/TimeStamp/Day",
                                  "Info/TimeStamp/Hour",   "Info/TimeStamp/Minute", "Info/TimeStamp/Second"};
    std::int32_t v[6] = {};
    for (int i = 0; i < 6; ++i) {
        HVariant value;
        v[i] = hlib_failed(getValue(paths[i], nullptr, 0, value, 0)) ? 0 : value.toInt();
    }
    fsw_dateTime stamp{static_cast<std::uint16_t>(v[0]), static_cast<std::uint8_t>(v[1]),
                       static_cast<std::uint8_t>(v[2]), static_cast<std::uint8_t>(v[3]),
                       static_cast<std::uint8_t>(v[4]), static_cast<std::uint8_t>(v[5])};
    if (toLocal) {
        const fsw_dateTime utc = stamp;
        if (hlib_failed(fsw_utcToLocalTime(&stamp, &utc))) {
            // When the conversion fails a fixed date is given, so UTC is not passed off as local
            // time.
            stamp = fsw_dateTime{2000, 1, 1, 0, 0, 0};
        }
    }
    // The record's clamping rules.
    out.year = (stamp.year < 2000 || stamp.year > 3000) ? 2000 : stamp.year;
    out.month = (stamp.month == 0 || stamp.month > 12) ? 1 : stamp.month;
    out.day = (stamp.day == 0 || stamp.day > 31) ? 1 : stamp.day;
    out.hour = stamp.hour > 23 ? 0 : stamp.hour;
    out.minute = stamp.minute > 59 ? 0 : stamp.minute;
    // 60 and 61 are let through to leave room for leap seconds; 62 and above become 0.
    out.second = stamp.second > 61 ? 0 : stamp.second;
    return 0;
}

// Reads one value of the item's own information, not of the live field. Levels the caller gives no
// index for use element 0, so plain paths can be read with null and 0.
HResult SceneItemImplForQZ::getValue(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                     HVariant& out, std::uint32_t readTask)
{
    if (m_info == nullptr) {
        return kSceneNoInfo;
    }
    MMSAddress address;
    if (path == nullptr || hlib_failed(sceneItemAddress(&address, m_info, path, indices, count))) {
        return kSceneFail;
    }
    std::uint32_t idx[MMS::MAX_LEVELS] = {};
    for (std::uint32_t level = 0; level < address.depth(); ++level) {
        // The cast holds because sceneItemAddress has just set each level from an unsigned index
        // within its range.
        idx[level] = static_cast<std::uint32_t>(address.getIndices()[level]);
    }
    const HResult r = m_info->getValue(&out, nullptr, nullptr, address.getIds(), idx, address.depth(), true, readTask);
    return hlib_failed(r) ? kSceneFail : 0;
}

// The common way to change a single information value: it checks protection, writes, rebuilds the
// focus masks if their settings changed, and marks the item as modified. The file changes at the
// next save.
HResult SceneItemImplForQZ::setValue(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                     const HVariant& value, std::int32_t source)
{
    if (m_info == nullptr) {
        return kSceneNoInfo;
    }
    if (path == nullptr) {
        return kSceneBadArgument;
    }
    // The flag's own path stays writable, as otherwise a protected scene could not be released
    // again.
    if (isProtected() && std::strcmp(path, "Info/Protect") != 0) {
        return kSceneProtected;
    }
    MMSAddress address;
    if (hlib_failed(sceneItemAddress(&address, m_info, path, indices, count))) {
        return kSceneFail;
    }
    std::uint32_t idx[MMS::MAX_LEVELS] = {};
    for (std::uint32_t level = 0; level < address.depth(); ++level) {
        idx[level] = static_cast<std::uint32_t>(address.getIndices()[level]);
    }
    const HResult r = m_info->setValue(value, nullptr, address.getIds(), idx, address.depth(), 0, true, 0,
                                       static_cast<std::uint32_t>(source), nullptr);
    if (hlib_failed(r)) {
        return kSceneFail;
    }
    // The masks are derived from these two settings and would keep the old selection without a
    // reset.
    if (std::strcmp(path, "Focus/DataFormat") == 0 || std::strcmp(path, "Focus/QZ/Target") == 0) {
        (void)m_focus.reset(0);
    }
    m_modified = true;
    return 0;
}

// A null text is stored as an empty one, which lets store pass on a missing comment or owner
// without a test of its own.
HResult SceneItemImplForQZ::setValueText(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                         const char* text, std::int32_t source)
{
    HVariant value;
    if (hlib_failed(value.setString(text != nullptr ? text : "", kSceneTextLimit))) {
        return kSceneFail;
    }
    return setValue(path, indices, count, value, source);
}

HResult SceneItemImplForQZ::getFieldData(std::uint32_t index, FieldData& out)
{
    if (index >= m_images.size()) {
        return kSceneBadArgument;
    }
    // Memory is used when every scene field has its image; otherwise the one asked for is read
    // from the file. For a row outside the scene this means an empty result with 0 in the first
    // case and an error in the second.
    if (hasData()) {
        out = m_images[index];
        return 0;
    }
    return readFieldBlock(m_fileName, index, out);
}

HResult SceneItemImplForQZ::getInfoData(FieldData& out)
{
    if (m_info == nullptr) {
        return kSceneNoInfo;
    }
    return hlib_failed(out.captureWhole(m_info, nullptr)) ? kSceneFail : 0;
}

HResult SceneItemImplForQZ::setInfoData(const FieldData& in)
{
    if (m_info == nullptr) {
        return kSceneNoInfo;
    }
    // Works on a copy, since the parameter is constant. The image goes straight into the field and
    // not through setValue, so the protect flag is not asked and m_modified does not change.
    FieldData copy(in);
    return hlib_failed(copy.applyWhole(m_info, nullptr, nullptr, 0, true, false, true)) ? kSceneFail : 0;
}

// Writes the item back to its present file. Protection is not asked, so a newly set protect flag
// can itself be saved. On failure the item stays marked as modified and may be saved again; an
// item without a file name is refused by writeFile.
HResult SceneItemImplForQZ::save()
{
    const HResult r = writeFile(m_fileName);
    if (!hlib_failed(r)) {
        m_modified = false;
    }
    return r;
}

HResult SceneItemImplForQZ::deleteFile(const std::string& name) const
{
    if (m_fields == nullptr || name.empty()) {
        return kSceneBadArgument;
    }
    return hlib_failed(fsw_deleteFile(pathOf(name).c_str())) ? kSceneFail : 0;
}

// Deletes the file and makes the item nameless, also when the delete fails; the result tells
// which. Images and information stay in memory, but reload and save have no file from then on.
HResult SceneItemImplForQZ::remove()
{
    const HResult r = deleteFile(m_fileName);
    m_modified = false;
    m_fileName.clear();
    m_itemName.clear();
    return r;
}

HResult SceneItemImplForQZ::moveToUndo(std::int32_t kind)
{
    // Asked for no undo, the method leaves the scene file in place and reports success.
    if (kind == kSceneUndoNone) {
        return 0;
    }
    const std::string undo = sceneUndoFileName(kind, m_baseDirectory);
    if (undo.empty() || m_fileName.empty()) {
        return kSceneMoveAside;
    }
    // One rename straight to the undo file: it replaces an older undo file
    // of the kind, and a failure leaves the scene file where it was.
    if (hlib_failed(fsw_move(pathOf(m_fileName).c_str(), pathOf(undo).c_str()))) {
        return kSceneMoveAside;
    }
    // Its new name on the disk before anything goes on: a power cut then
    // finds the old scene under one of its two names, never under neither.
    (void)fsw_flushDirOf(pathOf(undo).c_str());
    // m_fileName still holds the old name, so the caller has to give the item a file again, for
    // instance with store or restoreUndo.
    return 0;
}

HResult SceneItemImplForQZ::discardUndo(std::int32_t kind)
{
    const std::string undo = sceneUndoFileName(kind, m_baseDirectory);
    // A kind outside the range from store to copy has no undo file, so there is nothing to discard
    // and that counts as success.
    if (kind < kSceneUndoStore || kind > kSceneUndoCopy || undo.empty()) {
        return 0;
    }
    const std::string path = pathOf(undo);
    if (!sceneItemExists(path)) {
        return 0;
    }
    const HResult r = fsw_deleteFile(path.c_str());
    // A delete that answers 0x80000001 is taken as done; other failures go back to the caller with
    // their own code.
    return (hlib_failed(r) && r != 0x80000001u) ? r : 0;
}

// Renames the undo file to fileName and makes that the item's file. Images, information and id in
// memory are not read again, so the caller has to open or reload the item to see the restored
// scene.
HResult SceneItemImplForQZ::restoreUndo(const std::string& fileName, std::int32_t kind)
{
    const std::string undo = sceneUndoFileName(kind, m_baseDirectory);
    if (kind < kSceneUndoStore || kind > kSceneUndoCopy || undo.empty() || !isPlainSceneFileName(fileName)) {
        return kSceneMoveIn;
    }
    // The undo file moves in first; only then the file it replaces goes. A
    // file left behind by a failed delete is named by no slot and is removed
    // as garbage at the next start.
    if (hlib_failed(fsw_move(pathOf(undo).c_str(), pathOf(fileName).c_str()))) {
        return kSceneMoveIn;
    }
    (void)fsw_flushDirOf(pathOf(fileName).c_str());
    // With equal names the rename has already replaced the old file, and a delete would remove the
    // scene just restored.
    if (!m_fileName.empty() && m_fileName != fileName) {
        const std::string current = pathOf(m_fileName);
        if (sceneItemExists(current)) {
            (void)fsw_deleteFile(current.c_str());
        }
    }
    m_fileName = fileName;
    return 0;
}

bool SceneItemImplForQZ::isModified(bool reset)
{
    // Read before the reset, so a caller can ask and clear the flag in one call.
    const bool modified = m_modified;
    if (reset) {
        m_modified = false;
    }
    return modified;
}

// An item without information, or whose flag cannot be read, counts as unprotected. The check goes
// through getValue, so setValue can use it without calling itself.
bool SceneItemImplForQZ::isProtected()
{
    HVariant value;
    return m_info != nullptr && !hlib_failed(getValue("Info/Protect", nullptr, 0, value, 0)) && value.toInt() != 0;
}

// True when no scene field lacks its image: a single missing one makes the item count as released,
// and callers then reload everything. A collection without scene fields also gives true.
bool SceneItemImplForQZ::hasData() const
{
    if (m_fields == nullptr) {
        return false;
    }
    for (std::uint32_t i = 0; i < m_images.size(); ++i) {
        if (isSceneField(i) && !m_images[i].hasData()) {
            return false;
        }
    }
    return true;
}

// Reads the information anew along with the images, so values changed since the last save are
// replaced by those in the file.
HResult SceneItemImplForQZ::reload()
{
    return readFile(m_fileName);
}

// Frees the images to save memory while information, layouts, names and id stay. An item that was
// stored or opened can get them back through reload.
HResult SceneItemImplForQZ::releaseData()
{
    if (m_fields == nullptr) {
        return kSceneBadArgument;
    }
    for (std::uint32_t i = 0; i < m_images.size(); ++i) {
        if (isSceneField(i)) {
            (void)m_images[i].clear();
        }
    }
    // The layouts stay: they describe the images of the item's file.
    m_fitted.assign(m_images.size(), FieldData());
    // A remembered check would let recall skip checkRecall's work for images that are no longer
    // there.
    m_checked = false;
    m_byName = false;
    return 0;
}

}  // namespace MMSFUNC
