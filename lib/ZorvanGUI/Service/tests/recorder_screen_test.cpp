// The recorder screen's handlers over the recorder list and its stand-in:
// the format, time and free-space texts, the recording time left, what the
// screen shows for each device kind, and the folder beyond the play-list
// limit.
#include "recorder_test_support.h"

#include "Service/View_ServiceRecorder.h"
#include "Service/Widget_RecorderListCell.h"

#include "Widget_Slider.h"
#include "ZorvanTable.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace {

using RecorderTest::RecorderFixture;
using ZORVAN::RecorderItemCacheList;
using ZORVAN::View_ServiceRecorder;

TEST(RecorderScreenTexts, FileFormatsAndPlayTimes)
{
    // The two kinds with a text differ in their decimals. Kind 4 always shows one, so 48000 gives
    // 48.0KHz, while kind 5 shows one just where it is needed: 128000 gives 128kbps and 128500
    // gives 128.5kbps. The kinds 2 and 0 give an empty text whatever the rate.
    const std::tuple<std::int32_t, std::uint32_t, const char*> formats[] = {
        {4, 48000, "WAV 48.0KHz"}, {4, 44100, "WAV 44.1KHz"}, {4, 192000, "WAV 192.0KHz"},
        {5, 128000, "MP3 128kbps"}, {5, 320000, "MP3 320kbps"}, {5, 128500, "MP3 128.5kbps"},
        {2, 48000, ""}, {0, 0, ""}};
    for (const auto& f : formats) {
        SCOPED_TRACE(std::get<2>(f));
        EXPECT_EQ(View_ServiceRecorder::fileFormatText(std::get<0>(f), std::get<1>(f)),
                  QString::fromLatin1(std::get<2>(f)));
    }
    // 36061 is 10 x 3600 + 1 x 60 + 1, so 10:01:01. Each part has at least two digits and the
    // hours do not wrap: one second after 99:59:59 the text grows to 100:00:00.
    const std::pair<std::uint32_t, const char*> times[] = {
        {36061, "10:01:01"}, {3725, "01:02:05"}, {0, "00:00:00"}, {359999, "99:59:59"}, {360000, "100:00:00"}};
    for (const auto& t : times) {
        EXPECT_EQ(View_ServiceRecorder::playTimeText(t.first), QString::fromLatin1(t.second));
    }
}

