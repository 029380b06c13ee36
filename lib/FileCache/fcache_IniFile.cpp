#include "fcache_IniFile.h"

#include "fsw.h"

#include <cstring>
#include <utility>

namespace FILECACHE {

namespace {

constexpr std::uint32_t kIniChunk = 256;

bool iniIsNameChar(unsigned char c) {
    if (c < 32 && c != '\t') {
        return false;
    }
    return c != ':' && c != '=' && c != '[' && c != ']';
}

void iniTrim(std::string* text) {
    const char* set = " \t\r\n";
    const std::size_t first = text->find_first_not_of(set);
    if (first == std::string::npos) {
        text->clear();
        return;
    }
    const std::size_t last = text->find_last_not_of(set);
    *text = text->substr(first, last - first + 1);
}

// A trimmed section or key name that a saved line carries unchanged: not
// empty, name characters only and no comment mark.
bool iniIsStorableName(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (!iniIsNameChar(c) || c == '#' || c == ';') {
            return false;
        }
    }
    return true;
}

// A trimmed value that a saved line carries unchanged: no line end and no
// comment mark.
bool iniIsStorableValue(const std::string& value) {
    return value.find_first_of("\r\n#;") == std::string::npos;
}

// The length of a UTF-8 byte order mark at the start of a text (0 or 3).
std::size_t iniBomLength(const std::uint8_t* data, std::size_t n) {
    return n >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
}

// The line parser; its state carries over from chunk to chunk. The keys of
// lines whose value a comment mark or a NUL byte cut short go to cutValues.
class IniParser {
public:
    IniParser(IniFile& file, std::set<std::pair<std::string, std::string>>& cutValues)
        : m_file(file), m_cutValues(cutValues) {}

    // false on a syntax error (the parser stops there).
    bool feed(const std::uint8_t* data, std::size_t n, bool last) {
        for (std::size_t i = 0; i < n; ++i) {
            if (!step(data[i])) {
                return false;
            }
        }
        if (last) {
            endLine();
        }
        return true;
    }

private:
    enum State { kLineStart = 0, kSection = 1, kAfterSection = 2, kKey = 3, kValue = 4, kComment = 5 };

    void endLine() {
        // A header cut short by a comment or the line end names its section
        // as a complete one does.
        iniTrim(&m_section);
        iniTrim(&m_key);
        iniTrim(&m_value);
        // A key with its separator and a value is an entry; an empty value
        // stores nothing (the key answers its default, and an earlier line
        // of the key keeps its value).
        if (!m_section.empty() && !m_key.empty() && m_hasSeparator) {
            // A NUL byte ends the stored value as a comment mark does.
            const bool cut = m_valueCut || m_value.find('\0') != std::string::npos;
            if (!m_value.empty()) {
                (void)m_file.setValue(m_section.c_str(), m_key.c_str(), m_value.c_str());
            }
            if (cut) {
                m_cutValues.insert(std::make_pair(m_section, m_key));
            }
        }
        m_key.clear();
        m_value.clear();
        m_hasSeparator = false;
        m_valueCut = false;
        m_state = kLineStart;
    }

    bool step(std::uint8_t c) {
        if (c == '\n' || c == '\r') {
            endLine();
            return true;
        }
        if (c == '#' || c == ';') {
            if (m_state == kSection) {
                iniTrim(&m_section);
            }
            m_valueCut = m_valueCut || m_state == kValue;
            m_state = kComment;
            return true;
        }
        for (;;) {
            switch (m_state) {
                case kLineStart:
                    if (c == '[') {
                        m_section.clear();
                        m_state = kSection;
                        return true;
                    }
                    if (iniIsNameChar(c)) {
                        m_state = kKey;
                        continue;  // handled again as a key character
                    }
                    return true;
                case kSection:
                    if (c == ']') {
                        iniTrim(&m_section);
                        m_state = kAfterSection;
                        return true;
                    }
                    if (iniIsNameChar(c)) {
                        m_section.push_back(static_cast<char>(c));
                        return true;
                    }
                    return false;
                case kAfterSection:
                    return c == ' ' || c == '\t';
                case kKey:
                    if (m_section.empty()) {
                        return false;
                    }
                    if (c == '=' || c == ':') {
                        m_state = kValue;
                        m_hasSeparator = true;
                        return true;
                    }
                    if (iniIsNameChar(c)) {
                        m_key.push_back(static_cast<char>(c));
                        return true;
                    }
                    return false;
                case kValue:
                    if (m_key.empty()) {
                        return false;
                    }
                    m_value.push_back(static_cast<char>(c));
                    return true;
                case kComment:
                default:
                    return true;
            }
        }
    }

