/*
 * Checks how file and folder blocks are set up from disk, stored in a container and extracted
 * again. Most tests follow the same path: setup() reads from the fixture's source folder,
 * saveContainer() writes a container, and a fresh MBDF loads it with or without bodies. With
 * bodies, writeFile() extracts from memory; without them, openAt() positions an accessor on the
 * block and extract() streams from it. Several tests run both ways, since the two must give the
 * same file and the same failures. Damaged containers are made by editing the saved bytes, which
 * ties those tests to the stored layout.
 */
#include "fcache_MBDFFileBlock.h"

#include "fcache_BinaryAccessor.h"
#include "fcache_FileAccessor.h"
#include "fcache_MBDF.h"
#include "fcache_test_util.h"
#include "fsw_faultinject.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>

#include <cstdlib>
#include <unistd.h>
#include <cstring>

using namespace FILECACHE;
using namespace fcache_test;

namespace {

// Gives each test a fresh temporary folder with a source tree in src: a folder dir1, a 5000-byte
// data.bin whose bytes are also kept in content, and an empty file empty.t. The names matter,
// because several tests count their characters in the expected header sizes.
class FileBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MBDFFileBlock::registerFactory(), 0u);
        base = dir.path().toStdString() + "/src";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base + "/dir1")));
        content.resize(5000);
        for (std::size_t i = 0; i < content.size(); ++i) {
            // The pattern repeats after 251 bytes, so the file compresses well, yet neighbouring
            // bytes differ and a shifted or dropped byte shows up in a comparison. For example,
            // index 36 gives 252 % 251 = 1.
            content[i] = static_cast<std::uint8_t>((i * 7) % 251);
        }
        writeAll(base + "/data.bin", content);
        writeAll(base + "/empty.t", {});
    }
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }

    // Container "FileTest" holding the given blocks, saved to name.
    void saveContainer(const std::string& name, const std::vector<MBDFFileBlock*>& blocks) {
        // An ASSERT that fails in here leaves only this helper, not the test that called it; the
        // test then runs on and fails at its next use of the container.
        MBDF m;
        ASSERT_EQ(m.create("FileTest", "QZ", 1, testId(), 16), 0u);
        for (MBDFFileBlock* b : blocks) {
            ASSERT_EQ(m.addBlock<MBDFFileBlock>(MBDF::npos, *b), 0u);
        }
        ASSERT_EQ(m.save(path(name).c_str(), nullptr, nullptr), 0u);
    }

    QTemporaryDir dir;
    std::string base;
    Bytes content;
};

}  // namespace

// The header data is 8 fixed bytes plus the path, so "dir1" gives 8 + 4 = 12. With the 36-byte
// block header and no body the stored size is 36 + 12 = 48. hasBody() still answers true: a body
// of size zero leaves nothing to be supplied.
TEST_F(FileBlockTest, FolderWithFourBytePath) {
    MBDFFileBlock b;
    ASSERT_EQ(b.setup(nullptr, true, base.c_str(), "dir1", false, 6, 0, 0), 0u);
    EXPECT_TRUE(b.isValid());
    EXPECT_EQ(b.getFlags(), 0x84u);
    EXPECT_EQ(b.getHeaderDataSize(false), 12u);
    EXPECT_EQ(b.getBodySize(false), 0u);
    EXPECT_EQ(b.getStoredSize(), 48u);
    EXPECT_TRUE(b.hasBody());
    EXPECT_EQ(b.getRelativePath(), "dir1");
}

TEST_F(FileBlockTest, EmptyFileBlock) {
    MBDFFileBlock b;
    ASSERT_EQ(b.setup(nullptr, false, base.c_str(), "empty.t", false, 6, 0, 0), 0u);
    EXPECT_EQ(b.getFlags(), 0x08u);
    // The 8 fixed bytes and the 7 characters of "empty.t" make 15; the padded size, asked for with
    // true, is 16.
    EXPECT_EQ(b.getHeaderDataSize(false), 15u);
    EXPECT_EQ(b.getHeaderDataSize(true), 16u);
    EXPECT_EQ(b.getBodySize(false), 0u);
    // The folder "out" does not exist yet, so writeFile() has to create it. The content was not
    // held at setup, which does not matter for a file of zero bytes.
    ASSERT_EQ(b.writeFile(path("out").c_str()), 0u);
    EXPECT_TRUE(exists(path("out/empty.t").c_str()));
    EXPECT_EQ(getFileSize(path("out/empty.t").c_str()), 0u);
}

