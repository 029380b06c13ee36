// Files the engineer opens in the explorer (list files, field image files)
// are read only within what they can hold: a larger file, a pipe or a
// device is refused before it is read, with a message for a list file, and
// the program goes on. What a test process reads is counted by the kernel
// (/proc/self/io "rchar"), so "refused before a byte is read" is checked
// without trusting the reader.

#include "explorer_test_support.h"

#include "mmsx_ExplorerDialogs.h"
#include "mmsx_ExplorerModelData.h"
#include "mmsx_ExplorerPrompts.h"
#include "mmsx_MonitoringParameterList.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using MmsxTest::ExplorerFixture;

constexpr qint64 kMiB = 1024 * 1024;

// A counter of the kernel's for the whole process: -1 when there is none.
qint64 procStatusField(const char* file, const char* key)
{
    QFile f(QString::fromLatin1(file));
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // Files under /proc report a size of 0, so the text is read to its end instead of by size.
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key)) {
            bool ok = false;
            // For "VmHWM:   12345 kB" the key is cut off, the blanks are trimmed and the first
            // word, "12345", is converted; the unit is dropped.
            const qint64 n = line.mid(static_cast<int>(qstrlen(key))).trimmed().split(' ').first().toLongLong(&ok);
            return ok ? n : -1;
        }
    }
    return -1;
}
// Counts up over the life of the process and covers its other threads too, so only the difference
// of two calls says anything. Reading the counter adds a little to it as well.
qint64 bytesReadByProcess() { return procStatusField("/proc/self/io", "rchar:"); }
// A high-water mark in KiB: it does not fall when memory is freed, so a difference shows only
// growth beyond the highest use so far.
qint64 peakResidentKiB() { return procStatusField("/proc/self/status", "VmHWM:"); }

// A pipe that nobody writes makes open() wait for a writer. Should a reader
// ever open it, this opens its writing end once the test is over (or after
// a generous bound), so that a regression fails the test instead of hanging
// it.
class PipeUnblocker {
public:
    explicit PipeUnblocker(QString path) : m_path(std::move(path)), m_thread([this] { run(); }) {}
    ~PipeUnblocker()
    {
        {
            // Set under the mutex so that the change cannot slip in between the thread's check of
            // m_done and its going to sleep, which would lose the wake-up.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        // The thread uses the members of this object, so it must have ended before they are
        // destroyed.
        m_thread.join();
    }
    PipeUnblocker(const PipeUnblocker&) = delete;
    PipeUnblocker& operator=(const PipeUnblocker&) = delete;
    // True once it had to open the pipe: something waited for a writer.
    bool fired() const { return m_fired; }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Returns the value of m_done: true when the destructor ended the wait, in which case the
        // pipe is never touched, and false once 30 seconds have passed. Spurious wake-ups just
        // wait on.
        if (m_wake.wait_for(lock, std::chrono::seconds(30), [this] { return m_done; })) {
            return;
        }
        lock.unlock();
        // Set before the open, so that a reader released by it already finds the flag true.
        m_fired = true;
        // Without O_NONBLOCK this open would itself wait for a reader, and the join in the
        // destructor with it. Closing the descriptor at once gives a waiting reader its end of
        // file. A regular file at this path keeps its content, as nothing is truncated.
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            (void)::close(fd);
        }
    }

    QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    // Atomic because the test thread reads it without taking the mutex.
    std::atomic<bool> m_fired{false};
    // Must stay the last member: members are initialised in the order of declaration, and the
    // thread starts using the mutex, the condition and the flags as soon as it exists.
    std::thread m_thread;
};

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write counts as a failure; an empty array succeeds with 0 == 0 and leaves an empty
    // file.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file of size bytes that takes no disk (ftruncate of an empty file).
bool makeSparse(const QString& path, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.resize(size);
}

