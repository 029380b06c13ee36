/*
 * Runs FileAccessor against real temporary folders: setting up the root, the open, read, close and
 * remove cycle on a handle, and the refusal of unfit names. An accessor needs a successful
 * initialize before open works. Every test builds its own accessors, so no handle state carries
 * over.
 */
#include "comctrl_FileAccessor.h"

#include "comctrl_test_util.h"

#include <gtest/gtest.h>

using namespace ComControl;

TEST(FileAccessor, InitializeChecksRoot)
{
  FileAccessor a;
  // The limit of 256 covers root, separator, name and terminator: 253 + 1 + 1 + 1 just fits a
  // one-character name, 254 leaves no room for it.
  EXPECT_EQ(a.initialize(1, std::string(254, 'r').c_str(), 256, '/'), 0x80000002u);
  EXPECT_EQ(a.initialize(1, std::string(253, 'r').c_str(), 256, '/'), 0u);
  EXPECT_EQ(a.initialize(1, "x", 256, '/'), 0x80000003u);
  FileAccessor b;
  EXPECT_EQ(b.initialize(1, nullptr, 256, '/'), 0x80000002u);
  EXPECT_EQ(b.open(0, "x", 1), 0x80000003u);
}

TEST(FileAccessor, OpenReadRemove)
{
  ComCoreTempDir dir;
  dir.write("Scene01.qzs", "abc");
  FileAccessor a;
  ASSERT_EQ(a.initialize(1, dir.path().c_str(), 256, '/'), 0u);
  ASSERT_EQ(a.open(0, "Scene01.qzs", 0x211), 0u);
  EXPECT_EQ(a.open(0, "Scene01.qzs", 0x11), 0x80000004u);
  EXPECT_EQ(a.isOpen(0), 1u);
  char buf[8];
  std::uint32_t n = 0;
  EXPECT_EQ(a.read(0, buf, &n, sizeof buf), 0u);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(a.read(0, buf, &n, sizeof buf), 1u);
  EXPECT_EQ(n, 0u);
  // The accessor was initialized with one handle, so 0 is the only valid index.
  EXPECT_EQ(a.read(1, buf, &n, sizeof buf), 0x80000002u);
  EXPECT_EQ(a.close(0), 0u);
  EXPECT_EQ(a.close(0), 0x80000004u);
  EXPECT_EQ(a.remove(0, "Scene01.qzs"), 0u);
  EXPECT_FALSE(dir.exists("Scene01.qzs"));
}

// Names come from the peer: anything but a plain name in the folder is
// refused before the disk is touched.
TEST(FileAccessor, UnsafeAndOverlongNamesRefused)
{
  ComCoreTempDir dir;
  const std::string inner = dir.path() + "/inner";
  std::filesystem::create_directory(inner);
  dir.write("victim", "keep");
  FileAccessor a;
  ASSERT_EQ(a.initialize(1, inner.c_str(), 64, '/'), 0u);
  // The 2 is for separator and terminator: an inner path of 40 characters gives 22, and 40 + 1 +
  // 22 + 1 = 64.
  const std::string room(64 - inner.size() - 2, 'n');
  for (const std::string& name : {std::string("../victim"), std::string("/etc/passwd"), std::string(".."),
                                  std::string("a/b"), std::string("a\\b"), std::string("C:x"), std::string(""),
                                  room + "x"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(a.open(0, name.c_str(), 0x62), 0x80000002u);
    EXPECT_EQ(a.remove(0, name.c_str()), 0x80000002u);
    EXPECT_EQ(a.move(0, "x", name.c_str()), 0x80000002u);
  }
  EXPECT_EQ(dir.read("victim"), "keep");
  EXPECT_EQ(a.open(0, room.c_str(), 0x62), 0u);  // exactly fits
  EXPECT_EQ(a.close(0), 0u);
}