TEST_F(FileBlockTest, SetupArgumentChecks) {
    MBDFFileBlock b;
    // Level 11 is one above the highest level accepted; level 10 is used successfully in the tests
    // below.
    EXPECT_EQ(b.setup(nullptr, false, base.c_str(), "data.bin", true, 11, 0, 0), 0x80000001u);
    EXPECT_EQ(b.setup(nullptr, false, base.c_str(), nullptr, true, 6, 0, 0), 0x80000001u);
    // The path exists, but it is a file while a folder was asked for. That gets the same answer as
    // a path that does not exist, and the block stays invalid after all three refused setups.
    EXPECT_EQ(b.setup(nullptr, true, base.c_str(), "data.bin", true, 6, 0, 0), 0x80000004u);
    EXPECT_FALSE(b.isValid());
    EXPECT_EQ(b.setup(nullptr, false, base.c_str(), "missing", true, 6, 0, 0), 0x80000004u);
    EXPECT_EQ(b.setBody("x", 1), 0x80000000u);
}

// Shows the order of the two steps: the content is XORed first and compressed afterwards.
// Inflating the body must therefore give the XORed bytes, not the original ones.
TEST_F(FileBlockTest, CompressedBodyIsAZlibStreamOfTheXoredBytes) {
    const std::uint8_t k = 0x5C;
    MBDFFileBlock b;
    ASSERT_EQ(b.setup("grp", false, base.c_str(), "data.bin", true, 10, k, 0), 0u);
    EXPECT_TRUE(b.isCompressed());
    EXPECT_EQ(b.getSubName(), "grp");
    // Path bytes in the header data are XORed.
    EXPECT_EQ(b.getHeaderData()[8], static_cast<std::uint8_t>('d' ^ k));
    // The accessor undoes the XOR that the raw header byte above still shows.
    EXPECT_EQ(b.getRelativePath(), "data.bin");

    Bytes xored = content;
    ASSERT_EQ(xorBytes(xored.data(), xored.size(), k), 0u);
    const auto size2 = static_cast<std::size_t>(b.getBodySize(false));
    ASSERT_GT(size2, 2u);
    // 0x78 is the first byte of a zlib stream that uses deflate with a 32 KiB window.
    EXPECT_EQ(b.getBody()[0], 0x78);
    // The 16 spare bytes let a slightly too long stream inflate, so that it fails in the content
    // comparison instead of as a full output buffer.
    Bytes inflated(content.size() + 16);
    uLongf outLen = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(inflated.data(), &outLen, b.getBody(), static_cast<uLong>(size2)), Z_OK);
    inflated.resize(outLen);
    EXPECT_EQ(inflated, xored);

    // An independent inflater: Python's zlib module, when present.
    const std::string bodyPath = path("body.z");
    const std::string outPath = path("body.out");
    writeAll(bodyPath, Bytes(b.getBody(), b.getBody() + size2));
    const std::string cmd = "python3 -c \"import sys,zlib; open(sys.argv[2],'wb').write(zlib.decompress(open(sys.argv[1],'rb').read()))\" '" +
                            bodyPath + "' '" + outPath + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) {
        GTEST_SKIP() << "python3 with zlib not available";
    }
    EXPECT_EQ(readAll(outPath), xored);
}

