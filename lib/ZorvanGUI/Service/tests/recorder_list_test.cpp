// The recorder list model: the editor's answers without a recorder, and with
// a recorder stand-in behind the key services the listing of a folder, the
// play list, the transport sequences and the state in the Status field.
#include "recorder_test_support.h"

#include "Service/RecorderStatusManager.h"

#include "ZorvanDeviceControlKeyAdapters.h"

#include <gtest/gtest.h>

namespace {

using RecorderTest::RecorderFixture;
using ZORVAN::RecorderItemCache;
using ZORVAN::RecorderItemCacheList;

// The top bit marks a failure, so the same value is negative once it is cast to a signed number,
// as requestTransport() returns it.
constexpr HResult kRltFail = 0x80000000u;

// ---- No recorder ---------------------------------------------------------------

void expectNoRecorder(RecorderItemCacheList& list)
{
    EXPECT_TRUE(list.rows.empty());
    EXPECT_EQ(list.currentPath(), QString());
    // Without a recorder the transport reads 4 and not 0, the value a stopped recorder gives in
    // the tests below, while the list still says it can operate.
    EXPECT_EQ(list.transportState(), 4);
    EXPECT_TRUE(list.canOperate());
    EXPECT_EQ(list.deviceKind, 0);
    // Goes one past each end of the commands 1 to 11, so the unknown numbers 0 and 12 are refused
    // in the same way.
    for (int command = 0; command <= 12; ++command) {
        SCOPED_TRACE(command);
        EXPECT_EQ(list.execTransportCommand(command), kRltFail);
        EXPECT_EQ(list.execTransportCommandWithIndex(command), kRltFail);
    }
    EXPECT_EQ(list.execTransportCommandWithIndex(7, QStringLiteral("Song.wav"), 0), kRltFail);
    EXPECT_EQ(list.execChangeDirectory(QStringLiteral(".."), -1), kRltFail);
    EXPECT_EQ(list.requestTransport(1, QString()), static_cast<std::int32_t>(kRltFail));
}

TEST(RecorderListWithoutRecorder, TheSharedListIsEmptyAndRefusesEveryCommandAndIsTheKeysList)
{
    (void)ZgTest::consoleApp();
    RecorderItemCacheList& list = RecorderItemCacheList::instance();
    expectNoRecorder(list);
    // The console GUI's registration published it as the recorder key's list.
    ZORVAN::IKeyRecorderList* keyList = ZORVAN::getKeyServices().recorderList;
    // The list is cast to the interface before the comparison, because the base part of an object
    // may lie at another address than the object.
    ASSERT_EQ(keyList, static_cast<ZORVAN::IKeyRecorderList*>(&list));
    EXPECT_EQ(keyList->getRecordingStage(), 0);
    EXPECT_LT(keyList->requestTransport(1, QString()), 0);
}

TEST(RecorderListWithoutRecorder, TheEditorsRecorderCoreWithoutStatusIsNoRecorder)
{
    (void)ZgTest::consoleApp();
    // Key services are shared by the whole program. The test changes the recorder in a copy and
    // puts the saved set back at the end, so later tests see the old one.
    const ZORVAN::KeyServices saved = ZORVAN::getKeyServices();
    ZORVAN::KeyServices services = saved;
    services.recorder = &ZORVAN::getKeyRecorder();
    ZORVAN::setKeyServices(services);
    {
        // The inner block ends the list's life while the recorder it was built on is still the
        // published one.
        RecorderItemCacheList list(false, 0, 0, 0);
        expectNoRecorder(list);
        // Its events change nothing.
        (void)ZORVAN::getKeyRecorder().notify(1);
        // Lets a queued notification arrive, so the check after it would notice a late change.
        QCoreApplication::processEvents();
        EXPECT_EQ(list.deviceKind, 0);
    }
    ZORVAN::setKeyServices(saved);
}

// ---- Listing ------------------------------------------------------------------------

class RecorderListTest : public RecorderFixture {
protected:
    // Six entries of which two can be listed: a file and a folder. The others fall out for a
    // leading dot, an empty name, a slash in the name and a kind that is neither file nor folder.
    void addSample()
    {
        recorder.addEntry(4, "Song.wav", 200);
        recorder.addEntry(2, "Live");
        recorder.addEntry(4, ".hidden");
        recorder.addEntry(4, "");
        recorder.addEntry(4, "a/b");
        recorder.addEntry(7, "x.txt");
    }
};

TEST_F(RecorderListTest, AFolderListsItsAudioFilesMarkedAndItsFoldersUnmarked)
{
    addSample();
    RecorderItemCacheList& l = makeList();
    EXPECT_EQ(l.deviceKind, 1);
    EXPECT_EQ(l.currentPath(), QStringLiteral("/"));
    // The star stands for a marked row: files join marked, folders do not.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Song.wav*", "Live"}));
    // The list's flags went back to the recorder: both are listed now.
    EXPECT_NE(recorder.entries[0].flags & RecorderItemCache::kListedBit, 0u);
    EXPECT_NE(recorder.entries[1].flags & RecorderItemCache::kListedBit, 0u);

    // The same folder again: only what is new joins.
    recorder.addEntry(5, "New.mp3");
    // Entries 0 and 1 already carry the listed bit, so a refresh of the same path adds just the
    // new file, at the end.
    ASSERT_EQ(l.refreshDirectory(l.currentPath()), 0u);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Song.wav*", "Live", "New.mp3*"}));
    // Another folder lists everything again.
    ASSERT_EQ(l.refreshDirectory(QStringLiteral("/Other")), 0u);
    // Under another path the listed bits do not count. The rows start afresh, so there are three
    // and not six.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Song.wav*", "Live", "New.mp3*"}));
}

TEST_F(RecorderListTest, NamesThatWouldNameAnotherFolderAreNotListed)
{
    recorder.addEntry(2, "a/b");
    // The length is given because the name holds a zero byte: without it the string would end at
    // "up" and be an ordinary folder name.
    recorder.addEntry(2, std::string("up\0..", 5));
    recorder.addEntry(2, "back\\slash");
    recorder.addEntry(2, "..");
    recorder.addEntry(2, "Live");
    RecorderItemCacheList& l = makeList();
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Live"}));
    // Entering the folder that is listed and coming back keeps the path.
    ASSERT_EQ(l.execChangeDirectory(QStringLiteral("Live"), 0), 0u);
    EXPECT_EQ(recorder.calls.back(), "cd Live");
    // The command alone does not move the path. The list takes the new folder when the recorder
    // reports it with event 7, and the status text follows then.
    event(7);
    EXPECT_EQ(l.currentPath(), QStringLiteral("/Live"));
    EXPECT_EQ(statusText("Recorder/PlayList/DirPath", {0, 0, 0}), "/Live");
    // The parent folder has no row of its own, so it is asked for with row -1.
    ASSERT_EQ(l.execChangeDirectory(QStringLiteral(".."), -1), 0u);
    event(7);
    EXPECT_EQ(l.currentPath(), QStringLiteral("/"));
}

TEST_F(RecorderListTest, DeviceKindFollowsTheStatesOfTheRecorder)
{
    struct Case {
        const char* name;
        std::int32_t device, media;
        bool first;
        std::int32_t second, kind;
    };
    // Device state 2 is needed for any kind. Media state 2 then asks the first check and gives
    // kind 1; media state 3 needs the second check to answer 2 and gives kind 2. A second check of
    // 2 does not help when the first fails under media state 2.
    const Case cases[] = {{"ready first kind", 2, 2, true, 0, 1},
                          {"first check false", 2, 2, false, 2, 0},
                          {"second kind", 2, 3, true, 2, 2},
                          {"second kind refused", 2, 3, true, 1, 0},
                          {"device not ready", 1, 2, true, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.deviceState = c.device;
        recorder.mediaState = c.media;
        recorder.firstCheck = c.first;
        recorder.secondCheck = c.second;
        RecorderItemCacheList& l = makeList();
        EXPECT_EQ(l.deviceKind, c.kind);
        EXPECT_EQ(status("Recorder/PlayList/DeviceKind", {0, 0, 0}), c.kind);
        // The list is dropped so that the next case builds one from the changed states.
        list.reset();
    }
}

TEST_F(RecorderListTest, TheFileCountAgainstThePlayListLimitRefusesCommands)
{
    struct Case {
        std::int32_t files;
        std::vector<int> refused;
    };
    // The limit is 150 files. Below it nothing is refused, exactly at it the commands 5, 10 and 11
    // are, and from 151 on all eleven.
    const Case cases[] = {{149, {}}, {150, {5, 10, 11}}, {151, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                          {152, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}};
    recorder.addEntry(4, "Song.wav");
    for (const Case& c : cases) {
        // The count comes from the recorder, not from the rows: one file is listed in every case.
        recorder.fileCount = c.files;
        for (int command = 1; command <= 11; ++command) {
            SCOPED_TRACE(std::to_string(c.files) + " files, command " + std::to_string(command));
            // Each command gets a fresh list, because an accepted one can leave the list waiting
            // for an answer and the next would be refused for that reason.
            RecorderItemCacheList& l = makeList();
            const bool refused = std::find(c.refused.begin(), c.refused.end(), command) != c.refused.end();
            EXPECT_EQ(l.execTransportCommand(command, QStringLiteral("Song.wav")), refused ? kRltFail : 0u);
            list.reset();
        }
    }
}

TEST_F(RecorderListTest, ARecordingIsNamedByItsStartAndMadeUniqueInTheSampleRateOfTheConsole)
{
    // Written before any list is made; the recording's format must carry this rate instead of a
    // fixed one.
    ASSERT_EQ(memory.set(7, "WordClock/LockFs", HVariant(std::uint32_t(96000)), {0, 0}), 0u);
    struct Case {
        const char* name;
        std::vector<std::string> listed;
        std::string expected;
    };
    // The first free number is taken, starting at (2): with the plain name and (2) both listed,
    // the recording becomes (3).
    const Case cases[] = {
        {"free", {}, "20310102_030405.wav"},
        {"taken", {"20310102_030405.wav"}, "20310102_030405(2).wav"},
        {"taken twice", {"20310102_030405.wav", "20310102_030405(2).wav"}, "20310102_030405(3).wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder outlives the cases, so its entries and calls are emptied or a name of the
        // last case would count as taken.
        recorder.entries.clear();
        recorder.calls.clear();
        for (const std::string& n : c.listed) {
            recorder.addEntry(4, n);
        }
        RecorderItemCacheList& l = makeList();
        // A fixed clock makes the name predictable: 2 January 2031, 03:04:05 gives
        // "20310102_030405".
        l.setClock([] { return QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5)); });
        ASSERT_EQ(l.execTransportCommand(11), 0u);
        ASSERT_FALSE(recorder.calls.empty());
        EXPECT_EQ(recorder.calls.back(), "record " + c.expected + " " + c.expected + "|");
        EXPECT_EQ(l.currentFile.toStdString(), c.expected);
        EXPECT_EQ(recorder.lastFormat.channels, 2);
        EXPECT_EQ(recorder.lastFormat.sampleRate, 96000u);
        EXPECT_EQ(recorder.lastFormat.bits, 24);
        EXPECT_EQ(recorder.lastFormat.reserved, 0);
        EXPECT_EQ(recorder.lastStart.year, 2031);
        EXPECT_EQ(recorder.lastStart.second, 5);
        // The recorder has accepted the command but not yet reported a recording, so the phase is
        // requested and not recording.
        EXPECT_EQ(l.recordPhase, RecorderItemCacheList::kRequested);
        EXPECT_EQ(status("Recorder/Transport/RecState", {0, 0, 0}), 2);
        list.reset();
    }
}

TEST_F(RecorderListTest, ARefusedRecordingFallsBackToIdleAndSaysSo)
{
    recorder.recordResult = kRltFail;
    RecorderItemCacheList& l = makeList();
    QSignalSpy blink(&l, &RecorderItemCacheList::blinkRecPrepare);
    // The command itself still returns 0. The refusal shows in the idle phase, the cleared file
    // name and the warning, not in the result.
    ASSERT_EQ(l.execTransportCommand(11), 0u);
    EXPECT_EQ(l.recordPhase, RecorderItemCacheList::kIdle);
    EXPECT_TRUE(l.currentFile.isEmpty());
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 1);
    ASSERT_FALSE(blink.isEmpty());
    // Blinking may have been switched on before the refusal, so the last signal counts: it must
    // switch it off.
    EXPECT_FALSE(blink.last().at(0).toBool());
}

TEST_F(RecorderListTest, FindPlayableRepeatsStopsAtTheEndOrWraps)
{
    recorder.addEntry(4, "A.wav");
    recorder.addEntry(4, "B.wav");
    recorder.addEntry(4, "C.wav");
    recorder.addEntry(2, "Folder");
    RecorderItemCacheList& l = makeList();
    // Leaves A (row 0) and C (row 2) marked. B is unmarked and the folder in row 3 is never a
    // candidate.
    ASSERT_EQ(l.setMarkAt(1, false), 0u);
    struct Case {
        const char* start;
        std::int32_t mode;
        bool forward;
        std::int32_t expected;
    };
    // Mode 0 finds nothing, 1 repeats the start, 2 stops at the end of the list and 3 wraps. From
    // C forward, mode 3 passes the folder and comes round to A at 0; from A backward it comes
    // round to C at 2. B may be a start although it is unmarked, but an unknown name gives -1.
    const Case cases[] = {{"C.wav", 0, true, -1}, {"C.wav", 1, true, 2},  {"C.wav", 2, true, -1},
                          {"C.wav", 3, true, 0},  {"A.wav", 2, true, 2},  {"A.wav", 2, false, -1},
                          {"A.wav", 3, false, 2}, {"B.wav", 2, true, 2},  {"Nowhere", 3, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " mode " + std::to_string(c.mode) + (c.forward ? " forward" : " back"));
        EXPECT_EQ(l.findPlayable(c.start, c.mode, c.forward), c.expected);
    }
    // Only the start is marked: it is found again after a whole round.
    ASSERT_EQ(l.setMarkAt(0, false), 0u);
    EXPECT_EQ(l.findPlayable("C.wav", 3, true), 2);
    ASSERT_EQ(l.setMarkAt(2, false), 0u);
    // With no mark left the search ends after one round with -1 and does not run on.
    EXPECT_EQ(l.findPlayable("C.wav", 3, true), -1);
}

TEST_F(RecorderListTest, AStopAfterTheRecordCommandDuringARecordingStartsANewOne)
{
    RecorderItemCacheList& l = makeList();
    l.setClock([] { return QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5)); });
    QSignalSpy generated(&l, &RecorderItemCacheList::recFileGenerated);
    // The name is fixed now, while the file is not there yet; it becomes a row only once the
    // recorder has it.
    ASSERT_EQ(l.execTransportCommand(11), 0u);
    ASSERT_EQ(l.currentFile, QStringLiteral("20310102_030405.wav"));
    // The recorder starts: its file appears and the transport reports it.
    recorder.addEntry(4, "20310102_030405.wav");
    recorder.transport = 2;
    // Event 3 makes the list read the transport again. It finds the recording, takes in the new
    // file and tells of it once.
    event(3);
    EXPECT_EQ(generated.count(), 1);
    EXPECT_EQ(l.recordPhase, RecorderItemCacheList::kRecording);
    const std::int32_t row = l.indexOf("20310102_030405.wav");
    // indexOf() gives a negative number for a missing name, which the cast to an index would turn
    // into a huge one.
    ASSERT_GE(row, 0);
    EXPECT_EQ(l.rows[static_cast<std::size_t>(row)].transportState(), 2u);

    ASSERT_EQ(l.execTransportCommand(10), 0u);
    EXPECT_EQ(recorder.calls.back(), "stop");
    // The list remembers 11 and not the 10 just given. That is what makes it record again when the
    // transport reports a stop.
    EXPECT_EQ(l.lastCommand, 11);
    recorder.transport = 0;
    event(3);
    // The clock has not moved and the first file is now listed, so the second recording gets the
    // (2) name.
    EXPECT_EQ(recorder.calls.back(), "record 20310102_030405(2).wav 20310102_030405(2).wav|");
    EXPECT_EQ(l.currentFile, QStringLiteral("20310102_030405(2).wav"));
}

