#include "mmsf_MMSAddress.h"

#include "hlib_variant.h"
#include "mms_IField.h"

#include <cstring>

namespace MMSFUNC {

void MMSAddress::clear()
{
    m_field = nullptr;
    m_rootName.clear();
    m_depth = 0;
    std::memset(m_ids, 0, sizeof(m_ids));
    std::memset(m_indices, 0, sizeof(m_indices));
    m_bypass = false;
}

HResult MMSAddress::setAddress(MMS::IField* field, const char* rootName, const char* path)
{
    clear();
    if (field == nullptr) {
        return 0x80000000u;
    }
    const char* root = (rootName != nullptr && rootName[0] != '\0') ? rootName : nullptr;
    std::uint32_t ids[MMS::MAX_LEVELS] = {};
    std::uint32_t depth = 0;
    std::string rest = path != nullptr ? path : "";
    // Walks child names (ids 0..P-1 parameters, then sub-collections).
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string element = rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        if (element.empty()) {
            continue;
        }
        if (depth >= MMS::MAX_LEVELS) {
            return 0x80000000u;
        }
        std::uint32_t children = 0;
        if (hlib_failed(field->getChildCount(&children, root, ids, depth))) {
            return 0x80000000u;
        }
        bool found = false;
        for (std::uint32_t id = 0; id < children && !found; ++id) {
            ids[depth] = id;
            char name[MMS::NAME_SIZE + 1] = {};
            if (hlib_succeeded(field->getName(name, root, ids, depth + 1)) && element == name) {
                found = true;
            }
        }
        if (!found) {
            return 0x80000000u;
        }
        ++depth;
    }
    return setIds(field, root, ids, depth);
}

HResult MMSAddress::setIds(MMS::IField* field, const char* rootName, const std::uint32_t* ids, std::uint32_t count)
{
    clear();
    if (field == nullptr || count > MMS::MAX_LEVELS || (count > 0 && ids == nullptr)) {
        return 0x80000000u;
    }
    m_field = field;
    m_rootName = rootName != nullptr ? rootName : "";
    m_depth = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        m_ids[i] = ids[i];
    }
    return 0;
}

HResult MMSAddress::setIndex(std::uint32_t level, std::int32_t index)
{
    if (level >= MMS::MAX_LEVELS || index < kAllElements) {
        return 0x80000000u;
    }
    m_indices[level] = index;
    return 0;
}

HResult MMSAddress::setIndices(const std::int32_t* indices, std::uint32_t count)
{
    if (count > MMS::MAX_LEVELS || (count > 0 && indices == nullptr)) {
        return 0x80000000u;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (hlib_failed(setIndex(i, indices[i]))) {
            return 0x80000000u;
        }
    }
    return 0;
}

std::int32_t MMSAddress::getLowestIndex(std::uint32_t level) const
{
    return level < m_depth ? 0 : -1;
}

std::int32_t MMSAddress::getHighestIndex(std::uint32_t level) const
{
    if (m_field == nullptr || level >= m_depth) {
        return -1;
    }
    std::uint32_t size = 0;
    if (hlib_failed(m_field->getArraySize(&size, getRootName(), m_ids, level + 1)) || size == 0) {
        return -1;
    }
    return static_cast<std::int32_t>(size - 1);
}

HVariant MMSAddress::getDefault(HVariant* out, HResult* result) const
{
    HVariant value;
    HResult r = 0x80000000u;
    if (m_field != nullptr && m_depth > 0) {
        r = m_field->getDefault(&value, getRootName(), m_ids, m_depth);
    }
    if (result != nullptr) {
        *result = r;
    }
    if (out != nullptr) {
        *out = value;
    }
    return value;
}

}  // namespace MMSFUNC
