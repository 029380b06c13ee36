#pragma once

// Runs the same work in this process and in a child process at once, as
// two editors of one user would (two saves of one file, say): the child is
// forked first and waits for this process's word, so both begin together.
// POSIX only; the child ends with _exit and runs nothing else of the test.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

// The outcome of zvRunInTwoProcesses: each side's count of failures (the
// child's as its exit status, at most 100); -1 for a child that did not
// end normally or never got the word.
struct ZvTwoProcesses {
    int parent = 0;
    int child = -1;
};

// work(true) runs in the child, work(false) here; each answers its count of
// failures.
inline ZvTwoProcesses zvRunInTwoProcesses(const std::function<int(bool child)>& work)
{
    ZvTwoProcesses out;
    int go[2];
    if (::pipe(go) != 0) {
        return out;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(go[0]);
        ::close(go[1]);
        return out;
    }
    if (child == 0) {
        ::close(go[1]);
        char byte = 0;
        const bool told = ::read(go[0], &byte, 1) == 1;
        ::_exit(told ? std::min(work(true), 100) : 101);
    }
    ::close(go[0]);
    const bool told = ::write(go[1], "g", 1) == 1;
    ::close(go[1]);
    out.parent = work(false);
    int status = 0;
    if (::waitpid(child, &status, 0) == child && told && WIFEXITED(status) && WEXITSTATUS(status) != 101) {
        out.child = WEXITSTATUS(status);
    }
    return out;
}
