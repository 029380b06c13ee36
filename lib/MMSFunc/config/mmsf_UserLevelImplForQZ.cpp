/*
 * Copies, imports and exports single elements of the Security field and keeps the whole field in
 * template files. Element operations bind a path and an element number to an address, then move
 * the data as an image through the field's export and import. File operations pass through the
 * shared m_snapshot, which a load fills from the container and a save fills from the live field.
 * initialize has to succeed first: until it sets m_fields, security() yields null and the data and
 * file operations end in kUliFail.
 */
#include "mmsf_UserLevelImplForQZ.h"

#include "mmsf_UserLevelFilterImplForQZ.h"

#include "ZorvanProductInfo.h"

#include "fcache_MBDF.h"
#include "fsw.h"
#include "hlib_debug.h"
#include "mms_Field.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldFactory.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_ProjectFolders.h"

#include <QDir>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace MMSFUNC {

namespace {

constexpr HResult kUliFail = 0x80000000u;
constexpr HResult kUliWrongType = 0x80000009u;
constexpr HResult kUliInvalid = 0x80000005u;
// Row of the field list that security() reads the field from.
constexpr std::uint32_t kUliSecurityRow = 5;
constexpr const char* kUliRoot = "Security";
constexpr const char* kUliUserLevelPath = "UserAccount/QZ/UserLevel";
constexpr const char* kUliAccountPath = "UserAccount/QZ/Account";
// Import flags: mark as import, keep bit 1, run the links.
constexpr std::uint32_t kUliImportFlags = 0x13;

// The ".." test finds the two dots anywhere, so a name such as "a..qzu" is refused too. Both kinds
// of slash count as separators on every platform.
bool uliIsPlainFileName(const char* name)
{
    if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr ||
        std::strchr(name, '\\') != nullptr || std::strstr(name, "..") != nullptr) {
        return false;
    }
    return true;
}

// The address of one element (level 2) of a user-level path.
bool uliBindElement(MMSAddress& address, MMS::Field* field, const char* path, std::int32_t element,
                    std::uint32_t* indices)
{
    // The null test must come first because field is used again below. The depth must be exactly
    // 3, since the element number goes into indices[2] and the image calls of this class pass a
    // fixed depth of 3.
    if (field == nullptr || element < 0 || hlib_failed(address.setAddress(field, kUliRoot, path)) ||
        address.depth() != 3) {
        return false;
    }
    indices[0] = 0;
    indices[1] = 0;
    indices[2] = static_cast<std::uint32_t>(element);
    // Level 2 decides the valid range: with an array size of 5, elements 0 to 4 pass and 5 is
    // refused before any image call sees it.
    std::uint32_t size = 0;
    return hlib_succeeded(field->getArraySize(&size, kUliRoot, address.getIds(), 3)) &&
           static_cast<std::uint32_t>(element) < size;
}

IUserLevelImpl* uliMakeUserLevel()
{
    // The nothrow form yields null when memory runs out, so the maker reports failure by its
    // result and not by an exception.
    return new (std::nothrow) UserLevelImplForQZ();
}

IUserLevelFilterImpl* uliMakeFilter()
{
    return new (std::nothrow) UserLevelFilterImplForQZ();
}

}  // namespace

void installUserLevelImplsForQZ()
{
    setUserLevelImplMaker(&uliMakeUserLevel);
    setUserLevelFilterImplMaker(&uliMakeFilter);
}

HResult UserLevelImplForQZ::initialize(const FieldCollection* fields)
{
    // A refused second call changes nothing: the first field list and both folders stay in force.
    if (m_fields != nullptr || fields == nullptr) {
        return kUliFail;
    }
    m_folder = ProjectFolders::getDataDirectory(6);
    m_factoryFolder = ZORVAN::ZorvanProductInfo::getInstance().getDataDirectory(6, true);
    m_fields = fields;
    // Needs m_folder, so it has to follow the folder assignment above.
    removeStaleSaves();
    return 0;
}

void UserLevelImplForQZ::removeStaleSaves() const
{
    const QDir folder(QString::fromUtf8(m_folder.c_str()));
    // Hidden files are listed as well, or temporary files whose names start with a dot would be
    // left behind. A file that can't be deleted is passed over without an error and is tried again
    // at the next initialize.
    for (const QString& name : folder.entryList(QStringList() << "*.saving", QDir::Files | QDir::Hidden)) {
        (void)fsw_deleteFile((m_folder + "/" + name.toUtf8().toStdString()).c_str());
    }
}

void UserLevelImplForQZ::setTemplateFolders(const std::string& user, const std::string& factory)
{
    m_folder = user;
    m_factoryFolder = factory;
}

