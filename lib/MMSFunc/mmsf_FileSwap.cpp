#include "mmsf_FileSwap.h"

#include "fsw.h"

#include <cstdint>

namespace MMSFUNC {

namespace {

bool fileSwapExists(const std::string& path)
{
    int attributes = 0;
    return hlib_succeeded(fsw_getAttributes(&attributes, path.c_str())) && (attributes & FSW_ATTR_DIRECTORY) == 0;
}

}  // namespace

namespace {

// Writes a new temporary file beside path (its path into *temp), flushed
// when asked; nothing left behind on failure.
HResult fileSwapWriteTemporary(const std::string& path, const std::string& text, bool flush, std::string* temp)
{
    fsw_handle h = FSW_NO_FILE;
    mmsfRemoveStagedRecords(path);  // left by a write that died
    HResult r = fsw_createTemporary(&h, temp, (path + ".").c_str(), ".tmp");
    if (hlib_failed(r)) {
        return r;
    }
    std::uint32_t written = 0;
    r = fsw_write(text.data(), &written, static_cast<std::uint32_t>(text.size()), &h);
    if (hlib_succeeded(r) && written != text.size()) {
        r = FSW_E_DISK_FULL;
    }
    if (hlib_succeeded(r) && flush) {
        r = fsw_flush(&h);
    }
    const HResult closed = fsw_close(&h);
    if (hlib_succeeded(r)) {
        r = closed;
    }
    if (hlib_failed(r)) {
        (void)fsw_deleteFile(temp->c_str());
        temp->clear();
    }
    return r;
}

}  // namespace

HResult mmsfWriteRecord(const std::string& path, const std::string& text)
{
    std::string temp;
    const HResult r = fileSwapWriteTemporary(path, text, true, &temp);
    return hlib_failed(r) ? r : mmsfPlaceRecord(temp, path);
}

HResult mmsfStageRecord(const std::string& path, const std::string& text, std::string* staged)
{
    return fileSwapWriteTemporary(path, text, false, staged);
}

HResult mmsfPlaceRecord(const std::string& staged, const std::string& path)
{
    const HResult r = fsw_move(staged.c_str(), path.c_str());
    if (hlib_failed(r)) {
        (void)fsw_deleteFile(staged.c_str());
        return r;
    }
    (void)fsw_flushDirOf(path.c_str());
    return 0;
}

void mmsfRemoveStagedRecords(const std::string& path)
{
    (void)fsw_removeTemporaries((path + ".").c_str(), ".tmp");
}

std::string mmsfReadRecord(const std::string& path)
{
    fsw_handle h = FSW_NO_FILE;
    std::string text;
    if (hlib_failed(fsw_open(&h, path.c_str(), FSW_OPEN_READ | FSW_OPEN_EXISTING))) {
        return text;
    }
    char buffer[4096];
    for (;;) {
        std::uint32_t count = 0;
        const HResult r = fsw_read(buffer, &count, sizeof(buffer), &h);
        if (hlib_failed(r) || r == FSW_END_OF_FILE || count == 0 || text.size() > (64u << 20)) {
            break;
        }
        text.append(buffer, count);
    }
    (void)fsw_close(&h);
    return text;
}


void FileSwap::put(const std::string& target, const std::string& source, bool moveSource)
{
    Entry e;
    e.target = target;
    e.source = source;
    e.moveSource = moveSource;
    m_entries.push_back(e);
}

void FileSwap::remove(const std::string& target)
{
    Entry e;
    e.target = target;
    m_entries.push_back(e);
}

void FileSwap::rollBack()
{
    // Flags clear only for steps really undone: what stays is for recover.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        Entry& e = *it;
        const std::string part = e.target + kPartSuffix;
        const std::string aside = e.target + kAsideSuffix;
        if (e.aside) {
            // The old file steps back (over a new one already placed).
            if (hlib_succeeded(fsw_move(aside.c_str(), e.target.c_str()))) {
                e.aside = false;
                e.placed = false;
            }
        } else if (e.placed && hlib_succeeded(fsw_deleteFile(e.target.c_str()))) {
            e.placed = false;
        }
        if (e.copied && e.moveSource && fileSwapExists(part)) {
            // A moved source goes back where it came from.
            if (hlib_succeeded(fsw_move(part.c_str(), e.source.c_str()))) {
                e.copied = false;
            }
        } else if (e.copied && (hlib_succeeded(fsw_deleteFile(part.c_str())) || !fileSwapExists(part))) {
            e.copied = false;
        }
    }
}