// Runs four levels with two XOR values, eight rounds in all. A key of 0 leaves the bytes
// unchanged, so those rounds cover plain storage. Each round stores data.bin twice, once from
// memory and once read from disk during the save, and then extracts it from memory and by
// streaming.
TEST_F(FileBlockTest, StreamedAndHeldContentExtractTheSameFile) {
    for (const int level : {0, 1, 6, 10}) {
        for (const std::uint8_t k : {std::uint8_t(0), std::uint8_t(0xA7)}) {
            // Packs both loop values into one number: level 6 with 0xA7 (167) shows as 6167.
            SCOPED_TRACE(level * 1000 + k);
            MBDFFileBlock held;
            ASSERT_EQ(held.setup(nullptr, false, base.c_str(), "data.bin", true, level, k, 0), 0u);
            MBDFFileBlock onDisk;
            ASSERT_EQ(onDisk.setup(nullptr, false, base.c_str(), "data.bin", false, level, k, 0), 0u);
            EXPECT_TRUE(onDisk.isContentOnDisk());
            saveContainer("c.bin", {&held, &onDisk});

            // Both blocks were stored identically.
            MBDF m;
            ASSERT_EQ(m.load(path("c.bin").c_str(), true, nullptr, nullptr), 0u);
            ASSERT_EQ(m.getBlockCount(), 2u);
            MBDFFileBlock* first = toFileBlock(m, m.begin());
            MBDFFileBlock* second = toFileBlock(m, m.begin() + 1);
            ASSERT_NE(first, nullptr);
            ASSERT_NE(second, nullptr);
            // The sizes must agree before the memcmp, which reads that many bytes from both
            // bodies.
            ASSERT_EQ(first->getBodySize(false), second->getBodySize(false));
            EXPECT_EQ(std::memcmp(first->getBody(), second->getBody(), first->getBodySize(false)), 0);
            ASSERT_EQ(first->writeFile(path("x1").c_str()), 0u);
            EXPECT_EQ(readAll(path("x1/data.bin")), content);

            // Streaming out of a container loaded without bodies, once per
            // flush mode: the extraction flushes the file and its folder,
            // only the file (the caller flushes the folder), or neither (the
            // caller flushes both), each the same bytes.
            MBDF lean;
            ASSERT_EQ(lean.load(path("c.bin").c_str(), false, nullptr, nullptr), 0u);
            const struct {
                MBDFFileBlock::FolderFlush mode;
                std::uint32_t flushes;
            } modes[] = {{MBDFFileBlock::FolderFlush::PerFile, 2},
                         {MBDFFileBlock::FolderFlush::ByCaller, 1},
                         {MBDFFileBlock::FolderFlush::FileAndFolderByCaller, 0}};
            // All modes extract to the same x2/data.bin, so rounds after the first replace an
            // existing file.
            for (const auto& flush : modes) {
                FileAccessor acc;
                ASSERT_EQ(lean.openAt(&acc, lean.begin() + 1), 0u);
                fsw_faultPlan plan;
                // The plan has no step set to fail; it just counts, and limiting it to flushes
                // makes steps the number of flushes that the extraction did.
                plan.kinds = FSW_STEP_FLUSH;
                {
                    FswFaultScope scope(&plan);
                    ASSERT_EQ(toFileBlock(lean, lean.begin() + 1)->extract(path("x2").c_str(), &acc, flush.mode), 0u);
                    // Without fault injection in the build the plan counts nothing, so the count
                    // is compared only when the plan was installed. The content check below runs
                    // either way.
                    if (scope.installed()) {
                        EXPECT_EQ(plan.steps.load(), flush.flushes) << static_cast<int>(flush.mode);
                    }
                }
                EXPECT_EQ(readAll(path("x2/data.bin")), content);
            }
        }
    }
}

// The size noted at setup is 5000, but the file has 5003 bytes when the container is saved. The
// stored size must follow what was really read. The folder block behind it proves this: with a
// stale size in the header, the reader would look for the next block in the wrong place.
TEST_F(FileBlockTest, FileThatGrowsBeforeSaveIsStoredWhole) {
    MBDFFileBlock grow;
    ASSERT_EQ(grow.setup(nullptr, false, base.c_str(), "data.bin", false, 0, 0, 0), 0u);
    EXPECT_EQ(grow.getBodySize(false), content.size());
    MBDFFileBlock folder;
    ASSERT_EQ(folder.setup(nullptr, true, base.c_str(), "dir1", false, 6, 0, 0), 0u);
    Bytes bigger = content;
    bigger.push_back(1);
    bigger.push_back(2);
    bigger.push_back(3);
    writeAll(base + "/data.bin", bigger);
    saveContainer("g.bin", {&grow, &folder});
    MBDF m;
    ASSERT_EQ(m.load(path("g.bin").c_str(), true, nullptr, nullptr), 0u);
    ASSERT_EQ(m.getBlockCount(), 2u);
    EXPECT_EQ(m.getBlock(m.begin())->getBodySize(false), bigger.size());
    EXPECT_EQ(toFileBlock(m, m.begin() + 1)->getRelativePath(), "dir1");
}

