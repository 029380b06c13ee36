// The bytes a container of "#FILE" blocks is saved as stay the same from
// one version of the code to the next: a fixed set of files (sizes around
// every chunk boundary, compressible and noisy content, stored and deflated
// at several levels, with and without the XOR byte, read in advance and
// streamed from disk) must give the recorded digest. A change of this digest
// is a change of the project file format.
#include "fcache_MBDF.h"
#include "fcache_MBDFFileBlock.h"
#include "fcache_test_util.h"
#include "hlib_md5.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdio>
#include <string>

using namespace FILECACHE;
using namespace fcache_test;

namespace {

Bytes stabilityContent(std::size_t size, std::uint32_t seed)
{
    Bytes out(size);
    std::uint32_t x = seed;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // Runs of table-like records with some noise in between.
        out[i] = (i / 4096) % 2 == 0 ? static_cast<std::uint8_t>((i % 16) * 3 + (i / 512) % 7)
                                     : static_cast<std::uint8_t>(x >> 24);
    }
    return out;
}

std::string stabilityDigest(const Bytes& bytes)
{
    HMD5Context ctx;
    hlib_md5Init(&ctx);
    hlib_md5Update(&ctx, bytes.data(), bytes.size());
    std::uint8_t digest[16];
    hlib_md5Final(digest, &ctx);
    std::string text;
    char hex[3];
    for (std::uint8_t b : digest) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        text += hex;
    }
    return text;
}

}  // namespace

TEST(FormatStability, FileBlockContainerBytesAreUnchanged)
{
    ASSERT_EQ(MBDFFileBlock::registerFactory(), 0u);
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/src";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base)));
    const std::size_t sizes[] = {0, 1, 1023, 1024, 1025, 4096, 65535, 65536, 70001, 300000};
    MBDF m;
    ASSERT_EQ(m.create("ProjectFile", "QZ", 0x56010000u, testId(), 16), 0u);
    int n = 0;
    for (std::size_t size : sizes) {
        for (int level : {0, 1, 6, 10}) {
            for (std::uint8_t xorByte : {std::uint8_t{0}, std::uint8_t{0x5A}}) {
                for (bool loadBody : {false, true}) {
                    const std::string name = "f" + std::to_string(n++) + ".bin";
                    writeAll(base + "/" + name, stabilityContent(size, static_cast<std::uint32_t>(n)));
                    MBDFFileBlock block;
                    ASSERT_EQ(block.setup("Data", false, base.c_str(), name.c_str(), loadBody, level, xorByte, 0),
                              0u);
                    ASSERT_EQ(m.addBlock<MBDFFileBlock>(MBDF::npos, block), 0u);
                }
            }
        }
    }
    const std::string path = dir.path().toStdString() + "/stable.qzf";
    ASSERT_EQ(m.save(path.c_str(), nullptr, nullptr), 0u);
    const Bytes saved = readAll(path);
    EXPECT_EQ(saved.size(), 5058120u);
    EXPECT_EQ(stabilityDigest(saved), "abb389f644bc475aa9c623df6f6fba70");
}
