/*
 * Packs small folder trees made in a temporary directory into archives, loads them with a second
 * ArchiveFile and unpacks them, then checks the result on disk. Packing goes reset with the source
 * folder, then addAll or addItem to list entries, then save; unpacking goes load, then extract.
 * Return codes carry the outcome, 0 for success and 0x80000000 for refusals, aborts and damage,
 * while an observer records progress and errors. Several tests patch the archive's bytes or plant
 * links in the destination between those steps. The helpers in the middle snapshot a folder, so
 * that an unpack that stops can be held to leaving it exactly as it was.
 */
#include "fcache_ArchiveFile.h"

#include "fcache_FileAccessor.h"
#include "fcache_MBDFFileBlock.h"
#include "fcache_test_util.h"

#include "dbgc_console.h"
#include "os_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

using namespace FILECACHE;
using namespace fcache_test;

namespace {

// GoogleTest builds a new fixture for each test, so the tests share no files, and the temporary
// directory goes with the fixture when the test ends.
class ArchiveTest : public ::testing::Test {
protected:
    // An empty name gives the directory with a trailing slash, which the first test passes to save
    // as the target folder.
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    QTemporaryDir dir;
};

}  // namespace

// With no entries the archive is just its leading part: 108 is 72 + 36, the same two sizes the
// byte-patching tests below skip to reach the first entry.
TEST_F(ArchiveTest, EmptyFolderGivesA108ByteArchiveAndExtractsNothing) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(path("empty"))));
    ArchiveFile a;
    ASSERT_EQ(a.reset(path("empty").c_str()), 0u);
    ASSERT_EQ(a.addAll(), 0u);
    EXPECT_EQ(a.getItemCount(), 0u);
    ASSERT_EQ(a.save(path("").c_str(), "e.arc", "QZ", 0x56010000u, 6, 0, nullptr, nullptr), 0u);
    EXPECT_EQ(readAll(path("e.arc")).size(), 108u);

    ArchiveFile b;
    ASSERT_EQ(b.reset(nullptr), 0u);
    // Version 0 loads an archive saved as 0x56010000, so 0 does not ask for a particular version.
    // The temporary string behind c_str() lives until the end of the full expression, which covers
    // the call.
    ASSERT_EQ(b.load(dir.path().toStdString().c_str(), "e.arc", "QZ", 0), 0u);
    RecordingObserver obs;
    ASSERT_EQ(b.extract(path("out").c_str(), nullptr, &obs), 0u);
    // The destination is not even created when there is nothing to put in it, yet the observer
    // still gets one closing report, with 0 of 0.
    EXPECT_FALSE(exists(path("out").c_str()));
    ASSERT_EQ(obs.progress.size(), 1u);
    EXPECT_EQ(obs.progress[0].text, "Finshed.");
    EXPECT_EQ(obs.progress[0].current, 0u);
    EXPECT_EQ(obs.progress[0].total, 0u);
}