TEST_F(RecorderListTest, PlayingContinuesWithTheNextMarkedFileAndStopsAfterTheLast)
{
    recorder.addEntry(4, "A.wav");
    recorder.addEntry(4, "B.wav");
    recorder.addEntry(4, "C.wav");
    RecorderItemCacheList& l = makeList();
    ASSERT_EQ(l.setMarkAt(1, false), 0u);
    // The list reads the play mode from the memory; 2 is the mode that stops after the last marked
    // file.
    ASSERT_EQ(memory.set(3, "Recorder/Playback/Mode", HVariant(std::int32_t(2)), {0, 0, 0}), 0u);
    ASSERT_EQ(l.setCurrentIndex(0), 0u);
    // No file is named, so the command plays the current one, row 0.
    ASSERT_EQ(l.execTransportCommand(1), 0u);
    EXPECT_EQ(recorder.calls.back(), "play A.wav");
    recorder.transport = 1;
    // Playing on is armed when the recorder confirms that it plays. From then on a stopped
    // transport means the file has ended.
    event(3);
    EXPECT_TRUE(l.playContinue);
    EXPECT_EQ(status("Recorder/Transport/PlayContinue", {0, 0, 0}), 1);
    EXPECT_EQ(status("Recorder/PlayList/Current/SongNo", {0, 0, 0}), 0);
    // The file ends: the next marked one plays (B is skipped).
    recorder.transport = 0;
    event(3);
    EXPECT_EQ(recorder.calls.back(), "play C.wav");
    // C must also be confirmed as playing before its end is reported, as with A.
    recorder.transport = 1;
    event(3);
    recorder.transport = 0;
    event(3);
    // Mode 2 ends after the last marked file.
    EXPECT_FALSE(l.playContinue);
    // The last call is still the one that started C, so nothing was played after it.
    EXPECT_EQ(recorder.calls.back(), "play C.wav");
}

