// The power-cut models of fsw_power_cut.h over real fsw calls: what each
// model keeps of a rename, a new file, a new folder, a delete and a copy
// with and without their flushes, the flush of the whole file system, a
// flush through a handle (among several open ones, and from another
// thread), a flush no plan counts, and the recording's round trip through a
// store and a folder.

#include "fsw_power_cut.h"
#include "fsw_power_cut_driver.h"

#include "fsw.h"
#include "fsw_faultinject.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A tree as text: "name" -> its bytes, "name/" for a folder, "-> target"
// for a link.
using PcFiles = std::map<std::string, std::string>;

// A copy's temporary (".fsw-copy-" and its random characters) is shown as
// ".fsw-copy-*".
PcFiles pcFilesOf(const PowerCutTree& tree)
{
  PcFiles files;
  for (const auto& [given, entry] : tree) {
    std::string path = given;
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    if (fsw_isTemporaryName(path.c_str() + name, FSW_COPY_TEMPORARY_STEM, ""))
      path = path.substr(0, name) + FSW_COPY_TEMPORARY_STEM + "*";
    if (entry.kind == PowerCutEntry::Kind::Folder)
      files[path + "/"] = "";
    else if (entry.kind == PowerCutEntry::Kind::Link)
      files[path] = "-> " + entry.data();
    else
      files[path] = entry.data();
  }
  return files;
}

std::string pcText(const PcFiles& files)
{
  std::ostringstream text;
  for (const auto& [path, bytes] : files)
    text << path << " = \"" << bytes << "\"\n";
  return text.str();
}

class FswPowerCut : public ::testing::Test
{
public:
  std::string path(const std::string& name) const { return m_root + "/" + name; }
  // A file written through fsw, flushed or not, left open when asked.
  static HResult write(const std::string& file, const std::string& bytes, bool flush, fsw_handle* keepOpen = nullptr)
  {
    fsw_handle h = FSW_NO_FILE;
    HResult r = fsw_open(&h, file.c_str(), FSW_OPEN_WRITE | FSW_CREATE_ALWAYS);
    std::uint32_t n = 0;
    if (hlib_succeeded(r) && !bytes.empty())
      r = fsw_write(bytes.data(), &n, static_cast<std::uint32_t>(bytes.size()), &h);
    if (hlib_succeeded(r) && flush)
      r = fsw_flush(&h);
    if (keepOpen)
      *keepOpen = h;
    else
      (void)fsw_close(&h);
    return r;
  }

protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_dir.isValid());
    if (!fsw_faultInjectionAvailable())
      GTEST_SKIP() << "built without ZV_FAULT_INJECTION";
    m_root = m_dir.path().toStdString() + "/root";
    ASSERT_EQ(::mkdir(m_root.c_str(), 0755), 0);
    m_recorder = std::make_unique<PowerCutRecorder>(m_root);
  }
  void TearDown() override { (void)fsw_installFaultPlan(nullptr); }

  void put(const std::string& name, const std::string& bytes) const
  {
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // Runs operation under a plan with the recorder (everything that stands
  // below the root before counts as flushed).
  void record(const std::function<void()>& operation)
  {
    ASSERT_TRUE(m_recorder->begin());
    fsw_faultPlan plan;
    plan.pathPrefix = m_root;
    m_recorder->attach(&plan);
    {
      FswFaultScope scope(&plan);
      ASSERT_TRUE(scope.installed());
      operation();
    }
    ASSERT_TRUE(m_recorder->end());
    EXPECT_TRUE(m_recorder->problems().empty()) << m_recorder->problems().front();
  }
  PcFiles after(PowerCutModel model) const { return pcFilesOf(m_recorder->stateAt(m_recorder->cutPoints(), model)); }
  PcFiles at(std::uint32_t cut, PowerCutModel model) const { return pcFilesOf(m_recorder->stateAt(cut, model)); }

  QTemporaryDir m_dir;
  std::string m_root;
  std::unique_ptr<PowerCutRecorder> m_recorder;
};

// What each model keeps after the last step of a short operation (cut
// after it, before the system wrote its caches out), from a folder that
// holds "a" = "old" and "gone" = "doomed".
struct PcCase
{
  const char* name;
  std::function<void(const FswPowerCut&)> operation;
  PcFiles onlyFlushed;
  PcFiles renamesKept;
};

