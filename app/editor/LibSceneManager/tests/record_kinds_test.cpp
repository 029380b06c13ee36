// Every kind of record of a change of several files answers through its
// owner (FILECACHE::RecordKind): a bank swap's record (FileSwap), a project
// load's (ProjectFile), a set-aside plan (fcache_UnsettledRecord) and the
// library and scene manager's (ZorvanEditorChangeRecords). A record of each
// kind names the files it keeps, and a hold of it (MMSFUNC::RecordHold, the
// question every sweep asks) leaves them and only them; a record that
// cannot be read is unreadable through its kind, so a sweep takes nothing,
// and its kind's settle leaves it where it is.

#include "LibSceneManager/ZorvanEditorChangeRecords.h"
#include "fcache_AsideJournal.h"
#include "fcache_RecordKind.h"
#include "fcache_RunRecord.h"
#include "fcache_UnsettledRecord.h"
#include "fsw_lock.h"
#include "mmsf_FileSwap.h"
#include "mmsf_ProjectFile.h"
#include "mmsf_StartRecovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

bool rkWrite(const std::string& path, const std::string& text)
{
    (void)QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

bool rkExists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

std::string rkField(const std::string& path) { return FILECACHE::encodeRecordPath(path); }

class RecordKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        top = QFileInfo(m_dir.path()).canonicalFilePath().toStdString();
        data = top + "/data";
        records = data + "/.extractions";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(records)));
        ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(records),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        m_saved = FILECACHE::runRecordFolder();
        FILECACHE::setRunRecordFolder(records);
        // (what the editor's start and the manager's entry points do)
        MMSFUNC::registerRecordKinds();
        (void)ZORVAN::ZorvanEditorChangeRecords::recordKind();
    }
    void TearDown() override { FILECACHE::setRunRecordFolder(m_saved); }

    // A bank swap's record that replaces item (it stands aside under its
    // aside name, the new file as its ".part" beside it), with a heading
    // and lines of its own after the journal's entries; the kept name into
    // *kept.
    std::string swapRecord(const std::string& item, const char* heading, const std::string& more, std::string* kept)
    {
        EXPECT_TRUE(rkWrite(item, "the user's item"));
        EXPECT_TRUE(rkWrite(item + ".source", "the new item"));
        FILECACHE::ContentId content;
        EXPECT_TRUE(FILECACHE::contentIdOf(item + ".source", &content));
        FILECACHE::AsideJournal journal;
        EXPECT_EQ(journal.addFileStagedLater(item, item + MMSFUNC::FileSwap::kPartSuffix, content), FILECACHE::FCACHE_OK);
        std::string text = heading;
        journal.appendText(&text);
        *kept = journal.files().at(0).kept;
        journal.forget();
        // Half way: the user's item stepped aside, the new one beside its place.
        EXPECT_TRUE(QFile::rename(QString::fromStdString(item), QString::fromStdString(*kept)));
        EXPECT_TRUE(QFile::rename(QString::fromStdString(item + ".source"),
                                  QString::fromStdString(item + MMSFUNC::FileSwap::kPartSuffix)));
        return text + more + "end\n";
    }

    std::string top;
    std::string data;
    std::string records;

private:
    QTemporaryDir m_dir;
    std::string m_saved;
};

// One record as a crash or the start left it.
struct KindCase {
    const char* name;
    std::function<FILECACHE::RecordKind&()> kind;
    std::string record;
    std::string text;
    std::vector<std::string> kept;  // what it must name (and a sweep leave); all stand but the last,
                                    // a place the change emptied
    std::string other;              // a path beside them that it does not name
    std::string garbage;            // a record of its kind that cannot be read
};

