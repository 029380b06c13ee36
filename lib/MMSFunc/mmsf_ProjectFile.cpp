#include "mmsf_ProjectFile.h"

#include "fcache_MBDF.h"
#include "mms_Field.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldData.h"

namespace MMSFUNC {

namespace {

constexpr HResult kProjectFail = 0x80000000u;

}  // namespace

ProjectFile::ProjectFile()
{
    (void)registerFieldBlockFactory();
}

HResult ProjectFile::initialize(const FieldCollection* fields, const char* folder)
{
    if (m_fields != nullptr) {
        return 0x80000001u;
    }
    if (fields == nullptr) {
        return kProjectFail;
    }
    m_fields = fields;
    m_folder = folder != nullptr ? folder : "";
    return 0;
}

std::string ProjectFile::pathOf(const std::string& name) const
{
    return m_folder.empty() ? name : m_folder + "/" + name;
}

HResult ProjectFile::open(const char* fileName)
{
    if (fileName == nullptr || fileName[0] == '\0') {
        return kProjectFail;
    }
    m_fileName = fileName;
    FILECACHE::MBDF container;
    m_read = hlib_succeeded(container.load(pathOf(m_fileName).c_str(), false, nullptr, nullptr)) &&
             container.isType("ProjectFile");
    return 0;
}

HResult ProjectFile::getTimeStamp(fsw_dateTime* out, bool local) const
{
    if (out == nullptr) {
        return kProjectFail;
    }
    if (m_fileName.empty() ||
        hlib_failed(fsw_getFileTimes(nullptr, nullptr, out, pathOf(m_fileName).c_str()))) {
        *out = fsw_dateTime{2000, 1, 1, 0, 0, 0};
        return 0x80000008u;
    }
    if (local) {
        (void)fsw_utcToLocalTime(out, out);
    }
    return 0;
}

HResult ProjectFile::save(const char* fileName)
{
    if (m_fields == nullptr || fileName == nullptr || fileName[0] == '\0') {
        return kProjectFail;
    }
    std::uint8_t id[16] = {};
    (void)os_generateUniqueId(id, 16);
    FILECACHE::MBDF container;
    if (hlib_failed(container.create("ProjectFile", "QZ", 0, id, sizeof(id)))) {
        return kProjectFail;
    }
    for (std::uint32_t i = 0; i < m_fields->getCount(); ++i) {
        const FieldInfo* info = m_fields->getFieldInfo(i);
        if (info->backupKind != 1 || m_fields->getField(i) == nullptr) {
            continue;
        }
        MBDFMMSFieldBlock block;
        if (hlib_failed(block.initFromField(info->shortName, m_fields->getField(i), nullptr)) ||
            hlib_failed(container.addBlock<MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, block))) {
            return kProjectFail;
        }
    }
    if (hlib_failed(container.save(pathOf(fileName).c_str(), nullptr, nullptr))) {
        return kProjectFail;
    }
    m_fileName = fileName;
    m_read = true;
    m_modified = false;
    return 0;
}

HResult ProjectFile::load(const char* fileName)
{
    if (m_fields == nullptr || fileName == nullptr) {
        return kProjectFail;
    }
    FILECACHE::MBDF container;
    if (hlib_failed(container.load(pathOf(fileName).c_str(), true, nullptr, nullptr)) ||
        !container.isType("ProjectFile") || !container.isValid()) {
        return kProjectFail;
    }
    bool failed = false;
    for (auto it = container.begin(); it != container.end(); ++it) {
        const FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        if (block == nullptr || !isFieldBlock(*block) || block->getBody() == nullptr) {
            continue;
        }
        const std::uint64_t size = block->getBodySize(false);
        for (std::uint32_t i = 0; i < m_fields->getCount(); ++i) {
            const FieldInfo* info = m_fields->getFieldInfo(i);
            if (info->backupKind != 1 || info->shortName == nullptr || block->getSubName() != info->shortName) {
                continue;
            }
            FieldData data;
            MMS::Field* field = m_fields->getField(i);
            if (size == 0 || size > 0xFFFFFFFFull ||
                hlib_failed(data.setDataWhole(field, nullptr, block->getBody(), static_cast<std::uint32_t>(size))) ||
                hlib_failed(data.applyWhole(field, nullptr, nullptr, 0, true, false, true))) {
                failed = true;
            }
        }
    }
    return failed ? kProjectFail : 0;
}

HResult ProjectFile::flushToFile(const char* newName)
{
    const std::string target = newName != nullptr ? std::string(newName) : m_fileName;
    if (target.empty()) {
        return kProjectFail;
    }
    return save(target.c_str());
}

HResult ProjectFile::remove()
{
    if (m_fileName.empty() || hlib_failed(fsw_deleteFile(pathOf(m_fileName).c_str()))) {
        return kProjectFail;
    }
    m_fileName.clear();
    m_read = false;
    return 0;
}

bool ProjectFile::isModified(bool clear)
{
    const bool modified = m_modified;
    if (clear) {
        m_modified = false;
    }
    return modified;
}

}  // namespace MMSFUNC