void PrintTo(const PcCase& row, std::ostream* os)
{
  *os << row.name;
}

class FswPowerCutAfterTheLastStep : public FswPowerCut, public ::testing::WithParamInterface<PcCase>
{
};

TEST_P(FswPowerCutAfterTheLastStep, EachModelKeepsWhatItsRulesKeep)
{
  put("a", "old");
  put("gone", "doomed");
  record([this] { GetParam().operation(*this); });
  EXPECT_EQ(after(PowerCutModel::OnlyFlushed), GetParam().onlyFlushed)
      << pcText(after(PowerCutModel::OnlyFlushed));
  EXPECT_EQ(after(PowerCutModel::RenamesKept), GetParam().renamesKept)
      << pcText(after(PowerCutModel::RenamesKept));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, FswPowerCutAfterTheLastStep,
    ::testing::Values(
        // Data written and renamed over "a", nothing flushed: the old name
        // keeps the old file; with renames kept the new file is empty.
        PcCase{"RenameWithoutAnyFlush",
               [](const FswPowerCut& f) {
                 ASSERT_EQ(FswPowerCut::write(f.path("a.tmp"), "new", false), 0u);
                 ASSERT_EQ(fsw_move(f.path("a.tmp").c_str(), f.path("a").c_str()), 0u);
               },
               {{"a", "old"}, {"gone", "doomed"}},
               {{"a", ""}, {"gone", "doomed"}}},
        // The data flushed, the folder not: the rename is lost with only
        // what was flushed, kept whole with renames kept.
        PcCase{"RenameOfFlushedDataWithoutAFolderFlush",
               [](const FswPowerCut& f) {
                 ASSERT_EQ(FswPowerCut::write(f.path("a.tmp"), "new", true), 0u);
                 ASSERT_EQ(fsw_move(f.path("a.tmp").c_str(), f.path("a").c_str()), 0u);
               },
               {{"a", "old"}, {"gone", "doomed"}},
               {{"a", "new"}, {"gone", "doomed"}}},
        // The safe save: flush the data, rename, flush the folder.
        PcCase{"DurableReplace",
               [](const FswPowerCut& f) {
                 ASSERT_EQ(FswPowerCut::write(f.path("a.tmp"), "new", true), 0u);
                 ASSERT_EQ(fsw_move(f.path("a.tmp").c_str(), f.path("a").c_str()), 0u);
                 ASSERT_EQ(fsw_flushDirOf(f.path("a").c_str()), 0u);
               },
               {{"a", "new"}, {"gone", "doomed"}},
               {{"a", "new"}, {"gone", "doomed"}}},
        // A new file whose name was flushed and whose data was not.
        PcCase{"NewFileWithItsNameFlushedOnly",
               [](const FswPowerCut& f) {
                 ASSERT_EQ(FswPowerCut::write(f.path("b"), "bytes", false), 0u);
                 ASSERT_EQ(fsw_flushDir(f.path("").c_str()), 0u);
               },
               {{"a", "old"}, {"b", ""}, {"gone", "doomed"}},
               {{"a", "old"}, {"b", ""}, {"gone", "doomed"}}},
        // A new folder whose parent was not flushed takes its flushed file
        // with it.
        PcCase{"FileInANewFolderWhoseNameWasNotFlushed",
               [](const FswPowerCut& f) {
                 ASSERT_EQ(fsw_makeDir(f.path("d").c_str()), 0u);
                 ASSERT_EQ(FswPowerCut::write(f.path("d/x"), "inner", true), 0u);
                 ASSERT_EQ(fsw_flushDir(f.path("d").c_str()), 0u);
               },
               {{"a", "old"}, {"gone", "doomed"}},
               {{"a", "old"}, {"d/", ""}, {"d/x", "inner"}, {"gone", "doomed"}}},
        // A delete stands only once its folder is flushed.
        PcCase{"DeleteWithoutAFolderFlush",
               [](const FswPowerCut& f) { ASSERT_EQ(fsw_deleteFile(f.path("gone").c_str()), 0u); },
               {{"a", "old"}, {"gone", "doomed"}},
               {{"a", "old"}}},
        // A copy that stages a file flushes nothing (one step): the copy
        // over "a" is lost, or empty.
        PcCase{"CopyIntoPlaceWithoutFlushes",
               [](const FswPowerCut& f) {
                 ASSERT_EQ(fsw_copyFileUnflushed(f.path("gone").c_str(), f.path("a").c_str()), 0u);
               },
               {{"a", "old"}, {"gone", "doomed"}},
               {{"a", ""}, {"gone", "doomed"}}},
        // A copy into place flushes its data before its rename and its
        // folder after it: both models keep the copy. The file it replaced
        // is removed after that flush, unflushed: until the folder's next
        // flush it may stay under the copy's temporary name, a leftover a
        // sweep takes (see EveryCutOfACopyOntoAFileIsOldOrNewOnceSwept).
        PcCase{"CopyIntoPlace",
               [](const FswPowerCut& f) {
                 ASSERT_EQ(fsw_copyFile(f.path("gone").c_str(), f.path("a").c_str()), 0u);
               },
               {{".fsw-copy-*", "old"}, {"a", "doomed"}, {"gone", "doomed"}},
               {{"a", "doomed"}, {"gone", "doomed"}}},
        // A copy to a new name: no file replaced, nothing beside it.
        PcCase{"CopyToANewName",
               [](const FswPowerCut& f) {
                 ASSERT_EQ(fsw_copyFile(f.path("gone").c_str(), f.path("b").c_str()), 0u);
               },
               {{"a", "old"}, {"b", "doomed"}, {"gone", "doomed"}},
               {{"a", "old"}, {"b", "doomed"}, {"gone", "doomed"}}},
        // The flush of the file system flushes every file and folder.
        PcCase{"FlushOfTheFileSystem",
               [](const FswPowerCut& f) {
                 ASSERT_EQ(FswPowerCut::write(f.path("a.tmp"), "new", false), 0u);
                 ASSERT_EQ(fsw_move(f.path("a.tmp").c_str(), f.path("a").c_str()), 0u);
                 ASSERT_EQ(fsw_deleteFile(f.path("gone").c_str()), 0u);
                 ASSERT_EQ(fsw_flushFileSystem(f.path("").c_str()), 0u);
               },
               {{"a", "new"}}, {{"a", "new"}}},
        // A flush that no plan counts (a way back's) reaches the disk all
        // the same, and a folder made outside fsw is seen.
        PcCase{"FlushesNoPlanCountsAndFoldersMadeOutsideTheFileLayer",
               [](const FswPowerCut& f) {
                 ASSERT_EQ(::mkdir(f.path("d").c_str(), 0755), 0);
                 ASSERT_EQ(FswPowerCut::write(f.path("d/x"), "inner", true), 0u);
                 ASSERT_EQ(fsw_flushDir(f.path("d").c_str()), 0u);
                 const FswFaultExemptScope wayBack;
                 ASSERT_EQ(fsw_flushDir(f.path("").c_str()), 0u);
               },
               {{"a", "old"}, {"d/", ""}, {"d/x", "inner"}, {"gone", "doomed"}},
               {{"a", "old"}, {"d/", ""}, {"d/x", "inner"}, {"gone", "doomed"}}},
        // A file flushed by its path (fsw_flushFile), its folder too.
        PcCase{"FlushByPath",
               [](const FswPowerCut& f) {
                 ASSERT_EQ(FswPowerCut::write(f.path("c"), "by path", false), 0u);
                 ASSERT_EQ(fsw_flushFile(f.path("c").c_str()), 0u);
                 ASSERT_EQ(fsw_flushDirOf(f.path("c").c_str()), 0u);
               },
               {{"a", "old"}, {"c", "by path"}, {"gone", "doomed"}},
               {{"a", "old"}, {"c", "by path"}, {"gone", "doomed"}}}),
    [](const ::testing::TestParamInfo<PcCase>& row) { return std::string(row.param.name); });

