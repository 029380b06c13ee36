#pragma once

#include <cstdint>

// The panel id of one console control, as the panel input events carry it:
// control index bits 0-7, control group bits 8-15, control type bits 16-23,
// course bits 24-27, kind bits 28-31. All ones means "no control".
// The user-defined keys use control type 11 (keys 1 to 6, index 0 to 5) and
// control type 15 (foot-switch port, index 0).
namespace ZORVAN {

class KeyPanelId {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kTypeUserDefinedKey = 11;
    static constexpr std::uint32_t kTypeFootSwitch = 15;

    KeyPanelId() = default;
    explicit KeyPanelId(std::uint32_t word) : m_word(word) {}
    // Kind, course and group 0.
    static KeyPanelId make(std::uint32_t controlType, std::uint32_t controlIndex)
    {
        return KeyPanelId(((controlType & 0xFFu) << 16) | (controlIndex & 0xFFu));
    }

    [[nodiscard]] std::uint32_t word() const { return m_word; }
    [[nodiscard]] bool isNone() const { return m_word == kNone; }
    [[nodiscard]] std::uint32_t controlIndex() const { return m_word & 0xFFu; }
    [[nodiscard]] std::uint32_t controlGroup() const { return (m_word >> 8) & 0xFFu; }
    [[nodiscard]] std::uint32_t controlType() const { return (m_word >> 16) & 0xFFu; }
    [[nodiscard]] std::uint32_t course() const { return (m_word >> 24) & 0xFu; }
    [[nodiscard]] std::uint32_t kind() const { return (m_word >> 28) & 0xFu; }
    void clear() { m_word = kNone; }

    bool operator==(const KeyPanelId& other) const { return m_word == other.m_word; }
    bool operator!=(const KeyPanelId& other) const { return m_word != other.m_word; }

private:
    std::uint32_t m_word = kNone;
};

}  // namespace ZORVAN