// Fails when something already exists at the path, so each pipe needs a fresh name.
bool makePipe(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

QByteArray repeatedLines(const QByteArray& line, int count)
{
    QByteArray out;
    out.reserve(line.size() * count);
    for (int i = 0; i < count; ++i) {
        out += line;
    }
    return out;
}

// ---------------------------------------------------------------------------
// List files

struct ListFileCase {
    const char* name;
    // Builds the file at the given path; false stops the test before the explorer is asked to open
    // anything.
    std::function<bool(const QString& path)> make;
    int rows;                 // rows the list gains
    bool remembered;          // the file becomes the list file
    const char* message;      // a part of the message shown; null: none shown
    bool refusedBeforeRead;   // not a byte of the file is read
};

TEST_F(ExplorerFixture, ListFilesAreReadOnlyWithinWhatAListHolds)
{
    ASSERT_EQ(UI::kListAddressMax, 174);
    const QByteArray gain = "/Mixing/InputChannel:0/Input:0/Gain:0";
    // "/Mixing/" has 8 characters, so 166 more make exactly 174. The address names no parameter:
    // it is short enough to be read but adds no row, which is why its case below expects 1 row
    // from two lines.
    const QByteArray longest = "/Mixing/" + QByteArray(UI::kListAddressMax - 8, 'A');
    // Refusal is for the whole file: the over-long second line also costs the good first one its
    // row. The 20,000 lines make 38 x 20,000 = 760,000 bytes and are refused by size alone. The
    // 4097 short lines are only 38 + 2 x 4096 = 8,230 bytes, so they have to be read before they
    // can be counted.
    const ListFileCase cases[] = {
        {"empty file", [](const QString& p) { return writeBytes(p, QByteArray()); }, 0, true, nullptr, false},
        {"rows with Windows line ends",
         [](const QString& p) {
             return writeBytes(p, "/Mixing/InputChannel:0/Input:0/Gain:0\r\n/Mixing/InputChannel:1/Input:0/Gain:0\r\n"
                                  "/ConsoleSetup/Common:0/SelectedCH:0\r\n");
         },
         3, true, nullptr, false},
        {"a line as long as the longest address",
         [&longest](const QString& p) { return writeBytes(p, longest + "\r\n" + "/Mixing/InputChannel:2/Input:0/Gain:0\n"); },
         1, true, nullptr, false},
        {"a line one character longer than an address",
         [&longest](const QString& p) { return writeBytes(p, "/Mixing/InputChannel:2/Input:0/Gain:0\n" + longest + "A\n"); },
         0, false, "Line 2 is longer than an address can be", false},
        {"one line of 16 MiB", [](const QString& p) { return writeBytes(p, QByteArray(16 * kMiB, 'A')); }, 0, false,
         "larger than a list file can be", true},
        {"20,000 lines", [&gain](const QString& p) { return writeBytes(p, repeatedLines(gain + '\n', 20000)); }, 0,
         false, "larger than a list file can be", true},
        {"more short lines than a list has rows",
         [&gain](const QString& p) { return writeBytes(p, gain + '\n' + repeatedLines("x\n", UI::kListRowsMax)); }, 0,
         false, "The file has 4097 lines; a list holds at most 4096 rows: nothing was read.", false},
        {"sparse 1,200 MiB", [](const QString& p) { return makeSparse(p, 1200 * kMiB); }, 0, false,
         "larger than a list file can be", true},
        {"a pipe", [](const QString& p) { return makePipe(p); }, 0, false, "no regular file", true},
        {"a folder", [](const QString& p) { return QDir().mkpath(p); }, 0, false, "no regular file", true},
    };
    int n = 0;
    for (const ListFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        list()->clear();
        messages.clear();
        fileAnswer = folder.filePath(QStringLiteral("case%1.alf").arg(++n));
        ASSERT_TRUE(c.make(fileAnswer));
        // A new explorer for each case starts with no rows and no list file, so both checks below
        // speak of this file alone.
        UI::MMSExplorer other(nullptr, folder.path());
        for (auto& core : cores) {
            ASSERT_EQ(other.addModel(core.get()), 0);
        }
        // Started before the open, since a blocked open would never get to a later line.
        const PipeUnblocker unblocker(fileAnswer);
        const qint64 readBefore = bytesReadByProcess();
        const qint64 peakBefore = peakResidentKiB();
        other.action("action_monitoring_open")->trigger();
        const qint64 read = bytesReadByProcess() - readBefore;
        const qint64 grown = peakResidentKiB() - peakBefore;

        EXPECT_EQ(other.monitoringList()->topLevelItemCount(), c.rows);
        EXPECT_EQ(other.monitoringList()->listFile(), c.remembered ? fileAnswer : QString());
        if (c.message == nullptr) {
            EXPECT_TRUE(messages.empty()) << (messages.empty() ? std::string() : messages.front().toStdString());
        } else if (messages.size() != 1u) {
            // A plain failure instead of an assertion lets the remaining cases run, and the branch
            // keeps front() away from an empty vector.
            ADD_FAILURE() << messages.size() << " messages";
        } else {
            EXPECT_TRUE(messages.front().startsWith(QStringLiteral("Open File|"))) << messages.front().toStdString();
            EXPECT_TRUE(messages.front().contains(QLatin1String(c.message))) << messages.front().toStdString();
        }
        // A start value of -1 means there is no counter, and then the difference has no meaning.
        if (c.refusedBeforeRead && readBefore >= 0) {
            // The slack of 262,144 bytes covers reads that have nothing to do with the file, yet
            // is well below the 760,000 bytes of the smallest file refused for its size.
            EXPECT_LT(read, 256 * 1024) << "bytes read";
        }
        if (peakBefore >= 0) {
            // The unit is KiB, so the limit is 256 MiB: loading the 1,200 MiB file into memory
            // would break it.
            EXPECT_LT(grown, 256 * 1024) << "peak resident KiB grew";
        }
        EXPECT_FALSE(unblocker.fired()) << "the open waited for a writer of the pipe";
    }
}

// The absolute addresses of a model's parameter elements, in tree order,
// at most want of them.
void collectAddresses(UI::IExplorerModelDataCollection& model, const QString& names, const QString& address,
                      int level, int want, QByteArray* out, int* count)
{
    // Two paths go down together: names without indices, as the child queries want it, and address
    // with them. "InputChannel/Input/" goes with "InputChannel:0/Input:0/"; both end in a slash
    // below the top.
    int error = 0;
    const int children = model.getChildCount(names, &error);
    for (int c = 0; c < children && *count < want; ++c) {
        QString name;
        if (model.getChildName(names, c, &name) < 0) {
            continue;
        }
        // The array size is asked for at element 0 of the child, with the level counted from 1 at
        // the top.
        const int size = model.getArraySize(address + name + QStringLiteral(":0"), level, &error);
        // A child without children of its own is a parameter and gives one line per element;
        // otherwise each element is descended into. Both loops test *count, so the whole recursion
        // unwinds once want is reached.
        const bool parameter = model.getChildCount(names + name + QLatin1Char('/'), &error) == 0;
        for (int i = 0; i < size && *count < want; ++i) {
            const QString element = address + name + QLatin1Char(':') + QString::number(i);
            if (parameter) {
                *out += "/" + QByteArray(model.getName()) + "/" + element.toUtf8() + "\n";
                ++*count;
            } else {
                collectAddresses(model, names + name + QLatin1Char('/'), element + QLatin1Char('/'), level + 1, want,
                                 out, count);
            }
        }
    }
}

TEST_F(ExplorerFixture, AFullListTakesNoMoreRowsFromAFile)
{
    // This row takes one of the 4096 places: the file then fills the other 4095 and has one line
    // left over, the 1 in the message.
    ASSERT_EQ(list()->addItem(QStringLiteral("Mixing"), QStringLiteral("InputChannel:0/Input:0/Gain:0")), 0);
    // Rows past the list's bound: the list is filled to it by a file of as
    // many different parameters, the lines that no longer fit are counted
    // in the message.
    UI::ExplorerModelDataCollection mixing(core("Mixing"));
    QByteArray lines;
    int count = 0;
    collectAddresses(mixing, QString(), QString(), 1, UI::kListRowsMax, &lines, &count);
    // With fewer parameters in the model the file could not fill the list, and the checks below
    // would test nothing.
    ASSERT_EQ(count, UI::kListRowsMax);
    fileAnswer = folder.filePath(QStringLiteral("full.alf"));
    ASSERT_TRUE(writeBytes(fileAnswer, lines));
    explorer->action("action_monitoring_open")->trigger();
    EXPECT_EQ(list()->topLevelItemCount(), UI::kListRowsMax);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("The list is full (4096 rows): lines of the file not added: 1.")))
        << messages.front().toStdString();
    // A file that was cut short still becomes the list file, unlike a refused one.
    EXPECT_EQ(list()->listFile(), fileAnswer);
    EXPECT_LT(list()->addItem(QStringLiteral("Mixing"), QStringLiteral("InputChannel:2/Input:0/Gain:0")), 0);
}