    IniFile& m_file;
    std::set<std::pair<std::string, std::string>>& m_cutValues;
    State m_state = kLineStart;
    std::string m_section;
    std::string m_key;
    std::string m_value;
    bool m_hasSeparator = false;
    bool m_valueCut = false;
};

}  // namespace

IniFile::~IniFile() = default;

HResult IniFile::init(const char* folder, int kind, const char* name) {
    const HResult r = VDirTreeItem::init(folder, kind, name);
    m_entries.clear();
    return r;
}

HResult IniFile::onModified() { return load(); }

HResult IniFile::load() {
    OpenGuard guard(*this, kModeReadOnly);
    if (hlib_failed(guard.result())) {
        return FCACHE_E_FAIL;
    }
    const std::uint32_t size = getFileSize();
    if (size != 0 && hlib_failed(seek(kSeekBegin, 0))) {
        m_entries.clear();
        m_cutValues.clear();
        return FCACHE_E_FAIL;
    }
    return loadFrom(size, [this](void* buffer, std::uint32_t want, std::uint32_t* count) {
        return !hlib_failed(read(buffer, want, count));
    });
}

HResult IniFile::loadFrom(std::uint64_t size, const ChunkReader& read) {
    m_entries.clear();
    m_cutValues.clear();
    if (size > kMaxFileSize) {
        return FCACHE_E_FAIL;
    }
    IniParser parser(*this, m_cutValues);
    std::uint8_t chunk[kIniChunk];
    std::uint64_t done = 0;
    bool first = true;
    while (done < size) {
        const auto want = static_cast<std::uint32_t>(size - done < kIniChunk ? size - done : kIniChunk);
        std::uint32_t count = 0;
        if (!read || !read(chunk, want, &count) || count == 0 || count > want) {
            return FCACHE_E_FAIL;
        }
        done += count;
        const std::size_t skip = first ? iniBomLength(chunk, count) : 0;
        first = false;
        if (!parser.feed(chunk + skip, count - skip, done >= size)) {
            return FCACHE_E_FAIL;
        }
    }
    return FCACHE_OK;
}

HResult IniFile::loadText(const void* text, std::size_t size) {
    m_entries.clear();
    m_cutValues.clear();
    const auto* bytes = static_cast<const std::uint8_t*>(text);
    if (bytes == nullptr || size == 0) {
        return size == 0 ? FCACHE_OK : FCACHE_E_FAIL;
    }
    const std::size_t skip = iniBomLength(bytes, size);
    IniParser parser(*this, m_cutValues);
    return parser.feed(bytes + skip, size - skip, true) ? FCACHE_OK : FCACHE_E_FAIL;
}

