// A scene recall through the device control, as the editor's scene screen
// asks for it (a "Do" message from another thread): a scene stored on
// another model is recalled by parameter name; a scene the recall cannot
// take is refused with "Cannot Recall!" and a line that says why, and
// nothing says it was recalled (no "SCENE #... Recalled", the last scene and
// the memory stay).

#include "ZorvanDeviceControlThread.h"
#include "ZorvanSceneListFacade.h"

#include "devctrl_test_support.h"

#include "fcache_MBDF.h"
#include "mmsf_FieldBlocks.h"
#include "mmsf_MemoryLayout.h"
#include "zv_operation_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using dctest::CoreRun;
using dctest::ProductSetup;

bool dsrRoundTrip(CoreRun& core)
{
    static std::uint32_t serial = 0;
    const std::string reason = "recall-probe" + std::to_string(++serial);
    if (hlib_failed(dctest::sendCommand({{"CommandName", "Backup"}, {"Target", "None"}, {"Reason", reason}}))) {
        return false;
    }
    return core.system.gui.waitFor([&](const dctest::Received& r) { return r.get("Reason") == "s:" + reason; });
}

HResult dsrFader(std::int32_t level, std::int32_t channel)
{
    return dctest::writeValue(0, "InputChannel/Fader/Level", HVariant(level), {channel, 0});
}

std::int32_t dsrFaderOf(std::int32_t channel)
{
    return dctest::readValue(0, "InputChannel/Fader/Level", {channel, 0}).toInt();
}

// Stores the memory as scene number of bank A and answers a copy of its
// file (put aside under keep).
void dsrStore(CoreRun&, const char* number, const std::string& keep)
{
    ZORVAN::ZorvanSceneListFacade scenes;
    ZORVAN::ZorvanSceneList* bankA = scenes.getSceneList(0);
    ASSERT_NE(nullptr, bankA);
    ASSERT_EQ(0u, bankA->store(number, "Soundcheck", "", "", 0, 0, 0, 0));
    MMSFUNC::ListItemHandle item;
    ASSERT_EQ(0u, bankA->findItem(&item, number));
    std::string folder;
    bankA->getPath(folder);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(folder + "/" + item.getName()), QString::fromStdString(keep)));
}

// Puts a scene file into bank A under number (as the manager's drop does:
// the file into the folder, its name into the number's slot).
MMSFUNC::ListItemHandle dsrPlace(const std::string& file, const char* number, std::int32_t slot)
{
    ZORVAN::ZorvanSceneListFacade scenes;
    ZORVAN::ZorvanSceneList* bankA = scenes.getSceneList(0);
    if (bankA == nullptr) {
        return MMSFUNC::ListItemHandle();
    }
    std::string folder;
    bankA->getPath(folder);
    const std::string name = "0123456789ABCDEF0123456789ABCD" + std::to_string(10 + slot) + ".qzs";
    if (!QFile::copy(QString::fromStdString(file), QString::fromStdString(folder + "/" + name)) ||
        hlib_failed(dctest::writeValue(10, "Bank/Info/FileName", HVariant(name.c_str(), static_cast<int>(name.size() + 1)),
                                       {0, slot})) ||
        hlib_failed(bankA->rescan())) {
        return MMSFUNC::ListItemHandle();
    }
    MMSFUNC::ListItemHandle item;
    (void)bankA->findItem(&item, number);
    return item;
}

TEST(ZorvanDeviceControlSceneRecall, ASceneStoredOnAnotherModelIsRecalledByParameterName)
{
    TMS::TMSInitializer os;
    QTemporaryDir aside;
    ASSERT_TRUE(aside.isValid());
    const std::string rackScene = aside.path().toStdString() + "/rack.qzs";
    {
        ProductSetup rack(true, "QZ-RACK", ZORVAN::ZorvanProductInfo::kModelQZRack);
        ASSERT_EQ(0, rack.result);
        CoreRun core;
        ASSERT_EQ(0u, core.start());
        ASSERT_EQ(0u, dsrFader(-1500, 0));
        ASSERT_EQ(0u, dsrFader(-700, 31));
        dsrStore(core, "A02", rackScene);
        ASSERT_EQ(0u, core.stop());
    }
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    const MMSFUNC::ListItemHandle a02 = dsrPlace(rackScene, "A02", 2);
    ASSERT_TRUE(a02.isValid());
    ASSERT_EQ(0u, dsrFader(0, 0));
    ASSERT_EQ(0u, dsrFader(0, 31));
    ASSERT_EQ(0u, dsrFader(-333, 35));  // a channel the QZ-RACK has none of
    ASSERT_EQ(0u, dctest::writeValue(3, "Scene/LastScene", HVariant("A01", 8)));
    ASSERT_TRUE(dsrRoundTrip(core));
    core.warnings->clear();

    ZORVAN::ZorvanSceneListFacade scenes;
    ASSERT_EQ(0u, scenes.getSceneList(0)->recall(a02, 0, 0, 0));
    ASSERT_TRUE(core.warnings->waitFor("WMID_RECALLED_SCENE")) << core.warnings->all();
    ASSERT_TRUE(dsrRoundTrip(core));
    EXPECT_EQ(0u, core.warnings->count("WMID_CANNOT_RECALL")) << core.warnings->all();
    EXPECT_EQ(-1500, dsrFaderOf(0));
    EXPECT_EQ(-700, dsrFaderOf(31));
    EXPECT_EQ(-333, dsrFaderOf(35));
    EXPECT_EQ("A02", dctest::readText(3, "Scene/LastScene"));
    EXPECT_EQ("QZ-RACK", dctest::readText(12, "Info/ProductSubName"));
}

