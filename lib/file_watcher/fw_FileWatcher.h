#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

// Directory watcher: reports the changes of one folder's own entries (not of
// its subfolders) to a listener.
//
// There is no thread of its own. The kernel collects the changes in the
// background; the owner calls pollChanges() and every listener call happens
// inside that call, on the polling thread. A watcher, its watches and its
// listeners belong to that one thread; nothing here takes a lock.
//
// A rename inside the folder arrives as FileRemoved for the old name followed
// by FileAdded for the new one. When more changes pile up between two polls
// than one change buffer (32768 bytes of change records) holds, or the kernel
// queue overflows, the listener gets one ChangesLost call with an empty file
// name and must read the whole folder again.
namespace FW {

using WatchID = std::uint32_t;

enum Action : int {
    FileAdded = 1,
    FileRemoved = 2,
    FileModified = 4,
    ChangesLost = 8,
};

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// Thrown by watchDirectory() when a folder cannot be watched; the text is
// "File not found (" + directory + ")".
class FileNotFoundException : public Exception {
public:
    explicit FileNotFoundException(const std::string& directory)
        : Exception("File not found (" + directory + ")") {}
};

class FileWatchListener {
public:
    virtual ~FileWatchListener() = default;
    // directory is the text exactly as given to watchDirectory(); fileName is
    // relative to it (empty for ChangesLost).
    virtual void onFileAction(WatchID watchId, const std::string& directory, const std::string& fileName,
                              Action action) = 0;
};

struct WatchRecord;

// Implementation interface; one concrete implementation per platform.
class FileWatcherImpl {
public:
    virtual ~FileWatcherImpl() = default;
    // Returns the new watch id (1, 2, 3, ..., never reused). Throws
    // FileNotFoundException when the folder cannot be watched (the id is
    // used up then).
    virtual WatchID watchDirectory(const std::string& directory, FileWatchListener* listener) = 0;
    // An unknown id is ignored.
    virtual void unwatchDirectory(WatchID watchId) = 0;
    // Removes the first watch (in id order) whose directory text is equal.
    virtual void unwatchDirectoryByPath(const std::string& directory) = 0;
    // Delivers the changes gathered since the last poll, watch by watch in id order.
    virtual void pollChanges() = 0;
    // Maps a platform change code to an Action and calls the record's listener.
    virtual void dispatchAction(WatchRecord* record, const std::string& fileName, std::uint32_t platformAction) = 0;
};

// The front of the watcher: owns one platform implementation.
class FileWatcher {
public:
    FileWatcher();
    virtual ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Throws FileNotFoundException (see FileWatcherImpl).
    WatchID watchDirectory(const std::string& directory, FileWatchListener* listener);
    // Same without exceptions: 0 and the id in *watchId, or 0x80000000 (with
    // *watchId 0) when the folder cannot be watched.
    [[nodiscard]] std::uint32_t tryWatchDirectory(const std::string& directory, FileWatchListener* listener,
                                                  WatchID* watchId) noexcept;
    void unwatchDirectory(WatchID watchId);
    void unwatchDirectoryByPath(const std::string& directory);
    void pollChanges();

private:
    std::unique_ptr<FileWatcherImpl> m_impl;
};

}  // namespace FW