HResult IniFile::save(bool withBom) {
    std::string text;
    if (withBom) {
        text += "\xEF\xBB\xBF";
    }
    const std::string* previous = nullptr;
    for (const auto& entry : m_entries) {
        if (entry.second.empty()) {
            continue;  // never stored (setValue); load would read no entry
        }
        const std::string& section = entry.first.first;
        if (previous == nullptr || *previous != section) {
            if (previous != nullptr) {
                text += "\n";
            }
            text += "[" + section + "]\n";
            previous = &section;
        }
        text += entry.first.second + " = " + entry.second + "\n";
    }
    if (text.size() > 0xFFFFFFFFu) {
        return FCACHE_E_FAIL;
    }
    const auto size = static_cast<std::uint32_t>(text.size());

    if (isOpen()) {
        // The caller holds the file open: write in place from the start. The
        // file cannot be shortened here, so a longer old text is covered with
        // line ends, which load reads as blank lines.
        std::uint64_t current = 0;
        if (seek(kSeekEnd, 0) == FCACHE_OK) {
            current = tell();
        }
        if (current > text.size()) {
            text.append(static_cast<std::size_t>(current - text.size()), '\n');
        }
        const auto padded = static_cast<std::uint32_t>(text.size());
        std::uint32_t count = 0;
        if (hlib_failed(seek(kSeekBegin, 0)) ||
            (padded > 0 && (hlib_failed(write(text.data(), padded, &count)) || count != padded))) {
            return FCACHE_E_FAIL;
        }
        return FCACHE_OK;
    }
    if (getKind() != kFile) {
        return FCACHE_E_FAIL;
    }
    // Write a temporary file beside the target, then replace the target.
    const std::string target = getFullPath();
    std::string temp;
    FileAccessor out;
    (void)fsw_removeTemporaries((target + ".").c_str(), ".tmp");  // left by a write that died
    if (hlib_failed(out.createTemporary((target + ".").c_str(), ".tmp", &temp))) {
        return FCACHE_E_FAIL;
    }
    std::uint32_t count = 0;
    if (size != 0 && (hlib_failed(out.write(text.data(), size, &count)) || count != size)) {
        (void)out.close();
        (void)FILECACHE::remove(temp.c_str(), false);
        return FCACHE_E_FAIL;
    }
    // The target's mode, flushed, renamed while still open (its writer's
    // lock keeps another process's save, which sweeps what dead saves left
    // under this stem, off it until it stands at target), the folder
    // flushed.
    return hlib_failed(out.commitTemporary(temp.c_str(), target.c_str())) ? FCACHE_E_FAIL : FCACHE_OK;
}

bool IniFile::isValueCut(const char* section, const char* key) const {
    if (section == nullptr || key == nullptr) {
        return false;
    }
    return m_cutValues.count(std::make_pair(std::string(section), std::string(key))) != 0;
}

const char* IniFile::getValue(const char* section, const char* key, const char* defaultValue) const {
    if (section == nullptr || key == nullptr || section[0] == '\0' || key[0] == '\0') {
        return defaultValue;
    }
    const auto it = m_entries.find(std::make_pair(std::string(section), std::string(key)));
    return it == m_entries.end() ? defaultValue : it->second.c_str();
}

HResult IniFile::setValue(const char* section, const char* key, const char* value) {
    if (value == nullptr || section == nullptr || key == nullptr) {
        return FCACHE_E_FAIL;
    }
    // Stored as load would read the saved line back: names and value
    // trimmed; what a line cannot carry is refused.
    std::string sectionText(section);
    std::string keyText(key);
    std::string valueText(value);
    iniTrim(&sectionText);
    iniTrim(&keyText);
    iniTrim(&valueText);
    if (!iniIsStorableName(sectionText) || !iniIsStorableName(keyText) || !iniIsStorableValue(valueText)) {
        return FCACHE_E_FAIL;
    }
    (void)m_cutValues.erase(std::make_pair(sectionText, keyText));
    if (valueText.empty()) {
        // A saved "key = " line would load as no entry: the key is removed,
        // so that memory and a save's reload agree (the default answers).
        (void)m_entries.erase(std::make_pair(std::move(sectionText), std::move(keyText)));
        return FCACHE_OK;
    }
    m_entries[std::make_pair(std::move(sectionText), std::move(keyText))] = std::move(valueText);
    return FCACHE_OK;
}

}  // namespace FILECACHE
