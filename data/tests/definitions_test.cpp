// Builds the nineteen memory fields of every console model from the
// checked-in definition files with the memory engine, checks that the memory
// took every collection, parameter and attribute the files give, that the
// addresses the program binds resolve and read, and that a default memory's
// field image survives export and import.

#include "mms_Field.h"
#include "mms_loader.h"
#include "mms_types.h"

#include "hlib_result.h"
#include "hlib_variant.h"
#include "zv_source_dir.h"

#include <expat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The index of a name here is also the index of its field in fields_ and of its parsed file in
// documents_. The same text serves as the root name in every memory call and inside the file name,
// so "Mixing" is read from mms_Mixing.xml; a changed spelling breaks both uses.
const char* const kFieldNames[] = {
    "Mixing",      "Processing", "FX",          "Setup",      "StaticSetup",  "Security",  "Volatile",
    "Status",      "Calibration", "Property",   "SceneList",  "SceneStatus",  "SceneInfo", "PresetInfo",
    "ProjectInfo", "ConsoleSetup", "Diagnostics", "ConsoleStatus", "Fading",
};
// Derived from the list, so that a name added above also grows fields_, documents_ and every loop
// over the fields.
constexpr std::size_t kFieldCount = sizeof(kFieldNames) / sizeof(kFieldNames[0]);

// Each entry is both the test parameter and the name of the model's directory below the data
// directory, so it must match that directory exactly.
const char* const kModels[] = {"QZ6", "QZ4", "QZ2", "QZ-RACK"};

// The change notices of these fields go nowhere.
class DataTestTrigger : public MMS::IEventFlagTrigger {
public:
    // Returning 0 reports success to the field, because the tests take 0 as the result without an
    // error.
    HResult raise(bool, std::uint32_t, const MMS::NotifyInfo&) override { return 0; }
};

std::string dataDir()
{
    // The result has no trailing slash; callers add their own separator before the model name or
    // the file name.
    return zvSourceDir() + "/data";
}

bool readText(const std::string& path, std::string* out)
{
    // Binary mode keeps the bytes as they are on disk, so that the XML parser sees the file's own
    // line ends and encoding.
    std::ifstream in(path, std::ios::binary);
    // Only a file that cannot be opened gives false. An empty file counts as read and leaves an
    // empty text, which the XML parser then rejects.
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    *out = text.str();
    return true;
}

// One address of the views' colon-and-index form split into its field, the
// name path below the field's root and one element index per level.
struct DataTestAddress {
    std::string text;
    std::string field;
    // Runs parallel to indices: names[k] and indices[k] describe the same level, and parseAddress
    // appends to both or to neither.
    std::vector<std::string> names;
    std::vector<std::uint32_t> indices;
};

// Splits at slashes first and at the colon of each part second. "/Mixing/A:3/B" gives the field
// "Mixing", the names A and B and the indices 3 and 0. The names and indices are appended, so the
// caller must pass a fresh address; after false, the contents may be partly filled.
bool parseAddress(const std::string& text, DataTestAddress* out)
{
    out->text = text;
    if (text.empty() || text[0] != '/') {
        return false;
    }
    std::vector<std::string> parts;
    std::size_t pos = 1;
    // The condition includes pos equal to the size, which is where a trailing slash leaves it.
    // That last round finds an empty part, and pos then moves past the end and stops the loop.
    while (pos <= text.size()) {
        std::size_t slash = text.find('/', pos);
        if (slash == std::string::npos) {
            slash = text.size();
        }
        // Empty parts, as from a doubled or trailing slash, are dropped and do not become a level.
        if (slash > pos) {
            parts.push_back(text.substr(pos, slash - pos));
        }
        pos = slash + 1;
    }
    if (parts.empty()) {
        return false;
    }
    // The first part is taken whole: a colon in it stays in the field name and is not read as an
    // index.
    out->field = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::size_t colon = parts[i].find(':');
        // A level without a colon means element 0, so that every level has an index and the two
        // vectors stay equally long.
        if (colon == std::string::npos) {
            out->names.push_back(parts[i]);
            out->indices.push_back(0);
            continue;
        }
        out->names.push_back(parts[i].substr(0, colon));
        char* end = nullptr;
        const unsigned long index = std::strtoul(parts[i].c_str() + colon + 1, &end, 10);
        // Anything left after the digits makes the address invalid, so "A:3x" and "A:2:3" are
        // refused. A negative number wraps to a huge unsigned one in strtoul and fails the upper
        // limit.
        if (end == nullptr || *end != '\0' || index > 65535UL) {
            return false;
        }
        out->indices.push_back(static_cast<std::uint32_t>(index));
    }
    return true;
}

