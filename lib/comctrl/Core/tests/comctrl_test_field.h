/*
 * Keeps parameter values in memory and turns them into images and back for tests and fuzz runs.
 * importImage and setValue both store through write, which queues a change only when the value
 * differs and the origin asks for notice, while localSet queues one each time. getNextChange
 * drains that queue, and the export methods build a new image from the current values on each
 * call. The private helpers take no lock themselves, so callers hold m_Mutex before using them on
 * the live roots. The derived class at the end sorts imports by their hold flag and passes them on
 * unchanged.
 */
#pragma once

// A small in-memory memory field behind the synchronizer's facade: roots of
// 32-bit parameters (some of them floats), each address one level deep
// (node = parameter number, index 0). Images: the 88-byte header ("MMS",
// "LIT", root name, image id as 32 hex characters at 44) and the values,
// little-endian. Thread-safe with its own lock.

#include "comctrl_MmsFacade.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ComCoreFakeField : public ComControl::IMmsFacade {
public:
  // The value is kept as its raw 32-bit pattern, for floats too. origin is the sourceId of the
  // last write, or 0 after localSet.
  struct Param {
    bool isFloat = false;
    std::uint32_t bits = 0;
    std::uint8_t origin = 0;
  };
  struct Root {
    std::string name;
    std::uint8_t id[16] = {};
    std::vector<Param> params;
    // Parameter numbers in the order they changed. Repeats are not merged: two changes of one
    // parameter give two entries.
    std::deque<std::uint32_t> changes;
  };

  // Parameter 1 of every root is a float.
  ComCoreFakeField(const std::vector<std::string>& roots, std::uint32_t params, std::uint8_t idSeed = 1)
  {
    for (const std::string& n : roots) {
      Root r;
      r.name = n;
      // Each root gets the same id, counting up from idSeed: a seed of 1 gives the bytes 01 to 10
      // in hex. Fields built with different seeds therefore have different image ids.
      for (int i = 0; i < 16; ++i) r.id[i] = static_cast<std::uint8_t>(idSeed + i);
      r.params.resize(params);
      if (params > 1) r.params[1].isFloat = true;
      // Starting patterns 0, 3, 6 and so on. For the float parameter this is the bit pattern 3,
      // not the number 3.0.
      for (std::uint32_t p = 0; p < params; ++p) r.params[p].bits = p * 3;
      m_Roots.push_back(r);
    }
  }

  // A write by this side's own user: recorded as a change.
  void localSet(std::uint32_t root, std::uint32_t param, std::uint32_t bits)
  {
    // The indexes are not checked here or in get, so the test must pass an existing root and
    // parameter.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Roots[root].params[param].bits = bits;
    m_Roots[root].params[param].origin = 0;
    // Queued even when the value stays the same, unlike a write that comes through the facade.
    m_Roots[root].changes.push_back(param);
  }
  std::uint32_t get(std::uint32_t root, std::uint32_t param)
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Roots[root].params[param].bits;
  }
  std::vector<std::uint8_t> wholeImage(std::uint32_t root)
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A depth of 0 addresses the whole root, so the image holds the header and all its parameters.
    return makeImage(m_Roots[root], ComControl::MmsAddress{});
  }
  void fillAll(std::uint32_t seed)
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (Root& r : m_Roots) {
      // Only the values change, with no origin and no queued change: seed 2 sets parameter 3 to
      // 2003.
      for (std::size_t p = 0; p < r.params.size(); ++p) r.params[p].bits = seed * 1000 + static_cast<std::uint32_t>(p);
    }
  }
  std::size_t pendingChanges()
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::size_t n = 0;
    for (const Root& r : m_Roots) n += r.changes.size();
    return n;
  }

  HResult getRootCount(std::uint32_t* count) override
  {
    *count = static_cast<std::uint32_t>(m_Roots.size());
    return 0;
  }
  HResult getRootName(std::uint32_t index, char* out) override
  {
    if (index >= m_Roots.size()) return 0x80000000u;
    // Clears the whole name buffer, as strncpy below fills only its first 24 bytes.
    std::memset(out, 0, ComControl::MMS_ROOT_NAME_SIZE);
    std::strncpy(out, m_Roots[index].name.c_str(), 24);
    return 0;
  }
  HResult getDefaultRootName(char* out) override { return getRootName(0, out); }
  HResult getExportSize(const char* root, const ComControl::MmsAddress& a, std::uint32_t* size) override
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    Root* r = find(root);
    if (r == nullptr || !valid(*r, a)) return 0x80000000u;
    *size = static_cast<std::uint32_t>(makeImage(*r, a).size());
    return 0;
  }
  HResult exportImage(const char* root, const ComControl::MmsAddress& a, std::uint8_t* buffer, std::uint32_t size,
                      std::uint32_t* written) override
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    Root* r = find(root);
    if (r == nullptr || !valid(*r, a)) return 0x80000000u;
    const std::vector<std::uint8_t> img = makeImage(*r, a);
    // Checked before the copy, so a buffer that is too small is left untouched and written is not
    // set.
    if (img.size() > size) return 0x80000000u;
    std::memcpy(buffer, img.data(), img.size());
    *written = static_cast<std::uint32_t>(img.size());
    return 0;
  }
  HResult importImage(const char* root, const ComControl::MmsAddress& a, const std::uint8_t* image, std::uint32_t size,
                      const std::uint8_t* mask, std::uint32_t maskSize, const ComControl::MmsWriteOrigin& origin) override
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    masks.push_back(mask != nullptr ? std::vector<std::uint8_t>(mask, mask + maskSize) : std::vector<std::uint8_t>{});
    if (failImports > 0) {
      --failImports;
      return 0x80000000u;
    }
    Root* r = find(root);
    // The size must equal that of an image built for the same address. This is tested before the
    // memcmp, so the header is known to be present and size - 88 below cannot wrap.
    if (r == nullptr || !valid(*r, a) || size != makeImage(*r, a).size() || std::memcmp(image, "MMS", 3) != 0) {
      return 0x80000000u;
    }
    const std::uint32_t first = a.depth == 0 ? 0 : a.nodes[0];
    // What follows the 88-byte header is four bytes per value: 152 bytes give (152 - 88) / 4 = 16
    // parameters.
    const std::uint32_t count = (size - 88) / 4;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t p = first + i;
      // The mask is laid out like an image of the whole root, so it is indexed by parameter number
      // p, while the image is indexed by i. An import of parameter 5 alone takes its value from
      // offset 88 but its mask word from 108, and needs a mask of at least 112 bytes. Parameters
      // beyond the end of the mask are written.
      if (mask != nullptr && maskSize >= 88 + 4 * (p + 1)) {
        std::uint32_t m = 0;
        std::memcpy(&m, mask + 88 + 4 * p, 4);
        // Any set bit in the mask word keeps the present value of the whole parameter.
        if (m != 0) continue;
      }
      std::uint32_t v = 0;
      std::memcpy(&v, image + 88 + 4 * i, 4);
      write(*r, p, v, origin);
    }
    ++imports;
    return 0;
  }
  HResult isRangeChange(const char*, bool* range) override
  {
    *range = false;
    return 0;
  }
  HResult getNextChange(const char* root, ComControl::MmsAddress* a) override
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    Root* r = find(root);
    // An empty queue and an unknown root give the same code, so a caller that reads until failure
    // stops in both cases.
    if (r == nullptr || r->changes.empty()) return 0x80000007u;
    *a = ComControl::MmsAddress{};
    a->depth = 1;
    a->nodes[0] = r->changes.front();
    // Taken off as it is handed out, oldest first, so each entry is reported once.
    r->changes.pop_front();
    return 0;
  }
  HResult getNextChangedRange(const char* root, ComControl::MmsAddress* a) override { return getNextChange(root, a); }
  HResult clearChanges() override
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (Root& r : m_Roots) r.changes.clear();
    return 0;
  }
  HResult getValue(const char* root, const ComControl::MmsAddress& a, HVariant* value, std::uint8_t* originId) override
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    Root* r = find(root);
    if (r == nullptr || a.depth != 1 || a.nodes[0] >= r->params.size()) return 0x80000000u;
    const Param& p = r->params[a.nodes[0]];
    if (p.isFloat) {
      float f = 0;
      // Copies the bit pattern, with no numeric conversion: 0x3F800000 becomes 1.0.
      std::memcpy(&f, &p.bits, 4);
      (void)value->setFloat(f);
    } else {
      (void)value->setUInt32(p.bits);
    }
    // The origin is optional; a caller that does not need it passes null.
    if (originId != nullptr) *originId = p.origin;
    return 0;
  }
  HResult setValue(const char* root, const ComControl::MmsAddress& a, const HVariant& value,
                   const ComControl::MmsWriteOrigin& origin) override
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    Root* r = find(root);
    if (r == nullptr || a.depth != 1 || a.nodes[0] >= r->params.size()) return 0x80000000u;
    write(*r, a.nodes[0], static_cast<std::uint32_t>(value.toInt()), origin);
    // Counts accepted calls, including those that store the value already there.
    ++valueWrites;
    return 0;
  }
  HResult getAddressText(const char*, const ComControl::MmsAddress& a, std::string* text) override
  {
    *text = "P" + std::to_string(a.nodes[0]);
    return 0;
  }
  HResult resolveAddressText(const char*, const char* text, ComControl::MmsAddress* a) override
  {
    unsigned n = 0;
    // "P7" becomes depth 1, node 7. Whether that parameter exists is not checked here but by the
    // methods that use the address.
    if (std::sscanf(text, "P%u", &n) != 1) return 0x80000000u;
    *a = ComControl::MmsAddress{};
    a->depth = 1;
    a->nodes[0] = n;
    return 0;
  }
  HResult getImageValue(const std::uint8_t* image, std::uint32_t size, const char*, const ComControl::MmsAddress& a,
                        HVariant* value) override
  {
    // 4ull makes the sum 64 bits wide, so a huge node number cannot wrap to a small offset. Node 2
    // lies at offset 96 and needs an image of at least 100 bytes.
    const std::uint64_t at = 88 + 4ull * a.nodes[0];
    if (a.depth != 1 || at + 4 > size) return 0x80000000u;
    std::uint32_t v = 0;
    std::memcpy(&v, image + at, 4);
    (void)value->setUInt32(v);
    return 0;
  }

  // A copy with the same roots and values (not the pending changes).
  HResult createScratchField(ComControl::IMmsFacade** scratch) override
  {
    if (scratch == nullptr) return 0x80000002u;
    *scratch = nullptr;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (failScratch) return 0x80000003u;
    // The class cannot be copied because of its mutex, so an empty field is made and given the
    // roots afterwards.
    std::unique_ptr<ComCoreFakeField> copy(new ComCoreFakeField({}, 0));
    copy->m_Roots = m_Roots;
    for (Root& r : copy->m_Roots) r.changes.clear();
    // This field keeps ownership, and the caller gets a plain pointer. The pointer stays valid
    // when the vector grows, since only the unique_ptr moves.
    m_Scratches.push_back(std::move(copy));
    ++scratchCreated;
    *scratch = m_Scratches.back().get();
    return 0;
  }
  void releaseScratchField(ComControl::IMmsFacade* scratch) override
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto it = m_Scratches.begin(); it != m_Scratches.end(); ++it) {
      if (it->get() == scratch) {
        // Erasing the entry destroys the copy, so the caller's pointer is dead from here on. A
        // pointer that is not in the list is ignored and not counted.
        m_Scratches.erase(it);
        ++scratchReleased;
        return;
      }
    }
  }

  // Successful imports only; masks below also shows the refused ones.
  int imports = 0;
  int valueWrites = 0;
  // The next failImports imports fail. masks: the mask of every import
  // asked for (empty without one), failed ones included.
  int failImports = 0;
  std::vector<std::vector<std::uint8_t>> masks;
  // Scratch copies: creation fails when failScratch is set.
  bool failScratch = false;
  // Equal counts of created and released copies show that each one was given back.
  int scratchCreated = 0;
  int scratchReleased = 0;

