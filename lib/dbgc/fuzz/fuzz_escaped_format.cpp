// libFuzzer target: a format and its arguments from arbitrary bytes, through
// the debug console's escaping formatter (dbgc_formatEscaped, and
// dbgc_vformatEscaped where the arguments fit a call of this file).
//
// Input: the format up to the first NUL byte, then the bytes the arguments
// are taken from, each in the type the formatter asks for: numbers from
// their bytes (a floating-point value from the bits of a double), a text
// from a length byte and that many bytes (255: a null text), a wide text
// likewise with four bytes a character. Formats are the program's own, so
// widths and precisions stay within what it writes: a format with a number
// of five digits or more is passed over, and '*' values are kept within
// +-4096. Checks: a format without '%' comes out as it stands; with a
// format of printable ASCII, the output holds no control character (a line
// feed aside where a %s ends the format, which keeps the line feeds its text
// ends with), is valid UTF-8, and holds none of the characters that the
// escaping writes as "\u" (the C1 controls, the line and paragraph
// separators, the marks and overrides of the writing direction), whatever
// the arguments hold; the va_list form gives the same output and result
// as the arguments taken one by one.

#include "dbgc_EscapedFormat.h"

#include <clocale>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace {

void efFuzzCheck(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// One argument the formatter took, for the same call through a va_list.
struct EfTaken {
    enum class Kind { Int, Unsigned, Double, Text, Other } kind = Kind::Other;
    int i = 0;
    unsigned u = 0;
    double d = 0;
    const char* text = nullptr;
};

// The arguments from the input's bytes; what runs out reads as zero.
class EfArguments final : public DbgcFormatArguments {
public:
    EfArguments(const std::uint8_t* data, std::size_t size, bool boundInts)
        : m_data(data), m_size(size), m_boundInts(boundInts)
    {
    }
    std::vector<EfTaken> taken;

    int takeInt() override
    {
        int v = static_cast<int>(bits(4));
        if (m_boundInts) {
            v = v % 4097;
        }
        EfTaken t;
        t.kind = EfTaken::Kind::Int;
        t.i = v;
        taken.push_back(t);
        return v;
    }
    unsigned takeUnsigned() override
    {
        EfTaken t;
        t.kind = EfTaken::Kind::Unsigned;
        t.u = static_cast<unsigned>(bits(4));
        taken.push_back(t);
        return t.u;
    }
    long takeLong() override { return static_cast<long>(other(8)); }
    unsigned long takeUnsignedLong() override { return static_cast<unsigned long>(other(8)); }
    long long takeLongLong() override { return static_cast<long long>(other(8)); }
    unsigned long long takeUnsignedLongLong() override { return other(8); }
    std::intmax_t takeIntMax() override { return static_cast<std::intmax_t>(other(8)); }
    std::uintmax_t takeUintMax() override { return other(8); }
    std::ptrdiff_t takePtrdiff() override { return static_cast<std::ptrdiff_t>(other(8)); }
    std::size_t takeSize() override { return static_cast<std::size_t>(other(8)); }
    double takeDouble() override
    {
        EfTaken t;
        t.kind = EfTaken::Kind::Double;
        t.d = doubleBits();
        taken.push_back(t);
        return t.d;
    }
    long double takeLongDouble() override
    {
        taken.push_back(EfTaken());
        return static_cast<long double>(doubleBits());
    }
    void* takePointer() override { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(other(8))); }
    const char* takeText() override
    {
        EfTaken t;
        t.kind = EfTaken::Kind::Text;
        const std::size_t length = static_cast<std::size_t>(bits(1));
        if (length != 255) {
            m_texts.emplace_back(bytes(length));
            t.text = m_texts.back().c_str();
        }
        taken.push_back(t);
        return t.text;
    }
    const wchar_t* takeWideText() override
    {
        taken.push_back(EfTaken());
        const std::size_t length = static_cast<std::size_t>(bits(1));
        if (length == 255) {
            return nullptr;
        }
        std::wstring text;
        for (std::size_t i = 0; i < length && m_at < m_size; ++i) {
            text.push_back(static_cast<wchar_t>(bits(4)));
        }
        m_wideTexts.push_back(text);
        return m_wideTexts.back().c_str();
    }
    std::wint_t takeWideChar() override { return static_cast<std::wint_t>(other(4)); }

private:
    std::uint64_t bits(std::size_t n)
    {
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            v |= static_cast<std::uint64_t>(m_at < m_size ? m_data[m_at++] : 0) << (8 * i);
        }
        return v;
    }
    std::uint64_t other(std::size_t n)
    {
        taken.push_back(EfTaken());
        return bits(n);
    }
    double doubleBits()
    {
        const std::uint64_t v = bits(8);
        double d = 0;
        std::memcpy(&d, &v, sizeof(d));
        return d;
    }
    std::string bytes(std::size_t n)
    {
        const std::size_t take = std::min(n, m_size - m_at);
        std::string s(reinterpret_cast<const char*>(m_data + m_at), take);
        m_at += take;
        return s;
    }
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    bool m_boundInts;
    std::deque<std::string> m_texts;
    std::deque<std::wstring> m_wideTexts;
};