TEST_F(RecorderListTest, AnErrorEventClearsTheCurrentFileAndPlayContinueAndSaysOperationFailed)
{
    recorder.addEntry(4, "A.wav");
    RecorderItemCacheList& l = makeList();
    // Plays a file up to the confirmed state first, so that there is a current file and a play-on
    // state for the error to clear.
    ASSERT_EQ(l.setCurrentIndex(0), 0u);
    ASSERT_EQ(l.execTransportCommand(1), 0u);
    recorder.transport = 1;
    event(3);
    ASSERT_TRUE(l.playContinue);
    ASSERT_EQ(l.currentFile, QStringLiteral("A.wav"));
    // Event 12 is the recorder's error. It also ends any wait for an answer, so busy is 0 and new
    // commands are not blocked.
    event(12);
    EXPECT_TRUE(l.currentFile.isEmpty());
    EXPECT_FALSE(l.playContinue);
    EXPECT_EQ(l.busy, 0);
    EXPECT_EQ(warnings->count("WMID_OPERATION_FAILED"), 1);
    EXPECT_EQ(warnings->texts["WMID_OPERATION_FAILED"], "Operation Failed!");
    EXPECT_EQ(status("Recorder/Transport/PlayContinue", {0, 0, 0}), 0);
}

TEST_F(RecorderListTest, WhileARecorderAnswerIsAwaitedCommandsAreRefused)
{
    recorder.addEntry(4, "A.wav");
    recorder.addEntry(4, "B.wav");
    RecorderItemCacheList& l = makeList();
    ASSERT_EQ(l.setCurrentIndex(0), 0u);
    ASSERT_EQ(l.playAt(0), 0u);
    EXPECT_EQ(l.busy, RecorderItemCacheList::kBusyPlay);
    // The number of calls is kept to show that the refused command did not reach the recorder at
    // all.
    const std::size_t calls = recorder.calls.size();
    EXPECT_EQ(l.playAt(1), kRltFail);
    EXPECT_EQ(recorder.calls.size(), calls);
    // A second thread's request waits in the queue until the answer came.
    recorder.transport = 1;
    event(3);
    EXPECT_EQ(l.busy, 0);
    // The result 0 only says that the request was queued. The stop reaches the recorder when the
    // events are processed.
    ASSERT_EQ(l.requestTransport(2, QString()), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.calls.back(), "stop");
}

