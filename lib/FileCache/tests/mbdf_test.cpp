/*
 * Checks the block container format of MBDF, in part against files built byte by byte, so that
 * reader and writer aren't merely tested against each other. putBlock, topBlock and endBlock
 * assemble a 72-byte top block, data blocks and a 36-byte end block; tests write these to a
 * temporary folder, load them and compare codes, offsets or the bytes of a new save. Other tests
 * start from create and addBlock. Failed loads and aborted saves are held to one rule: the
 * container and the files stay as they were.
 */
#include "fcache_MBDF.h"

#include "fcache_BinaryAccessor.h"
#include "fcache_FileAccessor.h"
#include "fcache_MBDFFileBlock.h"
#include "fcache_test_util.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace FILECACHE;
using namespace fcache_test;

namespace {

// Byte builder of container files.
void putBlock(Bytes* out, const std::string& name, std::uint32_t size1, std::uint32_t size2, std::uint32_t reserved,
              const Bytes& headerData, const Bytes& body) {
    // The block header has 36 bytes: 24 for the name, filled up with zeros, then size1, size2 and
    // reserved with 4 bytes each. The sizes are written as given, not taken from headerData and
    // body, so a caller can declare sizes that don't match the bytes that follow.
    Bytes h(36, 0);
    std::memcpy(h.data(), name.data(), name.size() < 24 ? name.size() : 24);
    for (int i = 0; i < 4; ++i) {
        // Big-endian: i = 0 stores the top byte first, so 0xDEADBEEF becomes DE AD BE EF.
        h[24 + i] = static_cast<std::uint8_t>(size1 >> (24 - 8 * i));
        h[28 + i] = static_cast<std::uint8_t>(size2 >> (24 - 8 * i));
        h[32 + i] = static_cast<std::uint8_t>(reserved >> (24 - 8 * i));
    }
    out->insert(out->end(), h.begin(), h.end());
    Bytes hd = headerData;
    // Header data and body are each padded with zeros to a multiple of 4, while the declared size
    // stays unpadded: 5 bytes take up 8 in the file.
    hd.resize(alignSize(hd.size()), 0);
    out->insert(out->end(), hd.begin(), hd.end());
    Bytes b = body;
    b.resize(alignSize(b.size()), 0);
    out->insert(out->end(), b.begin(), b.end());
}

Bytes topBlock(const std::string& type = "Test") {
    Bytes out;
    // The family starts at byte 0, the big-endian version 0x56010000 at byte 16 and the 16-byte id
    // at byte 20. Behind the block header these are file offsets 36, 52 and 56.
    Bytes hd(36, 0);
    hd[0] = 'Q';
    hd[1] = 'Z';
    hd[16] = 0x56;
    hd[17] = 1;
    for (int i = 0; i < 16; ++i) {
        hd[20 + i] = static_cast<std::uint8_t>(i + 1);
    }
    // The fixed part has 12 characters, which leaves 12 of the 24-byte name field for the type.
    std::string name = "#HALVEX MBDF" + type;
    putBlock(&out, name, 36, 0, 0, hd, {});
    return out;
}

Bytes endBlock() {
    Bytes out;
    putBlock(&out, "#END", 0, 0, 0, {}, {});
    return out;
}

class MbdfTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(MbdfTest, EmptyContainerLayoutIs108Bytes) {
    MBDF m;
    EXPECT_FALSE(m.isValid());
    ASSERT_EQ(m.create("Backup", "QZ", 0x56010000u, testId(), 16), 0u);
    EXPECT_TRUE(m.isValid());
    // Without data blocks the first position lies right behind the top block, at 36 + 36. The end
    // block adds 36, which gives the 108 bytes below.
    EXPECT_EQ(m.getOffset(m.begin()), 72u);
    ASSERT_EQ(m.save(path("e.bup").c_str(), nullptr, nullptr), 0u);
    const Bytes b = readAll(path("e.bup"));
    ASSERT_EQ(b.size(), 108u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), 18), "#HALVEX MBDFBackup");
    EXPECT_EQ(b[18], 0);
    EXPECT_EQ(be32(b, 24), 36u);
    EXPECT_EQ(be32(b, 28), 0u);
    EXPECT_EQ(be32(b, 32), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 36), 2), "QZ");
    EXPECT_EQ(be32(b, 52), 0x56010000u);
    EXPECT_EQ(std::memcmp(b.data() + 56, testId(), 16), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 72), 4), "#END");
    for (std::size_t i = 76; i < 108; ++i) {
        ASSERT_EQ(b[i], 0) << i;
    }
    // No temporary file stays behind.
    EXPECT_FALSE(exists(path("e.bup.saving").c_str()));

    MBDF back;
    ASSERT_EQ(back.load(path("e.bup").c_str(), true, nullptr, nullptr), 0u);
    EXPECT_TRUE(back.isType("Backup"));
    EXPECT_TRUE(back.isFamily("QZ"));
    EXPECT_EQ(back.getVersion(), 0x56010000u);
    EXPECT_EQ(std::memcmp(back.getId(), testId(), 16), 0);
}