TEST_F(FileBlockTest, TruncatedCompressedBodyFailsExtraction) {
    MBDFFileBlock held;
    ASSERT_EQ(held.setup(nullptr, false, base.c_str(), "data.bin", true, 6, 0, 0), 0u);
    saveContainer("t.bin", {&held});
    Bytes file = readAll(path("t.bin"));
    // Cut the stream to half its length: size2 shrinks, the rest of the
    // container moves up.
    const std::uint32_t size1 = be32(file, 72 + 24);
    const std::uint32_t size2 = be32(file, 72 + 28);
    const std::uint32_t cut = size2 / 2;
    const std::size_t bodyStart = 72 + 36 + alignSize(size1);
    Bytes damaged(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(bodyStart + cut));
    // The shortened body is padded again, because the reader expects what follows it at an aligned
    // position. The last 36 bytes of the file are then put back behind it.
    damaged.resize(alignSize(damaged.size()), 0);
    damaged.insert(damaged.end(), file.end() - 36, file.end());
    for (int i = 0; i < 4; ++i) {
        // Writes the new size high byte first: a cut of 260 (0x0104) becomes 0, 0, 1, 4. Without
        // this the container itself would no longer fit together and the load would fail before
        // any extraction.
        damaged[72 + 28 + i] = static_cast<std::uint8_t>(cut >> (24 - 8 * i));
    }
    writeAll(path("t.bin"), damaged);

    for (const bool withBodies : {true, false}) {
        SCOPED_TRACE(withBodies);
        MBDF m;
        // Loading succeeds, since the sizes are consistent; the broken stream is noticed only when
        // it is inflated.
        ASSERT_EQ(m.load(path("t.bin").c_str(), withBodies, nullptr, nullptr), 0u);
        MBDFFileBlock* block = toFileBlock(m, m.begin());
        ASSERT_NE(block, nullptr);
        // writeFile() needs the body in memory, so it is tried only after a load with bodies.
        // extract() reads through the accessor and is tried in both rounds.
        if (withBodies) {
            EXPECT_EQ(block->writeFile(path("tx").c_str()), 0x80000003u);
        }
        FileAccessor acc;
        ASSERT_EQ(m.openAt(&acc, m.begin()), 0u);
        EXPECT_EQ(block->extract(path("ty").c_str(), &acc), 0x80000003u);
    }
}

TEST_F(FileBlockTest, StoredPathsThatEscapeAreRefused) {
    // Covers a climb out of the destination, an absolute path, a climb hidden behind a normal
    // folder name, and a drive letter. The last would be an ordinary relative name on a POSIX
    // system and is refused all the same.
    for (const char* evil : {"../evil.txt", "/tmp/evil.txt", "a/../../evil.txt", "C:/evil.txt"}) {
        SCOPED_TRACE(evil);
        MBDFFileBlock b;
        ASSERT_EQ(b.setup(nullptr, false, base.c_str(), "data.bin", true, 6, 0, 0), 0u);
        // Rewrite the stored path by hand.
        Bytes hd(b.getHeaderData(), b.getHeaderData() + 8);
        const std::size_t n = std::strlen(evil);
        // The first two header bytes hold the path length, high byte first: "../evil.txt" has 11
        // characters and gives 0 and 11. The path can be appended as plain text because the block
        // was set up with an XOR value of 0.
        hd[0] = static_cast<std::uint8_t>(n >> 8);
        hd[1] = static_cast<std::uint8_t>(n);
        hd.insert(hd.end(), evil, evil + n);
        ASSERT_EQ(b.setHeaderData(hd.data(), static_cast<std::uint32_t>(hd.size())), 0u);
        // The block counts as valid with such a path, so the refusal has to come from the
        // extraction itself.
        ASSERT_TRUE(b.isValid());
        EXPECT_EQ(b.writeFile(path("dest").c_str()), 0x80000003u);
        // This is where both climbing paths would land, one level above dest. That dest does not
        // exist either shows that the path is refused before any folder is made.
        EXPECT_FALSE(exists(path("evil.txt").c_str()));
        EXPECT_FALSE(exists(path("dest").c_str()));
    }
}

