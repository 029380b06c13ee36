#pragma once

#include "fcache_VDir.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

// Small settings files: "[section]" headers and "key = value" lines, UTF-8,
// optional byte-order mark, "#" and ";" comments. A key line with its
// separator and a value is an entry; a line whose value is empty stores
// nothing, so the key answers its default. Entries are kept ordered by
// section, then key, byte by byte; a save writes them in that order with
// " = " separators and LF line ends (comments and the file's order are not
// kept) and never writes a line that its load would read differently. One
// thread uses an IniFile at a time.
namespace FILECACHE {

class IniFile : public VDirTreeItem {
public:
    IniFile() = default;
    ~IniFile() override;

    // As the item (creates a missing file), then removes every entry.
    [[nodiscard]] HResult init(const char* folder, int kind, const char* name) override;
    // load.
    HResult onModified() override;
    // Replaces the entries by the file's contents. 0x80000000 when the file
    // cannot be read or holds a syntax error (the entries of the lines before
    // it stay).
    [[nodiscard]] virtual HResult load();
    // Replaces the entries by those of a settings text already read (a
    // leading UTF-8 byte order mark skipped), as load reads a file: 0, or
    // 0x80000000 on a syntax error (the entries of the lines before it stay).
    [[nodiscard]] HResult loadText(const void* text, std::size_t size);

    // The largest settings file a load reads, in bytes (what the file layer
    // reports as a size).
    static constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFu;
    // Hands over the next bytes of a settings file: at most size bytes into
    // buffer, their number in *count. False when the read failed.
    using ChunkReader = std::function<bool(void* buffer, std::uint32_t size, std::uint32_t* count)>;
    // Replaces the entries by those of a settings file of size bytes that
    // read hands over in order, in the chunks load reads its own file in
    // (load reads through here): 0; 0x80000000 for a size beyond
    // kMaxFileSize (nothing is read), a read that fails or ends before size
    // bytes, or a syntax error (the entries of the lines before it stay).
    [[nodiscard]] HResult loadFrom(std::uint64_t size, const ChunkReader& read);
    // True when the last line of section and key that the last load read
    // with a separator had its value cut short: by a comment mark ('#' or
    // ';') or a NUL byte after the separator. The entry then holds only what
    // came before the mark (no entry when nothing did), less than the line
    // says. setValue of the key clears it.
    [[nodiscard]] bool isValueCut(const char* section, const char* key) const;
    // Writes every entry; unless the file is open already the text goes to a
    // temporary file that then replaces the file. Into a file held open the
    // text is written in place, a longer old text covered with line ends.
    // 0 or 0x80000000.
    [[nodiscard]] virtual HResult save(bool withBom);

    // The stored value or defaultValue; valid until the entries change.
    [[nodiscard]] const char* getValue(const char* section, const char* key, const char* defaultValue) const;
    // Stores section, key and value trimmed of spaces, tabs, CR and LF at both
    // ends, as load reads them, so that a saved file loads back equal.
    // 0x80000000 (nothing stored) for a null argument, a section or key that
    // is empty after trimming or holds a byte below 32 other than the tab,
    // ':', '=', '[', ']', '#' or ';', and a value holding CR, LF, '#' or ';'.
    // An empty value (after trimming) removes the key, as a loaded "key = "
    // line stores nothing: the default answers, and a save leaves it out.
    [[nodiscard]] HResult setValue(const char* section, const char* key, const char* value);
    [[nodiscard]] std::size_t getEntryCount() const { return m_entries.size(); }
    [[nodiscard]] const std::map<std::pair<std::string, std::string>, std::string>& getEntries() const {
        return m_entries;
    }

private:
    std::map<std::pair<std::string, std::string>, std::string> m_entries;
    // The keys whose value the last load cut short (isValueCut).
    std::set<std::pair<std::string, std::string>> m_cutValues;
};

}  // namespace FILECACHE