// ---------------------------------------------------------------------------
// Field image files

TEST_F(ExplorerFixture, FieldImagesAreReadOnlyAtTheirOwnSize)
{
    ModelFramework::ModelCore* mixing = core("Mixing");
    ASSERT_NE(mixing, nullptr);
    const QString good = folder.filePath(QStringLiteral("Mixing - good.hmp"));
    ASSERT_EQ(mixing->writeFile(QFile::encodeName(good).constData()), 0u);
    // The image the model has just written sets the exact size; the "one byte longer" case shows
    // that the size must match and not merely stay below a limit.
    const qint64 imageSize = QFileInfo(good).size();
    ASSERT_GT(imageSize, 0);

    struct Case {
        const char* name;
        std::function<bool(const QString& path)> make;
        int result;
        bool refusedBeforeRead;
    };
    // The codes have their top bit set, so they are cast to the signed result type and come out
    // negative. A missing file has its own code; a wrong size and a wrong kind of file share the
    // other.
    const Case cases[] = {
        {"its own image", [&good](const QString& p) { return QFile::copy(good, p); }, 0, false},
        {"no such file", [](const QString&) { return true; }, static_cast<int>(0x800000FFu), true},
        {"sparse 1,200 MiB", [](const QString& p) { return makeSparse(p, 1200 * kMiB); }, static_cast<int>(0x80000002u),
         true},
        {"one byte longer", [imageSize](const QString& p) { return makeSparse(p, imageSize + 1); },
         static_cast<int>(0x80000002u), true},
        {"a pipe", [](const QString& p) { return makePipe(p); }, static_cast<int>(0x80000002u), true},
        {"a folder", [](const QString& p) { return QDir().mkpath(p); }, static_cast<int>(0x80000002u), true},
    };
    UI::ExplorerModelDataCollection wrapper(mixing);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(QStringLiteral("Mixing - case%1.hmp").arg(++n));
        ASSERT_TRUE(c.make(path));
        const PipeUnblocker unblocker(path);
        const qint64 readBefore = bytesReadByProcess();
        EXPECT_EQ(wrapper.loadFromFile(path), c.result);
        const qint64 read = bytesReadByProcess() - readBefore;
        EXPECT_FALSE(unblocker.fired()) << "the load waited for a writer of the pipe";
        if (c.refusedBeforeRead && readBefore >= 0) {
            // The field's own image is written and read back for the check.
            EXPECT_LT(read, imageSize + 256 * 1024) << "bytes read";
        }
    }
}

