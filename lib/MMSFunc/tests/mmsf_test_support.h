#pragma once

#include "mms_Field.h"
#include "mms_loader.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MmsfTest {

// A small root: a bit run followed by wider parameters, an array collection
// with a nested collection, and a string.
inline std::string smallDefinition(const char* functionName = "Mixing")
{
    return std::string("<function name=\"") + functionName +
           "\" collections=\"8\" parameters=\"16\" stringsize=\"512\"><collections>"
           "<parameter name=\"Flags\" type=\"bit\" arraysize=\"3\"><default>1</default></parameter>"
           "<parameter name=\"Level\" type=\"int16_t\" arraysize=\"3\">"
           "<minimum>-1000</minimum><maximum>1000</maximum><default>-100</default></parameter>"
           "<collection name=\"InCh\" arraysize=\"4\">"
           "<parameter name=\"On\" type=\"bit\"><default>0</default></parameter>"
           "<parameter name=\"Fader\" type=\"int16_t\" arraysize=\"2\">"
           "<minimum>-32768</minimum><maximum>1000</maximum><default>-300</default></parameter>"
           "<collection name=\"Label\">"
           "<parameter name=\"Name\" type=\"string\" arraysize=\"1\"><maximum>16</maximum></parameter>"
           "</collection>"
           "</collection>"
           "<parameter name=\"Gain\" type=\"uint8_t\"><maximum>200</maximum><default>7</default></parameter>"
           "</collections></function>";
}

inline std::unique_ptr<MMS::Field> makeField(const char* rootName, const std::string& xml, HResult* result = nullptr,
                                             const char* fieldName = "TestField")
{
    std::unique_ptr<MMS::Field> field(new MMS::Field(nullptr, nullptr));
    const HResult r = MMS::loadDefinitionText(field.get(), fieldName, static_cast<std::uint32_t>(std::strlen(fieldName) + 1),
                                              rootName, static_cast<std::uint32_t>(std::strlen(rootName) + 1),
                                              xml.c_str(), static_cast<std::uint32_t>(xml.size()), MMS::LOAD_START);
    if (result != nullptr) {
        *result = r;
    }
    return field;
}

// Resolves a relative "/"-separated path to node ids by walking child names
// (ids 0..P-1 parameters, then sub-collections). Empty on failure.
inline std::vector<std::uint32_t> resolveIds(MMS::IField* field, const char* path, const char* root = nullptr)
{
    std::vector<std::uint32_t> ids;
    std::string rest(path);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string element = rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        std::uint32_t children = 0;
        if (hlib_failed(field->getChildCount(&children, root, ids.data(), static_cast<std::uint32_t>(ids.size())))) {
            return {};
        }
        bool found = false;
        for (std::uint32_t id = 0; id < children && !found; ++id) {
            std::vector<std::uint32_t> probe = ids;
            probe.push_back(id);
            char name[24] = {};
            if (hlib_succeeded(field->getName(name, root, probe.data(), static_cast<std::uint32_t>(probe.size()))) &&
                element == name) {
                ids = probe;
                found = true;
            }
        }
        if (!found) {
            return {};
        }
    }
    return ids;
}

inline HResult setInt(MMS::IField* field, const char* path, std::int32_t value, const std::uint32_t* indices,
                      std::uint32_t count, const char* root = nullptr)
{
    const std::vector<std::uint32_t> ids = resolveIds(field, path, root);
    if (ids.size() != count) {
        return 0x80000000u;
    }
    return field->setValue(HVariant(value), root, ids.data(), indices, count, 0, true, 0, 0, nullptr);
}

inline std::int32_t getInt(MMS::IField* field, const char* path, const std::uint32_t* indices, std::uint32_t count,
                           const char* root = nullptr)
{
    const std::vector<std::uint32_t> ids = resolveIds(field, path, root);
    HVariant v;
    if (ids.size() != count ||
        hlib_failed(field->getValue(&v, nullptr, root, ids.data(), indices, count, false, 0))) {
        return -99999;
    }
    return v.toInt();
}

}  // namespace MmsfTest

#include "mmsf_FieldCollection.h"

#include "dbgc_DataLogger.h"
#include "os_support.h"

#include <vector>

namespace MmsfTest {

// A collection over fields made here: rows given by the test, a field per
// row built from smallDefinition (or the definition given) with the row's
// name as root name. A row's field can be withdrawn to make its export fail.
class TestCollection : public MMSFUNC::FieldCollection {
public:
    explicit TestCollection(std::vector<MMSFUNC::FieldInfo> rows,
                            const std::function<std::string(const char*)>& definition = smallDefinition)
        : m_rows(std::move(rows))
    {
        for (const MMSFUNC::FieldInfo& row : m_rows) {
            m_fields.push_back(makeField(row.name, definition(row.name)));
            m_present.push_back(true);
        }
    }
    MMS::Field* getField(std::uint32_t index) const override
    {
        return index < m_fields.size() && m_present[index] ? m_fields[index].get() : nullptr;
    }
    const MMSFUNC::FieldInfo* getFieldInfo(std::uint32_t index) const override
    {
        return index < m_rows.size() ? &m_rows[index] : &MMSFUNC::kEmptyFieldInfo;
    }
    std::uint32_t getCount() const override { return static_cast<std::uint32_t>(m_rows.size()); }
    void setPresent(std::uint32_t index, bool present) { m_present[index] = present; }
    MMS::Field* field(std::uint32_t index) const { return m_fields[index].get(); }

private:
    std::vector<MMSFUNC::FieldInfo> m_rows;
    std::vector<std::unique_ptr<MMS::Field>> m_fields;
    std::vector<bool> m_present;
};

inline std::vector<MMSFUNC::FieldInfo> backupRows()
{
    return {{0, "Mixing", "Mixing", 1, 1},
            {1, "Calibration", "Calib", 0, 4},
            {2, "Processing", "Process", 1, 1},
            {3, "Volatile", "Volatile", 0, 0}};
}

// The OS layer and the data logger for one test: the logger keeps every log
// line; tests look for the system's texts. A fixture declares it before the
// members that use the layer (made first, gone last) and checks result.
class LogCapture {
public:
    LogCapture()
    {
        m_osUp = os_init() == OS_OK;
        result = m_osUp ? DBGC::DataLogger::instance().initialize(0, 300, 1000) : 0x80000000u;
    }
    ~LogCapture()
    {
        if (m_osUp) {
            (void)DBGC::DataLogger::instance().finalize();
            (void)os_exit();
        }
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    HResult result = 0;

private:
    bool m_osUp = false;
};

inline std::uint32_t logTotal()
{
    return DBGC::DataLogger::instance().getTotalCount(1);
}

// Texts logged since the total was `since` (as far as the ring still holds them).
inline std::vector<std::string> logTextsSince(std::uint32_t since)
{
    std::vector<std::string> texts;
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    const std::uint32_t total = logger.getTotalCount(1);
    const std::uint32_t count = logger.getCount(1);
    const std::uint32_t fresh = total - since < count ? total - since : count;
    for (std::uint32_t i = count - fresh; i < count; ++i) {
        DBGC::LogRecord record;
        if (hlib_succeeded(logger.getRecord(1, i, record))) {
            texts.push_back(record.text);
        }
    }
    return texts;
}

}  // namespace MmsfTest
