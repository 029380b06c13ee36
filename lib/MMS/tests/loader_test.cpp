/*
 * Loads small XML definitions into a field and checks what it then holds, and what a refused load
 * leaves behind. Tests of accepted definitions mostly wrap their parameters with wrapFunction,
 * pass the text through load() and then query the new field by path, with null where the root name
 * could stand. Tests of refused definitions call the loader directly on a field they own, because
 * they compare its roots and state around the call. The last test goes through a real file in a
 * temporary directory that its fixture creates and removes.
 */
#include "mms_test_support.h"
#include "zv_temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using MmsTest::wrapFunction;

// Owns the loaded field together with the loader's answer. The result is checked before the field
// is queried, and the field lives only as long as this object.
struct Loaded {
    HResult result;
    std::unique_ptr<MMS::Field> field;
};

Loaded load(const std::string& xml)
{
    Loaded l;
    // The result has no initial value of its own; makeField fills it through the pointer while the
    // field itself comes back as the return value.
    l.field = MmsTest::makeField(xml, nullptr, nullptr, "Mixing", &l.result);
    return l;
}

// Hands back the lookup's own result, so a test can expect a missing path as well as a present
// one.
HResult typeOf(MMS::IField& f, const char* path, std::uint32_t* type)
{
    return f.getTypeByPath(type, nullptr, path, static_cast<std::uint32_t>(std::strlen(path)));
}