// The full round trip, with nesting, a body of 3000 equal bytes and a non-zero XOR value. Neither
// the level nor the XOR value is passed to load, so unpacking must manage without being told them.
TEST_F(ArchiveTest, PackAndUnpackATree) {
    const std::string src = path("src");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src + "/sub/deeper")));
    writeText(src + "/sub/a.txt", "alpha");
    writeText(src + "/sub/deeper/b.txt", std::string(3000, 'b'));
    writeText(src + "/top.txt", "top");

    ArchiveFile a;
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    ASSERT_EQ(a.addAll(), 0u);
    ASSERT_EQ(a.addItem("sub/a.txt", 0), 0u);  // listed already: nothing added
    // Succeeds but adds nothing. The count of 5 below is sub, sub/a.txt, sub/deeper,
    // sub/deeper/b.txt and top.txt.
    ASSERT_EQ(a.addItem("..", 0), 0u);
    EXPECT_EQ(a.getItemCount(), 5u);
    // A folder comes right before its contents.
    for (auto it = a.begin(); it != a.end(); ++it) {
        if (it->path == "sub/a.txt") {
            EXPECT_NE(a.findItem("sub"), a.end());
            // Both differences are positions in the list, so this demands that the folder's index
            // is smaller than its file's.
            EXPECT_LT(a.findItem("sub") - a.begin(), it - a.begin());
        }
    }
    ASSERT_EQ(a.save(dir.path().toStdString().c_str(), "t.arc", "QZ", 0x56010000u, 6, 0x33, nullptr, nullptr), 0u);

    ArchiveFile b;
    ASSERT_EQ(b.reset(nullptr), 0u);
    ASSERT_EQ(b.load(dir.path().toStdString().c_str(), "t.arc", "QZ", 0x56010000u), 0u);
    EXPECT_EQ(b.getItemCount(), 5u);
    RecordingObserver obs;
    ASSERT_EQ(b.extract(path("dst").c_str(), nullptr, &obs), 0u);
    EXPECT_EQ(readText(path("dst/sub/a.txt")), "alpha");
    EXPECT_EQ(readText(path("dst/sub/deeper/b.txt")), std::string(3000, 'b'));
    EXPECT_EQ(readText(path("dst/top.txt")), "top");
    // The texts are compared letter for letter, so a change to the wording of the reports has to
    // be made here as well.
    EXPECT_EQ(obs.progress.back().text, "Finshed.");
    EXPECT_EQ(obs.progress.front().text, "Extracting files...");

    // Family and version checks.
    ArchiveFile c;
    // One object is used for all the loads here: a refused load leaves its container invalid, but
    // does not keep a later load from succeeding.
    EXPECT_EQ(c.load(dir.path().toStdString().c_str(), "t.arc", "XX", 0), 0x80000000u);
    EXPECT_FALSE(c.getContainer().isValid());
    EXPECT_EQ(c.load(dir.path().toStdString().c_str(), "t.arc", "QZ", 0x56020000u), 0x80000000u);
    // The same version that was refused together with "QZ" passes once the family is null, so the
    // version does not count when no family is named.
    EXPECT_EQ(c.load(dir.path().toStdString().c_str(), "t.arc", nullptr, 0x56020000u), 0u);
}

// The family is passed as null, so a family mismatch cannot be the cause: the refusal has to come
// from the kind of container.
TEST_F(ArchiveTest, OtherContainerTypesAreRefused) {
    MBDF m;
    ASSERT_EQ(m.create("Backup", "QZ", 1, testId(), 16), 0u);
    ASSERT_EQ(m.save(path("x.bup").c_str(), nullptr, nullptr), 0u);
    ArchiveFile a;
    EXPECT_EQ(a.load(dir.path().toStdString().c_str(), "x.bup", nullptr, 0), 0x80000000u);
}

TEST_F(ArchiveTest, AbortBeforeExtractReportsAndFails) {
    const std::string src = path("src");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src)));
    writeText(src + "/f.txt", "f");
    ArchiveFile a;
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    ASSERT_EQ(a.addAll(), 0u);
    ASSERT_EQ(a.save(dir.path().toStdString().c_str(), "a.arc", "QZ", 1, 6, 0, nullptr, nullptr), 0u);
    const Bytes saved = readAll(path("a.arc"));

    // The flag is set before either call begins, so both meet the abort at their first look at it.
    AbortFlag abort{1};
    // Saves over the archive just written. A save that emptied or shortened its target before
    // noticing the abort would show in the size compared next.
    EXPECT_EQ(a.save(dir.path().toStdString().c_str(), "a.arc", "QZ", 1, 6, 0, &abort, nullptr), 0x80000000u);
    EXPECT_EQ(readAll(path("a.arc")).size(), saved.size());

    ArchiveFile b;
    ASSERT_EQ(b.load(dir.path().toStdString().c_str(), "a.arc", "QZ", 0), 0u);
    RecordingObserver obs;
    EXPECT_EQ(b.extract(path("dst").c_str(), &abort, &obs), 0x80000000u);
    // The abort is the only report: no opening text comes before it, and current is still 0
    // because no entry was done.
    ASSERT_EQ(obs.progress.size(), 1u);
    EXPECT_EQ(obs.progress[0].text, "Aborted.");
    EXPECT_EQ(obs.progress[0].current, 0u);
    EXPECT_FALSE(exists(path("dst/f.txt").c_str()));
}