// The free space was computed as free x 100 / capacity in 32 bits (wrong
// above about 41 GB free) and as capacity - used without a floor (more used
// than the capacity read as a huge free space).
TEST(RecorderScreenTexts, FreeSpaceIsCountedIn64BitsAndNeverBelowZero)
{
    // Capacity and used space are counted in kilobytes, so 1024 x 1024 of them make one GB. The
    // ull suffix keeps the products below in 64 bits; the largest, 4096 x 1024 x kGB, is 2 to the
    // power of 42.
    constexpr std::uint64_t kGB = 1024ull * 1024ull;  // kilobytes
    struct Case {
        const char* name;
        std::uint64_t capacity, used;
        const char* text;
    };
    // The texts have a fixed layout: the amount is right-aligned in six characters and the
    // percentage is padded too, so the columns stay in place as the values change. 64 GB with 16
    // GB used leaves 48 GB, which is 75 %. The unit stops at TB, so 4096 TB is written as it is,
    // and a capacity of zero must give 0 % instead of a division by zero.
    const Case cases[] = {
        {"48 GB free of 64", 64 * kGB, 16 * kGB, "  48.0 GB    75 %"},
        {"3 GB free of 4", 4 * kGB, 1 * kGB, "   3.0 GB    75 %"},
        {"more used than there is", 64 * kGB, 65 * kGB, "   0.0 KB     0 %"},
        {"no storage", 0, 0, "   0.0 KB     0 %"},
        {"500 KB", 1000, 500, " 500.0 KB    50 %"},
        {"2 TB free of 2", 2048 * kGB, 0, "   2.0 TB   100 %"},
        {"beyond terabytes", 4096ull * 1024 * kGB, 0, "4096.0 TB   100 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(View_ServiceRecorder::freeSpaceText(c.capacity, c.used), QString::fromLatin1(c.text));
    }
}

TEST(RecorderScreenTexts, RecordingTimeLeftFromTheFreeSpace)
{
    struct Case {
        const char* name;
        std::uint64_t capacity, used;
        std::uint32_t bytesPerSecond, seconds;
    };
    // The free kilobytes become bytes, are capped at 0xFFFFFFFF and divided by the rate, rounding
    // down. 0x100000 KB is 1073741824 bytes, and at 264600 bytes per second that is 4057 seconds.
    // With the cap, 4 GB at 288000 bytes per second gives 14913. Used space above the capacity and
    // a rate of zero both give 0.
    const Case cases[] = {
        {"1 GB at 44.1 kHz", 0x100000, 0, 44100 * 6, 4057},
        {"2 GB at 48 kHz", 0x300000, 0x100000, 48000 * 6, 7456},
        {"beyond 4 GB counts as 4 GB", 0x400000, 0, 48000 * 6, 0xFFFFFFFFu / (48000 * 6)},
        {"more used than there is", 0x100000, 0x200000, 48000 * 6, 0},
        {"no rate", 0x100000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(View_ServiceRecorder::remainingSeconds(c.capacity, c.used, c.bytesPerSecond), c.seconds);
    }
}

// The recorder screen with its table built, a title table of recorder
// cells, over a list on the stand-in.
class RecorderScreenView : public View_ServiceRecorder, public UIWidgets::PATable::ICallBack {
public:
    RecorderScreenView(UIWidgets::ViewInfo* info, QWidget* parent) : View_ServiceRecorder(info, parent)
    {
        ZORVAN::ZorvanWidgetFactory factory;
        (void)factory.create(this, widgetTable());
        (void)contextMenu()->setItems(this, contextMenuTable());
        // A constructor cannot return a result, so it is kept here and open() checks it. The
        // widget table has to be created first, because the widgets attached here come from it.
        built = attachWidgets();
        // The list area is found by its object name among the widgets just created, and the title
        // table is built inside it.
        QWidget* area = findChild<QWidget*>(QStringLiteral("rec_titlelist_list"));
        titleTable = new ZORVAN::ZorvanTable(area, 2, 0, this);
        titleTable->setGeometry(0, 0, 718, 200);
    }
    bool isListTable() override { return true; }
    UIWidgets::PATableCell* createCell(UIWidgets::PATable*, int index, QWidget* parent) override
    {
        // The parent passed in owns the cell, as usual for Qt widgets, so nothing here deletes it.
        auto* cell = new ZORVAN::Widget_RecorderListCell(parent);
        (void)cell->setRow(index);
        return cell;
    }
    HResult updateCell(UIWidgets::PATable*, int index, UIWidgets::PATableCell* cell) override
    {
        // The cast is unchecked and relies on createCell making no other cell type. A row outside
        // the list, or a view without a list, gets a null item, so a reused cell does not keep
        // pointing at an old row.
        auto* c = static_cast<ZORVAN::Widget_RecorderListCell*>(cell);
        (void)c->setRow(index);
        (void)c->setItem(recorderList != nullptr && index >= 0 &&
                                 static_cast<std::size_t>(index) < recorderList->rows.size()
                             ? &recorderList->rows[static_cast<std::size_t>(index)]
                             : nullptr);
        return 0;
    }
    int cellExtent(UIWidgets::PATable*, int) override { return kRowHeight; }
    // The selection is kept here by row number and read back through isRowSelected. It does not
    // follow an item when the rows are sorted or reloaded.
    HResult setRowSelected(UIWidgets::PATable*, int row, bool selected) override
    {
        if (selected) {
            selection.insert(row);
        } else {
            selection.erase(row);
        }
        return 0;
    }
    bool isRowSelected(UIWidgets::PATable*, int row) override { return selection.count(row) != 0; }
    std::set<int> selection;
    // Starts as a failure code, so it reads 0 only once attachWidgets has succeeded.
    HResult built = 0x80000000u;
};

// Opens the screen above through the real view holder mechanism. A test sets up the recorder,
// calls makeList and then open, in that order, because open hands the finished list to the view.
class RecorderScreenTest : public RecorderFixture {
protected:
    void SetUp() override
    {
        RecorderFixture::SetUp();
        // The holder is registered under the name that open() asks for and on the layer that
        // TearDown closes, so these strings must stay the same in all three places.
        auto* holder = new UIWidgets::DefaultViewHolder<RecorderScreenView>(gui.get(), "LayerService",
                                                                            "View_ServiceRecorder", false);
        ASSERT_EQ(gui->addViewHolder(holder), 0u);
    }
    void TearDown() override
    {
        // The view is closed before the fixture is torn down, because it holds a plain pointer to
        // the fixture's list. A test that did not open a view skips this.
        if (view != nullptr) {
            (void)gui->closeView(QStringLiteral("LayerService"), QString(), false);
            view = nullptr;
        }
        RecorderFixture::TearDown();
    }
    // Opens the screen and stores it in view for the test body and TearDown. Returns null when the
    // holder is missing or its view has another type, so callers assert on the result before they
    // use view.
    RecorderScreenView* open()
    {
        EXPECT_EQ(gui->openView(QStringLiteral("View_ServiceRecorder"), QVariantMap(), false), 0u);
        // Delivers the queued events before the holder is asked for its view.
        QCoreApplication::processEvents();
        UIWidgets::ViewHolder* h = gui->viewHolder(QStringLiteral("View_ServiceRecorder"));
        view = h != nullptr ? dynamic_cast<RecorderScreenView*>(h->view()) : nullptr;
        if (view != nullptr) {
            EXPECT_EQ(view->built, 0u);
            // The list is assigned after construction, so the constructor sees no list. The tests
            // call resetForDevice or another handler afterwards to bring the widgets up to date.
            view->recorderList = list.get();
        }
        return view;
    }
    // Finds the device message by its tag, searching all descendants of the view. It needs an open
    // view and returns null when no widget has the tag.
    UIWidgets::PAWidget* message() const
    {
        for (auto* w : view->findChildren<UIWidgets::PAWidget*>()) {
            if (w->tag() == 104) {
                return w;
            }
        }
        return nullptr;
    }
    RecorderScreenView* view = nullptr;
};

TEST_F(RecorderScreenTest, WithoutARecorderTheScreenShowsNothingToOperate)
{
    const ZORVAN::KeyServices services = ZORVAN::getKeyServices();
    // The recorder is taken out of a copy of the services just while the list is built. The saved
    // services are put back straight after, so that the screen and later tests find them complete.
    ZORVAN::KeyServices none = services;
    none.recorder = nullptr;
    ZORVAN::setKeyServices(none);
    makeList(false);
    ZORVAN::setKeyServices(services);
    ASSERT_NE(open(), nullptr);
    view->resetForDevice();
    ASSERT_NE(message(), nullptr);
    EXPECT_TRUE(message()->isHidden());
    EXPECT_TRUE(view->volumeNameLabel->isHidden());
    EXPECT_TRUE(view->freeSpaceLabel->isHidden());
    EXPECT_FALSE(view->controllerBase->isEnabled());
    // The tags 125 to 129 belong to the buttons of the title list, among them the headers 127 and
    // 129 that the sorting test taps.
    for (auto* b : view->titleListBase->findChildren<UIWidgets::PAButton*>()) {
        if (b->tag() >= 125 && b->tag() <= 129) {
            EXPECT_FALSE(b->isEnabled()) << b->tag();
        }
    }
    // Starts as the opposite of the expected value, so the check also proves that listMessage
    // wrote to it. The other tests do the same.
    bool available = true;
    EXPECT_TRUE(view->listMessage(&available).isEmpty());
    EXPECT_FALSE(available);
    EXPECT_EQ(view->freeSpaceLabel->text(), QString());
}

TEST_F(RecorderScreenTest, TheSecondDeviceKindHidesTheTransportBarForItsMessage)
{
    // These two values together make the list report device kind 2. They are set before makeList,
    // and the assertion below confirms the kind before the screen is opened.
    recorder.mediaState = 3;
    recorder.secondCheck = 2;
    makeList();
    ASSERT_EQ(list->deviceKind, 2);
    ASSERT_NE(open(), nullptr);
    view->resetForDevice();
    EXPECT_TRUE(view->controllerBase->isHidden());
    ASSERT_NE(message(), nullptr);
    EXPECT_FALSE(message()->isHidden());
    EXPECT_EQ(qobject_cast<UIWidgets::PALabel*>(message())->text(),
              QStringLiteral("iOS device is connected. Use transport control on the device."));
    // The message takes the exact place of the hidden transport bar, so the layout around it does
    // not move.
    EXPECT_EQ(message()->geometry(), view->controllerBase->geometry());
}

TEST_F(RecorderScreenTest, AReadyRecorderShowsItsVolumeFreeSpaceAndRows)
{
    constexpr std::uint64_t kGB = 1024ull * 1024ull;
    recorder.capacity = 64 * kGB;
    recorder.used = 16 * kGB;
    // The name is longer than the label takes: of the 40 characters, the first 32 are shown.
    recorder.deviceName = std::string(40, 'V');
    recorder.addEntry(4, "A.wav", 10);
    recorder.addEntry(2, "Live");
    makeList();
    ASSERT_NE(open(), nullptr);
    view->resetForDevice();
    EXPECT_EQ(view->freeSpaceLabel->text(), QStringLiteral("  48.0 GB    75 %"));
    EXPECT_EQ(view->volumeNameLabel->text(), QString(32, QLatin1Char('V')));
    EXPECT_TRUE(view->controllerBase->isEnabled());
    EXPECT_TRUE(view->recButton->isEnabled());
    // Files and folders both get a row, so the one file and the one folder make two cells.
    EXPECT_EQ(view->titleTable->cellCount(), 2);
    bool available = false;
    EXPECT_TRUE(view->listMessage(&available).isEmpty());
    EXPECT_TRUE(available);
    EXPECT_NE(view->deviceTimer, 0);
    // The file format and play time of a label and the slider's own value.
    view->showFileFormat(4, 48000);
    EXPECT_EQ(view->fileFormatLabel->text(), QStringLiteral("WAV 48.0KHz"));
    view->showFileFormat(5, 128000);
    EXPECT_EQ(view->fileFormatLabel->text(), QStringLiteral("MP3 128kbps"));
    view->setRemainingTime(44100 * 6);
    // 48 GB are free, but the time left counts at most 0xFFFFFFFF bytes: 4294967295 / 264600 gives
    // a slider maximum of 16231 seconds.
    EXPECT_EQ(static_cast<std::uint32_t>(view->positionSlider->valueMapper.maximum().toInt()), 0xFFFFFFFFu / (44100u * 6u));
    (void)view->positionSlider->valueMapper.setRange(HVariant(std::uint32_t(0)), HVariant(std::uint32_t(40000)));
    // 36061 lies above the maximum of 16231 left by the recording time, which is why the range was
    // widened to 40000 first. The label and the slider then have to agree on the value.
    view->showPlayTime(36061);
    EXPECT_EQ(view->timeLabel->text(), QStringLiteral("10:01:01"));
    EXPECT_EQ(view->positionSlider->valueMapper.ownValue().toInt(), 36061);
}

TEST_F(RecorderScreenTest, AFolderBeyondThePlayListLimitEmptiesTheListAndSaysWhy)
{
    recorder.addEntry(4, "A.wav");
    // Overrides the count of the entries, so one real entry is enough to stand for a folder of 151
    // files.
    recorder.fileCount = 151;
    makeList();
    ASSERT_NE(open(), nullptr);
    view->reloadTitleList(-1, false);
    EXPECT_EQ(view->titleTable->cellCount(), 0);
    bool available = true;
    EXPECT_EQ(view->listMessage(&available),
              QStringLiteral("Recorder supports a maximum of 150 items in a folder.\n"
                             "Please remove some files from this folder to continue."));
    EXPECT_FALSE(available);
    view->updateControllerAvailability();
    EXPECT_FALSE(view->controllerBase->isEnabled());
    // At the limit the transport works but recording does not.
    recorder.fileCount = 150;
    // The list is not rebuilt after the count changes, so this call has to ask the recorder for
    // the number again. At 150 the files can still be played, but one more recording would pass
    // the limit.
    view->updateControllerAvailability();
    EXPECT_TRUE(view->controllerBase->isEnabled());
    EXPECT_FALSE(view->recButton->isEnabled());
}

TEST_F(RecorderScreenTest, HeadersSortTheirColumnAndASecondTapReverses)
{
    recorder.addEntry(4, "b.wav", 5);
    recorder.addEntry(4, "a.wav", 9);
    recorder.addEntry(2, "Folder");
    makeList();
    ASSERT_NE(open(), nullptr);
    view->resetForDevice();
    UIWidgets::PAButton* name = nullptr;
    UIWidgets::PAButton* time = nullptr;
    UIWidgets::PAButton* other = nullptr;
    for (auto* b : view->findChildren<UIWidgets::PAButton*>()) {
        // Each pointer keeps its value unless the tag matches, so a single pass finds all three
        // buttons. The assertion below stops the test if one is missing.
        name = b->tag() == 127 ? b : name;
        time = b->tag() == 129 ? b : time;
        other = b->tag() == 122 ? b : other;
    }
    ASSERT_TRUE(name != nullptr && time != nullptr && other != nullptr);
    // The first tap sorts upwards and puts the folder ahead of a.wav and b.wav, though it was
    // added last. The second tap reverses the order and b.wav leads, so the folder is not held at
    // the top.
    view->releasedButtonListHeaderEvent(name);
    EXPECT_EQ(list->sortColumn(), 2);
    EXPECT_FALSE(list->sortDirection());
    EXPECT_EQ(list->rows.front().fileName, "Folder");
    view->releasedButtonListHeaderEvent(name);
    EXPECT_TRUE(list->sortDirection());
    EXPECT_EQ(list->rows.front().fileName, "b.wav");
    // Another column starts upwards again, even though the name column was left reversed.
    view->releasedButtonListHeaderEvent(time);
    EXPECT_EQ(list->sortColumn(), 4);
    EXPECT_FALSE(list->sortDirection());
    EXPECT_EQ(status("Recorder/PlayList/Sort/Mode", {0, 0, 0}), 4);  // the play-time column reaches the Status field
    // This button is not a sorting header, so the sort column stays at 4.
    view->releasedButtonListHeaderEvent(other);
    EXPECT_EQ(list->sortColumn(), 4);
}

TEST_F(RecorderScreenTest, TheTransportButtonsAndTheEditorGoThroughTheList)
{
    recorder.addEntry(4, "A.wav");
    makeList();
    ASSERT_NE(open(), nullptr);
    view->resetForDevice();
    // The play button acts on the current item, so one has to be chosen before the button is
    // released.
    ASSERT_EQ(list->setCurrentIndex(0), 0u);
    view->releasedButtonTransportEvent(view->playPauseButton);
    EXPECT_EQ(recorder.calls.back(), "play A.wav");
    // The selected file is renamed in the recorder keyboard.
    (void)view->titleTable->setSelected(0, false);
    view->releasedButtonEditTitleEvent(nullptr);
    QCoreApplication::processEvents();
    ASSERT_EQ(ZgTest::viewLogs()[QStringLiteral("View_KeyboardRecorder")].opened.size(), 1u);
    const QVariantMap args = ZgTest::viewLogs()[QStringLiteral("View_KeyboardRecorder")].opened.back();
    EXPECT_EQ(args.value(QStringLiteral("_EditMode")).toString(), QStringLiteral("rename"));
    EXPECT_EQ(args.value(QStringLiteral("_FileName")).toString(), QStringLiteral("A.wav"));
    // Deleting asks first: the handler opens the confirmation view, and this test checks no more
    // than its mode.
    view->menuDeleteFile();
    QCoreApplication::processEvents();
    ASSERT_EQ(ZgTest::viewLogs()[QStringLiteral("View_ConfirmRecorder")].opened.size(), 1u);
    EXPECT_EQ(ZgTest::viewLogs()[QStringLiteral("View_ConfirmRecorder")].opened.back().value(QStringLiteral("_Mode")),
              QStringLiteral("confirmDeleteFile"));
}

TEST_F(RecorderScreenTest, TheRecordButtonBlinksWhileTheRecorderStandsByToRecord)
{
    makeList();
    ASSERT_NE(open(), nullptr);
    // The list announces the blinking and the transport through signals, so both must be connected
    // before the record button is released.
    QObject::connect(list.get(), &RecorderItemCacheList::blinkRecPrepare, view,
                     &View_ServiceRecorder::blinkRecPrepareEvent);
    QObject::connect(list.get(), &RecorderItemCacheList::changeTransport, view,
                     &View_ServiceRecorder::changeTransportEvent);
    view->resetForDevice();
    EXPECT_EQ(view->recBlinkTimeLine.state(), QTimeLine::NotRunning);
    EXPECT_EQ(view->recButton->state(), 0);
    // Record standby: the button lights and blinks.
    view->releasedButtonTransportEvent(view->recButton);
    EXPECT_EQ(list->recordPhase, RecorderItemCacheList::kStandby);
    EXPECT_EQ(view->recBlinkTimeLine.state(), QTimeLine::Running);
    EXPECT_EQ(view->recButton->state(), 1);
    // Stop while stopped leaves the standby.
    UIWidgets::PAButton* stop = nullptr;
    for (auto* b : view->findChildren<UIWidgets::PAButton*>()) {
        stop = b->tag() == 114 ? b : stop;
    }
    ASSERT_NE(stop, nullptr);
    view->releasedButtonTransportEvent(stop);
    EXPECT_EQ(list->recordPhase, RecorderItemCacheList::kIdle);
    EXPECT_EQ(view->recBlinkTimeLine.state(), QTimeLine::NotRunning);
    EXPECT_EQ(view->recButton->state(), 0);
}

}  // namespace
