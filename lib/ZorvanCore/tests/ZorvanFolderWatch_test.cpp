// The folder watch rings for every kind of change the lists' directory
// watchers follow, in each watched folder, follows the set of folders it is
// given (a folder made anew included), says which folders it cannot watch,
// and rings no more once stopped.

#include "ZorvanFolderWatch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace {

using ZORVAN::ZorvanFolderWatch;

// Counts the rings; waits (bounded) for the next one.
class FolderRings {
public:
    std::function<void()> ring()
    {
        return [this] {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_count;
            m_changed.notify_all();
        };
    }
    int count() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_count;
    }
    bool waitBeyond(int seen)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_count > seen; });
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    int m_count = 0;
};

bool writeFolderFile(const QString& path, const char* text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(text) >= 0;
}

class FolderWatch : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"BankA", "BankB", "Elsewhere"}) {
            ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(name)));
        }
        ASSERT_EQ(0u, watch.start(rings.ring()));
    }
    std::string folder(const char* name) const { return QDir(dir.path()).filePath(QLatin1String(name)).toStdString(); }
    QString in(const char* name, const char* file) const
    {
        return QDir(QString::fromStdString(folder(name))).filePath(QLatin1String(file));
    }

    QTemporaryDir dir;
    FolderRings rings;
    ZorvanFolderWatch watch;
};

// Each kind of change in either watched folder rings.
TEST_F(FolderWatch, EveryKindOfChangeInAWatchedFolderRings)
{
    ASSERT_EQ(0u, watch.watch({folder("BankA"), folder("BankB")}));
    ASSERT_TRUE(writeFolderFile(in("Elsewhere", "moved.scn"), "x"));
    struct Change {
        const char* name;
        bool (*apply)(const FolderWatch& t);
    };
    const Change changes[] = {
        {"file made", [](const FolderWatch& t) { return writeFolderFile(t.in("BankA", "A01.scn"), "one"); }},
        {"file written", [](const FolderWatch& t) { return writeFolderFile(t.in("BankA", "A01.scn"), "two"); }},
        {"attributes", [](const FolderWatch& t) {
             return ::chmod(t.in("BankA", "A01.scn").toLocal8Bit().constData(), 0600) == 0;
         }},
        {"renamed", [](const FolderWatch& t) { return QFile::rename(t.in("BankA", "A01.scn"), t.in("BankA", "A02.scn")); }},
        {"moved in", [](const FolderWatch& t) {
             return QFile::rename(t.in("Elsewhere", "moved.scn"), t.in("BankB", "moved.scn"));
         }},
        {"moved out", [](const FolderWatch& t) {
             return QFile::rename(t.in("BankB", "moved.scn"), t.in("Elsewhere", "moved.scn"));
         }},
        {"folder made in it", [](const FolderWatch& t) { return QDir(t.in("BankB", "")).mkdir(QStringLiteral("sub")); }},
        {"file deleted", [](const FolderWatch& t) { return QFile::remove(t.in("BankA", "A02.scn")); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const int seen = rings.count();
        ASSERT_TRUE(change.apply(*this));
        EXPECT_TRUE(rings.waitBeyond(seen));
    }
}

// The watch follows the folders it is given: one taken away and one added,
// one deleted and made anew; one that does not exist is reported while the
// others are watched.
TEST_F(FolderWatch, FollowsTheFoldersItIsGivenAndSaysWhichItCannotWatch)
{
    EXPECT_EQ(0x80000000u, watch.watch({folder("BankA"), folder("Missing")}));
    int seen = rings.count();
    ASSERT_TRUE(writeFolderFile(in("BankA", "a.scn"), "x"));
    EXPECT_TRUE(rings.waitBeyond(seen));

    ASSERT_EQ(0u, watch.watch({folder("BankB")}));
    seen = rings.count();
    ASSERT_TRUE(writeFolderFile(in("BankB", "b.scn"), "x"));
    EXPECT_TRUE(rings.waitBeyond(seen));

    // BankB deleted (which rings) and made anew: watched again once given
    // again.
    seen = rings.count();
    ASSERT_TRUE(QDir(QString::fromStdString(folder("BankB"))).removeRecursively());
    EXPECT_TRUE(rings.waitBeyond(seen));
    EXPECT_EQ(0x80000000u, watch.watch({folder("BankB")}));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("BankB")));
    ASSERT_EQ(0u, watch.watch({folder("BankB")}));
    seen = rings.count();
    ASSERT_TRUE(writeFolderFile(in("BankB", "c.scn"), "x"));
    EXPECT_TRUE(rings.waitBeyond(seen));
}

// Stopped, it rings no more and watches nothing; it can start again.
TEST_F(FolderWatch, StoppedItRingsNoMore)
{
    ASSERT_EQ(0u, watch.watch({folder("BankA")}));
    EXPECT_TRUE(watch.isRunning());
    EXPECT_EQ(0x80000000u, watch.start(rings.ring()));
    watch.stop();
    EXPECT_FALSE(watch.isRunning());
    const int seen = rings.count();
    ASSERT_TRUE(writeFolderFile(in("BankA", "after.scn"), "x"));
    EXPECT_EQ(0x80000000u, watch.watch({folder("BankA")}));
    EXPECT_EQ(seen, rings.count());

    ASSERT_EQ(0u, watch.start(rings.ring()));
    ASSERT_EQ(0u, watch.watch({folder("BankA")}));
    ASSERT_TRUE(writeFolderFile(in("BankA", "again.scn"), "x"));
    EXPECT_TRUE(rings.waitBeyond(seen));
}

}  // namespace