// Rewrites the stored path of a valid archive into one climbing out by "..", an absolute one, and
// one that climbs only after a harmless first part. The refusal has to come at load, before there
// is anything to extract.
TEST_F(ArchiveTest, ArchivesWithEscapingPathsAreRefused) {
    const std::string src = path("src");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src)));
    writeText(src + "/aaaaaaaaa.txt", "evil");
    ArchiveFile a;
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    ASSERT_EQ(a.addAll(), 0u);
    ASSERT_EQ(a.save(dir.path().toStdString().c_str(), "e.arc", "QZ", 1, 0, 0, nullptr, nullptr), 0u);
    // Same length paths written over the stored one.
    for (const char* evil : {"../../x.txt", "/tmp/x.txtt", "a/../../x.t"}) {
        SCOPED_TRACE(evil);
        // Reads the good archive again each time round, so that one patch is not laid over
        // another.
        Bytes file = readAll(path("e.arc"));
        // The first entry begins after 72 + 36 bytes, and its path follows 8 bytes of entry
        // header. The comparison below proves the offset before anything is overwritten, so a
        // change of layout fails here and not in a misleading way later.
        const std::size_t at = 72 + 36 + 8;
        ASSERT_EQ(std::memcmp(file.data() + at, "aaaaaaaaa.txt", 13), 0);
        std::memcpy(file.data() + at, evil, std::strlen(evil));
        // The three paths have 11 characters where 13 were stored. The length is therefore
        // rewritten, high byte first, as 0 and 11; the old path's last two characters stay behind
        // it, outside the counted length.
        const std::uint16_t n = static_cast<std::uint16_t>(std::strlen(evil));
        file[72 + 36] = static_cast<std::uint8_t>(n >> 8);
        file[72 + 37] = static_cast<std::uint8_t>(n);
        writeAll(path("evil.arc"), file);
        ArchiveFile b;
        EXPECT_EQ(b.load(dir.path().toStdString().c_str(), "evil.arc", "QZ", 0), 0x80000000u);
        EXPECT_EQ(b.getItemCount(), 0u);
        // After the refused load the object holds no items, and extracting from it is an error,
        // unlike extracting a properly loaded empty archive.
        EXPECT_EQ(b.extract(path("dst").c_str(), nullptr, nullptr), 0x80000000u);
        EXPECT_FALSE(exists(path("x.txt").c_str()));
    }
}

// Damage in an entry's body goes unnoticed by load and shows only at extract. By then a file of
// the same name stands in the destination, and it must survive.
TEST_F(ArchiveTest, DamagedEntryKeepsTheExistingFile) {
    const std::string src = path("src");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src)));
    std::string text;
    // Numbered lines give enough varied text for the compressed body to stay above the 64 bytes
    // demanded below.
    for (int i = 0; i < 2000; ++i) {
        text += "line " + std::to_string(i) + "\n";
    }
    writeText(src + "/aaaaaaaaa.txt", text);
    ArchiveFile a;
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    ASSERT_EQ(a.addAll(), 0u);
    ASSERT_EQ(a.save(dir.path().toStdString().c_str(), "d.arc", "QZ", 1, 6, 0, nullptr, nullptr), 0u);
    Bytes file = readAll(path("d.arc"));
    // The entry's 8 header bytes and 13 path characters make 21; the body is taken to begin at 24.
    const std::size_t bodyStart = 72 + 36 + 24;
    const std::uint32_t size2 = be32(file, 72 + 28);
    // Keeps the 16 changed bytes inside the body. With the smallest size let through, 65, they run
    // from offset 32 to 47.
    ASSERT_GT(size2, 64u);
    for (std::size_t i = bodyStart + size2 / 2; i < bodyStart + size2 / 2 + 16; ++i) {
        // XOR with a non-zero value changes the byte whatever it held, so the damage is certain.
        file[i] ^= 0x5A;
    }
    writeAll(path("d.arc"), file);

    const std::string dst = path("dst");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dst)));
    writeText(dst + "/aaaaaaaaa.txt", "precious");
    ArchiveFile b;
    ASSERT_EQ(b.load(dir.path().toStdString().c_str(), "d.arc", "QZ", 0), 0u);
    EXPECT_EQ(b.extract(dst.c_str(), nullptr, nullptr), 0x80000000u);
    EXPECT_EQ(readText(dst + "/aaaaaaaaa.txt"), "precious");
    // No temporary of the failed entry may stay beside the file it was meant to replace.
    EXPECT_TRUE(namesEndingWith(dst, ".extracting").empty());
}