// A scene file whose Mixing image was cut in half (and that carries no
// layout for it): listed by its information, refused by the recall.
void dsrCutMixing(const std::string& file)
{
    (void)MMSFUNC::registerLayoutBlockFactory();
    FILECACHE::MBDF container;
    ASSERT_EQ(0u, container.load(file.c_str(), true, nullptr, nullptr));
    FILECACHE::MBDF rebuilt;
    std::uint8_t id[16] = {3};
    ASSERT_EQ(0u, rebuilt.create("Scene", "QZ", 0, id, sizeof(id)));
    for (auto it = container.begin(); it != container.end(); ++it) {
        const FILECACHE::MBDFAbstractBlock* block = container.getBlock(it);
        if (block->getKind() != MMSFUNC::kFieldBlockKind) {
            continue;
        }
        std::uint64_t size = block->getBodySize(false);
        if (block->getSubName() == "Mixing") {
            size /= 2;
        }
        MMSFUNC::MBDFMMSFieldBlock copy;
        ASSERT_EQ(0u, copy.initFromData(block->getSubName().c_str(), block->getBody(), static_cast<std::uint32_t>(size)));
        ASSERT_EQ(0u, rebuilt.addBlock<MMSFUNC::MBDFMMSFieldBlock>(FILECACHE::MBDF::npos, copy));
    }
    ASSERT_EQ(0u, rebuilt.save(file.c_str(), nullptr, nullptr));
}

TEST(ZorvanDeviceControlSceneRecall, ASceneTheRecallCannotTakeIsRefusedAndNeverToldAsRecalled)
{
    TMS::TMSInitializer os;
    const ZvTest::OperationLog log;
    ASSERT_EQ(log.result, 0u);
    QTemporaryDir aside;
    ASSERT_TRUE(aside.isValid());
    const std::string damaged = aside.path().toStdString() + "/damaged.qzs";
    ProductSetup setup(true);
    ASSERT_EQ(0, setup.result);
    CoreRun core;
    ASSERT_EQ(0u, core.start());
    ASSERT_EQ(0u, dsrFader(-2000, 3));
    dsrStore(core, "A01", damaged);
    dsrCutMixing(damaged);
    const MMSFUNC::ListItemHandle a03 = dsrPlace(damaged, "A03", 3);
    ASSERT_TRUE(a03.isValid());

    // Scene A01 is in force.
    ASSERT_EQ(0u, dsrFader(-42, 3));
    ASSERT_EQ(0u, dctest::writeValue(3, "Scene/LastScene", HVariant("A01", 8)));
    ASSERT_TRUE(dsrRoundTrip(core));
    const std::int32_t recalls = dctest::readValue(17, "Scene/RecallCount").toInt();
    core.warnings->clear();

    ZORVAN::ZorvanSceneListFacade scenes;
    ASSERT_EQ(0u, scenes.getSceneList(0)->recall(a03, 0, 0, 0));
    ASSERT_TRUE(core.warnings->waitFor("WMID_CANNOT_RECALL")) << core.warnings->all();
    ASSERT_TRUE(dsrRoundTrip(core));
    EXPECT_EQ(0u, core.warnings->count("WMID_RECALLED_SCENE")) << core.warnings->all();
    EXPECT_EQ("A01", dctest::readText(3, "Scene/LastScene"));
    EXPECT_EQ(-42, dsrFaderOf(3));
    EXPECT_EQ(recalls, dctest::readValue(17, "Scene/RecallCount").toInt());
    EXPECT_EQ(0, dctest::readValue(17, "Scene/RecallStatus").toInt());
    // The reason beside "Cannot Recall!": the scene by its number and title
    // and why (the Log screen's row shortens the title first); the whole
    // line, with its place and the scene's file, in the exported log.
    const std::vector<std::string> shown = log.shownWith("recall SCENE");
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("Cannot recall SCENE #A03 \"Soundcheck\": its Mixing memory is damaged", shown[0]);
    std::string folder;
    scenes.getSceneList(0)->getPath(folder);
    EXPECT_EQ(std::vector<std::string>{"[E] ZorvanSceneList::recall - cannot recall SCENE #A03 \"Soundcheck\" from \"" +
                                       folder + "/" + a03.getName() + "\": its Mixing memory is damaged\n"},
              log.linesWith("recall SCENE"));
    EXPECT_TRUE(log.linesWith("Recalled").empty());
}

}  // namespace