// Every cut point of the safe save, under both models: the old file until
// the flushed rename (renames kept: from the rename on, since its data was
// flushed before it), never an empty or a torn "a".
TEST_F(FswPowerCut, EveryCutOfASafeSaveLeavesTheOldOrTheNewFile)
{
  put("a", "old");
  record([this] {
    ASSERT_EQ(write(path("a.tmp"), "new", true), 0u);
    ASSERT_EQ(fsw_move(path("a.tmp").c_str(), path("a").c_str()), 0u);
    ASSERT_EQ(fsw_flushDirOf(path("a").c_str()), 0u);
  });
  // Steps: create, write, flush, rename, flush (folder).
  ASSERT_EQ(m_recorder->steps().size(), 5u);
  EXPECT_EQ(m_recorder->steps()[3].kind, FSW_STEP_RENAME);
  EXPECT_EQ(m_recorder->steps()[3].path, path("a.tmp"));
  const PcFiles old{{"a", "old"}};
  const PcFiles made = {{"a", "new"}};
  for (std::uint32_t cut = 1; cut <= m_recorder->cutPoints(); ++cut) {
    SCOPED_TRACE(cut);
    const PcFiles flushed = at(cut, PowerCutModel::OnlyFlushed);
    const PcFiles kept = at(cut, PowerCutModel::RenamesKept);
    EXPECT_EQ(flushed, cut <= 5 ? old : made) << pcText(flushed);
    if (cut == 1) {
      EXPECT_EQ(kept, old);
    } else if (cut <= 4) {
      // The temporary stands beside "a": empty until its flush (step 3).
      EXPECT_EQ(kept, (PcFiles{{"a", "old"}, {"a.tmp", cut <= 3 ? "" : "new"}})) << pcText(kept);
    } else {
      EXPECT_EQ(kept, made) << pcText(kept);
    }
  }
}

