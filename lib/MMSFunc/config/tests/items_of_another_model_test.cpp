// The models share the editor's memory, its scene banks and its library: a
// scene stored on one model is recalled on another by parameter name (the
// channels the scene has take its values, a channel it lacks keeps its own,
// one the console lacks is left out); a library item is recalled on every
// model that has its channel, and one holding a channel the model has not
// is refused with the reason and kept whole. What the recall cannot take
// changes nothing and says why.

#include "scenes_test_support.h"

#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_SceneItemImplForQZ.h"

#include "fcache_MBDF.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_MemoryLayout.h"
#include "zv_operation_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <map>

namespace {

using scenetest::SceneMemory;
using ZORVAN::ZorvanProductInfo;

struct SoamModel {
    const char* name;
    std::uint32_t code;
    std::uint32_t inputs;  // input channels
    std::uint32_t ports;   // built-in input ports
};

const SoamModel kSoamQZ6{"QZ6", ZorvanProductInfo::kModelQZ6, 40, 32};
const SoamModel kSoamQZ4{"QZ4", ZorvanProductInfo::kModelQZ4, 40, 24};
const SoamModel kSoamQZ2{"QZ2", ZorvanProductInfo::kModelQZ2, 32, 16};
const SoamModel kSoamRack{"QZ-RACK", ZorvanProductInfo::kModelQZRack, 32, 16};

// Every test leaves the product information as the other tests expect it.
class ItemOfAnotherModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/BankA";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    }
    void TearDown() override
    {
        (void)ZorvanProductInfo::getInstance().setModel(ZorvanProductInfo::kModelQZ6);
        MMSFUNC::FieldFactory::setDescriptorFolder(scenetest::descriptorFolder("QZ6").c_str());
    }
    // The memory of a model, made the running one.
    static std::unique_ptr<SceneMemory> memoryOf(const SoamModel& model)
    {
        auto memory = std::make_unique<SceneMemory>(model.name, model.code);
        EXPECT_EQ(0u, memory->loadResult) << model.name;
        return memory;
    }
    std::unique_ptr<MMSFUNC::SceneItemImplForQZ> itemOn(SceneMemory& memory)
    {
        auto item = std::make_unique<MMSFUNC::SceneItemImplForQZ>();
        EXPECT_EQ(0u, item->initialize(&memory, folder.c_str()));
        return item;
    }
    std::string path(const std::string& name) const { return folder + "/" + name; }

    QTemporaryDir dir;
    std::string folder;
};

std::int32_t soamFader(SceneMemory& memory, std::uint32_t channel)
{
    return memory.get(0, "InputChannel/Fader/Level", {channel, 0, 0});
}

HResult soamSetFader(SceneMemory& memory, std::uint32_t channel, std::int32_t level)
{
    return memory.set(0, "InputChannel/Fader/Level", HVariant(level), {channel, 0, 0});
}

// The first and the last channel of the smaller models, one beyond them, a
// built-in port every model has and one only the QZ6 has, and an effect.
struct SoamScene {
    std::int32_t first = -1500;
    std::int32_t lastOfSmall = -700;
    std::int32_t beyondSmall = -900;
    std::int32_t port = 300;
    std::int32_t highPort = 500;
};