TEST_F(RecordKinds, EachKindNamesWhatItsRecordKeepsAndASweepLeavesIt)
{
    std::vector<KindCase> cases;
    {
        // A library store cut between its steps: the user's item kept
        // aside, the new one as its ".part".
        KindCase c{};
        c.name = "a library store's bank swap";
        c.kind = &MMSFUNC::FileSwap::recordKind;
        const std::string item = data + "/Library/BankA/Lib One.qzp";
        std::string kept;
        c.record = MMSFUNC::dataRecordPath(data, MMSFUNC::kRecordLibraryStore);
        c.text = swapRecord(item, "SWAP 2\n", std::string(), &kept);
        c.kept = {kept, item + MMSFUNC::FileSwap::kPartSuffix, item};
        c.other = data + "/Library/BankA/Other.qzp";
        c.garbage = "SWAP 2\n" + c.text.substr(7, 40);
        cases.push_back(c);
    }
    {
        // A selective load marked done over a damaged scene, whose
        // set-aside folder its record names.
        KindCase c{};
        c.name = "a selective load's bank swap with a damaged scene";
        c.kind = &MMSFUNC::FileSwap::recordKind;
        const std::string scene = data + "/SceneList/BankA/A05.qzs";
        const std::string aside = "Recovery/2026-01-02 03.04.05 selective load";
        std::string kept;
        c.record = MMSFUNC::dataRecordPath(data, MMSFUNC::kRecordSelectiveLoad);
        c.text = swapRecord(scene, "DONE 2\n",
                            "aside " + rkField(aside) + " " + rkField("selective load") + " " +
                                rkField("the file of SCENE #A05: it is cut short.") + "\ndamaged " + rkField(scene) +
                                "\n",
                            &kept);
        c.kept = {kept, scene + MMSFUNC::FileSwap::kPartSuffix, data + "/" + aside};
        c.other = data + "/SceneList/BankA/A06.qzs";
        c.garbage = std::string(96, '\0');
        cases.push_back(c);
    }
    {
        // A project load half way through its folder swap: the live files
        // moved into its staging folder, the new ones not yet out of it.
        KindCase c{};
        c.name = "a project load's folder swap";
        c.kind = &MMSFUNC::ProjectFile::loadRecordKind;
        const std::string staging = data + "/.projectStaging-0123";
        c.record = MMSFUNC::dataRecordPath(data, MMSFUNC::kRecordProjectLoad);
        EXPECT_TRUE(rkWrite(staging + "/old0/CurrentBackupFile.bup", "memory before"));
        EXPECT_TRUE(rkWrite(staging + "/new0/CurrentBackupFile.bup", "memory after"));
        c.text = "SWAP\n" + data + "/Current/CurrentBackupFile.bup\t" + staging + "/old0/CurrentBackupFile.bup\n" +
                 staging + "/new0/CurrentBackupFile.bup\t" + data + "/Current/CurrentBackupFile.bup\n";
        c.kept = {staging, staging + "/new0/CurrentBackupFile.bup", staging + "/old0/CurrentBackupFile.bup",
                  data + "/Current/CurrentBackupFile.bup"};
        c.other = data + "/.projectStaging-4567";
        c.garbage = "SWAP\n" + data + "/Current/CurrentBackupFile.bup\n";
        cases.push_back(c);
    }
    {
        // A set-aside whose kept file could not be moved yet: it stays in
        // the bank under its aside name until a start moves it.
        KindCase c{};
        c.name = "a set-aside plan";
        c.kind = &FILECACHE::setAsidePlanKind;
        const std::string folder = data + "/Recovery/2026-01-02 03.04.05 library store";
        const std::string kept = data + "/Library/BankA/" + FILECACHE::makeAsideName("Lib Two.qzp");
        EXPECT_TRUE(rkWrite(kept, "the user's Lib Two"));
        EXPECT_TRUE(rkWrite(folder + "/LibraryStore.journal", "SWAP 2\nfile cut"));
        c.record = folder + "/.pending";
        c.text = "zorvan-set-aside 1\noperation " + rkField("library store") + "\nroot " + rkField(data) +
                 "\nmove " + rkField(kept) + " " + rkField(folder + "/kept/Library/BankA/Lib Two.qzp") + "\nmove " +
                 rkField(data + "/LibraryStore.journal") + " " + rkField(folder + "/LibraryStore.journal") +
                 "\nend\n";
        c.kept = {folder, kept};
        c.other = data + "/Library/BankA/" + FILECACHE::makeAsideName("Lib Three.qzp");
        c.garbage = "zorvan-set-aside 1\nmove " + rkField(kept);
        cases.push_back(c);
    }
    {
        // A tree copy of the manager's cut before its hidden copy took its
        // name.
        KindCase c{};
        c.name = "a library and scene manager's tree copy";
        c.kind = &ZORVAN::ZorvanEditorChangeRecords::recordKind;
        const std::string work = top + "/work";
        EXPECT_TRUE(rkWrite(work + "/Set/a.qzs", "a"));
        EXPECT_TRUE(rkWrite(work + "/Takes/.Set.copy-0000abcd/a.qzs", "a"));
        c.record = records + "/KeptKeptKept.manager";
        c.text = "zorvan-manager-change 1\nchange copy-tree\nsource " + rkField(work + "/Set") + "\ndestination " +
                 rkField(work + "/Takes/Set") + "\nstaging " + rkField(work + "/Takes/.Set.copy-0000abcd") + "\nend\n";
        c.kept = {work + "/Takes/.Set.copy-0000abcd", work + "/Takes/.Set.copy-0000abcd/a.qzs", work + "/Set"};
        c.other = work + "/Takes/.Other.copy-0000abcd";
        c.garbage = "zorvan-manager-change 1\nchange copy-tree\n";
        cases.push_back(c);
    }
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        FILECACHE::RecordKind* const kind = &c.kind();
        ASSERT_TRUE(rkWrite(c.record, c.text));
        ASSERT_EQ(FILECACHE::recordKindOf(c.record), kind);
        const FILECACHE::RecordPaths named = FILECACHE::keptPathsOf(c.record);
        EXPECT_TRUE(named.readable);
        {
            MMSFUNC::RecordHold hold;
            EXPECT_TRUE(hold.take(c.record));
            EXPECT_TRUE(hold.stands());
            EXPECT_FALSE(hold.live());
            EXPECT_FALSE(hold.unreadable());
            for (const std::string& path : c.kept) {
                SCOPED_TRACE(path);
                EXPECT_TRUE(rkExists(path) || path == c.kept.back());
                EXPECT_TRUE(hold.names(path));
                EXPECT_FALSE(hold.sweeps(path));
            }
            EXPECT_TRUE(hold.sweeps(c.other)) << c.other;
        }
        // While its change runs (another holds its lock), a sweep takes
        // nothing; a record no running change holds has no lock to take.
        const std::string lock = kind->lockPath(c.record);
        if (!lock.empty()) {
            fsw_lock* running = nullptr;
            ASSERT_EQ(fsw_lockFile(&running, lock.c_str(), true), FSW_OK);
            MMSFUNC::RecordHold hold;
            EXPECT_FALSE(hold.take(c.record));
            EXPECT_TRUE(hold.live());
            fsw_unlockFile(running, true);
        }
        // Cut short or damaged: unreadable through its kind, so a sweep
        // leaves everything, and its settle leaves it where it is.
        ASSERT_TRUE(rkWrite(c.record, c.garbage));
        ASSERT_EQ(FILECACHE::recordKindOf(c.record), kind);
        EXPECT_FALSE(FILECACHE::keptPathsOf(c.record).readable);
        {
            MMSFUNC::RecordHold hold;
            EXPECT_TRUE(hold.take(c.record));
            EXPECT_TRUE(hold.unreadable());
            EXPECT_FALSE(hold.sweeps(c.other));
        }
        EXPECT_EQ(kind->settle(c.record), FILECACHE::RunTaken::Unreadable);
        EXPECT_TRUE(rkExists(c.record));
        ASSERT_TRUE(QFile::remove(QString::fromStdString(c.record)));
    }
    // A record no kind owns may name any file.
    const std::string stray = data + "/Stray.journal";
    ASSERT_TRUE(rkWrite(stray, "SWAP 2\nend\n"));
    EXPECT_EQ(FILECACHE::recordKindOf(stray), nullptr);
    EXPECT_FALSE(FILECACHE::keptPathsOf(stray).readable);
    MMSFUNC::RecordHold hold;
    EXPECT_TRUE(hold.take(stray));
    EXPECT_TRUE(hold.unreadable());
}

}  // namespace