// Joins only the first count names, which lets the caller walk down one address level by level: A,
// B, C with count 2 gives "A/B". The count must not exceed the number of names.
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

// Counts the terminating zero, so "Mixing" gives 7. The loader call takes its sizes this way,
// while the ByPath calls get lengths without the terminator from dataTestLength.
std::uint32_t textSize(const char* text) { return static_cast<std::uint32_t>(std::strlen(text) + 1); }

// One collection or parameter of a definition document as written there.
struct DataTestNode {
    bool parameter = false;
    std::string path;  // names below the root collection, joined by '/'
    std::string type;  // parameters only
    // Stays 1 when the file gives no arraysize, so a plain node is compared as an array of one
    // element.
    std::uint32_t arraySize = 1;
    std::map<std::string, std::string> attributes;  // attribute element -> its text
};

struct DataTestDocument {
    // In document order: a node is added at its start tag, so a collection comes before everything
    // inside it.
    std::vector<DataTestNode> nodes;
    // The three declared numbers stay at -1 when the file does not give them. The counted values
    // are never negative, so a missing declaration shows up as a difference in buildField.
    long long declaredCollections = -1;
    long long declaredParameters = -1;
    long long declaredDataSize = -1;
};

long long dataTestCount(const char** attributes, const char* name)
{
    // Expat passes attributes as one array of alternating names and values that ends with a null
    // name, hence the step of two.
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
        if (std::strcmp(a[0], name) == 0) {
            return std::strtoll(a[1], nullptr, 10);
        }
    }
    return -1;
}

// Reads a definition document independently of the loader, so that what the
// memory holds can be compared with what the file asks for.
class DataTestReader {
public:
    // Keeps only the pointer, so the document must outlive the reader. Nodes are appended to what
    // it already holds; the caller empties it first.
    explicit DataTestReader(DataTestDocument* doc) : doc_(doc) {}

    // Hands the whole text to the parser in one call, with the last argument marking it as final,
    // so that an unclosed element is an error. After false, the document keeps the nodes found up
    // to the error.
    bool read(const std::string& xml)
    {
        XML_Parser parser = XML_ParserCreate(nullptr);
        if (parser == nullptr) {
            return false;
        }
        // The handlers are static because Expat is a C library and takes plain function pointers.
        // The user data brings the reader back to them as their first argument.
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &DataTestReader::onStart, &DataTestReader::onEnd);
        XML_SetCharacterDataHandler(parser, &DataTestReader::onText);
        const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
        // The result is already stored in ok, so the parser can be freed on success and on failure
        // alike.
        XML_ParserFree(parser);
        return ok;
    }