TEST_F(FileBlockTest, BlockReadWithoutBodyNeverPullsLocalFiles) {
    MBDFFileBlock held;
    ASSERT_EQ(held.setup(nullptr, false, base.c_str(), "data.bin", true, 6, 0, 0), 0u);
    saveContainer("n.bin", {&held});
    const Bytes original = readAll(path("n.bin"));
    MBDF m;
    ASSERT_EQ(m.load(path("n.bin").c_str(), false, nullptr, nullptr), 0u);
    MBDFFileBlock* block = toFileBlock(m, m.begin());
    ASSERT_NE(block, nullptr);
    // A block set up from disk may be written without a held body, by reading its file. A block
    // loaded without its body must not do that: a file of the same name may be there with other
    // content, and it would end up in the container unnoticed.
    EXPECT_FALSE(block->canWriteWithoutBody());
    FileAccessor out;
    ASSERT_EQ(out.open(path("direct.bin").c_str(), kModeCreateTruncate), 0u);
    EXPECT_EQ(block->write(&out), 0x80000006u);
    ASSERT_EQ(out.close(), 0u);
    // The container copies the stored bytes from its own file instead.
    ASSERT_EQ(m.save(path("n2.bin").c_str(), nullptr, nullptr), 0u);
    // Byte-for-byte equality shows that the stored stream was copied as it is, not inflated and
    // compressed again.
    EXPECT_EQ(readAll(path("n2.bin")), original);
    // A copy added to another container has no source: refused, not guessed.
    MBDF other;
    ASSERT_EQ(other.create("FileTest", "QZ", 1, testId(), 16), 0u);
    ASSERT_EQ(other.addBlock<MBDFFileBlock>(MBDF::npos, *block), 0u);
    EXPECT_EQ(other.save(path("n3.bin").c_str(), nullptr, nullptr), 0x80000006u);
    // The refused save must not leave a partial container under the target name.
    EXPECT_FALSE(exists(path("n3.bin").c_str()));
}

namespace {

// Builds the damaged container of TruncatedCompressedBodyFailsExtraction:
// the compressed stream of data.bin cut to half its length.
Bytes cutCompressedStream(const Bytes& file) {
    const std::uint32_t size1 = be32(file, 72 + 24);
    const std::uint32_t size2 = be32(file, 72 + 28);
    const std::uint32_t cut = size2 / 2;
    const std::size_t bodyStart = 72 + 36 + alignSize(size1);
    Bytes damaged(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(bodyStart + cut));
    damaged.resize(alignSize(damaged.size()), 0);
    // This works because the container holds a single block: its body is directly followed by the
    // closing 36 bytes. Any further block in between would be lost.
    damaged.insert(damaged.end(), file.end() - 36, file.end());
    for (int i = 0; i < 4; ++i) {
        damaged[72 + 28 + i] = static_cast<std::uint8_t>(cut >> (24 - 8 * i));
    }
    return damaged;
}

}  // namespace