bool efFormatVa(std::string* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool ok = dbgc_vformatEscaped(out, format, args);
    va_end(args);
    return ok;
}

// The same arguments through a va_list: up to three ints, unsigneds,
// doubles and texts (nullopt: the call does not fit).
template <class... A>
std::optional<bool> efCallVa(std::string* out, const char* format, const std::vector<EfTaken>& taken, std::size_t i,
                             A... got)
{
    if (i == taken.size()) {
        return efFormatVa(out, format, got...);
    }
    if constexpr (sizeof...(A) < 3) {
        const EfTaken& t = taken[i];
        switch (t.kind) {
        case EfTaken::Kind::Int:
            return efCallVa(out, format, taken, i + 1, got..., t.i);
        case EfTaken::Kind::Unsigned:
            return efCallVa(out, format, taken, i + 1, got..., t.u);
        case EfTaken::Kind::Double:
            return efCallVa(out, format, taken, i + 1, got..., t.d);
        case EfTaken::Kind::Text:
            return efCallVa(out, format, taken, i + 1, got..., t.text);
        case EfTaken::Kind::Other:
            break;
        }
    }
    return std::nullopt;
}

// The code points of a valid UTF-8 text; false for an invalid one.
bool efCodePoints(const std::string& text, std::vector<std::uint32_t>* points)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        std::size_t more = 0;
        std::uint32_t cp = 0;
        std::uint32_t least = 0;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1Fu;
            least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0Fu;
            least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07u;
            least = 0x10000;
        } else {
            return false;
        }
        if (i + more >= n && more != 0) {
            return false;
        }
        for (std::size_t k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0u) != 0x80u) {
                return false;
            }
            cp = (cp << 6) | (p[i + k] & 0x3Fu);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        points->push_back(cp);
        i += more + 1;
    }
    return true;
}

bool efEscapedAsU(std::uint32_t cp)
{
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 || cp == 0x061C || cp == 0x200E ||
           cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // As in the program (Qt takes the user's locale): wide texts become
    // UTF-8.
    (void)std::setlocale(LC_ALL, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096) {
        return 0;
    }
    const std::uint8_t* end = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t formatLength = end != nullptr ? static_cast<std::size_t>(end - data) : size;
    const std::string format(reinterpret_cast<const char*>(data), formatLength);
    std::size_t digits = 0;
    for (const char c : format) {
        digits = (c >= '0' && c <= '9') ? digits + 1 : 0;
        if (digits >= 5) {
            return 0;
        }
    }
    const std::size_t argsAt = end != nullptr ? formatLength + 1 : size;
    EfArguments args(data + argsAt, size - argsAt, format.find('*') != std::string::npos);
    std::string out = "before:";
    const bool ok = dbgc_formatEscaped(&out, format.c_str(), args);
    efFuzzCheck(out.compare(0, 7, "before:") == 0);
    out.erase(0, 7);

    if (format.find('%') == std::string::npos) {
        efFuzzCheck(ok && out == format);
    }

    bool printable = true;
    for (const char c : format) {
        printable = printable && c >= 0x20 && c <= 0x7E;
    }
    if (printable) {
        const bool mayKeepFeeds = !format.empty() && format.back() == 's';
        for (const char c : out) {
            const auto b = static_cast<unsigned char>(c);
            efFuzzCheck(!(b < 0x20 || b == 0x7F) || (c == '\n' && mayKeepFeeds));
        }
        std::vector<std::uint32_t> points;
        efFuzzCheck(efCodePoints(out, &points));
        for (const std::uint32_t cp : points) {
            efFuzzCheck(!efEscapedAsU(cp));
        }
    }

    std::string viaList;
    const std::optional<bool> listed = efCallVa(&viaList, format.c_str(), args.taken, 0);
    if (listed.has_value()) {
        efFuzzCheck(*listed == ok);
        efFuzzCheck(viaList == out);
    }
    return 0;
}