private:
    static void onStart(void* self, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<DataTestReader*>(self)->start(name, attributes);
    }
    static void onEnd(void* self, const XML_Char* name) { static_cast<DataTestReader*>(self)->end(name); }
    static void onText(void* self, const XML_Char* text, int length)
    {
        auto* reader = static_cast<DataTestReader*>(self);
        // Expat may deliver the text of one element in several pieces, so they are appended. Text
        // outside an attribute element, such as the indentation between tags, is dropped because
        // attribute_ is empty there.
        if (!reader->attribute_.empty()) {
            reader->text_.append(text, static_cast<std::size_t>(length));
        }
    }

    void start(const char* name, const char** attributes)
    {
        // Inside a parameter every child element is one of its attributes, whatever its name. This
        // test must come first, so that an attribute element is never taken for a node. The text
        // is cleared here because the previous attribute's text is still in it.
        if (inParameter_) {
            attribute_ = name;
            text_.clear();
            return;
        }
        if (std::strcmp(name, "function") == 0) {
            doc_->declaredCollections = dataTestCount(attributes, "collections");
            doc_->declaredParameters = dataTestCount(attributes, "parameters");
            doc_->declaredDataSize = dataTestCount(attributes, "datasize");
            return;
        }
        const bool collection = std::strcmp(name, "collection") == 0;
        // Other elements add no node and no path level, but their children are still visited,
        // since Expat reports those by themselves.
        if (!collection && std::strcmp(name, "parameter") != 0) {
            return;
        }
        DataTestNode node;
        node.parameter = !collection;
        // The path is put together only after the loop, because the name may stand anywhere among
        // the XML attributes.
        std::string own;
        for (const char** a = attributes; a[0] != nullptr; a += 2) {
            if (std::strcmp(a[0], "name") == 0) {
                own = a[1];
            } else if (std::strcmp(a[0], "type") == 0) {
                node.type = a[1];
            } else if (std::strcmp(a[0], "arraysize") == 0) {
                node.arraySize = static_cast<std::uint32_t>(std::strtoul(a[1], nullptr, 10));
            }
        }
        // The stack holds complete paths, not single names, so one join is enough: with "A/B" on
        // top, a node named C becomes "A/B/C".
        node.path = stack_.empty() ? own : stack_.back() + "/" + own;
        if (collection) {
            stack_.push_back(node.path);
        } else {
            // A parameter is not put on the stack, since it holds no further nodes; the flag alone
            // marks that it is open.
            inParameter_ = true;
        }
        doc_->nodes.push_back(node);
    }

    void end(const char* name)
    {
        // The order of these tests matters. While an attribute is open, inParameter_ is also true,
        // so the attribute must be closed first or its end tag would end the parameter.
        if (!attribute_.empty()) {
            // The last node is the open parameter, because start adds no node while inParameter_
            // is set. An empty element is stored with an empty text, and emplace keeps the first
            // value if an attribute appears twice.
            doc_->nodes.back().attributes.emplace(attribute_, text_);
            attribute_.clear();
        } else if (inParameter_) {
            inParameter_ = false;
        } else if (std::strcmp(name, "collection") == 0 && !stack_.empty()) {
            stack_.pop_back();
        }
    }

    DataTestDocument* doc_;
    std::vector<std::string> stack_;
    bool inParameter_ = false;
    // Empty between attributes, so it also tells onText whether text is wanted and tells end which
    // kind of element is closing.
    std::string attribute_;
    std::string text_;
};

// Both "float" and "double" map to the one real type, so the file may use either. An unknown name
// gives TYPE_NONE, which compareNode then compares with the stored type.
std::uint32_t dataTestTypeCode(const std::string& name)
{
    static const std::map<std::string, std::uint32_t> codes = {
        {"int8_t", MMS::TYPE_INT8},   {"int16_t", MMS::TYPE_INT16},   {"int32_t", MMS::TYPE_INT32},
        {"uint8_t", MMS::TYPE_UINT8}, {"uint16_t", MMS::TYPE_UINT16}, {"uint32_t", MMS::TYPE_UINT32},
        {"bit", MMS::TYPE_BIT},       {"string", MMS::TYPE_STRING},   {"float", MMS::TYPE_REAL},
        {"double", MMS::TYPE_REAL},
    };
    const auto it = codes.find(name);
    return it == codes.end() ? MMS::TYPE_NONE : it->second;
}

// Without the terminating zero, unlike textSize: "Mixing" gives 6 here.
std::uint32_t dataTestLength(const std::string& text) { return static_cast<std::uint32_t>(text.size()); }

using DataTestAttributeRead = HResult (MMS::IField::*)(HVariant*, const char*, const char*, std::uint32_t);