private:
  // Returns a pointer into m_Roots, to be used only while the lock is held.
  Root* find(const char* name)
  {
    for (Root& r : m_Roots) {
      if (r.name == name) return &r;
    }
    return nullptr;
  }
  static bool valid(const Root& r, const ComControl::MmsAddress& a)
  {
    return a.depth == 0 || (a.depth == 1 && a.nodes[0] < r.params.size());
  }
  static void write(Root& r, std::uint32_t p, std::uint32_t v, const ComControl::MmsWriteOrigin& origin)
  {
    // Compared before the store, as the old value is gone afterwards. The origin is updated even
    // when the value is the same.
    const bool changed = r.params[p].bits != v;
    r.params[p].bits = v;
    r.params[p].origin = origin.sourceId;
    // An import with notify 0 changes values without queuing them, so they are not reported back
    // as changes of this side.
    if (changed && origin.notify != 0) r.changes.push_back(p);
  }
  static std::vector<std::uint8_t> makeImage(const Root& r, const ComControl::MmsAddress& a)
  {
    std::vector<std::uint8_t> img(88, 0);
    std::memcpy(img.data(), "MMS", 3);
    std::memcpy(img.data() + 4, "LIT", 3);
    // Longer names are cut at 24 bytes. Shorter ones need no terminator of their own, because the
    // header was zeroed.
    std::memcpy(img.data() + 8, r.name.c_str(), std::min<std::size_t>(r.name.size(), 24));
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
      // Two characters per id byte, high half first: 0x1A puts '1' at 44 and 'a' at 45 when it is
      // the first byte.
      img[44 + 2 * i] = static_cast<std::uint8_t>(hex[r.id[i] >> 4]);
      img[45 + 2 * i] = static_cast<std::uint8_t>(hex[r.id[i] & 15]);
    }
    const std::size_t first = a.depth == 0 ? 0 : a.nodes[0];
    // An address of depth 1 yields one value, an image of 92 bytes. It must have passed valid, as
    // the index is not checked here.
    const std::size_t count = a.depth == 0 ? r.params.size() : 1;
    for (std::size_t i = 0; i < count; ++i) {
      std::uint8_t b[4];
      std::memcpy(b, &r.params[first + i].bits, 4);
      img.insert(img.end(), b, b + 4);
    }
    return img;
  }

  std::mutex m_Mutex;
  std::vector<Root> m_Roots;
  // Owns the scratch copies until releaseScratchField or the end of this field.
  std::vector<std::unique_ptr<ComCoreFakeField>> m_Scratches;
};

// A field that records which imports held their notice and which notices
// were raised afterwards.
class ComCoreNoticeField : public ComCoreFakeField {
public:
  using ComCoreFakeField::ComCoreFakeField;
  // The root is recorded before the base class decides, so an import that fails is listed as well.
  HResult importImage(const char* root, const ComControl::MmsAddress& a, const std::uint8_t* image, std::uint32_t size,
                      const std::uint8_t* mask, std::uint32_t maskSize, const ComControl::MmsWriteOrigin& origin) override
  {
    (origin.holdNotice != 0 ? held : told).push_back(root);
    return ComCoreFakeField::importImage(root, a, image, size, mask, maskSize, origin);
  }
  HResult raiseHeldNotice(const char* root) override
  {
    // Only noted, in call order, so a test can compare it with held.
    raised.push_back(root);
    return 0;
  }
  std::vector<std::string> held;    // imports whose notice waited
  std::vector<std::string> told;    // imports that raised their notice themselves
  std::vector<std::string> raised;  // notices raised later
};
