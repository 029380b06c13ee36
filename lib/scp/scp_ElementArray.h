#pragma once

// An element that holds a variable number of elements of one kind, each
// named like the array, up to a capacity fixed when the command is built.

#include "scp_Session.h"

#include "comctrl_ScpElement.h"

#include <cstdint>
#include <vector>

namespace SCP {

template <class T>
class ScpElementArray : public ScpElement, public IScpItemCount {
public:
  ScpElementArray(const char* name, std::uint32_t capacity) : ScpElement(name), m_Capacity(capacity)
  {
    m_Items.reserve(capacity);
  }
  void clear() override
  {
    ScpElement::clear();
    m_Items.clear();
  }
  // Appends the parsed word (also when its parse failed); 0x80000005 and
  // nothing appended when the array is full.
  [[nodiscard]] HResult parse(const ScpUnicodeString& word) override
  {
    if (m_Items.size() >= m_Capacity) return SCP_E_ADDRESS;
    m_Items.emplace_back(getName());
    const HResult r = m_Items.back().parse(word);
    m_Set = true;
    return r;
  }
  // JSON form (quoteMode != 0): [a,b,...]; RAW form: a b ...; nothing (RAW)
  // or [] for an empty array.
  [[nodiscard]] HResult encode(int quoteMode, bool utf8, ScpOutputStream* out) const override
  {
    const bool json = quoteMode != 0;
    if (json && hlib_failed(put(out, "[", 1))) return SCP_E_OUTPUT;
    for (std::size_t i = 0; i < m_Items.size(); ++i) {
      if (i > 0 && hlib_failed(put(out, json ? "," : " ", 1))) return SCP_E_OUTPUT;
      if (hlib_failed(m_Items[i].encode(quoteMode, utf8, out))) return SCP_E_OUTPUT;
    }
    if (json && hlib_failed(put(out, "]", 1))) return SCP_E_OUTPUT;
    return SCP_OK;
  }
  // Appends an element built by the caller with the array's name;
  // 0x80000005 when full. The array has a value afterwards in both cases.
  [[nodiscard]] HResult push(const T& item)
  {
    m_Set = true;
    if (m_Items.size() >= m_Capacity) return SCP_E_ADDRESS;
    m_Items.push_back(item);
    return SCP_OK;
  }
  // Marks an empty list as a value (a reply with no values).
  void markSet() { m_Set = true; }
  [[nodiscard]] std::uint32_t size() const { return static_cast<std::uint32_t>(m_Items.size()); }
  [[nodiscard]] std::uint32_t itemCount() const override { return size(); }
  [[nodiscard]] std::uint32_t capacity() const { return m_Capacity; }
  [[nodiscard]] const T& at(std::uint32_t i) const { return m_Items[i]; }

private:
  std::uint32_t m_Capacity;
  std::vector<T> m_Items;
};

}  // namespace SCP