// Compares every attribute that the document gives one node with what the
// memory took; a difference is an attribute the loader or the root refused.
void compareNode(MMS::IField& field, const char* root, const DataTestNode& node, std::vector<std::string>* failures)
{
    const char* path = node.path.c_str();
    const std::uint32_t pathLen = dataTestLength(node.path);
    auto fail = [&](const std::string& what) { failures->push_back(node.path + ": " + what); };

    std::uint32_t kind = 0;
    // A missing node or one of the wrong kind ends the comparison at once, because the reads below
    // would only repeat the same fault as many failures.
    if (hlib_failed(field.getNodeKindByPath(&kind, root, path, pathLen))) {
        fail("not in the memory");
        return;
    }
    if (kind != (node.parameter ? 1u : 0u)) {
        fail("wrong node kind");
        return;
    }
    std::uint32_t arraySize = 0;
    // A wrong array size is noted, but the comparison goes on, since the other attributes can
    // still be read.
    if (hlib_failed(field.getArraySizeByPath(&arraySize, root, path, pathLen)) || arraySize != node.arraySize) {
        fail("array size " + std::to_string(arraySize) + ", file " + std::to_string(node.arraySize));
    }
    if (!node.parameter) {
        return;
    }
    const std::uint32_t type = dataTestTypeCode(node.type);
    std::uint32_t storedType = 0;
    // The type decides below how the file's texts are turned into values, so nothing more is
    // compared when it differs.
    if (hlib_failed(field.getTypeByPath(&storedType, root, path, pathLen)) || storedType != type) {
        fail("type " + node.type + " not kept");
        return;
    }
    const bool isString = type == MMS::TYPE_STRING;
    // Pairs each attribute element with the method that reads it back, so that one loop handles
    // all five.
    const std::pair<const char*, DataTestAttributeRead> values[] = {
        {"minimum", &MMS::IField::getMinimumByPath}, {"maximum", &MMS::IField::getMaximumByPath},
        {"default", &MMS::IField::getDefaultByPath}, {"step", &MMS::IField::getStepByPath},
        {"nominal", &MMS::IField::getNominalByPath},
    };
    for (const auto& [name, read] : values) {
        const auto given = node.attributes.find(name);
        // An attribute that the file leaves out is not compared, whatever the memory holds for it.
        if (given == node.attributes.end()) {
            continue;
        }
        const std::string& text = given->second;
        const std::string attribute = name;
        if (isString && (attribute == "minimum" || attribute == "step")) {
            continue;  // not kept for texts
        }
        HVariant stored;
        if (hlib_failed((field.*read)(&stored, root, path, pathLen))) {
            fail(attribute + " \"" + text + "\" refused");
            continue;
        }
        HVariant expected;
        // The default and nominal value of a string parameter are compared as text, so a default
        // of "12" stays a text. Its maximum is parsed as a number, like the attributes of the
        // numeric types.
        if (isString && attribute != "maximum") {
            (void)expected.setString(text.c_str(), static_cast<int>(text.size()));
        } else {
            int literal = 0;
            if (hlib_failed(hlib_textToVariant(&expected, &literal, text.c_str(), dataTestLength(text)))) {
                fail(attribute + " \"" + text + "\" is no number");
                continue;
            }
        }
        if (!expected.isEqual(stored)) {
            fail(attribute + " \"" + text + "\" stored differently");
        }
    }
    // Unit, scaling and kind are compared for the numeric types only.
    if (isString) {
        return;
    }
    // A missing unit element must read back as an empty text. A longer unit is expected to be cut,
    // so only its first 23 characters are compared.
    const auto unit = node.attributes.find("unit");
    char storedUnit[MMS::NAME_SIZE] = {};
    if (hlib_failed(field.getUnitByPath(storedUnit, root, path, pathLen))) {
        fail("unit unreadable");
    } else if (std::string(storedUnit) != (unit == node.attributes.end() ? "" : unit->second.substr(0, 23))) {
        fail(std::string("unit \"") + storedUnit + "\" differs");
    }
    const std::pair<const char*, HResult (MMS::IField::*)(std::uint32_t*, const char*, const char*, std::uint32_t)>
        numbers[] = {{"scaling", &MMS::IField::getScalingByPath}, {"kind", &MMS::IField::getKindByPath}};
    for (const auto& [name, read] : numbers) {
        const auto given = node.attributes.find(name);
        // When the file leaves the element out, the memory must hold 1 for the scaling and 0 for
        // the kind.
        const std::uint32_t expected =
            given == node.attributes.end()
                ? (std::strcmp(name, "scaling") == 0 ? 1u : 0u)
                : static_cast<std::uint32_t>(std::strtoul(given->second.c_str(), nullptr, 10));
        std::uint32_t stored = 0;
        if (hlib_failed((field.*read)(&stored, root, path, pathLen)) || stored != expected) {
            fail(std::string(name) + " " + std::to_string(stored) + ", file " + std::to_string(expected));
        }
    }
}