// Runs four cases, held or streamed and with or without an existing file, on a stream that breaks
// off halfway. The target must end up as it was: the old content intact, or no file at all.
TEST_F(FileBlockTest, FailedExtractionKeepsTheExistingFileAndLeavesNoTemporary) {
    MBDFFileBlock held;
    ASSERT_EQ(held.setup(nullptr, false, base.c_str(), "data.bin", true, 6, 0, 0), 0u);
    saveContainer("t.bin", {&held});
    writeAll(path("t.bin"), cutCompressedStream(readAll(path("t.bin"))));

    for (const bool withBodies : {true, false}) {
        for (const bool existing : {true, false}) {
            SCOPED_TRACE(std::string(withBodies ? "held" : "streamed") + (existing ? ", over a file" : ", new"));
            // Each case gets its own folder (dhe, dhn, dse, dsn), so a leftover from one cannot
            // affect the result of another.
            const std::string dest = path(std::string("d") + (withBodies ? "h" : "s") + (existing ? "e" : "n"));
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dest)));
            if (existing) {
                writeText(dest + "/data.bin", "precious");
            }
            MBDF m;
            ASSERT_EQ(m.load(path("t.bin").c_str(), withBodies, nullptr, nullptr), 0u);
            MBDFFileBlock* block = toFileBlock(m, m.begin());
            ASSERT_NE(block, nullptr);
            if (withBodies) {
                EXPECT_EQ(block->writeFile(dest.c_str()), 0x80000003u);
            } else {
                FileAccessor acc;
                ASSERT_EQ(m.openAt(&acc, m.begin()), 0u);
                EXPECT_EQ(block->extract(dest.c_str(), &acc), 0x80000003u);
            }
            if (existing) {
                EXPECT_EQ(readText(dest + "/data.bin"), "precious");
            } else {
                EXPECT_FALSE(exists((dest + "/data.bin").c_str()));
            }
            // The temporary file would be in the same folder as its target, so looking in dest is
            // enough.
            EXPECT_TRUE(namesEndingWith(dest, ".extracting").empty());
        }
    }
}

TEST_F(FileBlockTest, InflationStopsAtTheCeiling) {
    struct CeilingReset {
        // The ceiling is static and shared by all blocks in the process. A destructor resets it
        // even when an ASSERT leaves the test early; otherwise later tests would run with the
        // small limit.
        ~CeilingReset() { MBDFFileBlock::setInflateCeiling(0); }
    } reset;
    MBDFFileBlock held;
    ASSERT_EQ(held.setup(nullptr, false, base.c_str(), "data.bin", true, 6, 0, 0), 0u);
    saveContainer("c.bin", {&held});
    const std::string dest = path("dest");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dest)));
    writeText(dest + "/data.bin", "precious");

    // One byte too few: the ceiling is 4999 and the file inflates to 5000.
    MBDFFileBlock::setInflateCeiling(content.size() - 1);
    MBDF m;
    ASSERT_EQ(m.load(path("c.bin").c_str(), true, nullptr, nullptr), 0u);
    EXPECT_EQ(toFileBlock(m, m.begin())->writeFile(dest.c_str()), 0x80000003u);
    EXPECT_EQ(readText(dest + "/data.bin"), "precious");
    MBDF lean;
    ASSERT_EQ(lean.load(path("c.bin").c_str(), false, nullptr, nullptr), 0u);
    {
        FileAccessor acc;
        ASSERT_EQ(lean.openAt(&acc, lean.begin()), 0u);
        EXPECT_EQ(toFileBlock(lean, lean.begin())->extract(dest.c_str(), &acc), 0x80000003u);
    }
    EXPECT_EQ(readText(dest + "/data.bin"), "precious");
    EXPECT_TRUE(namesEndingWith(dest, ".extracting").empty());

    // Exactly the file's size fits.
    MBDFFileBlock::setInflateCeiling(content.size());
    // The same loaded block that was refused above now extracts, so the ceiling is consulted at
    // extraction and not fixed when the block is loaded.
    ASSERT_EQ(toFileBlock(m, m.begin())->writeFile(dest.c_str()), 0u);
    EXPECT_EQ(readAll(dest + "/data.bin"), content);
    // Zero does not mean a limit of zero bytes; it brings back the default.
    MBDFFileBlock::setInflateCeiling(0);
    EXPECT_EQ(MBDFFileBlock::getInflateCeiling(), MBDFFileBlock::kDefaultInflateCeiling);
}

