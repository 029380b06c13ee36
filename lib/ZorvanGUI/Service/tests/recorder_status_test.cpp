// The recorder status manager: the play list, current song and transport of
// the recorder list as the Status field shows them, with names cut to fit
// their song slots on a character boundary.
#include "recorder_test_support.h"

#include "Service/RecorderStatusManager.h"

#include <gtest/gtest.h>

namespace {

using RecorderTest::RecorderFixture;
using ZORVAN::RecorderItemCacheList;
using ZORVAN::RecorderStatusManager;

// Reads single song slots back from the Status field, so the tests check what was published and
// not the list's own rows.
class RecorderStatusTest : public RecorderFixture {
protected:
    // The third index picks the song slot. The column is the last part of the path, for example
    // FileName.
    std::string song(const char* column, std::uint32_t i)
    {
        const std::string path = std::string("Recorder/PlayList/Song/") + column;
        return statusText(path.c_str(), {0, 0, i, 0});
    }
    std::int64_t songNumber(const char* column, std::uint32_t i)
    {
        const std::string path = std::string("Recorder/PlayList/Song/") + column;
        return status(path.c_str(), {0, 0, i, 0});
    }
};

TEST_F(RecorderStatusTest, ThePlayListPublishesItsSongsAndTheirCount)
{
    struct Case {
        std::int32_t rows;
        std::int64_t total;
        std::uint32_t lastWritten;
    };
    // The total is the real number of rows, but there are 150 song slots. With 151 rows the total
    // reads 151 while the last slot checked is 149.
    const Case cases[] = {{3, 3, 2}, {150, 150, 149}, {151, 151, 149}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        recorder.entries.clear();
        for (std::int32_t i = 0; i < c.rows; ++i) {
            // Name, artist and play time all carry the row number, so a song written to the wrong
            // slot shows up in each column.
            recorder.addEntry(4, "S" + std::to_string(i) + ".wav", i, "Band " + std::to_string(i));
        }
        makeList();
        EXPECT_EQ(status("Recorder/PlayList/TotalSongs", {0, 0, 0}), c.total);
        EXPECT_EQ(song("FileName", 0), "S0.wav");
        EXPECT_EQ(song("FileName", c.lastWritten), "S" + std::to_string(c.lastWritten) + ".wav");
        EXPECT_EQ(song("ArtistName", c.lastWritten), "Band " + std::to_string(c.lastWritten));
        EXPECT_EQ(songNumber("PlayTime", c.lastWritten), c.lastWritten);
        // A file starts out marked, without any call from the test.
        EXPECT_EQ(songNumber("CheckMark", c.lastWritten), 1);
        EXPECT_EQ(songNumber("Attribute", 0), 0);
        // Without a current file the current song is none.
        EXPECT_EQ(status("Recorder/PlayList/Current/SongNo", {0, 0, 0}), -1);
        // The list is destroyed before the next case replaces the entries it was built from.
        list.reset();
    }
}

TEST_F(RecorderStatusTest, AFolderRowCarriesTheFolderAttributeAndNoCheckMark)
{
    recorder.addEntry(2, "Live");
    recorder.addEntry(4, "a.wav");
    makeList();
    // A folder takes a song slot like a file does, so the file after it is found in slot 1.
    EXPECT_EQ(songNumber("Attribute", 0), RecorderStatusManager::kFolderAttribute);
    EXPECT_EQ(songNumber("CheckMark", 0), 0);
    EXPECT_EQ(songNumber("Attribute", 1), 0);
}

// A name that does not fit its slot used to be written whole: the memory
// refused it and the slot kept the previous song's name; one of exactly 64
// bytes was stored without its end.
TEST_F(RecorderStatusTest, NamesThatDoNotFitTheirSlotAreCutAndFileNamesFlagged)
{
    struct Case {
        const char* name;
        std::string fileName;
        std::string artist;
        std::string storedFile;
        std::string storedArtist;
        bool flagged;
    };
    const std::string e = "\xc3\xa9";  // two bytes
    // A slot keeps 63 bytes and the end, so a name of 64 bytes already loses one. In the last case
    // the two-byte character takes bytes 63 and 64; cutting after 63 would leave half of it, so
    // the whole character goes and 62 bytes remain.
    const Case cases[] = {
        {"fits", std::string(63, 'f'), std::string(63, 'a'), std::string(63, 'f'), std::string(63, 'a'), false},
        {"exactly 64", std::string(64, 'f'), std::string(64, 'a'), std::string(63, 'f'), std::string(63, 'a'), true},
        {"70 bytes", std::string(70, 'f'), std::string(70, 'a'), std::string(63, 'f'), std::string(63, 'a'), true},
        {"cut inside a character", std::string(62, 'f') + e, std::string(62, 'a') + e + "x", std::string(62, 'f'),
         std::string(62, 'a'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous song in the slot.
        recorder.entries.clear();
        // A known song fills slot 0 first. If the new name were refused, the old one would still
        // be read there and the check would fail.
        recorder.addEntry(4, "Previous.wav", 1, "Previous Artist");
        makeList();
        ASSERT_EQ(song("FileName", 0), "Previous.wav");
        list.reset();

        recorder.entries.clear();
        recorder.addEntry(4, c.fileName, 1, c.artist);
        makeList();
        EXPECT_EQ(song("FileName", 0), c.storedFile);
        EXPECT_EQ(song("ArtistName", 0), c.storedArtist);
        EXPECT_EQ(songNumber("Attribute", 0), c.flagged ? RecorderStatusManager::kCutNameAttribute : 0);
        list.reset();
    }
}

TEST_F(RecorderStatusTest, TheCurrentSongAndTransportFollowTheList)
{
    recorder.addEntry(4, "A.wav");
    recorder.addEntry(4, "B.wav");
    recorder.position = 12;
    recorder.time = 300;
    RecorderItemCacheList& l = makeList();
    ASSERT_EQ(l.setCurrentIndex(1), 0u);
    ASSERT_EQ(l.execTransportCommand(1), 0u);
    recorder.transport = 1;
    event(3);
    // The second row was made current, and song numbers count from 0.
    EXPECT_EQ(status("Recorder/PlayList/Current/SongNo", {0, 0, 0}), 1);
    EXPECT_EQ(statusText("Recorder/PlayList/Current/FileName", {0, 0, 0}), "B.wav");
    EXPECT_EQ(status("Recorder/PlayList/Current/PlayTime", {0, 0, 0}), 300);
    EXPECT_EQ(status("Recorder/PlayList/Current/PlayPosition", {0, 0, 0}), 12);
    EXPECT_EQ(status("Recorder/Transport/State", {0, 0, 0}), 1);
    EXPECT_EQ(status("Recorder/Transport/PlayContinue", {0, 0, 0}), 1);
}

TEST_F(RecorderStatusTest, CheckMarksPublishOneSongAndNothingBeyondTheLimit)
{
    recorder.addEntry(4, "A.wav");
    RecorderItemCacheList& l = makeList();
    ASSERT_EQ(songNumber("CheckMark", 0), 1);
    // The new mark reaches the Status field without the list being rebuilt.
    ASSERT_EQ(l.toggleMarkAt(0), 0u);
    EXPECT_EQ(songNumber("CheckMark", 0), 0);
    RecorderStatusManager* manager = l.statusManager();
    ASSERT_NE(manager, nullptr);
    // 200 and 150 lie beyond the last slot, 149, and -1 lies before the first. Index 1 would have
    // a slot, but the list has a single row.
    EXPECT_EQ(manager->publishCheckMark(l, 200), 0x80000000u);
    EXPECT_EQ(manager->publishCheckMark(l, 150), 0x80000000u);
    EXPECT_EQ(manager->publishCheckMark(l, -1), 0x80000000u);
    EXPECT_EQ(manager->publishCheckMark(l, 1), 0x80000000u);  // no such row
    // The refused calls left the mark of song 0 as the toggle set it.
    EXPECT_EQ(songNumber("CheckMark", 0), 0);
}

TEST_F(RecorderStatusTest, AListingBuiltWhileTheRecorderReadsItsFolderIsMarkedAsBuilding)
{
    recorder.addEntry(4, "A.wav");
    // The entry is already there, but the recorder reports its listing as unfinished, so the total
    // stays at 0 and the state reads 1.
    recorder.listReady = false;
    makeList();
    EXPECT_EQ(status("Recorder/PlayList/State", {0, 0, 0}), 1);
    EXPECT_EQ(status("Recorder/PlayList/TotalSongs", {0, 0, 0}), 0);
    list.reset();
    recorder.listReady = true;
    // A new list built after the recorder is ready clears the building state and counts the same
    // entry.
    makeList();
    EXPECT_EQ(status("Recorder/PlayList/State", {0, 0, 0}), 0);
    EXPECT_EQ(status("Recorder/PlayList/TotalSongs", {0, 0, 0}), 1);
}

}  // namespace
