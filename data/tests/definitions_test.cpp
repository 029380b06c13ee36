// Builds the nineteen memory fields of every console model from the
// checked-in definition files and checks that the addresses the program binds
// resolve and that a default memory's field image survives export and import.

#include "mms_Field.h"
#include "mms_loader.h"
#include "mms_types.h"

#include "hlib_result.h"
#include "hlib_variant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kFieldNames[] = {
    "Mixing",      "Processing", "FX",          "Setup",      "StaticSetup",  "Security",  "Volatile",
    "Status",      "Calibration", "Property",   "SceneList",  "SceneStatus",  "SceneInfo", "PresetInfo",
    "ProjectInfo", "ConsoleSetup", "Diagnostics", "ConsoleStatus", "Fading",
};
constexpr std::size_t kFieldCount = sizeof(kFieldNames) / sizeof(kFieldNames[0]);

const char* const kModels[] = {"QZ6", "QZ4", "QZ2", "QZ-RACK"};

// The change notices of these fields go nowhere.
class DataTestTrigger : public MMS::IEventFlagTrigger {
public:
    HResult raise(bool, std::uint32_t, const MMS::NotifyInfo&) override { return 0; }
};

std::string dataDir()
{
    if (const char* root = std::getenv("ZV_SOURCE_DIR"); root != nullptr && *root != '\0') {
        return std::string(root) + "/data";
    }
#ifdef ZV_DATA_DIR
    return ZV_DATA_DIR;
#else
    return "data";
#endif
}

bool readText(const std::string& path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    *out = text.str();
    return true;
}

// The unsigned value of attribute `name` of the document's top element, or -1.
long long topAttribute(const std::string& xml, const std::string& name)
{
    const std::size_t top = xml.find("<function");
    if (top == std::string::npos) {
        return -1;
    }
    const std::size_t end = xml.find('>', top);
    const std::string key = " " + name + "=\"";
    const std::size_t at = xml.find(key, top);
    if (at == std::string::npos || at > end) {
        return -1;
    }
    return std::strtoll(xml.c_str() + at + key.size(), nullptr, 10);
}

// One address of the views' colon-and-index form split into its field, the
// name path below the field's root and one element index per level.
struct DataTestAddress {
    std::string text;
    std::string field;
    std::vector<std::string> names;
    std::vector<std::uint32_t> indices;
};

bool parseAddress(const std::string& text, DataTestAddress* out)
{
    out->text = text;
    if (text.empty() || text[0] != '/') {
        return false;
    }
    std::vector<std::string> parts;
    std::size_t pos = 1;
    while (pos <= text.size()) {
        std::size_t slash = text.find('/', pos);
        if (slash == std::string::npos) {
            slash = text.size();
        }
        if (slash > pos) {
            parts.push_back(text.substr(pos, slash - pos));
        }
        pos = slash + 1;
    }
    if (parts.empty()) {
        return false;
    }
    out->field = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::size_t colon = parts[i].find(':');
        if (colon == std::string::npos) {
            out->names.push_back(parts[i]);
            out->indices.push_back(0);
            continue;
        }
        out->names.push_back(parts[i].substr(0, colon));
        char* end = nullptr;
        const unsigned long index = std::strtoul(parts[i].c_str() + colon + 1, &end, 10);
        if (end == nullptr || *end != '\0' || index > 65535UL) {
            return false;
        }
        out->indices.push_back(static_cast<std::uint32_t>(index));
    }
    return true;
}

std::string joinPath(const std::vector<std::string>& names, std::size_t count)
{
    std::string path;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) {
            path += '/';
        }
        path += names[i];
    }
    return path;
}

std::uint32_t textSize(const char* text) { return static_cast<std::uint32_t>(std::strlen(text) + 1); }

class ModelDefinitions : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        descriptorDir_ = dataDir() + "/" + GetParam() + "/Descriptor";
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            fields_[i] = std::make_unique<MMS::Field>(&trigger_, nullptr);
        }
    }

    // Builds field i as the device-control thread does: stop, load the
    // definition (caller-managed mode), finish with default values, start.
    void buildField(std::size_t i)
    {
        const char* name = kFieldNames[i];
        SCOPED_TRACE(name);
        const std::string file = std::string("mms_") + name + ".xml";
        std::string xml;
        ASSERT_TRUE(readText(descriptorDir_ + "/" + file, &xml)) << descriptorDir_ << "/" << file;

        MMS::Field& field = *fields_[i];
        ASSERT_FALSE(hlib_failed(field.stop()));
        const HResult loaded =
            MMS::loadDefinitionFile(&field, name, textSize(name), name, textSize(name), descriptorDir_.c_str(),
                                    textSize(descriptorDir_.c_str()), file.c_str(), textSize(file.c_str()),
                                    MMS::LOAD_CALLER_MANAGES);
        ASSERT_EQ(loaded, 0u) << std::hex << loaded;

        // Every parameter of the document must be in the tree: the loader
        // leaves refused ones out without failing the load.
        std::uint32_t parameters = 0;
        ASSERT_FALSE(hlib_failed(field.getParameterTagCount(&parameters, name)));
        EXPECT_EQ(static_cast<long long>(parameters), topAttribute(xml, "parameters"));
        std::uint32_t collections = 0;
        ASSERT_FALSE(hlib_failed(field.getCollectionTagCount(&collections, name)));
        const long long declared = topAttribute(xml, "collections");
        EXPECT_TRUE(collections == declared || collections + 1 == declared)
            << collections << " collections, " << declared << " declared";

        // 0x80000005 here means some parameter lost its default (a refused
        // attribute); every parameter of these files has one.
        const HResult finished = field.finishDefinition(true);
        EXPECT_EQ(finished, 0u) << std::hex << finished;
        ASSERT_FALSE(hlib_failed(field.start(false)));
    }

    MMS::Field* fieldByName(const std::string& name)
    {
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            if (name == kFieldNames[i]) {
                return fields_[i].get();
            }
        }
        return nullptr;
    }

    DataTestTrigger trigger_;
    std::string descriptorDir_;
    std::unique_ptr<MMS::Field> fields_[kFieldCount];
};

TEST_P(ModelDefinitions, EveryFieldLoadsCompletely)
{
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        buildField(i);
    }
}

TEST_P(ModelDefinitions, EveryBoundAddressResolves)
{
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        buildField(i);
    }
    if (HasFatalFailure()) {
        return;
    }
    std::ifstream list(dataDir() + "/addresses.txt");
    ASSERT_TRUE(list) << dataDir() << "/addresses.txt";
    std::string line;
    std::vector<std::string> failures;
    std::size_t checked = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        ++checked;
        DataTestAddress address;
        if (!parseAddress(line, &address)) {
            failures.push_back(line + " (not an address)");
            continue;
        }
        MMS::Field* field = fieldByName(address.field);
        if (field == nullptr) {
            failures.push_back(line + " (no such field)");
            continue;
        }
        if (address.names.empty()) {
            continue;
        }
        // Each level must exist and the element index must lie in its array.
        bool ok = true;
        for (std::size_t level = 1; level <= address.names.size() && ok; ++level) {
            const std::string path = joinPath(address.names, level);
            std::uint32_t arraySize = 0;
            const HResult hr = field->getArraySizeByPath(&arraySize, address.field.c_str(), path.c_str(),
                                                         static_cast<std::uint32_t>(path.size()));
            if (hlib_failed(hr)) {
                failures.push_back(line + " (no node " + path + ")");
                ok = false;
            } else if (address.indices[level - 1] >= arraySize) {
                failures.push_back(line + " (index beyond " + std::to_string(arraySize) + ")");
                ok = false;
            }
        }
        if (!ok) {
            continue;
        }
        // A parameter's element can be read.
        const std::string path = joinPath(address.names, address.names.size());
        std::uint32_t type = 0;
        if (!hlib_failed(field->getTypeByPath(&type, address.field.c_str(), path.c_str(),
                                              static_cast<std::uint32_t>(path.size())))) {
            HVariant value;
            std::uint8_t writer = 0;
            const HResult hr = field->getValueByPath(&value, &writer, address.field.c_str(), path.c_str(),
                                                     static_cast<std::uint32_t>(path.size()), address.indices.data(),
                                                     static_cast<std::uint32_t>(address.indices.size()), false, 0);
            if (hlib_failed(hr)) {
                failures.push_back(line + " (value read failed)");
            }
        }
    }
    EXPECT_GT(checked, 0u);
    std::string all;
    for (const std::string& f : failures) {
        all += "\n  " + f;
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << checked << " addresses do not resolve:" << all;
}

TEST_P(ModelDefinitions, DefaultFieldImagesRoundTrip)
{
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        buildField(i);
    }
    if (HasFatalFailure()) {
        return;
    }
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        SCOPED_TRACE(kFieldNames[i]);
        MMS::Field& field = *fields_[i];
        std::uint32_t size = 0;
        ASSERT_FALSE(hlib_failed(field.getFieldImageSize(&size)));
        ASSERT_GT(size, 0u);

        std::vector<std::uint8_t> first(size);
        std::uint32_t firstSize = 0;
        ASSERT_FALSE(hlib_failed(field.exportFieldImage(first.data(), size, &firstSize, 0)));
        ASSERT_LE(firstSize, size);
        first.resize(firstSize);

        const HResult imported = field.importFieldImageCopy(first.data(), firstSize, nullptr, 0, 0, false, 0, 0, 0);
        ASSERT_FALSE(hlib_failed(imported)) << std::hex << imported;

        std::vector<std::uint8_t> second(size);
        std::uint32_t secondSize = 0;
        ASSERT_FALSE(hlib_failed(field.exportFieldImage(second.data(), size, &secondSize, 0)));
        second.resize(secondSize);
        EXPECT_EQ(first, second);
    }
}

std::string modelTestName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name = info.param;
    for (char& c : name) {
        if (c == '-') {
            c = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Models, ModelDefinitions, ::testing::ValuesIn(kModels), modelTestName);

}  // namespace