// Every cut point of a copy onto a file, under both models: once a sweep
// of copies' leftovers (fsw_removeTemporaries with FSW_COPY_TEMPORARY_STEM,
// as the start runs over the program's folders) has run, the old file or
// the whole copy, never an empty or a torn one, and nothing beside it.
// Before the sweep only a copy's temporary may stand beside it.
TEST_F(FswPowerCut, EveryCutOfACopyOntoAFileIsOldOrNewOnceSwept)
{
  put("a", "old");
  put("source", "new");
  record([this] { ASSERT_EQ(fsw_copyFile(path("source").c_str(), path("a").c_str()), 0u); });
  // Steps: copy, flush (the copy's data), flush (folder).
  ASSERT_EQ(m_recorder->steps().size(), 3u);
  const PcFiles old{{"a", "old"}, {"source", "new"}};
  const PcFiles made{{"a", "new"}, {"source", "new"}};
  const std::string scratch = m_dir.path().toStdString() + "/after-the-cut";
  for (std::uint32_t cut = 1; cut <= m_recorder->cutPoints(); ++cut) {
    for (const PowerCutModel model : {PowerCutModel::OnlyFlushed, PowerCutModel::RenamesKept}) {
      SCOPED_TRACE(std::to_string(cut) + " " + powerCutModelName(model));
      const PowerCutTree state = m_recorder->stateAt(cut, model);
      for (const auto& [name, entry] : pcFilesOf(state))
        EXPECT_TRUE(old.count(name) != 0 || name == std::string(FSW_COPY_TEMPORARY_STEM) + "*") << name;
      ASSERT_TRUE(writePowerCutTree(state, scratch));
      ASSERT_EQ(fsw_removeTemporaries((scratch + "/" + FSW_COPY_TEMPORARY_STEM).c_str(), ""), FSW_OK);
      PowerCutTree swept;
      ASSERT_TRUE(readPowerCutTree(scratch, &swept));
      const PcFiles files = pcFilesOf(swept);
      EXPECT_TRUE(files == old || files == made) << pcText(files);
      // Old until the folder's flush (renames kept: from the exchange on,
      // the copy's data being flushed before it).
      const bool isNew = cut == 4 || (cut == 3 && model == PowerCutModel::RenamesKept);
      EXPECT_EQ(files, isNew ? made : old) << pcText(files);
    }
  }
}

