// Standard output redirected to a file (or a pipe) is fully buffered: a log
// line that stayed in the buffer would be lost with a crash. Every line goes
// out as it is logged, so the line a program logged just before it crashed
// is in the file.
#include "zv_temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Runs the program that logs "[E] <text>" and aborts, its standard output a
// new file at path; answers its wait status, or -1 when it could not be
// started or did not end within a minute (then it is killed).
int rdoRunCrashingLogger(const std::string& path, const std::string& text)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return -1;
    }
    (void)posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string program = ZV_DBGC_CRASH_AFTER_LOG;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(text.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    (void)posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    // Waits for the child's end on its process descriptor, a minute at
    // most.
    const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (descriptor >= 0) {
        pollfd ended{descriptor, POLLIN, 0};
        const int ready = ::poll(&ended, 1, 60000);
        (void)::close(descriptor);
        if (ready != 1) {
            (void)::kill(pid, SIGKILL);
        }
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? -1 : status;
}

TEST(RedirectedOutput, AnErrorLoggedJustBeforeACrashIsInTheFile)
{
    const std::string folder = zvMakeTempDir("zv-redirected-output-");
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/editor.out";
    const std::string text = "Saver::save - cannot save \"/media/stick/Show.qzf\": Read-only file system";
    const int status = rdoRunCrashingLogger(path, text);
    std::ifstream in(path, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    std::error_code ec;
    (void)std::filesystem::remove_all(folder, ec);

    ASSERT_NE(status, -1) << "the program could not be run or did not end";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << "status " << status;
    EXPECT_EQ(written.str(), "[E] " + text + "\n");
}

}  // namespace