// Puts each failure on its own indented line; without failures the result is empty.
std::string joinFailures(const std::vector<std::string>& failures)
{
    std::string all;
    for (const std::string& f : failures) {
        all += "\n  " + f;
    }
    return all;
}

class ModelDefinitions : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        descriptorDir_ = dataDir() + "/" + GetParam() + "/Descriptor";
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            // Runs before each test, so every test starts with new, undefined fields, and a value
            // written by one test cannot reach another.
            fields_[i] = std::make_unique<MMS::Field>(&trigger_, nullptr);
        }
    }

    // Builds field i as the device-control thread does: stop, load the
    // definition (caller-managed mode), finish with default values, start.
    // Then checks that the memory holds every node and attribute of the file.
    void buildField(std::size_t i)
    {
        const char* name = kFieldNames[i];
        // Adds the field's name to each failure message below, including those from the loops that
        // say nothing about the field.
        SCOPED_TRACE(name);
        const std::string file = std::string("mms_") + name + ".xml";
        std::string xml;
        ASSERT_TRUE(readText(descriptorDir_ + "/" + file, &xml)) << descriptorDir_ << "/" << file;
        DataTestDocument& doc = documents_[i];
        // Emptied first, because the reader appends. The filled document stays in documents_,
        // where the round-trip test later looks for a parameter to change.
        doc = DataTestDocument();
        ASSERT_TRUE(DataTestReader(&doc).read(xml)) << file << " is not well-formed";

        MMS::Field& field = *fields_[i];
        ASSERT_FALSE(hlib_failed(field.stop()));
        const HResult loaded =
            MMS::loadDefinitionFile(&field, name, textSize(name), name, textSize(name), descriptorDir_.c_str(),
                                    textSize(descriptorDir_.c_str()), file.c_str(), textSize(file.c_str()),
                                    MMS::LOAD_CALLER_MANAGES);
        ASSERT_EQ(loaded, 0u) << std::hex << loaded;

        // 0x80000005 here means some parameter lost its default (a refused
        // attribute); every parameter of these files has one.
        const HResult finished = field.finishDefinition(true);
        // Only an expectation, so that a lost default does not end the build here: compareNode can
        // still name the parameter and attribute behind it.
        EXPECT_EQ(finished, 0u) << std::hex << finished;
        ASSERT_FALSE(hlib_failed(field.start(false)));

        // The counts the file declares are those of its own elements (the
        // root collection counts as one), and the memory holds as many: the
        // loader leaves refused nodes out without failing the load.
        long long fileCollections = 1;
        long long fileParameters = 0;
        for (const DataTestNode& node : doc.nodes) {
            // The conditional picks the counter itself, not its value, so the increment goes to
            // the right one of the two.
            ++(node.parameter ? fileParameters : fileCollections);
        }
        EXPECT_EQ(doc.declaredCollections, fileCollections);
        EXPECT_EQ(doc.declaredParameters, fileParameters);
        std::uint32_t collections = 0;
        std::uint32_t parameters = 0;
        ASSERT_FALSE(hlib_failed(field.getTagCounts(&collections, &parameters, name)));
        EXPECT_EQ(static_cast<long long>(collections), fileCollections);
        EXPECT_EQ(static_cast<long long>(parameters), fileParameters);
        std::uint32_t dataSize = 0;
        ASSERT_FALSE(hlib_failed(field.getDataSize(&dataSize, name)));
        EXPECT_EQ(static_cast<long long>(dataSize), doc.declaredDataSize) << "datasize of " << file;

        // Differences are collected over all nodes and reported in one message, so a single run
        // shows everything that is wrong with the file.
        std::vector<std::string> failures;
        for (const DataTestNode& node : doc.nodes) {
            compareNode(field, name, node, &failures);
        }
        EXPECT_TRUE(failures.empty()) << failures.size() << " nodes differ from " << file << ":"
                                      << joinFailures(failures);
    }

    // An ASSERT inside buildField returns from that call only, so the loop goes on and reports the
    // remaining fields too. Tests that use the fields afterwards must therefore look at
    // HasFatalFailure first.
    void buildAll()
    {
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            buildField(i);
        }
    }

    // The match is exact. The fixture keeps ownership of the returned field, and an unknown name
    // gives a null pointer, which the caller must test.
    MMS::Field* fieldByName(const std::string& name)
    {
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            if (name == kFieldNames[i]) {
                return fields_[i].get();
            }
        }
        return nullptr;
    }

    // Must stay declared before fields_: members are destroyed in reverse order, so the trigger
    // outlives the fields that were given its address.
    DataTestTrigger trigger_;
    std::string descriptorDir_;
    std::unique_ptr<MMS::Field> fields_[kFieldCount];
    DataTestDocument documents_[kFieldCount];
};