// One line per entry: "P" (put) or "R" (remove), "1" when the target had a
// file, a blank, the target. A record marked done begins with "DONE".
HResult FileSwap::writeJournal(bool done) const
{
    if (m_journal.empty()) {
        return 0;
    }
    std::string text = done ? "DONE\n" : "SWAP\n";
    for (const Entry& e : m_entries) {
        text += e.source.empty() ? 'R' : 'P';
        text += e.hadFile ? '1' : '0';
        text += ' ';
        text += e.target;
        text += '\n';
    }
    return mmsfWriteRecord(m_journal, text);
}

HResult FileSwap::commit()
{
    for (Entry& e : m_entries) {
        if (!e.source.empty() && !fileSwapExists(e.source)) {
            return 0x80000001u;
        }
        e.hadFile = fileSwapExists(e.target);
    }
    // The intent record comes first: from here on the next start can clean up.
    if (hlib_failed(writeJournal(false))) {
        if (!m_journal.empty()) {
            (void)fsw_deleteFile(m_journal.c_str());
        }
        return 0x80000000u;
    }
    auto failed = [this]() {
        rollBack();
        // The record stays when the roll-back could not put everything back.
        bool clean = true;
        for (const Entry& e : m_entries) {
            clean = clean && !e.aside && !e.placed && !e.copied;
        }
        if (clean && !m_journal.empty()) {
            (void)fsw_deleteFile(m_journal.c_str());
        }
        return HResult(0x80000000u);
    };
    for (Entry& e : m_entries) {
        if (e.source.empty()) {
            continue;
        }
        const std::string part = e.target + kPartSuffix;
        if (fileSwapExists(part)) {
            (void)fsw_deleteFile(part.c_str());
        }
        if (e.moveSource) {
            if (hlib_failed(fsw_move(e.source.c_str(), part.c_str()))) {
                return failed();
            }
            e.copied = true;
            continue;
        }
        e.copied = true;  // a half copy is removed by the roll-back as well
        if (hlib_failed(fsw_copyFile(e.source.c_str(), part.c_str()))) {
            return failed();
        }
    }
    for (Entry& e : m_entries) {
        if (!fileSwapExists(e.target)) {
            continue;
        }
        const std::string aside = e.target + kAsideSuffix;
        if (hlib_failed(fsw_move(e.target.c_str(), aside.c_str()))) {
            return failed();
        }
        e.aside = true;
    }
    for (Entry& e : m_entries) {
        if (e.source.empty()) {
            continue;
        }
        const std::string part = e.target + kPartSuffix;
        if (hlib_failed(fsw_move(part.c_str(), e.target.c_str()))) {
            return failed();
        }
        e.copied = false;
        e.placed = true;
        (void)fsw_flushDirOf(e.target.c_str());
    }
    // Every new file is in place: the record says so, then the old ones can
    // go. When the record cannot be marked, everything is put back.
    if (hlib_failed(writeJournal(true))) {
        return failed();
    }
    for (Entry& e : m_entries) {
        if (e.aside) {
            (void)fsw_deleteFile((e.target + kAsideSuffix).c_str());
            e.aside = false;
        }
    }
    bool clean = true;
    for (const Entry& e : m_entries) {
        clean = clean && !fileSwapExists(e.target + kAsideSuffix);
    }
    if (clean && !m_journal.empty()) {
        (void)fsw_deleteFile(m_journal.c_str());
    }
    m_entries.clear();
    return 0;
}

std::uint32_t FileSwap::recover(const std::string& journalPath)
{
    if (journalPath.empty()) {
        return kNothing;
    }
    mmsfRemoveStagedRecords(journalPath);
    const std::string text = mmsfReadRecord(journalPath);
    if (text.empty()) {
        return kNothing;
    }
    const bool done = text.compare(0, 5, "DONE\n") == 0;
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    bool clean = true;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const std::string& line = *it;
        if (line.size() < 4 || (line[0] != 'P' && line[0] != 'R') || line[2] != ' ') {
            continue;
        }
        const bool put = line[0] == 'P';
        const bool hadFile = line[1] == '1';
        const std::string target = line.substr(3);
        const std::string aside = target + kAsideSuffix;
        const std::string part = target + kPartSuffix;
        if (done) {
            if (fileSwapExists(aside) && hlib_failed(fsw_deleteFile(aside.c_str()))) {
                clean = false;
            }
        } else {
            if (fileSwapExists(aside)) {
                // The old file returns (over a new one already placed).
                clean = clean && hlib_succeeded(fsw_move(aside.c_str(), target.c_str()));
            } else if (put && !hadFile && fileSwapExists(target)) {
                clean = clean && hlib_succeeded(fsw_deleteFile(target.c_str()));
            }
        }
        if (fileSwapExists(part)) {
            clean = clean && hlib_succeeded(fsw_deleteFile(part.c_str()));
        }
    }
    if (clean) {
        (void)fsw_deleteFile(journalPath.c_str());
    }
    return (done ? kFinished : kUndone) | (clean ? kNothing : kIncomplete);
}

}  // namespace MMSFUNC