std::string UserLevelImplForQZ::templatePath(const char* fileName) const
{
    // The user's own template first, then the factory one of that name.
    const std::string user = m_folder + "/" + fileName;
    // Only the success of the attribute query matters; the value itself is not looked at.
    int attributes = 0;
    if (m_factoryFolder.empty() || hlib_succeeded(fsw_getAttributes(&attributes, user.c_str()))) {
        return user;
    }
    const std::string factory = m_factoryFolder + "/" + fileName;
    // When neither file exists the user path is returned, so the caller's load then fails on that
    // path instead of needing a separate "not found" result here.
    return hlib_succeeded(fsw_getAttributes(&attributes, factory.c_str())) ? factory : user;
}

MMS::Field* UserLevelImplForQZ::security() const
{
    return m_fields != nullptr ? m_fields->getField(kUliSecurityRow) : nullptr;
}

// Exports element from of source into a buffer and imports it as element to of target. Both fields
// may be the same one, as in copyUserLevel, or a temporary and the live one, as in
// loadUserLevelFile.
HResult UserLevelImplForQZ::copyElement(const char* path, MMS::Field* source, MMS::Field* target,
                                        std::int32_t from, std::int32_t to)
{
    MMSAddress sourceAddress;
    MMSAddress targetAddress;
    std::uint32_t fromIndices[MMS::MAX_LEVELS] = {};
    std::uint32_t toIndices[MMS::MAX_LEVELS] = {};
    if (!uliBindElement(sourceAddress, source, path, from, fromIndices) ||
        !uliBindElement(targetAddress, target, path, to, toIndices)) {
        return kUliFail;
    }
    // The image size sets the buffer's capacity; a size of 0 is a failure, as there would be
    // nothing to import.
    std::uint32_t size = 0;
    if (hlib_failed(source->getImageSize(&size, kUliRoot, sourceAddress.getIds(), 3, false)) || size == 0) {
        return kUliFail;
    }
    std::vector<std::uint8_t> buffer(size);
    std::uint32_t written = 0;
    if (hlib_failed(source->exportImage(buffer.data(), &written, size, kUliRoot, sourceAddress.getIds(), fromIndices,
                                        3, false, false, 0, 0, false, nullptr)) ||
        written == 0 || written > size) {
        return kUliFail;
    }
    // Only the bytes really written are imported, which may be fewer than the buffer holds.
    const HResult r = target->importImage(buffer.data(), written, nullptr, 0, kUliRoot, targetAddress.getIds(),
                                          toIndices, 3, 0, false, kUliImportFlags, 0);
    // Failures are folded into kUliFail, but a success code other than 0 reaches the caller.
    // importUserLevel differs here and answers plain 0.
    return hlib_failed(r) ? kUliFail : r;
}

HResult UserLevelImplForQZ::copyUserLevel(std::int32_t from, std::int32_t to)
{
    MMS::Field* field = security();
    return field != nullptr ? copyElement(kUliUserLevelPath, field, field, from, to) : kUliFail;
}

HResult UserLevelImplForQZ::importUserLevel(const void* data, std::uint32_t size, std::int32_t index)
{
    MMS::Field* field = security();
    MMSAddress address;
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    if (data == nullptr || size == 0 || !uliBindElement(address, field, kUliUserLevelPath, index, indices)) {
        return kUliFail;
    }
    const HResult r = field->importImage(data, size, nullptr, 0, kUliRoot, address.getIds(), indices, 3, 0, false,
                                         kUliImportFlags, 0);
    return hlib_failed(r) ? kUliFail : 0;
}

HResult UserLevelImplForQZ::exportUserLevel(void* buffer, std::uint32_t size, std::int32_t index)
{
    MMS::Field* field = security();
    MMSAddress address;
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    if (buffer == nullptr || !uliBindElement(address, field, kUliUserLevelPath, index, indices)) {
        return kUliFail;
    }
    // The number of bytes written stays local; a caller learns the size it needs from
    // getUserLevelDataSize.
    std::uint32_t written = 0;
    const HResult r = field->exportImage(buffer, &written, size, kUliRoot, address.getIds(), indices, 3, false, false,
                                         0, 0, false, nullptr);
    return hlib_failed(r) ? kUliFail : 0;
}

HResult UserLevelImplForQZ::getUserLevelDataSize(std::int32_t* out)
{
    if (out == nullptr) {
        return kUliFail;
    }
    *out = 0;
    MMS::Field* field = security();
    MMSAddress address;
    std::uint32_t indices[MMS::MAX_LEVELS] = {};
    std::uint32_t size = 0;
    // Element 0 only serves to check the path: getImageSize takes ids but no indices. The limit
    // 0x7FFFFFFF keeps the size from turning negative in the signed result, and a failure leaves 0
    // in out.
    if (!uliBindElement(address, field, kUliUserLevelPath, 0, indices) ||
        hlib_failed(field->getImageSize(&size, kUliRoot, address.getIds(), 3, false)) || size > 0x7FFFFFFFu) {
        return kUliFail;
    }
    *out = static_cast<std::int32_t>(size);
    return 0;
}