// A link named "sub" in the destination would carry sub/a.txt into another folder. Two archives
// are tried because the link is met in two ways: as a parent of the file's path, and as the place
// of a folder entry.
TEST_F(ArchiveTest, EntriesUnderALinkedFolderAreRefused) {
    const std::string src = path("src");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src + "/sub")));
    writeText(src + "/sub/a.txt", "alpha");
    ArchiveFile a;
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    ASSERT_EQ(a.addItem("sub/a.txt", 0), 0u);  // the file alone, without its folder entry
    ASSERT_EQ(a.save(dir.path().toStdString().c_str(), "s.arc", "QZ", 1, 6, 0, nullptr, nullptr), 0u);
    // Starts the list afresh from the same folder; otherwise the file added alone would still
    // stand ahead of its folder.
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    ASSERT_EQ(a.addAll(), 0u);  // folder entry first, then the file
    ASSERT_EQ(a.save(dir.path().toStdString().c_str(), "t.arc", "QZ", 1, 6, 0, nullptr, nullptr), 0u);

    const std::string outside = path("outside");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(outside)));
    for (const char* name : {"s.arc", "t.arc"}) {
        SCOPED_TRACE(name);
        const std::string dst = path(std::string("dst_") + name);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dst)));
        // The link points to a real, writable folder, so an unpack that followed it would succeed
        // and leave a.txt there for the check below to find.
        ASSERT_EQ(::symlink(outside.c_str(), (dst + "/sub").c_str()), 0);
        ArchiveFile b;
        ASSERT_EQ(b.load(dir.path().toStdString().c_str(), name, "QZ", 0), 0u);
        RecordingObserver obs;
        EXPECT_EQ(b.extract(dst.c_str(), nullptr, &obs), 0x80000000u);
        EXPECT_FALSE(exists((outside + "/a.txt").c_str()));
        ASSERT_EQ(obs.errors.size(), 1u);
    }
}

