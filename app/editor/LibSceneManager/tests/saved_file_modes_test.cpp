// Every way the editor saves a file through a temporary one (a container:
// project, scene or library item; a settings file; an exported log; a file
// received from the console; a bank's file swap) ends with the mode a save
// should give, whatever the umask: the mode (and group) of the file it
// replaces, or for a new file 0666 less the umask and the group of a
// set-group folder. The temporary file stays private while it is written.

#include "Setting/LogExportFile.h"
#include "comctrl_FileAccessor.h"
#include "fcache_IniFile.h"
#include "fcache_MBDF.h"
#include "fsw.h"
#include "mmsf_FileSwap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

namespace {

// One way of saving a file at path (in folder); true when it was saved.
struct SfmSaver {
    const char* name;
    std::function<bool(const std::string& folder, const std::string& leaf)> save;
};

bool sfmWrite(const std::string& path, const std::string& text)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

const SfmSaver kSfmSavers[] = {
    {"container",
     [](const std::string& folder, const std::string& leaf) {
         FILECACHE::MBDF container;
         const std::uint8_t id[16] = {1, 2, 3};
         return container.create("ProjectFile", "QZ", 1, id, 16) == 0 &&
                container.save((folder + "/" + leaf).c_str(), nullptr, nullptr) == 0;
     }},
    {"settings file",
     [](const std::string& folder, const std::string& leaf) {
         FILECACHE::IniFile ini;
         return ini.init(folder.c_str(), 1, leaf.c_str()) == 0 && ini.setValue("Editor", "Zoom", "150") == 0 &&
                ini.save(false) == 0;
     }},
    {"exported log",
     [](const std::string& folder, const std::string& leaf) {
         return ZORVAN::writeLogExportFile(QString::fromStdString(folder + "/" + leaf), "2024/01/01 line\n") == 0;
     }},
    {"file received from the console",
     [](const std::string& folder, const std::string& leaf) {
         ComControl::FileAccessor accessor;
         std::string made;
         std::uint32_t written = 0;
         return accessor.initialize(1, folder.c_str(), 512, '/') == 0 &&
                accessor.createTemporary(0, "TMP001A_", &made) == 0 && accessor.write(0, "data", 4, &written) == 0 &&
                accessor.flush(0) == 0 && accessor.close(0) == 0 && accessor.move(0, made.c_str(), leaf.c_str()) == 0;
     }},
    {"bank file swap",
     [](const std::string& folder, const std::string& leaf) {
         const std::string staged = folder + "/.staged-" + leaf;
         if (!sfmWrite(staged, "swapped") || ::chmod(staged.c_str(), 0600) != 0) {
             return false;
         }
         MMSFUNC::FileSwap swap(folder + "/.swap.journal");
         swap.put(folder + "/" + leaf, staged, true);
         return swap.commit() == 0;
     }},
};

void PrintTo(const SfmSaver& saver, std::ostream* os) { *os << saver.name; }

class SavedFileModes : public ::testing::TestWithParam<SfmSaver> {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

// A group other than the user's own that the user may give a file (any for
// the super-user); -1 when there is none.
gid_t sfmOtherGroup()
{
    if (::geteuid() == 0) {
        return 4242;
    }
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i) {
        if (groups[i] != ::getegid()) {
            return groups[i];
        }
    }
    return static_cast<gid_t>(-1);
}

TEST_P(SavedFileModes, TakeTheModeOfTheReplacedFileOrANewFilesMode)
{
    const SfmSaver& saver = GetParam();
    const gid_t other = sfmOtherGroup();
    const struct {
        const char* name;
        mode_t umask;
        mode_t replacedMode;  // 0: nothing stands there
        bool setGroupFolder;
        mode_t expected;
    } cases[] = {
        {"new, umask 022", 022, 0, false, 0644},
        {"new, umask 002", 002, 0, false, 0664},
        {"a replaced 0640 file, umask 077", 077, 0640, false, 0640},
        {"a replaced 0600 file, umask 002", 002, 0600, false, 0600},
        {"new in a set-group folder (2770), umask 002", 002, 0, true, 0664},
        {"new in a set-group folder (2770), umask 022", 022, 0, true, 0644},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setGroupFolder && other == static_cast<gid_t>(-1)) {
            continue;  // (no second group here: the other rows cover the modes)
        }
        const std::string folder = dir.path().toStdString() + "/f" + std::to_string(n++);
        ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
        if (c.setGroupFolder) {
            ASSERT_EQ(::chown(folder.c_str(), static_cast<uid_t>(-1), other), 0);
            ASSERT_EQ(::chmod(folder.c_str(), 02770), 0);
        }
        const std::string leaf = "saved.file";
        const std::string path = folder + "/" + leaf;
        if (c.replacedMode != 0) {
            ASSERT_TRUE(sfmWrite(path, "the old file"));
            ASSERT_EQ(::chmod(path.c_str(), c.replacedMode), 0);
        }
        const mode_t old = ::umask(c.umask);
        const bool saved = saver.save(folder, leaf);
        (void)::umask(old);
        ASSERT_TRUE(saved);
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.expected) << std::oct << (st.st_mode & 07777);
        if (c.setGroupFolder) {
            EXPECT_EQ(st.st_gid, other);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Savers, SavedFileModes, ::testing::ValuesIn(kSfmSavers),
                         [](const ::testing::TestParamInfo<SfmSaver>& row) {
                             std::string name = row.param.name;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace
