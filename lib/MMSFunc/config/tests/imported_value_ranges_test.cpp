// A file taken into the memory holds only values its parameters can take: a
// scene, a library item and a project's memory whose bytes hold a value
// above its parameter's maximum or below its minimum (a damaged or
// hand-edited file) are taken with that value brought to the end of the
// range, one between two of its parameter's steps brought onto the step, as
// a write to the memory brings it, and a float that is no number as its
// default; one warning line says which file, how many values and what was
// done with them; a value inside its range is taken as it stands, without a
// word. Each for a list parameter (an enumeration), a whole number and a
// float.

#include "scenes_test_support.h"
#include "zv_one_field_collection.h"

#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_SceneListImplForQZ.h"

#include "fcache_MBDF.h"
#include "mmsf_BackupFile.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_ImageAccess.h"
#include "mmsf_MemoryLayout.h"
#include "mmsf_SceneList.h"
#include "zv_operation_log.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using scenetest::SceneMemory;

// The QZ6 definitions, with the input channels' gain offset a float
// parameter (no definition of the consoles has one).
constexpr const char* kIvrIntOffset =
    "<parameter name=\"GainOffset\" type=\"int16_t\"><minimum>-7200</minimum><maximum>7200</maximum><default>0"
    "</default><step>100</step><unit>dB</unit><scaling>100</scaling></parameter>";
constexpr const char* kIvrFloatOffset =
    "<parameter name=\"GainOffset\" type=\"float\"><minimum>-72</minimum><maximum>72</maximum><default>0</default>"
    "</parameter>";

bool ivrCopyDefinitions(const QString& to)
{
    const QDir from(QString::fromStdString(scenetest::descriptorFolder("QZ6")));
    if (!QDir().mkpath(to)) {
        return false;
    }
    for (const QString& name : from.entryList(QStringList{QStringLiteral("*.xml")}, QDir::Files)) {
        QFile in(from.filePath(name));
        if (!in.open(QIODevice::ReadOnly)) {
            return false;
        }
        QByteArray text = in.readAll();
        if (name == QLatin1String("mms_Mixing.xml")) {
            const int at = text.indexOf(kIvrIntOffset);  // the first: the input channels' own
            if (at < 0) {
                return false;
            }
            text.replace(at, static_cast<int>(std::strlen(kIvrIntOffset)), kIvrFloatOffset);
        }
        QFile out(QDir(to).filePath(name));
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) {
            return false;
        }
    }
    return true;
}

// One parameter of the input channels (Mixing), its path below a channel.
struct IvrParameter {
    const char* kind;
    const char* path;
    HVariant stored;   // in range: what the file is written with
    HVariant live;     // in range: what the memory holds before the import
    HVariant above;    // beyond the maximum, and the maximum
    HVariant maximum;
    HVariant below;    // below the minimum, and the minimum
    HVariant minimum;
    HVariant inside;   // inside the range
};

enum class IvrImport { kScene, kLibrary, kProject };
enum class IvrValue { kAbove, kBelow, kInside };

const char* ivrName(IvrImport i)
{
    return i == IvrImport::kScene ? "scene" : i == IvrImport::kLibrary ? "library item" : "project";
}

const char* ivrName(IvrValue v)
{
    return v == IvrValue::kAbove ? "above its maximum" : v == IvrValue::kBelow ? "below its minimum" : "inside";
}

constexpr std::uint32_t kIvrChannel = 2;