namespace {

// Permission bits of path, links not followed; -1 when it is missing.
int modeOf(const std::string& p) {
    struct stat st {};
    // The mask drops the file type and keeps the permission, set-id and sticky bits. Mode 0 is a
    // legal result, hence -1 for a missing path.
    return ::lstat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Read before and after an unpack, the number tells whether a name still holds the same file or a
// copy with equal content. It is 0 when the path is missing.
ino_t inodeOf(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Every entry below folder (links not followed) with its kind, mode and
// content: what a user sees of a folder.
std::map<std::string, std::string> treeOf(const std::string& folder) {
    std::map<std::string, std::string> out;
    // Hidden and System bring in dot files and dangling links, so that leftovers of those kinds
    // show up in a comparison. Links to folders are listed but not entered, as the iterator is not
    // told to follow them.
    QDirIterator it(QString::fromStdString(folder), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const std::string p = it.next().toStdString();
        // Cuts off the folder and one slash: with "/t/dst", the path "/t/dst/sub/a.txt" becomes
        // "sub/a.txt". The folder must therefore be given without a trailing slash.
        const std::string relative = p.substr(folder.size() + 1);
        char link[256] = {};
        std::string what;
        // readlink adds no terminating zero, so the buffer starts zeroed and its last byte is held
        // back. It also has to come before isDir, which follows links and would call a link to a
        // folder a folder.
        if (::readlink(p.c_str(), link, sizeof(link) - 1) >= 0) {
            what = std::string("link to ") + link;
        } else if (QFileInfo(QString::fromStdString(p)).isDir()) {
            what = "folder";
        } else {
            what = "file " + readText(p);
        }
        // The map sorts by path, so two snapshots compare equal whatever order the directory was
        // listed in.
        out[relative] = what + " mode " + std::to_string(modeOf(p));
    }
    return out;
}

// One line per entry, for failure messages where two snapshots differ.
std::string describeTree(const std::map<std::string, std::string>& tree) {
    std::string out;
    for (const auto& entry : tree) {
        out += entry.first + ": " + entry.second + "\n";
    }
    return out;
}

// Sets the process umask for one scope.
class UmaskScope {
public:
    // umask can only be read by setting it: the call returns the former mask, which the destructor
    // puts back. The mask belongs to the whole process, so it also affects files the test itself
    // makes inside the scope.
    explicit UmaskScope(mode_t mask) : m_old(::umask(mask)) {}
    ~UmaskScope() { (void)::umask(m_old); }
    // A copy would put the old mask back a second time, possibly in the middle of another scope.
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t m_old;
};

// Sets the abort byte when the extraction reports the given entry.
class AbortAtObserver : public RecordingObserver {
public:
    // Keeps the pointer without owning it, so the flag must outlive the observer. A value of 0 for
    // at means no abort in practice, since current + 1 reaches 0 only by wrapping round.
    AbortAtObserver(AbortFlag* flag, std::uint32_t at) : m_flag(flag), m_at(at) {}
    void onProgress(int direction, std::uint32_t current, std::uint32_t total, const char* path, const char* text,
                    bool finished) override {
        RecordingObserver::onProgress(direction, current, total, path, text, finished);
        // current counts from 0 and at names the entry that must not start: with at 3, the flag is
        // set on a report for index 2 and stops the unpack ahead of index 3.
        if (current + 1 == m_at) {
            m_flag->store(1);  // seen before the next entry
        }
    }

private:
    AbortFlag* m_flag;
    std::uint32_t m_at;
};

}  // namespace

// Links are left out whether they lead to a file or a folder, out of the source or back into it,
// or nowhere at all. Packing still succeeds, and the names go both to the log and to getLeftOut.
TEST_F(ArchiveTest, PackLeavesLinksOutAndNamesThem) {
    const std::string secretText = "secret of another user 0123456789";
    const std::string outside = path("outside");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(outside + "/folder")));
    writeText(outside + "/secret.txt", secretText);
    writeText(outside + "/folder/inner.txt", secretText);