TEST_P(ModelDefinitions, EveryFieldLoadsCompletely)
{
    // The checks are all inside buildField, so building the fields is the whole test.
    buildAll();
}

TEST_P(ModelDefinitions, EveryBoundAddressResolves)
{
    buildAll();
    // A field whose build was broken off may be stopped or half defined, and reading it would only
    // add misleading failures.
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
        // Counted before parsing, so the total in the final message also covers lines that are not
        // addresses.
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
        // An address that names only a field is resolved once that field exists.
        if (address.names.empty()) {
            continue;
        }
        const char* root = address.field.c_str();
        // Each level must exist and the element index must lie in its array.
        bool ok = true;
        // Levels count from 1 because joinPath takes a number of names; the matching index is
        // therefore at level - 1. For "/F/A:2/B", the first round needs A with more than two
        // elements and the second needs A/B with at least one. The first failing level ends the
        // walk, so a line is reported once.
        for (std::size_t level = 1; level <= address.names.size() && ok; ++level) {
            const std::string path = joinPath(address.names, level);
            std::uint32_t arraySize = 0;
            const HResult hr = field->getArraySizeByPath(&arraySize, root, path.c_str(), dataTestLength(path));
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
        const std::string path = joinPath(address.names, address.names.size());
        std::uint32_t kind = 0;
        if (hlib_failed(field->getNodeKindByPath(&kind, root, path.c_str(), dataTestLength(path)))) {
            failures.push_back(line + " (no node kind)");
            continue;
        }
        if (kind == 0) {
            continue;  // a collection: resolving it is all the views ask
        }
        // A parameter's element reads back its default value.
        HVariant value;
        std::uint8_t writer = 0;
        // The read takes one element index per path level, which parseAddress guarantees by
        // storing 0 where the address gives none.
        const HResult hr = field->getValueByPath(&value, &writer, root, path.c_str(), dataTestLength(path),
                                                 address.indices.data(),
                                                 static_cast<std::uint32_t>(address.indices.size()), false, 0);
        // The fields were finished with default values and this test writes nothing, so every
        // element must still equal its parameter's default.
        HVariant standard;
        if (hlib_failed(hr)) {
            failures.push_back(line + " (value read failed)");
        } else if (hlib_failed(field->getDefaultByPath(&standard, root, path.c_str(), dataTestLength(path))) ||
                   !standard.isEqual(value)) {
            failures.push_back(line + " (does not read its default)");
        }
    }
    // Without this, a list holding only comments or blank lines would pass with nothing checked.
    EXPECT_GT(checked, 0u);
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << checked
                                  << " addresses do not resolve:" << joinFailures(failures);
}