// A flush through a handle takes that handle's file, with others open for
// writing beside it, and from another thread as well.
TEST_F(FswPowerCut, AFlushThroughAHandleTakesItsOwnFile)
{
  record([this] {
    fsw_handle first = FSW_NO_FILE;
    fsw_handle second = FSW_NO_FILE;
    ASSERT_EQ(write(path("one"), "first", false, &first), 0u);
    ASSERT_EQ(write(path("two"), "second", false, &second), 0u);
    ASSERT_EQ(fsw_flush(&first), 0u);
    std::thread other([&] {
      std::uint32_t n = 0;
      EXPECT_EQ(fsw_write("+", &n, 1, &second), 0u);
      EXPECT_EQ(fsw_flush(&second), 0u);
    });
    other.join();
    std::uint32_t n = 0;
    ASSERT_EQ(fsw_write(" and more", &n, 9, &first), 0u);
    (void)fsw_close(&first);
    (void)fsw_close(&second);
    ASSERT_EQ(fsw_flushDir(m_root.c_str()), 0u);
  });
  EXPECT_EQ(after(PowerCutModel::OnlyFlushed), (PcFiles{{"one", "first"}, {"two", "second+"}}));
  EXPECT_EQ(after(PowerCutModel::RenamesKept), (PcFiles{{"one", "first"}, {"two", "second+"}}));
}

