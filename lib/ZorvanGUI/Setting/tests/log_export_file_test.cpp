// The operation-log export file: the text of a ring's rows, and its writing
// through a temporary file that replaces the old file only when complete,
// with a failure at every step of the file layer in turn; only a regular
// file at its name is replaced (never a link written through); the
// export's own line.
#include "Setting/LogExportFile.h"

#include "fsw.h"
#include "fsw_faultinject.h"
#include "zv_temp_dir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using ZORVAN::LogItemCache;

class LogExportFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = zvMakeTempDir("log_export_");
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        if (!m_elsewhere.empty()) {
            std::filesystem::remove_all(m_elsewhere, ec);
        }
    }
    // A file of the user's ("settings.ini") in a folder of its own outside
    // the export's, removed with the fixture.
    QString userFileElsewhere()
    {
        m_elsewhere = zvMakeTempDir("log_export_elsewhere_");
        EXPECT_FALSE(m_elsewhere.empty());
        const QString file = QString::fromStdString(m_elsewhere + "/settings.ini");
        put(file, "the user's own file\n");
        return file;
    }
    QString path(const char* name) const { return QDir(QString::fromStdString(m_dir)).filePath(QLatin1String(name)); }
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void put(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QStringList entries() const
    {
        return QDir(QString::fromStdString(m_dir)).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    std::string m_dir;
    std::string m_elsewhere;
};

LogItemCache lefRow(const char* message, int index, int hour)
{
    LogItemCache row;
    row.message = message;
    row.year = 2031;
    row.month = 11;
    row.day = 9;
    row.hour = hour;
    row.minute = 4;
    row.second = 9;
    row.recordIndex = index;
    return row;
}

TEST_F(LogExportFile, TheTextHasOneLineARowInTheOrderGiven)
{
    const std::vector<LogItemCache> rows = {lefRow("first", 0, 21), lefRow("Fader\nmoved, ch 3", 1, 0),
                                            lefRow("", 2, 12)};
    EXPECT_EQ(ZORVAN::logExportText(rows, 2, 1).toStdString(),
              "2031/11/09 9:04:09 PM,first\r\n"
              "2031/11/09 12:04:09 AM,Fadermoved, ch 3\r\n"
              "2031/11/09 12:04:09 PM,\r\n");
    EXPECT_TRUE(ZORVAN::logExportText({}, 0, 0).isEmpty());
}

TEST_F(LogExportFile, WritesTheBytesAsTheyAreAndReplacesAnOldFile)
{
    const QString file = path("QZ_20311109_210409.log");
    const QByteArray bytes = "11/09/2031 21:04:09,Sc\xc3\xa8ne\r\n";
    ASSERT_EQ(ZORVAN::writeLogExportFile(file, bytes), 0u);
    EXPECT_EQ(contents(file), bytes);
    put(file, QByteArray(5000, 'x'));
    ASSERT_EQ(ZORVAN::writeLogExportFile(file, "short\r\n"), 0u);
    EXPECT_EQ(contents(file), QByteArray("short\r\n"));
    ASSERT_EQ(ZORVAN::writeLogExportFile(file, QByteArray()), 0u);
    EXPECT_EQ(contents(file), QByteArray());
    EXPECT_EQ(entries(), QStringList{QStringLiteral("QZ_20311109_210409.log")});
}

// Another account with write access to the folder (a shared export folder)
// plants a link where the export's temporary file used to be made, pointing
// at a file of the user's: the export neither writes through it nor puts
// the link in its own place.
TEST_F(LogExportFile, ALinkPlantedAtTheTemporaryNameIsNeverWrittenThrough)
{
    const QString victim = userFileElsewhere();
    const QString file = path("QZ_20311109_210409.log");
    const QString planted = path(".QZ_20311109_210409.log.tmp");
    ASSERT_TRUE(QFile::link(victim, planted));
    const QByteArray bytes = "11/09/2031 21:04:09,Scene recalled\r\n";
    EXPECT_EQ(ZORVAN::writeLogExportFile(file, bytes), 0u);
    EXPECT_EQ(contents(victim), QByteArray("the user's own file\n"));
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_EQ(contents(file), bytes);
    // The planted link is not the export's to remove: it stays as it was.
    EXPECT_EQ(QFileInfo(planted).symLinkTarget(), victim);
}

TEST_F(LogExportFile, AFailureAtAnyStepLeavesTheOldFileAndNoTemporaryFile)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "fault injection is compiled out";
    }
    const QString file = path("QZ_20311109_210409.log");
    const QByteArray old = "the file the user chose to replace\r\n";
    const QByteArray bytes(40000, 'L');
    // Count the steps of a save first.
    std::uint32_t steps = 0;
    {
        put(file, old);
        fsw_faultPlan plan;
        plan.pathPrefix = m_dir;
        FswFaultScope scope(&plan);
        ASSERT_TRUE(scope.installed());
        ASSERT_EQ(ZORVAN::writeLogExportFile(file, bytes), 0u);
        steps = plan.steps.load();
    }
    ASSERT_GE(steps, 3u);
    for (std::uint32_t failAt = 1; failAt <= steps; ++failAt) {
        SCOPED_TRACE(failAt);
        put(file, old);
        fsw_faultPlan plan;
        plan.pathPrefix = m_dir;
        plan.failAt = failAt;
        plan.record = true;
        HResult r = 0;
        {
            FswFaultScope scope(&plan);
            r = ZORVAN::writeLogExportFile(file, bytes);
        }
        const std::string log = plan.logText();
        ASSERT_GE(plan.log.size(), failAt);
        // The folder's flush comes after the rename: the new file stands
        // then, and a failed flush of the folder is no failed save.
        const std::string failed = plan.log[failAt - 1];
        if (failed == std::to_string(failAt) + " flush " + m_dir) {
            EXPECT_EQ(r, 0u) << log;
            EXPECT_EQ(contents(file), bytes);
        } else {
            EXPECT_TRUE(hlib_failed(r)) << log;
            EXPECT_EQ(contents(file), old) << log;
        }
        EXPECT_EQ(entries(), QStringList{QStringLiteral("QZ_20311109_210409.log")}) << log;
    }
}