// Sets the element of the image's parameter at path (below the image's top
// collection; one index for each of its levels) to value, byte for byte: no
// range check, as a damaged file holds it.
bool ivrPoke(const std::string& file, const std::string& path, const std::vector<std::uint32_t>& indices,
             const HVariant& value)
{
    (void)MMSFUNC::registerFieldBlockFactory();
    (void)MMSFUNC::registerLayoutBlockFactory();
    FILECACHE::MBDF container;
    if (hlib_failed(container.load(file.c_str(), true, nullptr, nullptr))) {
        return false;
    }
    bool poked = false;
    for (auto it = container.begin(); it != container.end(); ++it) {
        FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        if (block == nullptr || block->getKind() != MMSFUNC::kFieldBlockKind || block->getSubName() != "Mixing") {
            continue;
        }
        auto* body = const_cast<std::uint8_t*>(block->getBody());
        const auto size = static_cast<std::uint32_t>(block->getBodySize(false));
        poked = hlib_succeeded(MMS::imageSetValueByPath(value, body, size, nullptr, path.c_str(),
                                                        static_cast<std::uint32_t>(path.size()), indices.data(),
                                                        static_cast<std::uint32_t>(indices.size()), 0));
    }
    return poked && hlib_succeeded(container.save(file.c_str(), nullptr, nullptr));
}

// The Mixing field alone, in the backup of kind 1, as a project's memory.
class IvrMixingOnly : public zvtest::OneFieldCollection {
public:
    explicit IvrMixingOnly(MMS::Field* field) : OneFieldCollection(field, "Mixing") {}
};

class ImportedValueRanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        definitions = dir.path() + QStringLiteral("/Descriptor");
        ASSERT_TRUE(ivrCopyDefinitions(definitions));
    }
    void TearDown() override
    {
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6);
        MMSFUNC::FieldFactory::setDescriptorFolder(scenetest::descriptorFolder("QZ6").c_str());
    }
    // The element of the parameter on channel kIvrChannel (the first of
    // every level below it).
    static std::string full(const IvrParameter& p) { return std::string("InputChannel/") + p.path; }
    // One index for each level of path, the first first.
    static std::vector<std::uint32_t> indices(const std::string& path, std::uint32_t first)
    {
        std::vector<std::uint32_t> out(1, first);
        out.resize(static_cast<std::size_t>(std::count(path.begin(), path.end(), '/')) + 1, 0);
        return out;
    }
    static HVariant read(SceneMemory& memory, const IvrParameter& p)
    {
        return memory.value(0, full(p).c_str(), {kIvrChannel, 0, 0, 0, 0});
    }
    static HResult write(SceneMemory& memory, const IvrParameter& p, const HVariant& value)
    {
        return memory.set(0, full(p).c_str(), value, {kIvrChannel, 0, 0, 0, 0});
    }

    // Writes the file of the import kind with the parameter at p.stored,
    // then its bytes with value, sets the memory to p.live and imports the
    // file as a user does. The file's whole path.
    std::string importWith(IvrImport import, SceneMemory& memory, const IvrParameter& p, const HVariant& value,
                           int n)
    {
        return importWith(import, memory, {{&p, value}}, n);
    }
    // The same with a value for each of several parameters.
    std::string importWith(IvrImport import, SceneMemory& memory,
                           const std::vector<std::pair<const IvrParameter*, HVariant>>& pokes, int n)
    {
        const std::string folder = dir.path().toStdString() + "/" + std::to_string(n);
        EXPECT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        const auto writeAll = [&memory, &pokes](bool stored) {
            for (const auto& poke : pokes) {
                EXPECT_EQ(0u, write(memory, *poke.first, stored ? poke.first->stored : poke.first->live));
            }
        };
        const auto pokeAll = [&pokes](const std::string& into, bool whole) {
            for (const auto& poke : pokes) {
                const std::string path = whole ? full(*poke.first) : std::string(poke.first->path);
                EXPECT_TRUE(ivrPoke(into, path, indices(path, whole ? kIvrChannel : 0), poke.second));
            }
        };
        writeAll(true);
        std::string file;
        switch (import) {
        case IvrImport::kScene: {
            // Through the scene list: its recall tells.
            MMSFUNC::SceneList list;
            EXPECT_EQ(0u, list.initialize("BankA", &memory, 0, nullptr, folder.c_str(), 100, nullptr));
            EXPECT_EQ(0u, list.store("A01", "Gig", "", "", 0, 0, 0, 0));
            MMSFUNC::ListItemHandle a01;
            EXPECT_EQ(0u, list.findItem(&a01, "A01"));
            file = folder + "/" + a01.getName();
            pokeAll(file, true);
            EXPECT_EQ(0u, list.releaseData(a01));
            // The manager's drop checks the file as it would be recalled.
            std::string why;
            EXPECT_EQ(0u, list.checkSceneFile(file, &why)) << why;
            writeAll(false);
            EXPECT_EQ(0u, list.recall(a01, 0, 0, 0)) << list.getLastRecallFailure();
            break;
        }
        case IvrImport::kLibrary: {
            MMSFUNC::LibraryItemImplForQZ item;
            EXPECT_EQ(0u, item.init(&memory, folder.c_str()));
            EXPECT_EQ(0u, item.store("CH", kIvrChannel, "Kick.qzp", "Kick", "", "", "", 0));
            file = folder + "/Kick.qzp";
            // The item's image is of one channel's collection.
            pokeAll(file, false);
            writeAll(false);
            MMSFUNC::LibraryItemImplForQZ recalled;
            EXPECT_EQ(0u, recalled.init(&memory, folder.c_str()));
            EXPECT_EQ(0u, recalled.load("Kick.qzp", true));
            EXPECT_EQ(0u, recalled.recallItem("CH", kIvrChannel, "ALL", nullptr, 0));
            break;
        }
        case IvrImport::kProject: {
            // A project's load checks its memory's backup, then restores the
            // images it checked, naming the project.
            IvrMixingOnly fields(memory.field(0));
            MMSFUNC::BackupFile written;
            EXPECT_EQ(0u, written.initialize(1, &fields, folder.c_str()));
            EXPECT_EQ(0u, written.writeFile("Current.bup"));
            pokeAll(folder + "/Current.bup", true);
            file = folder + "/Show.qzf";
            writeAll(false);
            MMSFUNC::BackupFile backup;
            backup.setOrigin(file);
            EXPECT_EQ(0u, backup.initialize(1, &fields, folder.c_str()));
            EXPECT_EQ(0u, backup.checkFile("Current.bup"));
            EXPECT_EQ(0u, backup.applyChecked());
            break;
        }
        }
        return file;
    }

    QTemporaryDir dir;
    QString definitions;
};

