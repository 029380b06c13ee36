#pragma once

// Typed argument elements of the SCP text protocol: each parses one word of a
// decoded line and writes its value back as text. Plus the element list, the
// information records, the enumerations and a timer used by the command
// sets. Not thread-safe.

#include "comctrl_ScpDecoder.h"

#include "hlib_datastream.h"
#include "hlib_result.h"
#include "hlib_variant.h"

#include <cstdint>

namespace SCP {

using ScpOutputStream = HLIB::HDataStream<unsigned char>;

// Element parse results.
constexpr HResult SCP_PARSE_CUT = 1;                  // success with a cut or overflowing number
constexpr HResult SCP_E_MALFORMED = 0x80000002u;      // missing closing quote, trailing characters
constexpr HResult SCP_E_NO_WORD = 0x80000004u;        // no usable word or no opening quote
constexpr HResult SCP_E_CONVERSION = 0x80000006u;     // text conversion failure; stream full
constexpr HResult SCP_E_TYPE = 0x80000000u;           // value of another type

constexpr std::uint32_t SCP_TEXT_CAPACITY = 64;

class ScpElement {
public:
  explicit ScpElement(const char* name) : m_pName(name) {}
  virtual ~ScpElement() = default;
  virtual void clear() { m_Set = false; }
  [[nodiscard]] virtual int kindQuery() const { return 1; }
  [[nodiscard]] virtual HResult parse(const ScpUnicodeString& word) = 0;
  // quoteMode 1 puts texts in double quotes where the kind allows it.
  [[nodiscard]] virtual HResult encode(int quoteMode, bool utf8, ScpOutputStream* out) const = 0;

  [[nodiscard]] const char* getName() const { return m_pName; }
  // A new name clears the element.
  void setName(const char* name)
  {
    m_pName = name;
    clear();
  }
  [[nodiscard]] bool isSet() const { return m_Set; }

protected:
  [[nodiscard]] static HResult put(ScpOutputStream* out, const char* bytes, std::size_t n);
  [[nodiscard]] static HResult putText(ScpOutputStream* out, const ScpUnicodeString& text, bool utf8,
                                       bool escape);
  const char* m_pName;
  bool m_Set = false;
};

class ScpElementAlNum : public ScpElement {
public:
  explicit ScpElementAlNum(const char* name) : ScpElement(name), m_Text(SCP_TEXT_CAPACITY) {}
  void clear() override;
  [[nodiscard]] HResult parse(const ScpUnicodeString& word) override;
  [[nodiscard]] HResult encode(int quoteMode, bool utf8, ScpOutputStream* out) const override;
  void set(const ScpUnicodeString& text);
  // 0x80000004 with the flag cleared for null or over-long text (the first
  // 64 characters of a longer text stay).
  [[nodiscard]] HResult set(const char* text);
  void toLower();
  [[nodiscard]] const ScpUnicodeString& text() const { return m_Text; }

private:
  ScpUnicodeString m_Text;
};

class ScpElementString : public ScpElement {
public:
  explicit ScpElementString(const char* name) : ScpElement(name), m_Text(SCP_TEXT_CAPACITY) {}
  void clear() override;
  [[nodiscard]] HResult parse(const ScpUnicodeString& word) override;
  [[nodiscard]] HResult encode(int quoteMode, bool utf8, ScpOutputStream* out) const override;
  [[nodiscard]] HResult setUtf16(const char16_t* text);
  [[nodiscard]] const ScpUnicodeString& text() const { return m_Text; }

private:
  ScpUnicodeString m_Text;
};

class ScpElementInteger : public ScpElement {
public:
  explicit ScpElementInteger(const char* name) : ScpElement(name) {}
  ScpElementInteger(const char* name, std::int32_t value) : ScpElement(name), m_Value(value) { m_Set = true; }
  void clear() override;
  [[nodiscard]] HResult parse(const ScpUnicodeString& word) override;
  [[nodiscard]] HResult encode(int quoteMode, bool utf8, ScpOutputStream* out) const override;
  [[nodiscard]] std::int32_t value() const { return m_Value; }

protected:
  std::int32_t m_Value = 0;
};

class ScpElementSubAddress : public ScpElementInteger {
public:
  explicit ScpElementSubAddress(const char* name) : ScpElementInteger(name) {}
  void clear() override;
  [[nodiscard]] HResult parse(const ScpUnicodeString& word) override;
  [[nodiscard]] HResult encode(int quoteMode, bool utf8, ScpOutputStream* out) const override;
  [[nodiscard]] bool isAll() const { return m_All; }

private:
  bool m_All = false;
};

class ScpElementParameter : public ScpElement {
public:
  explicit ScpElementParameter(const char* name) : ScpElement(name) {}
  void clear() override;
  [[nodiscard]] HResult parse(const ScpUnicodeString& word) override;
  [[nodiscard]] HResult encode(int quoteMode, bool utf8, ScpOutputStream* out) const override;
  void set(const HVariant& value);
  [[nodiscard]] const HVariant& value() const { return m_Value; }

private:
  HVariant m_Value;
};

constexpr std::uint32_t SCP_LIST_MAX = 64;

class ScpElementList {
public:
  // 0x80000001 when 64 entries are present.
  [[nodiscard]] HResult add(ScpElement* element, std::uint32_t flags);
  // Null for an index at or past count().
  [[nodiscard]] ScpElement* at(std::uint32_t i) const
  {
    const Entry* e = entry(i);
    return e != nullptr ? e->element : nullptr;
  }
  [[nodiscard]] std::uint32_t count() const { return m_Count; }
  // False for an index at or past count().
  [[nodiscard]] bool testFlags(std::uint32_t i, std::uint32_t mask) const
  {
    const Entry* e = entry(i);
    return e != nullptr && (e->flags & mask) != 0;
  }

private:
  struct Entry {
    ScpElement* element = nullptr;
    std::uint32_t flags = 0;
  };
  // add() keeps m_Count <= SCP_LIST_MAX; the array bound is checked as well
  // so that no index can reach past m_Entries whatever m_Count holds.
  [[nodiscard]] const Entry* entry(std::uint32_t i) const
  {
    return (i < m_Count && i < SCP_LIST_MAX) ? &m_Entries[i] : nullptr;
  }
  Entry m_Entries[SCP_LIST_MAX];
  std::uint32_t m_Count = 0;
};

struct ScpMeterInfo {
  std::int32_t count = 0;
  std::int32_t type = 0;
};

struct ScpParameterInfo {
  char name[201] = {};
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t defaultValue = 0;
  const char* unit = "";
  std::int32_t valueType = 0;
  std::int32_t controlType = 0;
  std::int32_t access = 0;
  std::int32_t extra = 0;
};

struct ScpSceneInfo {
  char text1[11] = {};
  char text2[65] = {};
  char text3[201] = {};
  std::int32_t kind = 0;
};

enum class ScpEnum { MeterType, ValueType, ControlType, Access, SceneKind };
// "?" for an index out of range.
[[nodiscard]] const char* scpEnumText(ScpEnum which, int index);
// 0x80000000 when no entry matches exactly.
[[nodiscard]] HResult scpEnumIndex(ScpEnum which, const char* text, int* index);

class ScpTimer {
public:
  HResult start(std::uint32_t ms);
  void stop() { m_Running = false; }
  [[nodiscard]] bool running() const { return m_Running; }
  // True once the started time has passed (the timer keeps running).
  [[nodiscard]] bool expired() const;

private:
  bool m_Running = false;
  std::uint32_t m_Start = 0;
  std::uint32_t m_Duration = 0;
};

}  // namespace SCP