TEST_F(LogExportFile, AFolderThatDoesNotExistIsAFailureWithNothingWritten)
{
    const QString file = path("missing/QZ_20311109_210409.log");
    EXPECT_TRUE(hlib_failed(ZORVAN::writeLogExportFile(file, "x\r\n")));
    EXPECT_TRUE(entries().isEmpty());
}

// The export's name is the user's pick in a dialog, or on the console's
// storage one anybody can foresee: whatever stands there but a regular file
// is refused as it stands. A link (the user's own or one another account
// laid) stays a link and what it names keeps its text; a pipe is never
// opened; a folder keeps what it holds. The failure names the file and the
// reason; nothing is left beside either.
TEST_F(LogExportFile, OnlyARegularFileAtTheNameIsReplacedNeverALinkOrAPipe)
{
    const QString victim = userFileElsewhere();
    const QString file = path("QZ_20311109_210409.log");
    const struct {
        const char* name;
        std::function<bool()> make;
        int error;
    } cases[] = {
        {"a link to a file", [&] { return QFile::link(victim, file); }, ELOOP},
        {"a dangling link", [&] { return QFile::link(victim + ".new", file); }, ELOOP},
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0; }, EPERM},
        {"a folder", [&] { return QDir().mkpath(file + "/kept"); }, EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make());
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &before), 0);
        fsw_clearLastFailure();
        EXPECT_TRUE(hlib_failed(ZORVAN::writeLogExportFile(file, "11/09/2031 21:04:09,Scene recalled\r\n")));
        EXPECT_EQ(fsw_lastFailure().error, c.error);
        EXPECT_EQ(fsw_lastFailure().path, file.toStdString());
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(contents(victim).toStdString(), "the user's own file\n");
        EXPECT_FALSE(QFileInfo::exists(victim + ".new"));
        EXPECT_EQ(QDir(QString::fromStdString(m_dir))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                      .join(QLatin1Char(' '))
                      .toStdString(),
                  "QZ_20311109_210409.log");
        EXPECT_EQ(QDir(QString::fromStdString(m_elsewhere)).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' '))
                      .toStdString(),
                  "settings.ini");
        std::error_code ec;
        std::filesystem::remove_all(file.toStdString(), ec);
    }
}

// The export's own line: what was exported and under which name (escaped,
// and shortened in its middle to fit the Log screen's row).
TEST_F(LogExportFile, TheExportsOwnLineNamesTheFile)
{
    EXPECT_EQ(ZORVAN::logExportedText(path("QZ_20311109_210409.log")).toStdString(),
              "Log Exported to \"QZ_20311109_210409.log\"");
    EXPECT_EQ(ZORVAN::logExportedText(QStringLiteral("/media/stick/show\x1b[2J.log")).toStdString(),
              "Log Exported to \"show\\x1b[2J.log\"");
    const QByteArray shortened =
        ZORVAN::logExportedText(QStringLiteral("/home/me/") + QString(80, QLatin1Char('a')) + QStringLiteral(".log"));
    EXPECT_LE(shortened.size(), 64);
    EXPECT_TRUE(shortened.startsWith("Log Exported to \"aaaa")) << shortened.toStdString();
    EXPECT_TRUE(shortened.endsWith("aaa.log\"")) << shortened.toStdString();
    EXPECT_TRUE(shortened.contains("...")) << shortened.toStdString();
}

}  // namespace
