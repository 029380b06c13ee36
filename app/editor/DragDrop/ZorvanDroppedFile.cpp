/*
 * Copies a regular file into a folder under a given name and keeps the copy only if it opens as a
 * library file. The path is examined first, then the opened descriptor is compared with that
 * result, and the bytes are read through the descriptor, so a file swapped in between is noticed.
 * A copy that fails a later step is removed again. On success the caller can receive the source's
 * device and inode, with which isSameFile later tells whether a path still names that file.
 */
#include "ZorvanDroppedFile.h"

#include "fcache_MBDFAbstractBlock.h"
#include "mmsf_BankFileCheck.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace ZORVAN {

namespace {

constexpr std::size_t kZdfChunk = 64 * 1024;

// write may take fewer bytes than asked: if it takes 40000 of 65536, the loop goes on with the
// other 25536. A call interrupted by a signal is repeated.
bool zdfWriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies at most limit bytes from in to out; Accepted, TooLarge when more
// bytes follow, Unreadable when a read or write fails.
ZorvanDroppedFile::Verdict zdfCopy(int in, int out, std::uint64_t limit)
{
    std::vector<char> buffer(kZdfChunk);
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ZorvanDroppedFile::Verdict::Unreadable;
        }
        if (n == 0) {
            return ZorvanDroppedFile::Verdict::Accepted;
        }
        total += static_cast<std::uint64_t>(n);
        // Tested before the write, so the copy never holds more than limit bytes. A file of
        // exactly limit bytes passes, as the next read returns 0.
        if (total > limit) {
            // The file grew after it was looked at.
            return ZorvanDroppedFile::Verdict::TooLarge;
        }
        if (!zdfWriteAll(out, buffer.data(), static_cast<std::size_t>(n))) {
            return ZorvanDroppedFile::Verdict::Unreadable;
        }
    }
}

}  // namespace

ZorvanDroppedFile::Verdict ZorvanDroppedFile::stage(const std::string& source, const std::string& folder,
                                                    const std::string& name, Identity* copied)
{
    // The name must be a single path component, since it is appended to the folder below.
    if (source.empty() || folder.empty() || name.empty() || name.find('/') != std::string::npos) {
        return Verdict::Missing;
    }
    // The path itself, not what it may point to.
    struct stat seen {};
    if (::lstat(source.c_str(), &seen) != 0) {
        return Verdict::Missing;
    }
    if (S_ISLNK(seen.st_mode)) {
        return Verdict::Link;
    }
    if (!S_ISREG(seen.st_mode)) {
        return Verdict::NotRegularFile;
    }
    if (static_cast<std::uint64_t>(seen.st_size) > FILECACHE::kBlockReadLimit) {
        return Verdict::TooLarge;
    }
    // A link put in its place since is refused by the open itself; another
    // file put in its place has another inode.
    const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // O_NOFOLLOW makes the open fail with ELOOP if the last component is a link. O_NONBLOCK keeps
    // it from waiting for a writer if a FIFO has taken the file's place.
    if (in < 0) {
        return errno == ELOOP ? Verdict::Link : Verdict::Unreadable;
    }
    struct stat opened {};
    if (::fstat(in, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != seen.st_dev ||
        opened.st_ino != seen.st_ino) {
        (void)::close(in);
        return Verdict::Unreadable;
    }
    if (static_cast<std::uint64_t>(opened.st_size) > FILECACHE::kBlockReadLimit) {
        (void)::close(in);
        return Verdict::TooLarge;
    }
    const std::string target = folder + "/" + name;
    // O_EXCL makes the open fail if the name is already taken, so an existing file is not
    // overwritten. That return comes before the unlink below, which therefore removes only a file
    // created by this call.
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        (void)::close(in);
        return Verdict::Unreadable;
    }
    Verdict verdict = zdfCopy(in, out, FILECACHE::kBlockReadLimit);
    (void)::close(in);
    // close can report a write error that came late. An earlier verdict such as TooLarge is kept.
    if (::close(out) != 0 && verdict == Verdict::Accepted) {
        verdict = Verdict::Unreadable;
    }
    // Checks the copy, not the source, and only once it is closed, so the bytes examined are those
    // that stay in the folder.
    if (verdict == Verdict::Accepted && !opensAsLibraryFile(folder, name)) {
        verdict = Verdict::NotLibraryFile;
    }
    if (verdict != Verdict::Accepted) {
        (void)::unlink(target.c_str());
        return verdict;
    }
    // Filled only on success; with any other verdict the caller's Identity is left untouched.
    if (copied != nullptr) {
        copied->device = static_cast<std::uint64_t>(opened.st_dev);
        copied->inode = static_cast<std::uint64_t>(opened.st_ino);
        copied->valid = true;
    }
    return Verdict::Accepted;
}

bool ZorvanDroppedFile::opensAsLibraryFile(const std::string& folder, const std::string& name)
{
    return MMSFUNC::opensAsBankFile(MMSFUNC::BankFileKind::Library, folder, name);
}

const char* ZorvanDroppedFile::reason(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Accepted: return "was stored";
    case Verdict::Missing: return "cannot be found";
    case Verdict::Link: return "is a link, not a file";
    case Verdict::NotRegularFile: return "is not a file";
    case Verdict::TooLarge: return "is larger than 10 MiB";
    case Verdict::Unreadable: return "cannot be read";
    case Verdict::NotLibraryFile: return "is not a library file of this console";
    }
    // Reached only by a value outside the enumeration.
    return "cannot be read";
}

// A link at the path does not count, even if it leads to the same file. Content changed in place
// still counts as the same file, while a new file renamed over the path has another inode and does
// not.
bool ZorvanDroppedFile::isSameFile(const std::string& path, const Identity& before)
{
    struct stat now {};
    return before.valid && ::lstat(path.c_str(), &now) == 0 && S_ISREG(now.st_mode) &&
           static_cast<std::uint64_t>(now.st_dev) == before.device &&
           static_cast<std::uint64_t>(now.st_ino) == before.inode;
}

}  // namespace ZORVAN