TEST_F(ItemOfAnotherModel, ASceneIsRecalledByParameterNameOnEveryOtherModel)
{
    const struct {
        SoamModel writer;
        SoamModel reader;
        bool byName;  // the layouts differ
    } rows[] = {
        {kSoamRack, kSoamQZ6, true}, {kSoamQZ6, kSoamRack, true}, {kSoamQZ6, kSoamQZ4, true},
        {kSoamQZ4, kSoamQZ2, true},  {kSoamQZ2, kSoamRack, false}, {kSoamRack, kSoamRack, false},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.writer.name) + " scene recalled on the " + row.reader.name);
        const std::string file = "scene" + std::to_string(n++) + ".qzs";
        const SoamScene scene;
        {
            auto writer = memoryOf(row.writer);
            ASSERT_EQ(0u, soamSetFader(*writer, 0, scene.first));
            ASSERT_EQ(0u, soamSetFader(*writer, 31, scene.lastOfSmall));
            if (row.writer.inputs > 32) {
                ASSERT_EQ(0u, soamSetFader(*writer, 35, scene.beyondSmall));
            }
            ASSERT_EQ(0u, writer->set(1, "BuiltIn/InputPort/GainOffset", HVariant(scene.port), {0, 2, 0}));
            if (row.writer.ports > 24) {
                ASSERT_EQ(0u, writer->set(1, "BuiltIn/InputPort/GainOffset", HVariant(scene.highPort), {0, 30, 0}));
            }
            ASSERT_EQ(0u, writer->set(2, "FX/MixBalance", HVariant(std::uint32_t{55}), {1, 0}));
            ASSERT_EQ(0u, itemOn(*writer)->store(file.c_str(), "A02", "Soundcheck", "", "", 0));
        }
        auto reader = memoryOf(row.reader);
        const std::int32_t kept = -333;
        const std::int32_t keptPort = -400;
        if (row.reader.inputs > 32) {
            ASSERT_EQ(0u, soamSetFader(*reader, 35, kept));
        }
        if (row.reader.ports > 24) {
            ASSERT_EQ(0u, reader->set(1, "BuiltIn/InputPort/GainOffset", HVariant(keptPort), {0, 30, 0}));
        }
        auto item = itemOn(*reader);
        ASSERT_EQ(0u, item->open("A02", file.c_str(), false));
        std::string why;
        ASSERT_EQ(0u, item->checkRecall(&why)) << why;
        EXPECT_EQ(row.byName, item->recallsByName());
        ASSERT_EQ(0u, item->recall(nullptr, nullptr, nullptr, 0));

        EXPECT_EQ(scene.first, soamFader(*reader, 0));
        EXPECT_EQ(scene.lastOfSmall, soamFader(*reader, 31));
        if (row.reader.inputs > 32) {
            // The scene's own channel 36, or the reader's where the scene has none.
            EXPECT_EQ(row.writer.inputs > 32 ? scene.beyondSmall : kept, soamFader(*reader, 35));
        }
        EXPECT_EQ(scene.port, reader->get(1, "BuiltIn/InputPort/GainOffset", {0, 2, 0}));
        if (row.reader.ports > 24) {
            EXPECT_EQ(row.writer.ports > 24 ? scene.highPort : keptPort,
                      reader->get(1, "BuiltIn/InputPort/GainOffset", {0, 30, 0}));
        }
        EXPECT_EQ(55, reader->get(2, "FX/MixBalance", {1, 0}));
        EXPECT_EQ("Soundcheck", reader->text(12, "Info/Title", {0, 0}));
        EXPECT_EQ(row.writer.name, reader->text(12, "Info/ProductSubName", {0, 0}));
    }
}