    const std::string src = path("src");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src + "/sub")));
    writeText(src + "/plain.txt", "plain");
    writeText(src + "/sub/own.txt", "own");
    ASSERT_EQ(::symlink((outside + "/secret.txt").c_str(), (src + "/to_secret").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/folder").c_str(), (src + "/sub/to_folder").c_str()), 0);
    ASSERT_EQ(::symlink("plain.txt", (src + "/to_own_file").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/missing").c_str(), (src + "/dangling").c_str()), 0);

    ArchiveFile a;
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    std::string log;
    {
        DebugOutputCapture capture;
        ASSERT_EQ(a.addAll(), 0u);
        // Read while the capture object still exists, as it goes at the end of this block.
        log = capture.text();
    }
    // Named where the pack command's output shows them.
    for (const char* name : {"[to_secret]", "[sub/to_folder]", "[to_own_file]", "[dangling]"}) {
        EXPECT_NE(log.find(std::string("a symbolic link is left out! ") + name), std::string::npos) << log;
    }
    std::vector<std::string> items;
    for (auto it = a.begin(); it != a.end(); ++it) {
        items.push_back(it->path);
    }
    // Sorted first, so the check covers which items are listed and not the order in which the
    // folder was read.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"plain.txt", "sub", "sub/own.txt"}));
    std::vector<std::string> leftOut = a.getLeftOut();
    std::sort(leftOut.begin(), leftOut.end());
    EXPECT_EQ(leftOut, (std::vector<std::string>{"dangling", "sub/to_folder", "to_own_file", "to_secret"}));
    // Stored plainly (level 0, no XOR): a secret byte run would show.
    ASSERT_EQ(a.save(dir.path().toStdString().c_str(), "l.arc", "QZ", 1, 0, 0, nullptr, nullptr), 0u);
    const Bytes archive = readAll(path("l.arc"));
    EXPECT_EQ(std::search(archive.begin(), archive.end(), secretText.begin(), secretText.end()), archive.end());

    // An item swapped for a link after it was listed is refused at the save,
    // never followed.
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    ASSERT_EQ(a.addAll(), 0u);
    ASSERT_EQ(::unlink((src + "/sub/own.txt").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/secret.txt").c_str(), (src + "/sub/own.txt").c_str()), 0);
    // Failing is not enough: what m.arc holds afterwards is searched too, since a save could copy
    // the link's target in and only then report the error.
    EXPECT_EQ(a.save(dir.path().toStdString().c_str(), "m.arc", "QZ", 1, 0, 0, nullptr, nullptr), 0x80000000u);
    const Bytes swapped = readAll(path("m.arc"));
    EXPECT_EQ(std::search(swapped.begin(), swapped.end(), secretText.begin(), secretText.end()), swapped.end());
    // reset forgets what was left out.
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    EXPECT_TRUE(a.getLeftOut().empty());
}

// Modes in the archive may narrow what the owner gets but give nothing to others: 0666 comes out
// as 0600, 0444 as 0400 and a 0777 folder as 0700.
TEST_F(ArchiveTest, UnpackMakesEverythingPrivateToTheUser) {
    const std::string src = path("src");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src + "/sub/deeper")));
    writeText(src + "/open.txt", "open");
    writeText(src + "/sub/deeper/d.txt", "deep");
    writeText(src + "/locked.txt", "read only");
    writeText(src + "/replaced.txt", "new content");
    ASSERT_EQ(::chmod((src + "/open.txt").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((src + "/sub").c_str(), 0777), 0);
    ASSERT_EQ(::chmod((src + "/locked.txt").c_str(), 0444), 0);
    ArchiveFile a;
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    ASSERT_EQ(a.addAll(), 0u);
    ASSERT_EQ(a.save(dir.path().toStdString().c_str(), "p.arc", "QZ", 1, 6, 0, nullptr, nullptr), 0u);

    // The expected modes are equal in each row because the umask must not matter. Creating files
    // with the usual 0666 would give 0644 under umask 022 and 0666 under umask 0, and both would
    // fail here.
    const struct {
        const char* name;
        mode_t umask;
        int file;
        int readOnlyFile;
        int folder;
    } cases[] = {
        {"umask 022", 022, 0600, 0400, 0700},
        {"umask 077", 077, 0600, 0400, 0700},
        {"umask 002", 002, 0600, 0400, 0700},
        {"umask 066 narrows nothing more", 066, 0600, 0400, 0700},
        {"umask 0 widens nothing", 0, 0600, 0400, 0700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // to_string writes the mask in decimal, so 022 gives "out_18" and 077 gives "out_63"; the
        // five names stay distinct.
        const std::string parent = path(std::string("out_") + std::to_string(c.umask));
        const std::string dst = parent + "/made/dst";  // made by the unpack
        const std::string kept = path(std::string("kept_") + std::to_string(c.umask));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(kept)));
        // Set explicitly, because the mode mkpath leaves depends on the umask the tests were
        // started with.
        ASSERT_EQ(::chmod(kept.c_str(), 0755), 0);
        writeText(kept + "/replaced.txt", "old content");
        ASSERT_EQ(::chmod((kept + "/replaced.txt").c_str(), 0644), 0);
        {
            // Covers only the unpacking; the old mask is back before the modes are read and before
            // the next round makes its files.
            UmaskScope mask(c.umask);
            for (const std::string& target : {dst, kept}) {
                ArchiveFile b;
                ASSERT_EQ(b.load(dir.path().toStdString().c_str(), "p.arc", "QZ", 0), 0u);
                ASSERT_EQ(b.extract(target.c_str(), nullptr, nullptr), 0u);
            }
        }
        // The unpack had to make three missing levels, and the outer ones must be as private as
        // the destination itself.
        EXPECT_EQ(modeOf(parent), c.folder);
        EXPECT_EQ(modeOf(parent + "/made"), c.folder);
        EXPECT_EQ(modeOf(dst), c.folder);
        EXPECT_EQ(modeOf(dst + "/sub"), c.folder);
        EXPECT_EQ(modeOf(dst + "/sub/deeper"), c.folder);
        EXPECT_EQ(modeOf(dst + "/open.txt"), c.file);
        EXPECT_EQ(modeOf(dst + "/sub/deeper/d.txt"), c.file);
        EXPECT_EQ(modeOf(dst + "/locked.txt"), c.readOnlyFile);
        // A folder that stood there keeps its mode; a file replaced is the
        // user's alone like any other.
        EXPECT_EQ(modeOf(kept), 0755);
        EXPECT_EQ(readText(kept + "/replaced.txt"), "new content");
        // The old file had 0644, so 0600 shows that the replaced file's mode is not handed on to
        // the new one.
        EXPECT_EQ(modeOf(kept + "/replaced.txt"), c.file);
        EXPECT_TRUE(namesEndingWith(kept, ".replaced").empty());
    }
}

// An unpack is all or nothing: if it stops part way, new files and folders go, and a replaced file
// returns with its content, mode and inode. The stops are placed after a.txt has been replaced and
// new.txt written, so there is something to take back.
TEST_F(ArchiveTest, UnpackThatStopsTakesBackWhatItWrote) {
    const std::string src = path("src");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src + "/newdir/inner")));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src + "/sub")));
    writeText(src + "/a.txt", "new a");
    writeText(src + "/new.txt", "new file");
    writeText(src + "/newdir/inner/n.txt", "nested");
    writeText(src + "/sub/x.txt", "through the link");
    ArchiveFile a;
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    // In this order: the entries under "sub" come last.
    for (const char* item : {"a.txt", "new.txt", "newdir", "sub"}) {
        ASSERT_EQ(a.addItem(item, 0), 0u);
    }
    ASSERT_EQ(a.save(dir.path().toStdString().c_str(), "s.arc", "QZ", 1, 6, 0, nullptr, nullptr), 0u);

    const std::string outside = path("outside");
    const std::string dst = path("dst");
    // Gives each case the same starting state. The first call finds neither folder, which
    // removeRecursively counts as success. A failing ASSERT inside the lambda leaves only the
    // lambda, not the test.
    const auto reset = [&] {
        ASSERT_TRUE(QDir(QString::fromStdString(dst)).removeRecursively());
        ASSERT_TRUE(QDir(QString::fromStdString(outside)).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(outside)));
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dst + "/olddir")));
        writeText(dst + "/a.txt", "old a");
        // 0640 differs from the 0600 an unpacked file gets, so an old file brought back with the
        // wrong mode shows in the snapshot.
        ASSERT_EQ(::chmod((dst + "/a.txt").c_str(), 0640), 0);
        writeText(dst + "/keep.txt", "keep");
        writeText(dst + "/olddir/o.txt", "old o");
    };

    // The entries are a.txt, new.txt, newdir, newdir/inner, newdir/inner/n.txt, sub and sub/x.txt,
    // with indexes 0 to 6. Stopping at 3 leaves newdir made but still empty; stopping at 6 comes
    // when only sub/x.txt is left.
    const struct {
        const char* name;
        bool linkAtSub;     // "sub" in the destination is a link: its entry stops the unpack
        std::uint32_t abortAt;  // 0: no abort, else the entry index at which the abort byte is seen
    } cases[] = {
        {"stopped by a link in the destination", true, 0},
        {"aborted after three entries", false, 3},
        {"aborted before the last entry", false, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        if (c.linkAtSub) {
            ASSERT_EQ(::symlink(outside.c_str(), (dst + "/sub").c_str()), 0);
        }
        // Taken after the link is planted, so the link itself is part of what must be unchanged.
        const auto before = treeOf(dst);
        const ino_t oldA = inodeOf(dst + "/a.txt");
        AbortFlag abort{0};
        AbortAtObserver obs(&abort, c.abortAt);
        ArchiveFile b;
        ASSERT_EQ(b.load(dir.path().toStdString().c_str(), "s.arc", "QZ", 0), 0u);
        EXPECT_EQ(b.extract(dst.c_str(), c.abortAt != 0 ? &abort : nullptr, &obs), 0x80000000u);
        EXPECT_EQ(treeOf(dst), before) << "now:\n" << describeTree(treeOf(dst)) << "before:\n" << describeTree(before);
        // Equal content and mode would also hold for a rewritten copy; the inode shows that the
        // original file was kept and put back.
        EXPECT_EQ(inodeOf(dst + "/a.txt"), oldA);  // the very file, not a copy
        EXPECT_TRUE(treeOf(outside).empty());
    }

    // The same unpack without a stop completes and keeps what it wrote.
    reset();
    ArchiveFile b;
    ASSERT_EQ(b.load(dir.path().toStdString().c_str(), "s.arc", "QZ", 0), 0u);
    ASSERT_EQ(b.extract(dst.c_str(), nullptr, nullptr), 0u);
    EXPECT_EQ(readText(dst + "/a.txt"), "new a");
    EXPECT_EQ(readText(dst + "/newdir/inner/n.txt"), "nested");
    EXPECT_EQ(readText(dst + "/sub/x.txt"), "through the link");
    EXPECT_EQ(readText(dst + "/keep.txt"), "keep");
    // The old a.txt was needed only until the unpack was complete, so no name for it may remain
    // after success.
    EXPECT_TRUE(namesEndingWith(dst, ".replaced").empty());
}

