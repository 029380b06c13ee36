/*
 * Gives the test programs a debug output recorder, whole-file read and write helpers, and a
 * progress observer. The recorder hooks itself into the debug output for its own lifetime and puts
 * the earlier state back when it goes. The file helpers work on raw bytes, and the text versions
 * are built on them, so no newline translation can hide a difference. None of the file helpers
 * reports an error; a test notices one through the content it compares.
 */
#pragma once

#include "fcache_MBDF.h"

#include "dbgc_console.h"
#include "os_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace fcache_test {

using Bytes = std::vector<std::uint8_t>;

// Collects the debug output (the log lines a console command's user sees,
// and the debug breaks) for one scope.
class DebugOutputCapture : public DBGC::IOutputChannel {
public:
    // Both results are taken before the body switches debug output on, so the destructor knows the
    // earlier enabled state and whether os_init succeeded here.
    DebugOutputCapture() : m_osUp(os_init() == OS_OK), m_wasEnabled(dbgc_isEnabled()) {
        dbgc_setEnabled(true);
        (void)dbgc_addOutputChannel(this);
    }
    // The channel is taken out first, so no later debug line is sent to an object that is going
    // away. os_exit runs only to match an os_init that succeeded.
    ~DebugOutputCapture() override {
        (void)dbgc_removeOutputChannel(this);
        dbgc_setEnabled(m_wasEnabled);
        if (m_osUp) {
            (void)os_exit();
        }
    }
    // The channel list is given this object's address, so a copy would remove a channel it never
    // added.
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;
    HResult write(const char* text, std::uint32_t length) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text.append(text, length);
        return 0;
    }
    std::string text() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

private:
    bool m_osUp;
    bool m_wasEnabled;
    std::mutex m_mutex;
    std::string m_text;
};

// A file that cannot be opened reads as empty, just like a file of zero bytes; use exists() where
// the two must differ.
inline Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const std::string& path, const std::string& text) {
    writeAll(path, Bytes(text.begin(), text.end()));
}

inline std::string readText(const std::string& path) {
    const Bytes b = readAll(path);
    return std::string(b.begin(), b.end());
}

// Names in folder ending with suffix (say the temporary files of an
// extraction, whose names hold unforeseeable characters).
inline std::vector<std::string> namesEndingWith(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> found;
    for (const QString& name : QDir(QString::fromStdString(folder))
                                   .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const std::string text = name.toStdString();
        if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
            found.push_back(text);
        }
    }
    return found;
}

// Reads a big-endian number: the bytes 00 00 13 88 give 0x1388, which is 5000. The caller makes
// sure that at + 3 is inside b.
inline std::uint32_t be32(const Bytes& b, std::size_t at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
           std::uint32_t(b[at + 3]);
}

struct ProgressCall {
    int direction;
    std::uint32_t current;
    std::uint32_t total;
    std::string text;
    bool finished;
};

class RecordingObserver : public FILECACHE::IMBDFObserver {
public:
    void onProgress(int direction, std::uint32_t current, std::uint32_t total, const char* /*path*/,
                    const char* text, bool finished) override {
        // A null text is recorded as an empty string, because building a std::string from null is
        // undefined.
        progress.push_back(ProgressCall{direction, current, total, text != nullptr ? text : "", finished});
    }
    void onError(int direction, const char* /*path*/, HResult result) override {
        errors.emplace_back(direction, result);
    }
    std::vector<ProgressCall> progress;
    std::vector<std::pair<int, HResult>> errors;
};

inline const std::uint8_t* testId() {
    static const std::uint8_t id[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    return id;
}

}  // namespace fcache_test
