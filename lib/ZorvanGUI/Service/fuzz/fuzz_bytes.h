#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

// The fuzzer's input read front to back; past its end every read gives
// zeros or empty texts.
class FuzzBytes {
public:
    FuzzBytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Four bytes, the first the most significant.
    std::uint32_t word()
    {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i) {
            w = (w << 8) | byte();
        }
        return w;
    }
    // Up to most bytes, ended by a zero byte or the input's end.
    std::string zeroEndedText(std::size_t most)
    {
        std::string t;
        while (m_at < m_size && t.size() < most) {
            const char c = static_cast<char>(m_data[m_at++]);
            if (c == '\0') {
                break;
            }
            t.push_back(c);
        }
        return t;
    }
    // A length byte (taken modulo most + 1), then that many bytes, cut at
    // the first zero byte as a C string would be.
    std::string countedText(std::size_t most)
    {
        const std::size_t n = std::min<std::size_t>(byte() % (most + 1), m_size - std::min(m_at, m_size));
        std::string s(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += n;
        return std::string(s.c_str());
    }
    // Everything not read yet.
    std::string rest()
    {
        std::string s(reinterpret_cast<const char*>(m_data + std::min(m_at, m_size)), m_size - std::min(m_at, m_size));
        m_at = m_size;
        return s;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};