TEST_F(RecorderListTest, TheKeysListRequestRunsQueuedFromAnotherThread)
{
    recorder.addEntry(4, "A.wav");
    RecorderItemCacheList& l = makeList();
    ASSERT_EQ(l.setCurrentIndex(0), 0u);
    // The spy is set up before the worker starts, so the signal cannot be missed.
    QSignalSpy changed(&l, &RecorderItemCacheList::transportProcEnd);
    std::thread worker([&l] { (void)l.requestTransport(1, QString()); });
    worker.join();
    // The wait runs this thread's event loop, which is where the queued request is carried out;
    // the worker has already ended by then.
    ASSERT_TRUE(changed.wait(20000));
    EXPECT_EQ(recorder.calls.back(), "play A.wav");
}

TEST_F(RecorderListTest, RequestsFromAnotherThreadReachTheListQueued)
{
    recorder.addEntry(4, "A.wav");
    recorder.addEntry(4, "B.wav");
    recorder.addEntry(2, "Live");
    RecorderItemCacheList& l = makeList();
    QSignalSpy folder(&l, &RecorderItemCacheList::changeCurDir);
    std::thread worker([&l] {
        // The row -1 leaves the name alone to find the file.
        Q_EMIT l.reqSetPlayListMark(false, QStringLiteral("B.wav"), -1);
        Q_EMIT l.reqSort(2, true);
        Q_EMIT l.reqChangeDirectory(QStringLiteral("Li"), 0);  // a start of the name at the row given
    });
    worker.join();
    // Nothing happened in the worker: every request waits for the list's thread.
    EXPECT_TRUE(l.rows[1].isMarked());
    // The three requests run in the order they were sent, so the folder request sees the rows
    // after the sort.
    QCoreApplication::processEvents();
    ASSERT_GE(l.indexOf("B.wav"), 0);
    // The row is looked up by name again, because the sort has moved it since the check above.
    EXPECT_FALSE(l.rows[static_cast<std::size_t>(l.indexOf("B.wav"))].isMarked());
    EXPECT_EQ(l.sortColumn(), 2);
    EXPECT_TRUE(l.sortDirection());
    // Sorted descending, "Live" stands first: the row given matches its start.
    EXPECT_EQ(recorder.calls.back(), "cd Live");
    event(7);
    EXPECT_EQ(folder.count(), 1);
    // The abbreviated "Li" was completed from the row, so the path holds the full name.
    EXPECT_EQ(l.currentPath(), QStringLiteral("/Live"));
}