TEST(MmsLoader, NamesAndArraySizes)
{
    // A parameter that can't be used is left out without failing the load: a blank or slash inside
    // the name, a name of 24 letters, a name of blanks only, an unknown type. Hidden goes too,
    // because it sits inside an element the loader doesn't know.
    const Loaded l = load(wrapFunction(
        "<parameter name=\" Trimmed\t\" type=\"uint8_t\"/>"
        "<parameter name=\"In ner\" type=\"uint8_t\"/>"
        "<parameter name=\"Sl/ash\" type=\"uint8_t\"/>"
        "<parameter name=\"abcdefghijklmnopqrstuvwx\" type=\"uint8_t\"/>"
        "<parameter name=\"   \" type=\"uint8_t\"/>"
        "<parameter name=\"BadType\" type=\"uint24_t\"/>"
        "<parameter name=\"Zero\" type=\"uint8_t\" arraysize=\"0\"/>"
        "<parameter name=\"Minus\" type=\"uint8_t\" arraysize=\"-1\"/>"
        "<parameter name=\"Text\" type=\"uint8_t\" arraysize=\"many\"/>"
        "<parameter name=\"Four\" type=\"uint8_t\" arraysize=\"4\"/>"
        "<unknown><parameter name=\"Hidden\" type=\"uint8_t\"/></unknown>"));
    ASSERT_EQ(0u, l.result);
    std::uint32_t count = 0;
    ASSERT_EQ(0u, l.field->getChildCount(&count, nullptr, nullptr, 0));
    EXPECT_EQ(5u, count);  // Trimmed, Zero, Minus, Text, Four
    std::uint32_t size = 0;
    // Trimmed gives no array size and the others give 0, -1 and a word; each ends up with one
    // element. Trimmed is also found without the blank and tab around its name.
    for (const char* name : {"Trimmed", "Zero", "Minus", "Text"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(0u, l.field->getArraySizeByPath(&size, nullptr, name, static_cast<std::uint32_t>(std::strlen(name))));
        EXPECT_EQ(1u, size);
    }
    ASSERT_EQ(0u, l.field->getArraySizeByPath(&size, nullptr, "Four", 4));
    EXPECT_EQ(4u, size);
}

TEST(MmsLoader, NestingStopsAtFourCollections)
{
    // E would be the fifth level, so it is dropped with its content. After follows E inside D to
    // show that reading resumes at the right level, and Top shows the same for the root.
    const Loaded l = load(wrapFunction(
        "<collection name=\"A\"><collection name=\"B\"><collection name=\"C\"><collection name=\"D\">"
        "<parameter name=\"Deep\" type=\"uint8_t\"/>"
        "<collection name=\"E\"><parameter name=\"TooDeep\" type=\"uint8_t\"/></collection>"
        "<parameter name=\"After\" type=\"uint8_t\"/>"
        "</collection></collection></collection></collection>"
        "<parameter name=\"Top\" type=\"uint8_t\"/>"));
    ASSERT_EQ(0u, l.result);
    std::uint32_t type = 0;
    EXPECT_EQ(0u, typeOf(*l.field, "A/B/C/D/Deep", &type));
    EXPECT_EQ(0u, typeOf(*l.field, "A/B/C/D/After", &type));
    EXPECT_EQ(0u, typeOf(*l.field, "Top", &type));
    EXPECT_EQ(0x80000006u, typeOf(*l.field, "A/B/C/D/E/TooDeep", &type));
    std::uint32_t count = 0;
    ASSERT_EQ(0u, l.field->getChildCountByPath(&count, nullptr, "A/B/C/D", 7));
    // Deep and After; the dropped E is not counted as a child.
    EXPECT_EQ(2u, count);
}

TEST(MmsLoader, AttributeRules)
{
    // Longer than both limits a text attribute meets here: the 255 characters the loader keeps and
    // the 16 that Str allows.
    const std::string text300(300, 'x');
    const Loaded l = load(wrapFunction(
        "<parameter name=\"U\" type=\"uint8_t\"><minimum>-1</minimum><minimum>3</minimum><minimum>4</minimum>"
        "<maximum>0x20</maximum><default>7</default><unit>abcdefghijklmnopqrstuvwxyz</unit><scaling>10</scaling>"
        "<kind>3</kind></parameter>"
        "<parameter name=\"S\" type=\"int8_t\"><minimum>-1</minimum><step>-1</step><default> 5</default></parameter>"
        "<parameter name=\"Z\" type=\"int8_t\"><step>0</step></parameter>"
        "<parameter name=\"Str\" type=\"string\"><maximum>16</maximum><default>hello world</default>"
        "<nominal>" + text300 + "</nominal><minimum>1</minimum></parameter>"
        "<parameter name=\"Real\" type=\"double\"><minimum>-3</minimum><maximum>2.5e1</maximum>"
        "<default>1</default><step>0.25</step><nominal>1.5f</nominal></parameter>"
        "<parameter name=\"RealBad\" type=\"float\"><step>-0.5</step></parameter>",
        "stringsize=\"400\""));
    ASSERT_EQ(0u, l.result);
    HVariant v;
    ASSERT_EQ(0u, l.field->getMinimumByPath(&v, nullptr, "U", 1));
    EXPECT_EQ(3, v.toInt());  // -1 refused, the next one taken, later ones ignored
    ASSERT_EQ(0u, l.field->getMaximumByPath(&v, nullptr, "U", 1));
    // The maximum is written as 0x20 and read as hexadecimal: 2 * 16 = 32.
    EXPECT_EQ(32, v.toInt());
    char unit[24] = {};
    ASSERT_EQ(0u, l.field->getUnitByPath(unit, nullptr, "U", 1));
    // The unit has 26 letters; 23 of them, a to w, remain and fill the 24-byte buffer together
    // with the NUL.
    EXPECT_STREQ("abcdefghijklmnopqrstuvw", unit);
    std::uint32_t n = 0;
    ASSERT_EQ(0u, l.field->getScalingByPath(&n, nullptr, "U", 1));
    EXPECT_EQ(10u, n);
    ASSERT_EQ(0u, l.field->getKindByPath(&n, nullptr, "U", 1));
    EXPECT_EQ(3u, n);
    ASSERT_EQ(0u, l.field->getMinimumByPath(&v, nullptr, "S", 1));
    EXPECT_EQ(-1, v.toInt());
    // The parameter exists but the attribute was never set, which has its own result code. The
    // same -1 was accepted as the minimum of S, so it is refused as a step and not for its type.
    EXPECT_EQ(0x80000005u, l.field->getStepByPath(&v, nullptr, "S", 1));     // negative step left out
    EXPECT_EQ(0x80000005u, l.field->getDefaultByPath(&v, nullptr, "S", 1));  // blanks around a number
    EXPECT_EQ(0x80000005u, l.field->getStepByPath(&v, nullptr, "Z", 1));     // 0 reaches the root, not set
    ASSERT_EQ(0u, l.field->getDefaultByPath(&v, nullptr, "Str", 3));
    EXPECT_STREQ("hello world", v.toString());
    ASSERT_EQ(0u, l.field->getNominalByPath(&v, nullptr, "Str", 3));
    EXPECT_EQ(std::string(16, 'x'), v.toString());  // 255 kept by the loader, cut to the maximum length
    // For a string the maximum is a length, so it also gives the element size.
    ASSERT_EQ(0u, l.field->getElementSizeByPath(&n, nullptr, "Str", 3));
    EXPECT_EQ(16u, n);
    ASSERT_EQ(0u, l.field->getMinimumByPath(&v, nullptr, "Real", 4));
    EXPECT_FLOAT_EQ(-3.0f, v.toFloat());
    ASSERT_EQ(0u, l.field->getMaximumByPath(&v, nullptr, "Real", 4));
    EXPECT_FLOAT_EQ(25.0f, v.toFloat());
    ASSERT_EQ(0u, l.field->getStepByPath(&v, nullptr, "Real", 4));
    EXPECT_FLOAT_EQ(0.25f, v.toFloat());
    ASSERT_EQ(0u, l.field->getNominalByPath(&v, nullptr, "Real", 4));
    // The nominal is written as 1.5f; the trailing f does not stop it from being read.
    EXPECT_FLOAT_EQ(1.5f, v.toFloat());
    EXPECT_EQ(0x80000005u, l.field->getStepByPath(&v, nullptr, "RealBad", 7));
}

TEST(MmsLoader, AttributeTextKeeps255Characters)
{
    const std::string text300(300, 'y');
    // A maximum of 300 leaves room for the whole text, so a cut to 255 can only come from the
    // loader's own limit and not from the parameter's length.
    const Loaded l = load(wrapFunction("<parameter name=\"Str\" type=\"string\"><maximum>300</maximum><default>" +
                                       text300 + "</default></parameter>"));
    ASSERT_EQ(0u, l.result);
    HVariant v;
    ASSERT_EQ(0u, l.field->getDefaultByPath(&v, nullptr, "Str", 3));
    EXPECT_EQ(255u, std::strlen(v.toString()));
}

TEST(MmsLoader, Versions)
{
    struct Row {
        const char* attribute;
        // Kept are three two-digit groups, optionally followed by a blank and one more character.
        // Leading blanks are skipped and later text is cut, so the third row keeps 10 characters.
        // Any other form gives an empty version, yet the load still succeeds.
        const char* version;
    } rows[] = {{"01.02.03", "01.02.03"}, {"01.02.03 a", "01.02.03 a"}, {"  01.02.03 b and more", "01.02.03 b"},
                {"1.2.3", ""},         {"01.02.03x", ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.attribute);
        const Loaded l = load(wrapFunction("<parameter name=\"P\" type=\"uint8_t\"/>",
                                           std::string("version=\"") + row.attribute + "\""));
        ASSERT_EQ(0u, l.result);
        char version[12] = {};
        ASSERT_EQ(0u, l.field->getVersion(version, nullptr));
        EXPECT_STREQ(row.version, version);
    }
}

TEST(MmsLoader, MalformedDocumentLeavesNoStartedRoot)
{
    MMS::Field field(nullptr, nullptr);
    const std::string broken = wrapFunction("<parameter name=\"P\" type=\"uint8_t\">") ;  // unclosed parameter
    for (std::uint32_t mode : {MMS::LOAD_CALLER_MANAGES, MMS::LOAD_START}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(0x80010010u, MMS::loadDefinitionText(&field, "F", 2, "Mixing", 7, broken.c_str(),
                                                       static_cast<std::uint32_t>(broken.size()), mode));
        // Starts at 9 so that the 0 expected below must have been written by the call.
        std::uint32_t count = 9;
        ASSERT_EQ(0u, field.getRootCount(&count));
        EXPECT_EQ(0u, count);
    }
    // The field had no roots and was running: so it stays.
    std::uint8_t state = 0;
    ASSERT_EQ(0u, field.getState(&state));
    EXPECT_EQ(MMS::FIELD_RUNNING, state);
    const char* notXml = "<function name=\"X\"><collections><<</collections></function>";
    // The length is only an upper bound here: the text is shorter than 200 and ends at its NUL.
    EXPECT_EQ(0x80010010u, MMS::loadDefinitionText(&field, "F", 2, "Mixing", 7, notXml, 200, MMS::LOAD_START));
    // A blank in the function's name goes with a failure of the whole load, whereas a parameter
    // with such a name is merely left out.
    EXPECT_EQ(0x80010010u,
              MMS::loadDefinitionText(&field, "F", 2, "Mixing", 7, "<function name=\"a b\"/>", 100, MMS::LOAD_START));
    // A null field, root name or text is answered with a different code from a document that can't
    // be read.
    EXPECT_EQ(0x80010000u, MMS::loadDefinitionText(nullptr, "F", 2, "Mixing", 7, "x", 1, 0));
    EXPECT_EQ(0x80010000u, MMS::loadDefinitionText(&field, "F", 2, nullptr, 7, "x", 1, 0));
    EXPECT_EQ(0x80010000u, MMS::loadDefinitionText(&field, "F", 2, "Mixing", 7, nullptr, 1, 0));
}

// A failed load into a field leaves the field as it was: no root of the
// failed document, the earlier roots with their values, and the field's
// state (running or stopped) as before the load.
TEST(MmsLoader, FailedLoadRestoresTheFieldState)
{
    const std::string good = wrapFunction("<parameter name=\"P\" type=\"uint8_t\"><default>3</default></parameter>");
    struct Row {
        const char* name;
        const char* rootName;
        std::string text;
    };
    // The first two rows fail on their text. The third is a valid definition that fails only
    // because the first load already used the root name Mixing.
    const Row rows[] = {
        {"unclosed parameter", "Other", wrapFunction("<parameter name=\"Q\" type=\"uint8_t\">")},
        {"not a document", "Other", "<function name=\"X\"><collections><<</collections></function>"},
        {"root name taken", "Mixing", good},
    };
    const std::uint32_t idx[1] = {0};
    for (std::uint8_t before : {MMS::FIELD_RUNNING, MMS::FIELD_STOPPED}) {
        for (std::uint32_t mode : {MMS::LOAD_STOP_ONLY, MMS::LOAD_FINISH, MMS::LOAD_START}) {
            for (const Row& row : rows) {
                SCOPED_TRACE(std::string(row.name) + " mode " + std::to_string(mode) + " state " +
                             std::to_string(before));
                // A new field for each of the 2 * 3 * 3 = 18 combinations, so no case inherits
                // roots or state from the one before.
                MMS::Field field(nullptr, nullptr);
                ASSERT_EQ(0u, MMS::loadDefinitionText(&field, "F", 2, "Mixing", 7, good.c_str(),
                                                      static_cast<std::uint32_t>(good.size()), MMS::LOAD_START));
                // 77 differs from the default of 3, so the read at the end can tell a kept value
                // from one set up again.
                ASSERT_EQ(0x100u, field.setValueByPath(HVariant(std::uint32_t{77}), nullptr, "P", 1, idx, 1, 1, false,
                                                       0, 0, nullptr));
                if (before == MMS::FIELD_STOPPED) {
                    ASSERT_EQ(0u, field.stop());
                }
                const HResult r = MMS::loadDefinitionText(&field, "F", 2, row.rootName, 24, row.text.c_str(),
                                                          static_cast<std::uint32_t>(row.text.size()), mode);
                EXPECT_EQ(0x80010010u, r);
                std::uint8_t state = 0;
                ASSERT_EQ(0u, field.getState(&state));
                EXPECT_EQ(before, state);
                std::uint32_t count = 0;
                ASSERT_EQ(0u, field.getRootCount(&count));
                EXPECT_EQ(1u, count);
                char name[24] = {};
                ASSERT_EQ(0u, field.getRootName(name, 0));
                EXPECT_STREQ("Mixing", name);
                // Called in either state: it brings the stopped cases back to running before the
                // value is read, must also succeed on a running field, and must not reset the
                // value to its default.
                ASSERT_EQ(0u, field.start(false));
                HVariant v;
                ASSERT_EQ(0u, field.getValueByPath(&v, nullptr, nullptr, "P", 1, idx, 1, false, 0));
                EXPECT_EQ(77, v.toInt());
            }
        }
    }
}

TEST(MmsLoader, OtherTopElementDefinesNothing)
{
    MMS::Field field(nullptr, nullptr);
    // A function nested in a foreign top element is not searched for. The load succeeds and simply
    // adds no root.
    EXPECT_EQ(0u, MMS::loadDefinitionText(&field, "F", 2, "Mixing", 7, "<other><function name=\"A\"/></other>", 100,
                                          MMS::LOAD_CALLER_MANAGES));
    std::uint32_t count = 9;
    ASSERT_EQ(0u, field.getRootCount(&count));
    EXPECT_EQ(0u, count);
}

TEST(MmsLoader, TextEndsAtNul)
{
    std::string xml = wrapFunction("<parameter name=\"P\" type=\"uint8_t\"/>");
    // The NUL is appended by itself because += with a literal would stop at it. The tail after it
    // is not valid XML, so a result of 0 shows that reading ended at the NUL.
    xml.push_back('\0');
    xml += "garbage <<<";
    const Loaded l = load(xml);
    EXPECT_EQ(0u, l.result);
}

class MmsLoaderFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = zvMakeTempDir("mms_loader_");
        ASSERT_FALSE(dir.empty());
    }
    // The file has to go first, since rmdir removes only an empty directory. A test that writes a
    // file under another name must delete it itself.
    void TearDown() override
    {
        std::remove((dir + "/def.xml").c_str());
        rmdir(dir.c_str());
    }
    std::string dir;
};