TEST_F(MbdfTest, TopBlockSetupChecksAndFullSubName) {
    MBDFTopBlock top;
    EXPECT_EQ(top.setup("T", "QZ", 1, nullptr, 16), 0x80000001u);
    EXPECT_EQ(top.setup("T", "QZ", 1, testId(), 17), 0x80000001u);
    EXPECT_EQ(top.setup("T", "QZ", 1, testId(), 0), 0x80000001u);
    EXPECT_FALSE(top.isValid());
    ASSERT_EQ(top.setup("ABCDEFGHIJKLMN", "QZ", 1, testId(), 3), 0u);
    EXPECT_EQ(top.getKind(), "#HALVEX MBDF");
    // The type has 14 characters and is cut to the 12 that fit behind the kind.
    EXPECT_EQ(top.getSubName(), "ABCDEFGHIJKL");
    // Three id bytes were given, so the fourth has to be zero and not the next byte of testId().
    EXPECT_EQ(top.getId()[3], 0);
}

TEST_F(MbdfTest, UnknownBlockRoundTripsByteForByte) {
    Bytes file = topBlock();
    // The name fills all 24 bytes and has no terminator, the sizes 5 and 7 need padding and the
    // reserved value isn't zero. A save must keep all of this for a kind it doesn't know.
    putBlock(&file, "CUSTOM-KIND-1234567890XY", 5, 7, 0xDEADBEEF, {1, 2, 3, 4, 5}, {9, 8, 7, 6, 5, 4, 3});
    putBlock(&file, "#OTHER", 0, 3, 7, {}, {0xAA, 0xBB, 0xCC});
    const Bytes end = endBlock();
    file.insert(file.end(), end.begin(), end.end());
    writeAll(path("in.bin"), file);

    // Without bodies in memory the save has to copy them from the file, and the output must be the
    // same either way.
    for (const bool withBodies : {true, false}) {
        SCOPED_TRACE(withBodies);
        MBDF m;
        ASSERT_EQ(m.load(path("in.bin").c_str(), withBodies, nullptr, nullptr), 0u);
        ASSERT_EQ(m.getBlockCount(), 2u);
        EXPECT_EQ(m.getBlock(m.begin())->getKindLength(), 24);
        EXPECT_EQ(m.getBlock(m.begin())->getReserved(), 0xDEADBEEFu);
        EXPECT_EQ(m.getBlock(m.begin())->hasBody(), withBodies);
        ASSERT_EQ(m.save(path("out.bin").c_str(), nullptr, nullptr), 0u);
        EXPECT_EQ(readAll(path("out.bin")), file);
        // Saving over the file it was loaded from keeps the bytes too.
        ASSERT_EQ(m.save(path("out.bin").c_str(), nullptr, nullptr), 0u);
        EXPECT_EQ(readAll(path("out.bin")), file);
    }
}