// ---------------------------------------------------------------------------
// Address ranges and exceptions in file actions

TEST(ExplorerAddressDialog, RangesStopAtTheRowsAListTakes)
{
    (void)MmsxTest::app();
    const unsigned highest[2] = {65534, 65534};
    const unsigned start[2] = {0, 0};
    int result = -1;
    UI::DecideAddressDialog dialog(1, QStringLiteral("A/B"), highest, start, 2, nullptr, &result);
    ASSERT_EQ(result, 0);
    dialog.toBox(0)->setValue(65534);
    dialog.toBox(1)->setValue(65534);
    // 65,535 x 65,535 addresses would be 4.3 billion texts.
    const QStringList addresses = dialog.getAddresses();
    // The last element runs fastest, so the cut after 4096 addresses falls while A is still 0 and
    // B has reached 4095.
    ASSERT_EQ(addresses.size(), UI::kListRowsMax);
    EXPECT_EQ(addresses.first(), QStringLiteral("A:0/B:0"));
    EXPECT_EQ(addresses.last(), QStringLiteral("A:0/B:4095"));
}

TEST(ExplorerFileActions, AnExceptionEndsInAMessage)
{
    (void)MmsxTest::app();
    std::vector<QString> shown;
    UI::explorerPrompts().message = [&shown](QWidget*, const QString& title, const QString& text) {
        shown.push_back(title + QLatin1Char('|') + text);
    };
    struct Case {
        const char* name;
        std::function<void()> action;
        bool completes;
        const char* message;
    };
    // Running out of memory has a text of its own, a standard exception adds its what() text, and
    // anything else, here an int, gets the bare sentence.
    const Case cases[] = {
        {"no exception", [] {}, true, nullptr},
        {"memory runs out", [] { throw std::bad_alloc(); }, false, "T|There is not enough memory for this file."},
        {"another exception", [] { throw std::runtime_error("broken"); }, false, "T|The file could not be handled: broken"},
        {"anything thrown", [] { throw 7; }, false, "T|The file could not be handled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        bool returned = false;
        EXPECT_NO_THROW(returned = UI::runFileAction(nullptr, QStringLiteral("T"), c.action));
        EXPECT_EQ(returned, c.completes);
        if (c.message == nullptr) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown.front(), QString::fromUtf8(c.message));
        }
    }
    // The recorder refers to the local vector, so it must be taken out before that vector goes.
    UI::resetExplorerPrompts();
}

}  // namespace