// Taking back reaches above the destination: "new" and "new/dst" were both made by the unpack, so
// both must go, while "parent" stood before and stays.
TEST_F(ArchiveTest, UnpackIntoAFolderItMadeTakesTheFolderBackToo) {
    const std::string src = path("src");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(src + "/sub")));
    writeText(src + "/a.txt", "a");
    writeText(src + "/sub/b.txt", "b");
    ArchiveFile a;
    ASSERT_EQ(a.reset(src.c_str()), 0u);
    for (const char* item : {"a.txt", "sub"}) {
        ASSERT_EQ(a.addItem(item, 0), 0u);
    }
    ASSERT_EQ(a.save(dir.path().toStdString().c_str(), "f.arc", "QZ", 1, 6, 0, nullptr, nullptr), 0u);

    // The destination's path is missing from "new" on; the abort comes after
    // the first file.
    const std::string parent = path("parent");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(parent)));
    AbortFlag abort{0};
    // Set on the report for index 0, so a.txt is already written, along with the two folders, when
    // the abort is seen ahead of "sub".
    AbortAtObserver obs(&abort, 1);
    ArchiveFile b;
    ASSERT_EQ(b.load(dir.path().toStdString().c_str(), "f.arc", "QZ", 0), 0u);
    EXPECT_EQ(b.extract((parent + "/new/dst").c_str(), &abort, &obs), 0x80000000u);
    EXPECT_TRUE(treeOf(parent).empty()) << describeTree(treeOf(parent));
}