TEST_F(MbdfTest, ProgressTextsOnLoadAndSave) {
    MBDF m;
    ASSERT_EQ(m.create("Test", "QZ", 1, testId(), 16), 0u);
    MBDFAbstractBlock generic;
    generic.setKind("#DATA");
    ASSERT_EQ(generic.setBody("abc", 3), 0u);
    ASSERT_EQ(m.addBlock<MBDFAbstractBlock>(MBDF::npos, generic), 0u);

    RecordingObserver save;
    ASSERT_EQ(m.save(path("p.bin").c_str(), nullptr, &save), 0u);
    ASSERT_EQ(save.progress.size(), 4u);
    const char* saveTexts[] = {"Writing top block...", "Writing data blocks...", "Writing end block...", "Finshed."};
    // Save counts blocks, not bytes: top, one data block and end make a total of 3.
    const std::uint32_t saveCurrent[] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(save.progress[i].text, saveTexts[i]);
        EXPECT_EQ(save.progress[i].direction, 1);
        EXPECT_EQ(save.progress[i].current, saveCurrent[i]);
        EXPECT_EQ(save.progress[i].total, 3u);
        EXPECT_EQ(save.progress[i].finished, i == 3);
    }

    RecordingObserver load;
    MBDF back;
    ASSERT_EQ(back.load(path("p.bin").c_str(), true, nullptr, &load), 0u);
    // The data-block report also precedes the look at the end block.
    ASSERT_EQ(load.progress.size(), 5u);
    const char* loadTexts[] = {"Reading top block...", "Reading data blocks...", "Reading data blocks...",
                               "Reading end block...", "Finished."};
    // Load counts bytes: 72 for the top block, 36 + 4 for the data block, whose 3 body bytes are
    // padded to 4, and 36 for the end block, 148 in all.
    const std::uint32_t loadCurrent[] = {0, 72, 112, 112, 148};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(load.progress[i].text, loadTexts[i]);
        EXPECT_EQ(load.progress[i].direction, 0);
        EXPECT_EQ(load.progress[i].current, loadCurrent[i]);
        EXPECT_EQ(load.progress[i].total, 148u);
        EXPECT_EQ(load.progress[i].finished, i == 4);
    }
    EXPECT_TRUE(load.errors.empty());
}

TEST_F(MbdfTest, AddBlockPositionsAndOffsets) {
    MBDF m;
    ASSERT_EQ(m.create("Test", "QZ", 1, testId(), 16), 0u);
    MBDFAbstractBlock a;
    a.setKind("#A");
    MBDFAbstractBlock b;
    b.setKind("#B");
    ASSERT_EQ(b.setHeaderData("12345", 5), 0u);
    ASSERT_EQ(m.addBlock<MBDFAbstractBlock>(MBDF::npos, a), 0u);
    ASSERT_EQ(m.addBlock<MBDFAbstractBlock>(0, b), 0u);
    EXPECT_EQ(m.getBlock(m.begin())->getKind(), "#B");
    // #B was inserted in front and takes 44 bytes, its 5 bytes of header data padded to 8. #A
    // therefore starts at 116 and the blocks end at 152.
    EXPECT_EQ(m.getOffset(m.begin() + 1), 72u + 36u + 8u);
    EXPECT_EQ(m.getOffset(m.end()), 72u + 44u + 36u);
    EXPECT_EQ(b.getHeaderDataSize(false), 5u);  // the caller's block is unchanged
    // The end position answers a null block object, not a null pointer, so isNull can be called on
    // it.
    EXPECT_TRUE(m.getBlock(m.end())->isNull());
    EXPECT_EQ(m.releaseBody(m.end()), 0x80000000u);
}

TEST_F(MbdfTest, SizeLimitAppliesOnlyToBodiesRead) {
    Bytes file = topBlock();
    // Header data and body add up to 0xA00001 bytes, one more than 10 MiB, while the body alone
    // stays below that.
    Bytes body(0xA00001 - 4, 0x11);
    putBlock(&file, "#BIG", 4, static_cast<std::uint32_t>(body.size()), 0, {1, 2, 3, 4}, body);
    const Bytes end = endBlock();
    file.insert(file.end(), end.begin(), end.end());
    writeAll(path("big.bin"), file);
    MBDF m;
    EXPECT_EQ(m.load(path("big.bin").c_str(), true, nullptr, nullptr), 0x80000003u);
    ASSERT_EQ(m.load(path("big.bin").c_str(), false, nullptr, nullptr), 0u);
    EXPECT_EQ(m.getBlockCount(), 1u);
    // The body can still be copied from the file when saving.
    ASSERT_EQ(m.save(path("big2.bin").c_str(), nullptr, nullptr), 0u);
    EXPECT_EQ(readAll(path("big2.bin")), file);
}

TEST_F(MbdfTest, BytesAfterEndAreIgnored) {
    Bytes file = topBlock();
    const Bytes end = endBlock();
    file.insert(file.end(), end.begin(), end.end());
    file.push_back(0x55);
    file.push_back(0x66);
    writeAll(path("tail.bin"), file);
    MBDF m;
    RecordingObserver obs;
    ASSERT_EQ(m.load(path("tail.bin").c_str(), true, nullptr, &obs), 0u);
    EXPECT_EQ(obs.progress.back().current, obs.progress.back().total);
    EXPECT_EQ(obs.progress.back().text, "Finished.");
}

