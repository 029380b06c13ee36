// Files whose memory images declare more collection elements than they hold
// (found by fuzzing the drop onto the editor and the manager's file cells;
// kept as those targets' seeds): the item information of each declares an
// array of billions of elements in a few bytes. Every reader answers at once
// - the drop's check, the manager's header read of a library file and of a
// scene file, the open of the item - and refuses the file, as it refused it
// once the range check had walked every declared element (minutes each).

#include "scenes_test_support.h"

#include "mmsf_BankFileCheck.h"
#include "mmsf_LibraryItem.h"
#include "mmsf_LibraryItemImplForQZ.h"
#include "mmsf_SceneItem.h"

#include <QDir>
#include <QFile>

#include <string>

namespace {

using scenetest::SceneMemory;

struct CptFixture {
    const char* file;  // below the source tree
    const char* what;
};

const CptFixture kCptFixtures[] = {
    {"app/editor/DragDrop/fuzz/corpus/preset-info-count-past-image-6476-bytes.bin",
     "a library file whose item information declares 4261412865 elements of 4 bytes in 231"},
    {"app/editor/LibSceneManager/fuzz/corpus/scene-info-count-past-image-181052-bytes.bin",
     "a scene file whose information declares 385875969 fading elements of 1 byte in 106"},
    {"app/editor/LibSceneManager/fuzz/corpus/scene-info-count-past-image-shifted-mixing-bytes-181052-bytes.bin",
     "the same scene file, some mixing bytes shifted"},
};

// The QZ6 memory, published as the console's fields (the readers open their
// files through the registered fields).
class CountsPastTheImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(0u, memory.loadResult);
        MMSFUNC::installLibraryRulesForQZ();
        MMS::Field* table[18] = {};
        for (std::uint32_t row : SceneMemory::kRows) {
            table[row] = memory.field(row);
        }
        MMSFUNC::FieldCollectionForQZ::registerFields(table, 18);
    }
    void TearDown() override { MMSFUNC::FieldCollectionForQZ::registerFields(nullptr, 0); }

    // The fixture copied into the test's folder as name.
    bool place(const CptFixture& fixture, const char* name) const
    {
        const QString to = dir.filePath(QString::fromLatin1(name));
        (void)QFile::remove(to);
        return QFile::copy(QString::fromStdString(zvSourceDir() + "/" + fixture.file), to) &&
               QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    }

    SceneMemory memory;
    QTemporaryDir dir;
};

TEST_F(CountsPastTheImage, EveryReaderRefusesTheFileAtOnce)
{
    const std::string folder = dir.path().toStdString();
    for (const CptFixture& fixture : kCptFixtures) {
        SCOPED_TRACE(fixture.what);
        ASSERT_TRUE(place(fixture, "dropped.qzp"));
        ASSERT_TRUE(place(fixture, "dropped.qzs"));
        // The drop's check.
        EXPECT_FALSE(MMSFUNC::opensAsBankFile(MMSFUNC::BankFileKind::Library, folder, "dropped.qzp"));
        EXPECT_FALSE(MMSFUNC::opensAsBankFile(MMSFUNC::BankFileKind::Scene, folder, "dropped.qzs"));
        // The manager's header reads (and the lists' opens).
        MMSFUNC::FieldCollectionForQZ fields;
        MMSFUNC::LibraryItem library;
        ASSERT_EQ(0u, library.create(&fields, folder.c_str()));
        EXPECT_TRUE(hlib_failed(library.open("dropped.qzp", false)));
        MMSFUNC::SceneItem scene;
        ASSERT_EQ(0u, scene.create(&fields, folder.c_str()));
        EXPECT_TRUE(hlib_failed(scene.open("", "dropped.qzs", false)));
    }
}

}  // namespace