// Every image of a scene file goes with the layout it was written with; an
// item that keeps a scene of another model (a new title saved on this model)
// keeps that scene's own layout, so that it is still read by name.
TEST_F(ItemOfAnotherModel, ASceneFileCarriesTheLayoutOfEachImageAndKeepsItWhenSavedElsewhere)
{
    {
        auto rack = memoryOf(kSoamRack);
        ASSERT_EQ(0u, soamSetFader(*rack, 4, -1200));
        ASSERT_EQ(0u, itemOn(*rack)->store("rack.qzs", "A01", "Rack", "", "", 0));
    }
    const auto layoutsOf = [this](const std::string& name) {
        std::map<std::string, std::string> layouts;
        (void)MMSFUNC::registerLayoutBlockFactory();
        FILECACHE::MBDF container;
        EXPECT_EQ(0u, container.load(path(name).c_str(), true, nullptr, nullptr));
        std::map<std::string, std::vector<std::uint8_t>> images;
        for (auto it = container.begin(); it != container.end(); ++it) {
            const FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
            const std::vector<std::uint8_t> body(block->getBody(), block->getBody() + block->getBodySize(false));
            if (MMSFUNC::isLayoutBlock(*block)) {
                layouts[block->getSubName()] = std::string(body.begin(), body.end());
            } else if (block->getKind() == MMSFUNC::kFieldBlockKind) {
                images[block->getSubName()] = body;
            }
        }
        for (const auto& layout : layouts) {
            MMSFUNC::MemoryLayout parsed;
            EXPECT_EQ(0u, parsed.parse(reinterpret_cast<const std::uint8_t*>(layout.second.data()),
                                       layout.second.size()));
            const std::vector<std::uint8_t>& image = images[layout.first];
            EXPECT_TRUE(parsed.describesImage(image.data(), static_cast<std::uint32_t>(image.size())))
                << layout.first;
        }
        return layouts;
    };
    const std::map<std::string, std::string> written = layoutsOf("rack.qzs");
    for (const char* sub : {"Scene", "Mixing", "Process", "FX"}) {
        EXPECT_EQ(1u, written.count(sub)) << sub;
    }

    auto qz6 = memoryOf(kSoamQZ6);
    ASSERT_EQ(0u, soamSetFader(*qz6, 4, 0));
    {
        auto item = itemOn(*qz6);
        ASSERT_EQ(0u, item->open("A01", "rack.qzs", false));
        ASSERT_EQ(0u, item->setValueText("Info/Title", nullptr, 0, "Renamed on the QZ6", 0));
        ASSERT_EQ(0u, item->save());
    }
    EXPECT_EQ(written.at("Mixing"), layoutsOf("rack.qzs").at("Mixing"));
    auto item = itemOn(*qz6);
    ASSERT_EQ(0u, item->open("A01", "rack.qzs", false));
    ASSERT_EQ(0u, item->recall(nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(item->recallsByName());
    EXPECT_EQ(-1200, soamFader(*qz6, 4));
    EXPECT_EQ("Renamed on the QZ6", qz6->text(12, "Info/Title", {0, 0}));
}

// Rebuilds a scene file block by block; change may replace a block's body
// (an empty result drops the block).
void soamRewrite(const std::string& file,
                 const std::function<std::string(const FILECACHE::MBDFAbstractBlock&, const std::string&)>& change)
{
    (void)MMSFUNC::registerLayoutBlockFactory();
    FILECACHE::MBDF container;
    ASSERT_EQ(0u, container.load(file.c_str(), true, nullptr, nullptr));
    FILECACHE::MBDF rebuilt;
    std::uint8_t id[16] = {7};
    ASSERT_EQ(0u, rebuilt.create("Scene", "QZ", 0, id, sizeof(id)));
    for (auto it = container.begin(); it != container.end(); ++it) {
        const FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        const std::string body = change(*block, std::string(reinterpret_cast<const char*>(block->getBody()),
                                                             static_cast<std::size_t>(block->getBodySize(false))));
        if (body.empty()) {
            continue;
        }
        if (MMSFUNC::isLayoutBlock(*block)) {
            MMSFUNC::MBDFMMSLayoutBlock copy;
            copy.setKind(MMSFUNC::kLayoutBlockKind);
            copy.setSubName(block->getSubName().c_str());
            ASSERT_EQ(0u, copy.setBody(body.data(), static_cast<std::uint32_t>(body.size())));
            ASSERT_EQ(0u, rebuilt.addBlock<MMSFUNC::MBDFMMSLayoutBlock>(FILECACHE::MBDF::npos, copy));
        } else if (block->getKind() == MMSFUNC::kFieldBlockKind) {
            MMSFUNC::MBDFMMSFieldBlock copy;
            ASSERT_EQ(0u, copy.initFromData(block->getSubName().c_str(), body.data(),
                                            static_cast<std::uint32_t>(body.size())));
            ASSERT_EQ(0u, rebuilt.addBlock<MMSFUNC::MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, copy));
        }
    }
    ASSERT_EQ(0u, rebuilt.save(file.c_str(), nullptr, nullptr));
}

// What the recall cannot take: refused before anything is imported, with
// the reason in words for the user; the live memory is as it was.
TEST_F(ItemOfAnotherModel, ASceneTheRecallCannotTakeChangesNothingAndSaysWhy)
{
    auto qz6 = memoryOf(kSoamQZ6);
    ASSERT_EQ(0u, soamSetFader(*qz6, 3, -2000));
    ASSERT_EQ(0u, itemOn(*qz6)->store("good.qzs", "A05", "Good", "", "", 0));
    ASSERT_EQ(0u, soamSetFader(*qz6, 3, -42));
    const std::vector<std::uint8_t> mixing = qz6->image(0);

    const auto cut = [](const FILECACHE::MBDFAbstractBlock& block, const std::string& body) {
        if (block.getSubName() != "Mixing") {
            return body;
        }
        return MMSFUNC::isLayoutBlock(block) ? std::string() : body.substr(0, body.size() / 2);
    };
    const struct {
        const char* name;
        std::function<void(const std::string&)> damage;
        bool opens;  // the damage leaves a file the list lists
        const char* reason;
    } rows[] = {
        {"half of the Mixing image, without its layout", [&](const std::string& f) { soamRewrite(f, cut); }, true,
         "its Mixing memory is damaged"},
        {"the file gone after the list read it", [](const std::string& f) { ASSERT_TRUE(QFile::remove(QString::fromStdString(f))); },
         true, "its file cannot be read"},
        {"a layout that does not describe its image",
         [&](const std::string& f) {
             soamRewrite(f, [](const FILECACHE::MBDFAbstractBlock& block, const std::string& body) {
                 if (!MMSFUNC::isLayoutBlock(block) || block.getSubName() != "FX") {
                     return body;
                 }
                 std::string other = body;
                 const std::size_t at = other.find("\tMixBalance\t");
                 return at == std::string::npos ? std::string("x") : other.replace(at, 12, "\tMixBalanse\t");
             });
         },
         true, "its FX layout is damaged"},
        {"an unreadable layout",
         [&](const std::string& f) {
             soamRewrite(f, [](const FILECACHE::MBDFAbstractBlock& block, const std::string& body) {
                 return MMSFUNC::isLayoutBlock(block) && block.getSubName() == "Process" ? "QZLAYOUT 1\nnot a node\n"
                                                                                            : body;
             });
         },
         true, "its Processing layout is damaged"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        (void)QFile::remove(QString::fromStdString(path("damaged.qzs")));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(path("good.qzs")), QString::fromStdString(path("damaged.qzs"))));
        auto item = itemOn(*qz6);
        if (row.opens) {
            ASSERT_EQ(0u, item->open("A06", "damaged.qzs", false));
            row.damage(path("damaged.qzs"));
            std::string why;
            EXPECT_EQ(0x80000000u, item->checkRecall(&why));
            EXPECT_EQ(row.reason, why);
            EXPECT_EQ(0x80000000u, item->recall(nullptr, nullptr, nullptr, 0));
        } else {
            row.damage(path("damaged.qzs"));
            EXPECT_EQ(0x80000000u, item->open("A06", "damaged.qzs", false));
        }
        EXPECT_EQ(mixing, qz6->image(0));
    }
}