TEST_F(MbdfTest, LoadBodyAndReleaseBody) {
    Bytes file = topBlock();
    putBlock(&file, "#X", 0, 6, 0, {}, {'h', 'e', 'l', 'l', 'o', '!'});
    const Bytes end = endBlock();
    file.insert(file.end(), end.begin(), end.end());
    writeAll(path("b.bin"), file);
    MBDF m;
    ASSERT_EQ(m.load(path("b.bin").c_str(), false, nullptr, nullptr), 0u);
    MBDFAbstractBlock* block = m.getBlock(m.begin());
    EXPECT_FALSE(block->hasBody());
    ASSERT_EQ(m.loadBody(m.begin(), nullptr), 0u);
    ASSERT_TRUE(block->hasBody());
    EXPECT_EQ(std::memcmp(block->getBody(), "hello!", 6), 0);
    ASSERT_EQ(m.releaseBody(m.begin()), 0u);
    EXPECT_FALSE(block->hasBody());
    EXPECT_EQ(m.loadBody(m.end(), nullptr), 0x80000003u);

    // The file changed under the container: the stored block differs.
    Bytes changed = file;
    // This is the last byte of size2 in the first data block, so the declared body size goes from
    // 6 to 5. Both pad to 8 and the layout stays the same, so loadBody has to compare the stored
    // header with the loaded one to notice.
    changed[72 + 31] = 5;
    writeAll(path("b.bin"), changed);
    EXPECT_EQ(m.loadBody(m.begin(), nullptr), 0x80000003u);
    EXPECT_FALSE(block->hasBody());
}

TEST_F(MbdfTest, MissingFileLeavesContainerAndReportsError) {
    MBDF m;
    ASSERT_EQ(m.create("Test", "QZ", 1, testId(), 16), 0u);
    MBDFAbstractBlock a;
    a.setKind("#A");
    ASSERT_EQ(m.addBlock<MBDFAbstractBlock>(MBDF::npos, a), 0u);
    RecordingObserver obs;
    EXPECT_EQ(m.load(path("nope.bin").c_str(), true, nullptr, &obs), 0x80000004u);
    ASSERT_EQ(obs.errors.size(), 1u);
    EXPECT_EQ(obs.errors[0], std::make_pair(0, 0x80000004u));
    EXPECT_EQ(m.getBlockCount(), 1u);
    EXPECT_TRUE(m.isValid());
    EXPECT_EQ(m.load(nullptr, true, nullptr, nullptr), 0x80000000u);
}

TEST_F(MbdfTest, AbortLeavesPreviousFileAndContainer) {
    MBDF m;
    ASSERT_EQ(m.create("Test", "QZ", 1, testId(), 16), 0u);
    ASSERT_EQ(m.save(path("a.bin").c_str(), nullptr, nullptr), 0u);
    const Bytes before = readAll(path("a.bin"));

    // The new block makes memory and file differ. A save that ran in spite of the abort would
    // change a.bin, and a load would bring the block count down to 0.
    MBDFAbstractBlock a;
    a.setKind("#A");
    ASSERT_EQ(m.addBlock<MBDFAbstractBlock>(MBDF::npos, a), 0u);
    AbortFlag abort{1};
    RecordingObserver obs;
    EXPECT_EQ(m.save(path("a.bin").c_str(), &abort, &obs), 0x80000007u);
    EXPECT_EQ(readAll(path("a.bin")), before);
    EXPECT_FALSE(exists(path("a.bin.saving").c_str()));
    ASSERT_EQ(obs.progress.size(), 1u);
    EXPECT_EQ(obs.progress[0].text, "Aborted.");
    EXPECT_TRUE(obs.progress[0].finished);
    // An aborted run reports itself finished with current below total, and it doesn't count as an
    // error.
    EXPECT_LT(obs.progress[0].current, obs.progress[0].total);
    EXPECT_TRUE(obs.errors.empty());

    RecordingObserver loadObs;
    EXPECT_EQ(m.load(path("a.bin").c_str(), true, &abort, &loadObs), 0x80000007u);
    EXPECT_EQ(m.getBlockCount(), 1u);  // unchanged
    ASSERT_EQ(loadObs.progress.size(), 1u);
    EXPECT_EQ(loadObs.progress[0].text, "Aborted.");
}