// Puts a symbolic link at different places along the destination path, each pointing to a folder
// or file outside it. Extraction must answer 0x80000003, leave the outside folder untouched and
// keep the link, even where the link leads to a perfectly usable folder.
TEST_F(FileBlockTest, ExtractionNeverWritesThroughASymbolicLink) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base + "/sub")));
    writeText(base + "/sub/x.bin", "new content");
    const std::string outside = path("outside");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(outside)));
    writeText(outside + "/target.txt", "keep");

    MBDFFileBlock file;
    ASSERT_EQ(file.setup(nullptr, false, base.c_str(), "sub/x.bin", true, 6, 0, 0), 0u);
    MBDFFileBlock folder;
    ASSERT_EQ(folder.setup(nullptr, true, base.c_str(), "sub", false, 6, 0, 0), 0u);
    MBDFFileBlock deeper;
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base + "/sub/deeper")));
    ASSERT_EQ(deeper.setup(nullptr, true, base.c_str(), "sub/deeper", false, 6, 0, 0), 0u);
    saveContainer("l.bin", {&file});

    struct Row {
        const char* name;
        MBDFFileBlock* block;
        const char* linkAt;      // relative to the destination
        std::string linkTarget;  // absolute
    };
    const Row rows[] = {
        {"file under a linked folder", &file, "sub", outside},
        {"folder that is a link", &folder, "sub", outside},
        {"folder under a linked folder", &deeper, "sub", outside},
        {"file over a link to a file", &file, "sub/x.bin", outside + "/target.txt"},
        {"file over a dangling link", &file, "sub/x.bin", outside + "/missing.txt"},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool streamed : {false, true}) {
            // The container l.bin holds just the file block, so the folder rows have no streamed
            // round.
            if (streamed && row.block != &file) {
                continue;
            }
            SCOPED_TRACE(streamed ? "streamed" : "held");
            const std::string dest = path("dest" + std::to_string(n++));
            const std::string link = dest + "/" + row.linkAt;
            // Everything above the link is made as real folders: for "sub/x.bin" that is dest/sub,
            // for "sub" it is dest itself. The link is then the one unusual part of the path.
            const std::string linkFolder = link.substr(0, link.rfind('/'));
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(linkFolder)));
            // symlink() does not look at its target, so the dangling row can be set up too. The
            // target is absolute, so it means the same wherever the link is placed.
            ASSERT_EQ(::symlink(row.linkTarget.c_str(), link.c_str()), 0);
            if (streamed) {
                MBDF lean;
                ASSERT_EQ(lean.load(path("l.bin").c_str(), false, nullptr, nullptr), 0u);
                FileAccessor acc;
                ASSERT_EQ(lean.openAt(&acc, lean.begin()), 0u);
                EXPECT_EQ(toFileBlock(lean, lean.begin())->extract(dest.c_str(), &acc), 0x80000003u);
            } else {
                EXPECT_EQ(row.block->writeFile(dest.c_str()), 0x80000003u);
            }
            // The outside folder is shared by all rows, so each round looks for every possible
            // trace: an overwritten target.txt, x.bin or deeper made through the linked folder,
            // and missing.txt created through the dangling link.
            EXPECT_EQ(readText(outside + "/target.txt"), "keep");
            EXPECT_FALSE(exists((outside + "/x.bin").c_str()));
            EXPECT_FALSE(exists((outside + "/deeper").c_str()));
            EXPECT_FALSE(exists((outside + "/missing.txt").c_str()));
            char buffer[512] = {};
            // readlink() returns -1 for anything that is not a link, so a positive length proves
            // that the link was neither removed nor replaced by a file or folder.
            EXPECT_GT(::readlink(link.c_str(), buffer, sizeof buffer - 1), 0) << "the link itself stays";
        }
    }
    // Without links the same blocks extract.
    ASSERT_EQ(folder.writeFile(path("clean").c_str()), 0u);
    // The folder block has already created sub here, so this also shows that a real existing
    // folder on the way is accepted.
    ASSERT_EQ(file.writeFile(path("clean").c_str()), 0u);
    EXPECT_EQ(readText(path("clean/sub/x.bin")), "new content");
}