HVariant ivrFloat(float f)
{
    HVariant v;
    (void)v.setFloat(f);
    return v;
}

std::string ivrText(const HVariant& v)
{
    if (v.getType() == HVariant::Float) {
        return std::to_string(v.toFloat());
    }
    return std::to_string(v.getType() == HVariant::UInt32 ? static_cast<std::int64_t>(static_cast<std::uint32_t>(v.toInt()))
                                                          : static_cast<std::int64_t>(v.toInt()));
}

TEST_F(ImportedValueRanges, AValueOutsideItsRangeIsTakenAtItsLimitAndToldWithTheFile)
{
    const IvrParameter parameters[] = {
        {"a list (high-pass slope, 6 to 24 dB/oct)", "PEQ/Bank/HPF/Slope", HVariant(std::uint32_t{18}),
         HVariant(std::uint32_t{12}), HVariant(std::uint32_t{200}), HVariant(std::uint32_t{24}),
         HVariant(std::uint32_t{2}), HVariant(std::uint32_t{6}), HVariant(std::uint32_t{6})},
        {"a whole number (gain, -96.00 to +24.00 dB)", "Input/Gain", HVariant(std::int32_t{100}),
         HVariant(std::int32_t{-300}), HVariant(std::int32_t{32767}), HVariant(std::int32_t{2400}),
         HVariant(std::int32_t{-32768}), HVariant(std::int32_t{-9600}), HVariant(std::int32_t{-2000})},
        {"a float (gain offset, -72 to +72)", "Input/GainOffset", ivrFloat(3.0f), ivrFloat(-1.5f), ivrFloat(1000.5f),
         ivrFloat(72.0f), ivrFloat(-500.25f), ivrFloat(-72.0f), ivrFloat(12.5f)},
    };
    int n = 0;
    for (const IvrImport import : {IvrImport::kScene, IvrImport::kLibrary, IvrImport::kProject}) {
        for (const IvrParameter& p : parameters) {
            for (const IvrValue which : {IvrValue::kAbove, IvrValue::kBelow, IvrValue::kInside}) {
                SCOPED_TRACE(std::string(ivrName(import)) + ", " + p.kind + ", " + ivrName(which));
                const ZvTest::OperationLog log;
                ASSERT_EQ(log.result, 0u);
                SceneMemory memory("QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6, definitions.toStdString());
                ASSERT_EQ(0u, memory.loadResult);
                const HVariant& value = which == IvrValue::kAbove   ? p.above
                                        : which == IvrValue::kBelow ? p.below
                                                                    : p.inside;
                const HVariant& expected = which == IvrValue::kAbove   ? p.maximum
                                           : which == IvrValue::kBelow ? p.minimum
                                                                       : p.inside;
                const std::string file = importWith(import, memory, p, value, n++);
                EXPECT_EQ(ivrText(expected), ivrText(read(memory, p)));
                // One line per import naming the file, only where a value was
                // brought into its range (the scene's: at the drop's check and
                // at the recall).
                const std::vector<std::string> lines = log.linesWith("out of range");
                const std::size_t told = which == IvrValue::kInside ? 0 : import == IvrImport::kScene ? 2 : 1;
                EXPECT_EQ(told, lines.size());
                for (const std::string& line : lines) {
                    EXPECT_EQ(0u, line.rfind("[W] ", 0)) << line;
                    EXPECT_NE(std::string::npos, line.find("\"" + file + "\": 1 value out of range, set to its limit\n"))
                        << line;
                }
                if (told > 0 && !lines.empty()) {
                    const std::string shown = import == IvrImport::kScene     ? "SCENE #A01 \"Gig\""
                                              : import == IvrImport::kLibrary ? "\"Kick\""
                                                                              : "\"Show.qzf\"";
                    const std::vector<std::string> rows = log.shownWith("out of range");
                    ASSERT_FALSE(rows.empty());
                    EXPECT_EQ(shown + ": 1 value out of range, set to its limit", rows.back());
                }
            }
        }
    }
}

// A parameter of the input channels for a value inside its range: what the
// file is written with and what the memory holds before the import.
IvrParameter ivrInside(const char* kind, const char* path, const HVariant& stored, const HVariant& live)
{
    return IvrParameter{kind, path, stored, live, HVariant(), HVariant(), HVariant(), HVariant(), HVariant()};
}

// A value the memory's own write would change and the range check alone
// let through, each in one import.
struct IvrBetween {
    IvrParameter parameter;
    HVariant value;     // what the file holds
    HVariant expected;  // what the import takes
    const char* told;   // how the line names it
};

// The value the memory's own write takes for value (its own rule).
HVariant ivrWritten(SceneMemory& memory, const std::string& path, const HVariant& value)
{
    EXPECT_EQ(0u, memory.set(0, path.c_str(), value, {kIvrChannel, 0, 0, 0, 0}));
    return memory.value(0, path.c_str(), {kIvrChannel, 0, 0, 0, 0});
}

TEST_F(ImportedValueRanges, AValueBetweenStepsOrNoNumberIsTakenAsTheMemorysWriteTakesItAndToldWithTheFile)
{
    const float noNumber = std::nanf("");
    const IvrBetween cases[] = {
        {ivrInside("a list (high-pass slope, 6 to 24 dB/oct, step 6)", "PEQ/Bank/HPF/Slope",
                   HVariant(std::uint32_t{18}), HVariant(std::uint32_t{6})),
         HVariant(std::uint32_t{13}),
         HVariant(std::uint32_t{12}),
         "1 value between steps, set to its step"},
        {ivrInside("a list (insert point, 10 to 140, step 10)", "Insert/Point", HVariant(std::uint32_t{30}),
                   HVariant(std::uint32_t{20})),
         HVariant(std::uint32_t{15}),
         HVariant(std::uint32_t{10}),
         "1 value between steps, set to its step"},
        {ivrInside("a whole number (gain, step 1.00 dB)", "Input/Gain", HVariant(std::int32_t{100}),
                   HVariant(std::int32_t{-300})),
         HVariant(std::int32_t{150}),
         HVariant(std::int32_t{100}),
         "1 value between steps, set to its step"},
        {ivrInside("a float that is no number (gain offset, default 0)", "Input/GainOffset", ivrFloat(3.0f),
                   ivrFloat(-1.5f)),
         ivrFloat(noNumber),
         ivrFloat(0.0f),
         "1 value not a number, set to its default"},
    };
    int n = 0;
    for (const IvrImport import : {IvrImport::kScene, IvrImport::kLibrary, IvrImport::kProject}) {
        for (const IvrBetween& c : cases) {
            SCOPED_TRACE(std::string(ivrName(import)) + ", " + c.parameter.kind);
            const ZvTest::OperationLog log;
            ASSERT_EQ(log.result, 0u);
            SceneMemory memory("QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6, definitions.toStdString());
            ASSERT_EQ(0u, memory.loadResult);
            if (c.value.getType() != HVariant::Float) {
                // The import takes what the memory's own write takes.
                EXPECT_EQ(ivrText(c.expected), ivrText(ivrWritten(memory, full(c.parameter), c.value)));
            }
            const std::string file = importWith(import, memory, c.parameter, c.value, n++);
            EXPECT_EQ(ivrText(c.expected), ivrText(read(memory, c.parameter)));
            // One line per import naming the file (the scene's: at the drop's
            // check and at the recall).
            const std::vector<std::string> lines = log.linesWith(std::string("\"" + file + "\": "));
            EXPECT_EQ(import == IvrImport::kScene ? 2u : 1u, lines.size());
            for (const std::string& line : lines) {
                EXPECT_EQ(0u, line.rfind("[W] ", 0)) << line;
                EXPECT_NE(std::string::npos, line.find("\"" + file + "\": " + c.told + "\n")) << line;
            }
        }
    }
}

TEST_F(ImportedValueRanges, OneLineTellsEveryKindOfValueTheImportBroughtToWhatItsParameterHolds)
{
    const IvrParameter slope =
        ivrInside("slope", "PEQ/Bank/HPF/Slope", HVariant(std::uint32_t{18}), HVariant(std::uint32_t{6}));
    const IvrParameter point =
        ivrInside("point", "Insert/Point", HVariant(std::uint32_t{30}), HVariant(std::uint32_t{20}));
    const IvrParameter gain =
        ivrInside("gain", "Input/Gain", HVariant(std::int32_t{100}), HVariant(std::int32_t{-300}));
    const IvrParameter offset = ivrInside("offset", "Input/GainOffset", ivrFloat(3.0f), ivrFloat(-1.5f));
    const ZvTest::OperationLog log;
    ASSERT_EQ(log.result, 0u);
    SceneMemory memory("QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6, definitions.toStdString());
    ASSERT_EQ(0u, memory.loadResult);
    const std::string file = importWith(IvrImport::kLibrary, memory,
                                        {{&slope, HVariant(std::uint32_t{13})},
                                         {&point, HVariant(std::uint32_t{200})},
                                         {&gain, HVariant(std::int32_t{150})},
                                         {&offset, ivrFloat(std::nanf(""))}},
                                        0);
    const std::vector<std::string> rows = log.shownWith("\"Kick\": ");
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ("\"Kick\": 1 value out of range, set to its limit; 1 value not a number, set to its default; "
              "2 values between steps, set to their steps",
              rows.back());
    EXPECT_EQ(1u, log.linesWith("\"" + file + "\": ").size());
}

}  // namespace