TEST_F(RecorderListTest, SortingPutsFoldersFirstAndPublishesTheOrder)
{
    recorder.addEntry(4, "b.wav", 30);
    recorder.addEntry(2, "Zeta");
    recorder.addEntry(5, "a.mp3", 10);
    RecorderItemCacheList& l = makeList();
    ASSERT_EQ(l.sortRows(), 0u);
    // The folder moves ahead of the files, which keep the order they were added in.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Zeta", "b.wav*", "a.mp3*"}));
    ASSERT_EQ(l.execSort(2, false), 0u);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Zeta", "a.mp3*", "b.wav*"}));
    ASSERT_EQ(l.execSort(4, true), 0u);
    // Column 4 goes by the play time, here 30 before 10. Descending, the folder ends up last, so
    // folders do not lead in this order.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"b.wav*", "a.mp3*", "Zeta"}));
    // The status fields are written again after a sort: song 0 is now the first row of the new
    // order.
    EXPECT_EQ(statusText("Recorder/PlayList/Song/FileName", {0, 0, 0, 0}), "b.wav");
    EXPECT_EQ(status("Recorder/PlayList/Sort/Direction", {0, 0, 0, 0}), 1);
}

// Bad intake from the recorder: names of any length and bytes, huge and
// negative times, folder counts beyond the limit.
TEST_F(RecorderListTest, BadEntriesFromTheRecorderAreListedOrLeftOutWithoutHarm)
{
    // The three entries try a name far too long with a negative time, bytes that are no valid text
    // with the largest time, and a long name of bytes that cannot stand alone.
    recorder.addEntry(4, std::string(300, 'n'), -5);
    recorder.addEntry(4, "\xff\xfe broken \xc3", 0x7fffffff);
    recorder.addEntry(5, std::string(300, '\x80'), 1);
    recorder.fileCount = 5000;
    RecorderItemCacheList& l = makeList();
    EXPECT_EQ(l.rows.size(), 3u);
    EXPECT_EQ(l.fileCountLevel(), 2);
    // The songs are counted from the three rows listed, not from the 5000 the recorder claims.
    EXPECT_EQ(status("Recorder/PlayList/TotalSongs", {0, 0, 0}), 3);
    // The row keeps its place, but the name in the status field is cut to 63 bytes. The third row
    // shows the same cut for bytes that are no valid text.
    EXPECT_EQ(statusText("Recorder/PlayList/Song/FileName", {0, 0, 0, 0}), std::string(63, 'n'));
    // The field is unsigned, so -5 appears as 2^32 - 5, which is 0xFFFFFFFB.
    EXPECT_EQ(status("Recorder/PlayList/Song/PlayTime", {0, 0, 0, 0}), 0xFFFFFFFBu);
    EXPECT_EQ(statusText("Recorder/PlayList/Song/FileName", {0, 0, 2, 0}), std::string(63, '\x80'));
    ASSERT_EQ(l.execSort(4, false), 0u);
    // 5000 files are beyond the limit of 150, so even playing is refused although the list itself
    // still sorts.
    EXPECT_EQ(l.execTransportCommand(1), kRltFail);
}

}  // namespace