TEST_F(MbdfTest, ReadFromBufferNeverReadsPastTheBuffer) {
    Bytes good;
    putBlock(&good, "#X", 3, 5, 0, {1, 2, 3}, {4, 5, 6, 7, 8});
    MBDFAbstractBlock block;
    std::size_t consumed = 0;
    ASSERT_EQ(block.readFromBuffer(good.data(), good.size(), &consumed), 0u);
    // The padding is counted too: 36 + 4 + 8 = 48.
    EXPECT_EQ(consumed, good.size());
    EXPECT_EQ(block.readFromBuffer(nullptr, 4, &consumed), 0x80000001u);

    struct Row {
        const char* name;
        std::uint32_t size1;
        std::uint32_t size2;
        std::size_t length;
    };
    // 48 bytes leave 12 behind the header, one too few for a size of 13. The large sizes would
    // seem to fit in 32-bit sums: 0xFFFFFFFD and 0xFFFFFFFF pad to 0, and twice 0xFFFFFFFC plus 36
    // gives 28.
    const Row rows[] = {
        {"short header", 3, 5, 20},
        {"size1 wraps", 0xFFFFFFFDu, 0, 48},
        {"size2 wraps", 0, 0xFFFFFFFFu, 48},
        {"size2 beyond", 0, 13, 48},
        {"both near 4 GiB", 0xFFFFFFFCu, 0xFFFFFFFCu, 48},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes b;
        putBlock(&b, "#X", row.size1, row.size2, 0, {}, {});
        b.resize(row.length, 0);
        EXPECT_EQ(block.readFromBuffer(b.data(), b.size(), &consumed), 0x80000003u);
        // The block held valid content before the first row, so a failed read has to drop it.
        EXPECT_FALSE(block.isValid());
    }
}