TEST_F(MmsLoaderFileTest, FileOfExactly512BytesLoads)
{
    std::string xml = wrapFunction("<parameter name=\"P\" type=\"uint8_t\"><default>9</default></parameter>");
    // Pads with a comment to exactly 512 bytes; 7 is the length of the comment's opening and
    // closing marks. A text of 200 bytes would get 305 blanks: 200 + 7 + 305 = 512. The definition
    // must stay at 505 bytes or less, or the unsigned subtraction wraps around.
    xml.insert(0, "<!--" + std::string(512 - xml.size() - 7, ' ') + "-->");
    ASSERT_EQ(512u, xml.size());
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the loader opens it. Binary mode keeps the byte count exact.
    std::ofstream(dir + "/def.xml", std::ios::binary) << xml;
    MMS::Field field(nullptr, nullptr);
    // LOAD_START leaves the field running, so the default can be read without a separate start.
    ASSERT_EQ(0u, MMS::loadDefinitionFile(&field, "F", 2, "Mixing", 7, dir.c_str(), 200, "def.xml", 8,
                                          MMS::LOAD_START));
    HVariant v;
    const std::uint32_t idx[1] = {0};
    ASSERT_EQ(0u, field.getValueByPath(&v, nullptr, nullptr, "P", 1, idx, 1, false, 0));
    EXPECT_EQ(9, v.toInt());
    EXPECT_EQ(0x80010020u, MMS::loadDefinitionFile(&field, "F", 2, "Other", 6, dir.c_str(), 200, "missing.xml", 12,
                                                   MMS::LOAD_START));
    // A name that leads out of the directory gets the same result as a missing file, while a null
    // directory below is answered as a bad argument.
    EXPECT_EQ(0x80010020u, MMS::loadDefinitionFile(&field, "F", 2, "Other", 6, dir.c_str(), 200, "../def.xml", 11,
                                                   MMS::LOAD_START));
    EXPECT_EQ(0x80010000u, MMS::loadDefinitionFile(&field, "F", 2, "Other", 6, nullptr, 0, "def.xml", 8, 0));
}

}  // namespace
