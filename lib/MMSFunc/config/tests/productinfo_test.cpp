/*
 * Runs the product settings object against small settings and model files written to a temporary
 * directory, and also covers the version stamp table, the model-dependent channel counts and the
 * diagnostic input call. Most tests write SystemSetting.ini, call load and compare what the
 * getters return. getInstance hands out one shared object, so whatever a test loads or selects
 * stays there until something replaces it. That is why the fixture resets it after each of its
 * tests, while the last test pairs initialize and finalize itself.
 */
#include "ZorvanChInfo.h"
#include "ZorvanProductInfo.h"

#include "dbgc_DataLogger.h"
#include "zv_os_layer.h"
#include "zv_temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using ZORVAN::ZorvanProductInfo;
using ZORVAN::ZorvanVersionStampTable;

// Runs each test in a fresh working directory (the settings and the model
// file are read from there) and restores the previous one and QZ6 after.
class ProductInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096] = {};
        // The old directory has to be read before chdir, because TearDown needs it to find the way
        // back.
        ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
        m_previous = cwd;
        m_dir = zvMakeTempDir("zv_productinfo_");
        ASSERT_FALSE(m_dir.empty());
        ASSERT_EQ(0, chdir(m_dir.c_str()));
    }
    // Leaves the temporary directory before deleting it, so the process doesn't keep a removed
    // working directory. unload comes before setModel because it resets the model to 0 and would
    // undo the choice of QZ6.
    void TearDown() override
    {
        (void)chdir(m_previous.c_str());
        (void)std::system(("rm -rf '" + m_dir + "'").c_str());
        // A neutral state for the tests that follow: nothing loaded, QZ6.
        info().unload();
        (void)info().setModel(ZorvanProductInfo::kModelQZ6);
    }
    static ZorvanProductInfo& info() { return ZorvanProductInfo::getInstance(); }
    void writeSettings(const std::string& text)
    {
        // The stream is local, so its destructor flushes and closes the file before the caller
        // goes on to load().
        std::ofstream out(m_dir + "/SystemSetting.ini");
        out << text;
    }
    void writeModelFile(const std::string& text)
    {
        // Binary mode keeps the text byte for byte, which matters for rows that differ only in a
        // trailing space.
        std::ofstream out(m_dir + "/QZ.model", std::ios::binary);
        out << text;
    }
    bool modelFileExists() const { return access((m_dir + "/QZ.model").c_str(), F_OK) == 0; }
    std::string readModelFile() const
    {
        std::ifstream in(m_dir + "/QZ.model", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string m_previous;
    std::string m_dir;
};

TEST_F(ProductInfoTest, ApplicationTypeIsUpperCasedAndExact)
{
    struct Row {
        const char* text;
        std::int32_t type;
    };
    // Case doesn't matter but the whole word does: "editor" gives 3 and "EDITORX" gives 0. As that
    // row follows one that gave 3, it also shows that load replaces the earlier type instead of
    // keeping it.
    const Row rows[] = {{"editor", 3}, {"EDITOR", 3}, {"EDITORX", 0},
                        {"firmware", 1}, {"Fader_IQC", 2}, {"", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        writeSettings(std::string("[ProductInfo]\nApplicationType=") + row.text + "\n");
        ASSERT_EQ(0u, info().load());
        EXPECT_EQ(row.type, info().getApplicationType());
    }
}

TEST_F(ProductInfoTest, DebugOutputLevelAndFlags)
{
    struct Row {
        const char* text;
        std::int32_t level;
    };
    // Words and numbers share one scale from 0 to 2. "on", "ErrorOnly" and "1" all give 1, while
    // "3" ends at 2, the same as "all".
    const Row rows[] = {{"on", 1}, {"3", 2}, {"off", 0}, {"0", 0}, {"ErrorOnly", 1}, {"all", 2}, {"1", 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        writeSettings(std::string("[Setting]\nDebugOutputLevel=") + row.text + "\nUseMMSExplorer=true\n");
        ASSERT_EQ(0u, info().load());
        EXPECT_EQ(row.level, info().getDebugOutputLevel());
        EXPECT_TRUE(info().isMMSExplorerEnabled());
        // The settings text never mentions the debug console, so enabling the explorer must not
        // switch it on as well.
        EXPECT_FALSE(info().isDebugConsoleEnabled());
    }
    writeSettings("[ProductInfo]\nApplicationType=FADER_IQC\n[Setting]\nUseHUI=true\nHUIBaudRate=fast\nHUIPort=7\n");
    ASSERT_EQ(0u, info().load());
    // UseHUI gives 2 here and 1 in the FIRMWARE load below, so it is more than an on/off flag. The
    // baud rate "fast" is not a number and yields 115200, and the port name, absent from the text,
    // yields "eth0".
    EXPECT_EQ(2, info().getUseHUI());
    EXPECT_EQ(115200u, info().getHUIBaudRate());
    EXPECT_EQ(7u, info().getHUIPort());
    EXPECT_EQ("eth0", info().getEtherPort());
    writeSettings("[ProductInfo]\nApplicationType=FIRMWARE\n[Setting]\nUseHUI=ON\n");
    ASSERT_EQ(0u, info().load());
    EXPECT_EQ(1, info().getUseHUI());
}

TEST_F(ProductInfoTest, DataDirectoriesFollowThePathsAndTheModel)
{
    // Each path ends in a slash on purpose. The getters must join without doubling it, so "/data/"
    // becomes "/data/Descriptor", and the root itself comes back as "/user".
    writeSettings("[ProductInfo]\nApplicationType=EDITOR\n[Setting]\nSystemDataPath=/data/\nUserDataPath=/user/\n"
                  "FirmwarePath=/fw/\n");
    ASSERT_EQ(0u, info().load());
    ASSERT_EQ(0u, info().setModel(ZorvanProductInfo::kModelQZ6));
    EXPECT_EQ("/data/Descriptor", info().getDescriptorDirectory());
    EXPECT_EQ("/data/Font", info().getFontDirectory());
    // The second argument picks the tree: true for the system data, false for the user data. Kind
    // 0 is the root of that tree and the other kinds checked here are folders below it.
    EXPECT_EQ("/data/FactoryPreset/Library", info().getDataDirectory(5, true));
    EXPECT_EQ("/data/FactoryPreset", info().getDataDirectory(0, true));
    EXPECT_EQ("/user/Current", info().getDataDirectory(1, false));
    EXPECT_EQ("/user", info().getDataDirectory(0, false));
    EXPECT_EQ("/user/System", info().getDataDirectory(7, false));
    // Kind 8 gives an empty string, not the user root, so a caller can tell that there is no such
    // folder.
    EXPECT_EQ("", info().getDataDirectory(8, false));
    EXPECT_EQ("/fw", info().getFirmwarePath());
    // No reload happens here: the preset folder is worked out from the current model, so
    // "FactoryPreset" becomes "FactoryPresetForQZRack" at the next call.
    ASSERT_EQ(0u, info().setModel(ZorvanProductInfo::kModelQZRack));
    EXPECT_EQ("/data/FactoryPresetForQZRack/Library", info().getDataDirectory(5, true));
    EXPECT_STREQ("QZ-RACK", info().getModelName(0));
    EXPECT_STREQ("---", info().getModelName(2));
    EXPECT_EQ(0u, info().getModel(1));  // the editor never keeps a start-up model
}

// The editor's start-up hands on its caller's folders; unload forgets
// everything load found.
TEST_F(ProductInfoTest, CallersFoldersReplaceTheLoadedOnesAndUnloadForgetsThem)
{
    writeSettings("[ProductInfo]\nApplicationType=EDITOR\n[Setting]\nSystemDataPath=/data/\nUserDataPath=/user/\n"
                  "StoragePath=/docs/\nUseDebugConsole=ON\n");
    ASSERT_EQ(0u, info().load());
    ASSERT_EQ(0u, info().setModel(ZorvanProductInfo::kModelQZ4));
    // These calls come after load, so they replace the paths read from the file. Trailing slashes
    // are dropped here too.
    info().setUserDataRoot("/home/tester/data/");
    info().setStoragePath("/home/tester/Documents/");
    EXPECT_EQ("/home/tester/data", info().getDataDirectory(0, false));
    EXPECT_EQ("/home/tester/data/SceneList", info().getDataDirectory(4, false));
    EXPECT_EQ("/home/tester/data/System", info().getDataDirectory(7, false));
    EXPECT_EQ("/home/tester/Documents", info().getStoragePath());
    EXPECT_EQ("/data/FactoryPreset", info().getDataDirectory(0, true));  // the system data stays

    info().unload();
    EXPECT_EQ(ZorvanProductInfo::kAppUnknown, info().getApplicationType());
    EXPECT_EQ(0u, info().getModel(0));
    // With the roots forgotten, each kind must give an empty string in both trees. A bare
    // "/System" would point callers at a folder under the file system root.
    for (std::uint32_t kind = 0; kind < ZorvanProductInfo::kDirKindCount; ++kind) {
        EXPECT_EQ("", info().getDataDirectory(kind, false)) << kind;
        EXPECT_EQ("", info().getDataDirectory(kind, true)) << kind;
    }
    EXPECT_EQ("", info().getStoragePath());
    EXPECT_EQ("", info().getDescriptorDirectory());
    EXPECT_FALSE(info().isDebugConsoleEnabled());
    std::string text;
    // Version texts are available only after a load: the same index 0 succeeds in the next test
    // once the settings are read.
    EXPECT_EQ(0x80000000u, info().getVersionText(0, &text));
    // Loaded again, it is what the file says.
    ASSERT_EQ(0u, info().load());
    EXPECT_EQ("/user", info().getDataDirectory(0, false));
    EXPECT_TRUE(info().isDebugConsoleEnabled());
}

TEST_F(ProductInfoTest, VersionStampsAndKernelSubVersion)
{
    writeSettings("[ProductInfo]\nApplicationType=EDITOR\n");
    ASSERT_EQ(0u, info().load());
    std::string text;
    EXPECT_EQ(0u, info().getVersionText(0, &text));
    EXPECT_EQ("V4.50", text);
    // Indices 8 and 23 both return an error but leave different texts. Slot 8 exists without a
    // stamp and gives "------", while 23 lies outside the table and gives "ERROR!".
    EXPECT_EQ(0x80000000u, info().getVersionText(8, &text));
    EXPECT_EQ("------", text);
    EXPECT_EQ(0x80000000u, info().getVersionText(23, &text));
    EXPECT_EQ("ERROR!", text);
    // A stamp of V0.00 still counts as set, so this call succeeds where the empty slot 8 fails.
    EXPECT_EQ(0u, info().getVersionText(1, &text));
    EXPECT_EQ("V0.00", text);
    EXPECT_EQ(0u, info().getVersionText(21, &text));
    EXPECT_EQ("V1.30", text);
    EXPECT_EQ("02", info().getKernelSubVersion());
    EXPECT_EQ(0u, info().getVersion(8));
    // The packed value matches the text "V4.50": 0x56 is the character V, 0x04 the major number
    // and 0x32 is 50.
    EXPECT_EQ(0x56043200u, info().getVersion(0));
}

TEST(ZorvanVersionStampTable, ParsesKindMajorDigitsAndLetter)
{
    ZorvanVersionStampTable table;
    table.clear();
    std::string text;
    // Letters are normalised when stored: the leading one becomes upper case and the trailing one
    // lower case. The part after the point is printed with two digits, so "V1.0Z" reads back as
    // "V1.00z".
    EXPECT_EQ(0u, table.set(3, "r12.34c"));
    EXPECT_EQ(0u, table.getText(3, &text));
    EXPECT_EQ("R12.34c", text);
    EXPECT_EQ(0u, table.set(4, "V1.0Z"));
    EXPECT_EQ(0u, table.getText(4, &text));
    EXPECT_EQ("V1.00z", text);
    // The bad texts have an unknown leading letter, a major number that is too large, no point,
    // nothing at all, or three digits after the point. Slot 5 must still be 0 after each refusal.
    for (const char* bad : {"X1.00", "V300.00", "V1", "", "V1.123"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(0x80000000u, table.set(5, bad));
        EXPECT_EQ(0u, table.get(5));
    }
    EXPECT_EQ(0x80000000u, table.set(23, "V1.00"));
    EXPECT_EQ(0x80000000u, table.set(2, nullptr));
}

TEST_F(ProductInfoTest, MissingSettingsFileIsLoggedAndChangesNothing)
{
    // Both values differ from what an empty configuration gives (type 0 and "eth0"), so finding
    // them after the failed load proves they were kept and not reset.
    writeSettings("[ProductInfo]\nApplicationType=FIRMWARE\n[Setting]\nEtherPort=enp3\n");
    ASSERT_EQ(0u, info().load());
    ASSERT_EQ(0, unlink((m_dir + "/SystemSetting.ini").c_str()));
    DBGC::DataLogger& logger = DBGC::DataLogger::instance();
    // The logger must be running before the failing load, or there would be no record to search
    // for.
    ASSERT_FALSE(hlib_failed(logger.initialize(0, 50, 50)));
    EXPECT_EQ(0x80000000u, info().load());
    bool found = false;
    for (std::uint32_t i = 0; i < logger.getCount(1); ++i) {
        DBGC::LogRecord record;
        ASSERT_FALSE(hlib_failed(logger.getRecord(1, i, record)));
        // Comparing with 0 requires the record to begin with this text but allows more after it.
        // The "found ||" part keeps a match from an earlier record.
        found = found || record.text.find("[E] ZorvanProductInfo::load() - Cannot load \"SystemSetting.ini\".") == 0;
    }
    (void)logger.finalize();
    EXPECT_TRUE(found);
    EXPECT_EQ(1, info().getApplicationType());
    EXPECT_EQ("enp3", info().getEtherPort());
    // Nothing was created in the working directory.
    EXPECT_NE(0, access((m_dir + "/SystemSetting.ini").c_str(), F_OK));
}

TEST_F(ProductInfoTest, ModelFileGivesTheStartUpModel)
{
    writeSettings("[ProductInfo]\nApplicationType=FIRMWARE\n");
    struct Row {
        const char* text;
        std::uint32_t model;
    };
    // The name must match exactly: a trailing space, lower case or an unknown name gives 0. These
    // rows follow valid ones, so a model left over from the previous row would show.
    const Row rows[] = {{"QZ2", 3}, {"QZ-RACK", 4}, {"QZ2 ", 0}, {"qz6", 0}, {"QZ9", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        writeModelFile(row.text);
        ASSERT_EQ(0u, info().load());
        EXPECT_EQ(row.model, info().getModel(1));
        EXPECT_EQ(row.model, info().getModel(0));
    }
    // Unlike the settings file, the model file may be missing: load still succeeds and the model
    // is 0.
    ASSERT_EQ(0, unlink((m_dir + "/QZ.model").c_str()));
    ASSERT_EQ(0u, info().load());
    EXPECT_EQ(0u, info().getModel(0));
}

TEST_F(ProductInfoTest, SetModelPersistsOutsideTheEditorOnly)
{
    writeSettings("[ProductInfo]\nApplicationType=FIRMWARE\n");
    ASSERT_EQ(0u, info().load());
    ASSERT_EQ(0u, info().setModel(ZorvanProductInfo::kModelQZ4, true));
    EXPECT_EQ("QZ4", readModelFile());
    EXPECT_EQ(2u, info().getModel(1));
    // 5 is one past the highest model, QZ-RACK with 4. The refusal must leave both the current
    // model and the stored file as they were.
    EXPECT_EQ(0x80000000u, info().setModel(5, true));
    EXPECT_EQ(2u, info().getModel(0));
    EXPECT_EQ("QZ4", readModelFile());
    // Storing model 0 removes the file instead of writing an empty name, so the next load finds no
    // start-up model.
    ASSERT_EQ(0u, info().setModel(0, true));
    EXPECT_FALSE(modelFileExists());
    EXPECT_EQ(0u, info().getModel(1));

    // For the editor the same persisting call writes no file, yet the start-up model held in
    // memory still becomes 3.
    writeSettings("[ProductInfo]\nApplicationType=EDITOR\n");
    ASSERT_EQ(0u, info().load());
    ASSERT_EQ(0u, info().setModel(ZorvanProductInfo::kModelQZ2, true));
    EXPECT_FALSE(modelFileExists());
    EXPECT_EQ(3u, info().getModel(1));
}

// The count is asked for on both sides of the model change. A value cached at the first call would
// still be 8 for the QZ2, where 0 is expected.
TEST_F(ProductInfoTest, ChannelCountsFollowALaterModelChoice)
{
    ASSERT_EQ(0u, info().setModel(ZorvanProductInfo::kModelQZ6));
    EXPECT_EQ(8, ZORVAN::ZorvanChInfo::getInputChannel2Count());
    ASSERT_EQ(0u, info().setModel(ZorvanProductInfo::kModelQZ2));
    EXPECT_EQ(0, ZORVAN::ZorvanChInfo::getInputChannel2Count());
}

TEST(ZorvanProductInfoLock, InitializeOnlyOnce)
{
    ZorvanProductInfo& product = ZorvanProductInfo::getInstance();
    const HResult first = product.initialize();
    EXPECT_EQ(0u, first);
    EXPECT_EQ(0x80000000u, product.initialize());
    EXPECT_EQ(0x80000000u, ZORVAN::readDiagnosticInput(0, nullptr));
    // Starting from 5 shows that the failing call still writes its output: the level must come
    // back as 0. With a null pointer the call just returns the error.
    std::int32_t level = 5;
    EXPECT_EQ(0x80000000u, ZORVAN::readDiagnosticInput(0, &level));
    EXPECT_EQ(0, level);
    // The object outlives the test, so the successful initialize is paired with finalize here.
    product.finalize();
    (void)product.setModel(ZorvanProductInfo::kModelQZ6);
}

}  // namespace