// A rename of a folder not yet flushed in either parent: with only what was
// flushed the folder stays where it was, with the files it held then.
TEST_F(FswPowerCut, AFolderRenamedIsFollowedByIdentity)
{
  ASSERT_EQ(::mkdir(path("from").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(path("to").c_str(), 0755), 0);
  put("from/x", "x");
  record([this] {
    ASSERT_EQ(write(path("from/y"), "y", true), 0u);
    ASSERT_EQ(fsw_flushDir(path("from").c_str()), 0u);
    ASSERT_EQ(fsw_move(path("from").c_str(), path("to/moved").c_str()), 0u);
  });
  EXPECT_EQ(after(PowerCutModel::OnlyFlushed),
            (PcFiles{{"from/", ""}, {"from/x", "x"}, {"from/y", "y"}, {"to/", ""}}));
  EXPECT_EQ(after(PowerCutModel::RenamesKept),
            (PcFiles{{"to/", ""}, {"to/moved/", ""}, {"to/moved/x", "x"}, {"to/moved/y", "y"}}));
}

// A rename from one folder into another reaches the disk whole with the
// first flush of either folder: never under both names, never under
// neither.
TEST_F(FswPowerCut, ARenameAcrossFoldersIsWholeWithTheFlushOfEitherFolder)
{
  ASSERT_EQ(::mkdir(path("from").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(path("to").c_str(), 0755), 0);
  put("from/x", "x");
  record([this] {
    ASSERT_EQ(fsw_move(path("from/x").c_str(), path("to/x").c_str()), 0u);
    ASSERT_EQ(fsw_flushDir(path("to").c_str()), 0u);
    ASSERT_EQ(fsw_move(path("to/x").c_str(), path("from/y").c_str()), 0u);
    ASSERT_EQ(fsw_flushDir(path("from").c_str()), 0u);
  });
  const PcFiles folders{{"from/", ""}, {"to/", ""}};
  const auto with = [&folders](const char* name) {
    PcFiles files = folders;
    files[name] = "x";
    return files;
  };
  for (std::uint32_t cut = 1; cut <= m_recorder->cutPoints(); ++cut) {
    SCOPED_TRACE(cut);
    const PcFiles flushed = at(cut, PowerCutModel::OnlyFlushed);
    EXPECT_EQ(flushed, with(cut <= 2 ? "from/x" : (cut <= 4 ? "to/x" : "from/y"))) << pcText(flushed);
  }
  EXPECT_EQ(at(2, PowerCutModel::RenamesKept), with("to/x"));
}

// The recording's trees through a store and back, and through a folder:
// bytes, modes, times and links as they were.
TEST_F(FswPowerCut, TreesComeBackWholeFromTheStoreAndFromAFolder)
{
  put("a", "old");
  ASSERT_EQ(::chmod(path("a").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("a", path("link").c_str()), 0);
  ASSERT_EQ(::mkdir(path("ro").c_str(), 0755), 0);
  put("ro/inner", "inner");
  ASSERT_EQ(::chmod(path("ro").c_str(), 0555), 0);
  record([this] {
    ASSERT_EQ(write(path("b.tmp"), "new", false), 0u);
    ASSERT_EQ(fsw_move(path("b.tmp").c_str(), path("b").c_str()), 0u);
  });
  const std::string store = m_dir.path().toStdString() + "/store";
  ASSERT_TRUE(savePowerCutRecording(*m_recorder, store));
  std::vector<PowerCutStoredCut> cuts;
  std::vector<std::string> problems;
  ASSERT_TRUE(loadPowerCutCuts(store, &cuts, &problems));
  EXPECT_TRUE(problems.empty());
  ASSERT_EQ(cuts.size(), 2u * m_recorder->cutPoints());
  for (const PowerCutStoredCut& cut : cuts) {
    SCOPED_TRACE(cut.cut);
    PowerCutTree stored;
    ASSERT_TRUE(loadPowerCutTree(store, cut.tree, &stored));
    EXPECT_TRUE(stored == m_recorder->stateAt(cut.cut, cut.model)) << pcText(pcFilesOf(stored));
    if (cut.cut <= m_recorder->steps().size())
      EXPECT_EQ(cut.stepKind, fsw_stepKindName(m_recorder->steps()[cut.cut - 1].kind));
    else
      EXPECT_TRUE(cut.stepKind.empty());
  }
  const PowerCutTree last = m_recorder->stateAt(m_recorder->cutPoints(), PowerCutModel::RenamesKept);
  const std::string copy = m_dir.path().toStdString() + "/copy";
  ASSERT_TRUE(writePowerCutTree(last, copy));
  PowerCutTree read;
  ASSERT_TRUE(readPowerCutTree(copy, &read));
  EXPECT_TRUE(read == last) << pcText(pcFilesOf(read));
  EXPECT_EQ(read.at("a").mode, 0640u);
  EXPECT_EQ(read.at("ro").mode, 0555u);
  EXPECT_EQ(read.at("link").kind, PowerCutEntry::Kind::Link);
  // Written again over itself (read-only folder and all), and another tree
  // over it: bytes of the same size changed, an entry gone, a file where a
  // folder stood, a link that names another file.
  ASSERT_TRUE(writePowerCutTree(last, copy));
  ASSERT_TRUE(readPowerCutTree(copy, &read));
  EXPECT_TRUE(read == last);
  PowerCutTree other = last;
  other["a"].bytes = std::make_shared<const std::string>("OLD");
  other.erase("b");
  other.erase("ro/inner");
  other["ro"] = other["a"];
  other["link"].bytes = std::make_shared<const std::string>("ro");
  ASSERT_TRUE(writePowerCutTree(other, copy));
  ASSERT_TRUE(readPowerCutTree(copy, &read));
  EXPECT_TRUE(read == other) << pcText(pcFilesOf(read));
  ASSERT_TRUE(writePowerCutTree(last, copy));
  ASSERT_TRUE(readPowerCutTree(copy, &read));
  EXPECT_TRUE(read == last) << pcText(pcFilesOf(read));
  // The same through a cache, which judges files by their digests.
  PowerCutStoreCache cache;
  const std::vector<const PowerCutTree*> trees{&other, &last, &other};
  for (const PowerCutTree* tree : trees) {
    ASSERT_TRUE(writePowerCutTree(*tree, copy, &cache));
    ASSERT_TRUE(readPowerCutTree(copy, &read, &cache));
    EXPECT_TRUE(read == *tree) << pcText(pcFilesOf(read));
  }
  ASSERT_EQ(::chmod((copy + "/ro").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(path("ro").c_str(), 0755), 0);
}

}  // namespace

// The spread of cut points a test run judges: the first and the last, the
// cuts about the first and the last rename or deletion, and an even spread;
// the full sweep takes every one.
TEST(FswPowerCutSpread, TakesTheEndsTheCutsAboutNameChangesAndAnEvenSpread)
{
  std::vector<PowerCutStoredCut> cuts;
  const char* kinds[] = {"create", "write", "flush", "rename", "write", "delete", "write", "rename", "write", "write"};
  for (std::uint32_t cut = 1; cut <= 11; ++cut) {
    for (const PowerCutModel model : {PowerCutModel::OnlyFlushed, PowerCutModel::RenamesKept}) {
      PowerCutStoredCut stored;
      stored.cut = cut;
      stored.model = model;
      stored.stepKind = cut <= 10 ? kinds[cut - 1] : "";
      cuts.push_back(stored);
    }
  }
  EXPECT_EQ(powerCutCutsToJudge(cuts, PowerCutSweep::Spread, 0), (std::vector<std::uint32_t>{1, 4, 5, 8, 9, 11}));
  EXPECT_EQ(powerCutCutsToJudge(cuts, PowerCutSweep::Spread, 3),
            (std::vector<std::uint32_t>{1, 4, 5, 7, 8, 9, 10, 11}));
  std::vector<std::uint32_t> every(11);
  for (std::uint32_t cut = 1; cut <= 11; ++cut)
    every[cut - 1] = cut;
  EXPECT_EQ(powerCutCutsToJudge(cuts, PowerCutSweep::Every, 4), every);
  EXPECT_TRUE(powerCutCutsToJudge({}, PowerCutSweep::Spread, 4).empty());
}

// The judge of a state after a cut and the start, over planted states: a
// state before (a scene and a library item, a setting, a folder, a file
// the operation keeps and one it moves) and after (both items replaced,
// the setting changed, the moved file in a new folder). Clean states are all old or all new; an item emptied or torn is
// lost by its name, an entry of neither state is left over by its name,
// and old and new side by side are mixed, each part named with what it is.
namespace {

// "file <path> <digest>" lines (digests are what the judge compares: any
// text stands for one), "folder <path>" and "setting <name> <value>".
std::string pcjState(const std::vector<std::string>& lines)
{
  std::string text = "a program's own line, no part of the state\n";
  for (const std::string& line : lines)
    text += line + "\n";
  return text + "state 0123\n" + "file after/the-state ignored\n";
}

constexpr const char* kPcjEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

struct PcjCase
{
  const char* name;
  std::vector<std::string> now;
  bool allOld;
  bool allNew;
  std::vector<std::string> lost;
  std::vector<std::string> leftOver;
  std::vector<std::string> parts;
};

void PrintTo(const PcjCase& row, std::ostream* os)
{
  *os << row.name;
}

const std::vector<std::string> kPcjBefore = {"folder Shows",           "file Shows/Band.qzs OLD-SCENE",
                                            "file Lib/Lead.qzp OLD-ITEM", "file Keep.txt KEEP",
                                            "file Takes/Moved.qzs MOVED", "setting scale 1"};
const std::vector<std::string> kPcjAfter = {"folder Shows",           "folder Stick",
                                           "file Shows/Band.qzs NEW-SCENE", "file Lib/Lead.qzp NEW-ITEM",
                                           "file Keep.txt KEEP",     "file Stick/Moved.qzs MOVED",
                                           "setting scale 2"};

std::vector<std::string> pcjWith(std::vector<std::string> lines, const std::string& drop, const std::string& add)
{
  for (auto it = lines.begin(); it != lines.end();) {
    if (!drop.empty() && it->compare(0, drop.size(), drop) == 0)
      it = lines.erase(it);
    else
      ++it;
  }
  if (!add.empty())
    lines.push_back(add);
  return lines;
}

class FswPowerCutJudge : public ::testing::TestWithParam<PcjCase>
{
};

TEST_P(FswPowerCutJudge, NamesWhatIsLostMixedOrLeftOver)
{
  const PcjCase& c = GetParam();
  const PowerCutVerdict verdict = judgePowerCutState(pcjState(c.now), pcjState(kPcjBefore), pcjState(kPcjAfter));
  EXPECT_EQ(verdict.allOld, c.allOld) << verdict.text();
  EXPECT_EQ(verdict.allNew, c.allNew) << verdict.text();
  EXPECT_EQ(verdict.lost, c.lost) << verdict.text();
  EXPECT_EQ(verdict.leftOver, c.leftOver) << verdict.text();
  EXPECT_EQ(verdict.parts, c.parts) << verdict.text();
  EXPECT_EQ(verdict.clean(), (c.allOld || c.allNew) && c.lost.empty() && c.leftOver.empty());
  // What the table lists names every one of them.
  for (const std::vector<std::string>* items : {&c.lost, &c.leftOver, &c.parts}) {
    for (const std::string& item : *items)
      EXPECT_NE(verdict.text().find(item), std::string::npos) << verdict.text();
  }
  const std::string head = c.allOld ? "all old" : (c.allNew ? "all new" : "mixed");
  EXPECT_EQ(verdict.text().substr(0, head.size()), head);
}

INSTANTIATE_TEST_SUITE_P(
    PlantedStates, FswPowerCutJudge,
    ::testing::Values(
        PcjCase{"AllOld", kPcjBefore, true, false, {}, {}, {}},
        PcjCase{"AllNew", kPcjAfter, false, true, {}, {}, {}},
        // The new scene's name came through, its bytes did not.
        PcjCase{"AnItemEmptied",
                pcjWith(kPcjAfter, "file Shows/Band.qzs", std::string("file Shows/Band.qzs ") + kPcjEmpty),
                false,
                false,
                {"Shows/Band.qzs (empty)"},
                {},
                {"Lib=new", "Shows=neither", "Stick=new", "Takes=new", "setting scale=new"}},
        PcjCase{"AnItemTorn",
                pcjWith(kPcjBefore, "file Lib/Lead.qzp", "file Lib/Lead.qzp HALF-OF-THE-NEW-ITEM"),
                false,
                false,
                {"Lib/Lead.qzp (torn)"},
                {},
                {"Lib=neither", "Shows=old", "Stick=old", "Takes=old", "setting scale=old"}},
        // A temporary beside the new item; a staging folder beside the old
        // state.
        PcjCase{"AFileLeftOver",
                pcjWith(kPcjAfter, "", "file Lib/.Lead.qzp.a1b2.tmp NEW-ITEM"),
                false,
                false,
                {},
                {"Lib/.Lead.qzp.a1b2.tmp"},
                {"Lib=neither", "Shows=new", "Stick=new", "Takes=new", "setting scale=new"}},
        PcjCase{"AFolderLeftOver",
                pcjWith(kPcjBefore, "", "folder .Stick.copy-0f0f0f0f"),
                false,
                false,
                {},
                {".Stick.copy-0f0f0f0f/"},
                {"Lib=old", "Shows=old", "Stick=old", "Takes=old", "setting scale=old"}},
        // The scene new, the rest old; the setting new, the files old.
        PcjCase{"OldAndNewMixed",
                pcjWith(kPcjBefore, "file Shows/Band.qzs", "file Shows/Band.qzs NEW-SCENE"),
                false,
                false,
                {},
                {},
                {"Lib=old", "Shows=new", "Stick=old", "Takes=old", "setting scale=old"}},
        PcjCase{"ASettingNewAndTheFilesOld",
                pcjWith(kPcjBefore, "setting scale", "setting scale 2"),
                false,
                false,
                {},
                {},
                {"Lib=old", "Shows=old", "Stick=old", "Takes=old", "setting scale=new"}},
        // A file both states keep, gone; the moved file at neither place;
        // the moved file at both places (mixed, nothing lost).
        PcjCase{"AKeptFileGone",
                pcjWith(kPcjAfter, "file Keep.txt", ""),
                false,
                false,
                {"Keep.txt (gone)", "Keep.txt (its bytes gone)"},
                {},
                {".=neither", "Lib=new", "Shows=new", "Stick=new", "Takes=new", "setting scale=new"}},
        PcjCase{"MovedBytesAtNeitherPlace",
                pcjWith(kPcjAfter, "file Stick/Moved.qzs", ""),
                false,
                false,
                {"Stick/Moved.qzs (its bytes gone)"},
                {},
                {"Lib=new", "Shows=new", "Stick=old", "Takes=new", "setting scale=new"}},
        PcjCase{"MovedBytesAtBothPlaces",
                pcjWith(kPcjAfter, "", "file Takes/Moved.qzs MOVED"),
                false,
                false,
                {},
                {},
                {"Lib=new", "Shows=new", "Stick=new", "Takes=old", "setting scale=new"}}),
    [](const ::testing::TestParamInfo<PcjCase>& row) { return std::string(row.param.name); });

}  // namespace