// A channel item stored on one model, recalled on another.
HResult soamStoreChannel(SceneMemory& memory, const std::string& folder, std::uint32_t channel,
                         const std::string& file)
{
    MMSFUNC::LibraryItemImplForQZ item;
    const HResult r = item.init(&memory, folder.c_str());
    return hlib_failed(r) ? r : item.store("CH", channel, file.c_str(), "Kick", "", "", "", 0);
}

TEST_F(ItemOfAnotherModel, ALibraryItemIsRecalledOnEveryModelThatHasItsChannel)
{
    const struct {
        SoamModel writer;
        SoamModel reader;
        std::uint32_t channel;  // stored from, recalled onto
    } rows[] = {
        {kSoamQZ6, kSoamRack, 3}, {kSoamRack, kSoamQZ6, 31}, {kSoamQZ6, kSoamQZ4, 35}, {kSoamQZ2, kSoamQZ6, 0},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.writer.name) + " item of CH " + std::to_string(row.channel + 1) + " on the " +
                     row.reader.name);
        const std::string file = "item" + std::to_string(n++) + ".qzp";
        {
            auto writer = memoryOf(row.writer);
            ASSERT_EQ(0u, soamSetFader(*writer, row.channel, -1200));
            ASSERT_EQ(0u, soamStoreChannel(*writer, folder, row.channel, file));
        }
        auto reader = memoryOf(row.reader);
        MMSFUNC::LibraryItemImplForQZ item;
        ASSERT_EQ(0u, item.init(reader.get(), folder.c_str()));
        ASSERT_EQ(0u, item.load(file.c_str(), false));
        std::string why;
        EXPECT_EQ(0u, item.checkRecall(&why)) << why;
        ASSERT_EQ(0u, item.recallItem("CH", row.channel, "ALL", nullptr, 0));
        EXPECT_EQ(-1200, soamFader(*reader, row.channel));
        EXPECT_EQ("Kick", reader->text(0, "InputChannel/Library/LastRecallPreset/Title", {row.channel, 0, 0, 0}));
    }
}