// Writes a value other than the default into element 0 of the first
// parameter of the document that can take one; false when there is none.
bool changeOneValue(MMS::IField& field, const char* root, const DataTestDocument& doc, std::string* changed)
{
    for (const DataTestNode& node : doc.nodes) {
        if (!node.parameter) {
            continue;
        }
        const std::uint32_t pathLen = dataTestLength(node.path);
        HVariant current;
        HVariant other;
        if (hlib_failed(field.getDefaultByPath(&current, root, node.path.c_str(), pathLen))) {
            continue;
        }
        // A text parameter gets "x". A number gets its own maximum, a value within its limits that
        // differs from the default unless the two are equal.
        if (dataTestTypeCode(node.type) == MMS::TYPE_STRING) {
            (void)other.setString("x", 1);
        } else {
            HVariant bound;
            if (hlib_failed(field.getMaximumByPath(&bound, root, node.path.c_str(), pathLen)) ||
                bound.isEqual(current)) {
                continue;
            }
            other = bound;
        }
        // Catches the text parameter whose default is already "x"; writing it would leave the
        // image unchanged.
        if (other.isEqual(current)) {
            continue;
        }
        // One zero index per path level: "A/B/C" has two slashes and so gets three indices.
        const std::vector<std::uint32_t> indices(
            static_cast<std::size_t>(std::count(node.path.begin(), node.path.end(), '/') + 1), 0);
        // A refused write is not an error here; the search simply goes on to the next parameter.
        if (hlib_failed(field.setValueByPath(other, root, node.path.c_str(), pathLen, indices.data(),
                                             static_cast<std::uint32_t>(indices.size()), 1, false, 0, 0, nullptr))) {
            continue;
        }
        *changed = node.path;
        return true;
    }
    return false;
}

// Asks for the size first, then exports into a buffer of that size. An empty result stands for any
// failed step, which the caller must tell apart from an image.
std::vector<std::uint8_t> exportWholeField(MMS::IField& field)
{
    std::uint32_t size = 0;
    if (hlib_failed(field.getFieldImageSize(&size)) || size == 0) {
        return {};
    }
    std::vector<std::uint8_t> image(size);
    std::uint32_t written = 0;
    if (hlib_failed(field.exportFieldImage(image.data(), size, &written, 0)) || written > size) {
        return {};
    }
    // The export may write less than the size announced, so the unused tail is cut off and
    // comparisons see only exported bytes.
    image.resize(written);
    return image;
}

TEST_P(ModelDefinitions, DefaultFieldImagesRoundTrip)
{
    buildAll();
    if (HasFatalFailure()) {
        return;
    }
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const char* name = kFieldNames[i];
        SCOPED_TRACE(name);
        MMS::Field& field = *fields_[i];
        // Taken before anything is written, so it is the image of the pure default values and the
        // reference for both comparisons below.
        const std::vector<std::uint8_t> first = exportWholeField(field);
        ASSERT_FALSE(first.empty());

        // A changed value shows in the image, so that the import below has
        // something to put back.
        std::string changed;
        ASSERT_TRUE(changeOneValue(field, name, documents_[i], &changed));
        EXPECT_NE(first, exportWholeField(field)) << changed;

        const HResult imported =
            field.importFieldImageCopy(first.data(), static_cast<std::uint32_t>(first.size()), nullptr, 0, 0, false,
                                       0, 0, 0);
        ASSERT_FALSE(hlib_failed(imported)) << std::hex << imported;
        // Comparing the whole image, not just the changed parameter, also shows whether the import
        // disturbed any other value.
        EXPECT_EQ(first, exportWholeField(field)) << changed;
    }
}

// GoogleTest allows only letters, digits and underscores in these names, so "QZ-RACK" becomes
// "QZ_RACK". The names must stay distinct after the replacement.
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

// Runs each of the three tests once per model, twelve in all.
INSTANTIATE_TEST_SUITE_P(Models, ModelDefinitions, ::testing::ValuesIn(kModels), modelTestName);

}  // namespace