// Kind 3 applies the file's whole field to the live one and ignores from and to. Kinds 1 and 2
// take element from of the file and write it to element to of the live field.
HResult UserLevelImplForQZ::loadUserLevelFile(const char* fileName, std::int32_t kind, std::int32_t from,
                                              std::int32_t to)
{
    MMS::Field* live = security();
    if (!uliIsPlainFileName(fileName) || live == nullptr) {
        return kUliFail;
    }
    (void)registerFieldBlockFactory();
    const std::string path = templatePath(fileName);
    FILECACHE::MBDF container;
    if (hlib_failed(container.load(path.c_str(), true, nullptr, nullptr))) {
        return kUliFail;
    }
    // Type and family are tested before validity, so a foreign container gives kUliWrongType even
    // if it is also invalid.
    if (!container.isType("UserAccount") || !container.isFamily(ProjectFolders::getProductFamily())) {
        return kUliWrongType;
    }
    if (!container.isValid()) {
        return kUliInvalid;
    }
    const FILECACHE::MBDFAbstractBlock* found = nullptr;
    // The search ends at the first matching block; later ones of the same name are ignored.
    for (auto it = container.begin(); it != container.end() && found == nullptr; ++it) {
        const FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        if (block != nullptr && isFieldBlock(*block) && block->getSubName() == kUliRoot) {
            found = block;
        }
    }
    if (found == nullptr) {
        return kUliInvalid;
    }
    // The body size has 64 bits but the snapshot takes 32: without the limit, 0x100000000 would be
    // cut to 0.
    const std::uint64_t size = found->getBodySize(false);
    if (found->getBody() == nullptr || size == 0 || size > 0xFFFFFFFFull ||
        hlib_failed(m_snapshot.setDataWhole(live, kUliRoot, found->getBody(), static_cast<std::uint32_t>(size)))) {
        return kUliFail;
    }
    if (kind == kKindSecurity) {
        const HResult r = m_snapshot.applyWhole(live, kUliRoot, nullptr, 0, true, false, true);
        return hlib_failed(r) ? kUliFail : r;
    }
    if (kind != kKindUserLevel && kind != kKindAccount) {
        (void)H_DBGBRK();
        return kUliFail;
    }
    // The snapshot covers the whole Security field, so it is unpacked into a temporary field and
    // only the chosen element is copied across. Applying it to the live field would overwrite the
    // other accounts and levels too.
    FieldFactory factory(live);
    MMS::Field* temporary = factory.createField(kUliRoot, nullptr, false);
    if (temporary == nullptr) {
        return kUliFail;
    }
    // No early return from here on: the temporary field must reach releaseField on success and on
    // failure.
    HResult r = m_snapshot.applyWhole(temporary, kUliRoot, nullptr, 0, false, false, false);
    if (hlib_succeeded(r)) {
        r = copyElement(kind == kKindUserLevel ? kUliUserLevelPath : kUliAccountPath, temporary, live, from, to);
    } else {
        r = kUliFail;
    }
    (void)factory.releaseField(&temporary);
    return r;
}

HResult UserLevelImplForQZ::saveUserLevelFile(const char* fileName, std::int32_t kind, std::int32_t)
{
    MMS::Field* live = security();
    // An empty m_folder is refused because the path would become "/" plus the file name, at the
    // root of the file system.
    if (kind != kKindSecurity || !uliIsPlainFileName(fileName) || live == nullptr || m_folder.empty()) {
        return kUliFail;
    }
    // The snapshot and the container are completed before the disk is touched, so a failure up to
    // that point creates neither folder nor file.
    if (hlib_failed(m_snapshot.captureWhole(live, kUliRoot))) {
        return kUliFail;
    }
    FILECACHE::MBDF container;
    std::uint8_t id[16] = {};
    (void)os_generateUniqueId(id, static_cast<int>(sizeof(id)));
    MBDFMMSFieldBlock block;
    if (hlib_failed(container.create("UserAccount", ProjectFolders::getProductFamily(), 0, id, sizeof(id))) ||
        hlib_failed(block.initFromSnapshot(kUliRoot, m_snapshot)) ||
        hlib_failed(container.addBlock<MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, block))) {
        return kUliFail;
    }
    // The user folder may not exist before the first save, so its whole tree is created.
    if (hlib_failed(fsw_makeDirTree(m_folder.c_str()))) {
        return kUliFail;
    }
    const std::string path = m_folder + "/" + fileName;
    return hlib_failed(container.save(path.c_str(), nullptr, nullptr)) ? kUliFail : 0;
}

}  // namespace MMSFUNC