// CH 36 of a QZ6 on a QZ-RACK: listed, refused with the reason (and a line
// in the operation log), nothing recalled, and the channel's blocks written
// back whole when the item is saved there - the QZ6 recalls it again.
TEST_F(ItemOfAnotherModel, ALibraryItemOfAChannelTheModelHasNotIsRefusedAndKeptWhole)
{
    const ZvTest::OperationLog log;
    ASSERT_EQ(log.result, 0u);
    {
        auto qz6 = memoryOf(kSoamQZ6);
        ASSERT_EQ(0u, soamSetFader(*qz6, 35, -1200));
        ASSERT_EQ(0u, soamStoreChannel(*qz6, folder, 35, "high.qzp"));
    }
    {
        auto rack = memoryOf(kSoamRack);
        ASSERT_EQ(0u, soamSetFader(*rack, 0, -50));
        MMSFUNC::LibraryItemImplForQZ item;
        ASSERT_EQ(0u, item.init(rack.get(), folder.c_str()));
        ASSERT_EQ(0u, item.load("high.qzp", true));
        std::string why;
        EXPECT_EQ(0x80000000u, item.checkRecall(&why));
        EXPECT_EQ("it holds CH 36, which the QZ-RACK has not", why);
        const std::vector<std::uint8_t> mixing = rack->image(0);
        EXPECT_EQ(0x80000000u, item.recallItem("CH", 0, "ALL", nullptr, 0));
        EXPECT_EQ(mixing, rack->image(0));
        // The Log screen's line leads with what failed and why.
        EXPECT_EQ(std::vector<std::string>{"Cannot recall \"Kick\": it holds CH 36, which the QZ-RACK has not"},
                  log.shownWith("Cannot recall"));
        // A new title saved on the QZ-RACK keeps the channel.
        ASSERT_EQ(0u, item.setInfoText("Info/Title", nullptr, 0, "Kick (rack)", 0));
        ASSERT_EQ(0u, item.save());
    }
    auto qz6 = memoryOf(kSoamQZ6);
    MMSFUNC::LibraryItemImplForQZ item;
    ASSERT_EQ(0u, item.init(qz6.get(), folder.c_str()));
    ASSERT_EQ(0u, item.load("high.qzp", false));
    EXPECT_EQ(0u, item.checkRecall(nullptr));
    ASSERT_EQ(0u, item.recallItem("CH", 33, "ALL", nullptr, 0));
    EXPECT_EQ(-1200, soamFader(*qz6, 33));
    EXPECT_EQ("Kick (rack)", qz6->text(0, "InputChannel/Library/LastRecallPreset/Title", {33, 0, 0, 0}));
}

}  // namespace