namespace {

struct DamagedRow {
    std::string name;
    Bytes bytes;
    HResult expected;
};

std::vector<DamagedRow> damagedContainers() {
    std::vector<DamagedRow> rows;
    Bytes data;
    // This block has 36 + 8 + 12 = 56 bytes, so in the good file it ends at 128 and the end block
    // at 164.
    putBlock(&data, "#DATA", 5, 9, 0, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    Bytes good = topBlock();
    good.insert(good.end(), data.begin(), data.end());
    const Bytes end = endBlock();
    good.insert(good.end(), end.begin(), end.end());

    // Truncated at every block boundary and inside every block.
    for (std::size_t cut : {std::size_t(0), std::size_t(10), std::size_t(36), std::size_t(71), std::size_t(72),
                            std::size_t(100), std::size_t(108), std::size_t(120), std::size_t(72 + data.size()),
                            std::size_t(72 + data.size() + 20)}) {
        // A cut at 0 gives an empty file, 36 a top header without its data, 100 ends inside the
        // data block's header and 120 inside its body, 128 lacks the end block and 148 has a part
        // of it.
        rows.push_back({"truncated at " + std::to_string(cut), Bytes(good.begin(), good.begin() + cut), 0x80000003u});
    }
    {
        Bytes b = topBlock();
        // The end block comes right after this header. With the padded size wrapped to 0, a reader
        // would find #END there and take the file for a good one.
        putBlock(&b, "#DATA", 0, 0xFFFFFFFFu, 0, {}, {});
        b.insert(b.end(), end.begin(), end.end());
        rows.push_back({"size2 wraps to 0 when aligned", b, 0x80000003u});
    }
    {
        Bytes b = topBlock();
        putBlock(&b, "#DATA", 0xFFFFFFFDu, 0, 0, {}, {});
        b.insert(b.end(), end.begin(), end.end());
        rows.push_back({"size1 wraps", b, 0x80000003u});
    }
    {
        Bytes b = topBlock();
        // As a signed 32-bit offset this size is negative and would move a reader back in the file
        // instead of past its end.
        putBlock(&b, "#DATA", 0, 0x80000000u, 0, {}, {});
        b.insert(b.end(), end.begin(), end.end());
        rows.push_back({"negative 32-bit skip", b, 0x80000003u});
    }
    {
        // (sizes a reader never takes, as a damaged file declares them)
        Bytes b = topBlock();
        putBlock(&b, "#DATA", 0xA00001u, 0, 0, {}, {});
        b.insert(b.end(), end.begin(), end.end());
        rows.push_back({"header data over the read limit", b, 0x80000003u});
        Bytes c = topBlock();
        // Each size fits a signed 32-bit number, but both plus the 36 bytes of the header give
        // 0x100000004, which is 4 in 32 bits.
        putBlock(&c, "#DATA", 0x7FFFFFF0u, 0x7FFFFFF0u, 0, {}, {});
        c.insert(c.end(), end.begin(), end.end());
        rows.push_back({"header data and body over the read limit", c, 0x80000003u});
    }
    {
        Bytes b = good;
        b[0] = 'X';
        rows.push_back({"bad magic", b, 0x80000003u});
    }
    {
        Bytes b = good;
        b[72] = 0;
        rows.push_back({"data block with empty name", b, 0x80000003u});
    }
    {
        Bytes b = topBlock();
        b.insert(b.end(), data.begin(), data.end());
        rows.push_back({"missing end", b, 0x80000003u});
    }
    {
        Bytes b = topBlock();
        putBlock(&b, "#END", 4, 0, 0, {0, 0, 0, 0}, {});
        rows.push_back({"end block with header data", b, 0x80000003u});
    }
    {
        Bytes b = topBlock();
        b[27] = 8;  // size1 8: top block header data too short
        // 8 of the 36 bytes of header data stay, which agrees with the new size1, and the end
        // block follows directly. The row has to fail because version and id are missing, not
        // because sizes and bytes disagree.
        b.erase(b.begin() + 36 + 8, b.begin() + 72);
        b.insert(b.end(), end.begin(), end.end());
        rows.push_back({"top block too short", b, 0x80000003u});
    }
    {
        Bytes b = topBlock();
        Bytes hd = {0, 40, 0, 0, 0, 0, 0, 0, 'a', 'b'};  // path length 40 in 10 bytes
        putBlock(&b, "#FILE", static_cast<std::uint32_t>(hd.size()), 0, 0, hd, {});
        b.insert(b.end(), end.begin(), end.end());
        rows.push_back({"#FILE path longer than its header data", b, 0x80000003u});
    }
    return rows;
}

}  // namespace

// Every damaged container is refused with its code, leaves the container
// and the files as they were, and costs no debug break.
TEST_F(MbdfTest, DamagedContainersFailWithoutChangingAnything) {
    // The #FILE row needs the registered type, whose reader knows about the path. A block of
    // unknown kind is loaded without a look into its header data.
    ASSERT_EQ(MBDFFileBlock::registerFactory(), 0u);
    MBDF m;
    ASSERT_EQ(m.create("Keep", "QZ", 7, testId(), 16), 0u);
    MBDFAbstractBlock a;
    a.setKind("#KEEP");
    ASSERT_EQ(a.setBody("xyz", 3), 0u);
    ASSERT_EQ(m.addBlock<MBDFAbstractBlock>(MBDF::npos, a), 0u);
    // This save also gives the container its path, which the failed loads below must not change.
    ASSERT_EQ(m.save(path("keep.bin").c_str(), nullptr, nullptr), 0u);
    const Bytes kept = readAll(path("keep.bin"));

    for (const auto& row : damagedContainers()) {
        SCOPED_TRACE(row.name);
        const std::string p = path("damaged.bin");
        writeAll(p, row.bytes);
        // Without bodies the reader skips over them, so bad sizes have to be caught on that way as
        // well.
        for (const bool withBodies : {true, false}) {
            RecordingObserver obs;
            // A damaged file is an error its reader answers, no debug break.
            DebugOutputCapture output;
            EXPECT_EQ(m.load(p.c_str(), withBodies, nullptr, &obs), row.expected);
            EXPECT_EQ(output.text().find("H_DBGBRK"), std::string::npos) << output.text();
            EXPECT_EQ(obs.errors.size(), 1u);
            EXPECT_EQ(readAll(p), row.bytes);
            EXPECT_TRUE(m.isType("Keep"));
            ASSERT_EQ(m.getBlockCount(), 1u);
            EXPECT_EQ(m.getBlock(m.begin())->getKind(), "#KEEP");
            EXPECT_EQ(m.getPath(), path("keep.bin"));
        }
    }
    EXPECT_EQ(readAll(path("keep.bin")), kept);
}
