/*
 * Stores the card, rack and loudspeaker records, answers reads by position and item, and tells the
 * listener what changed. Card and rack updates find changes by comparing the live record with a
 * snapshot of what was last reported. Loudspeakers have no snapshot, so the caller of
 * notifySpeaker names the changed item. Loudspeaker reads go through a packed list of pointers
 * that rebuildSpeakerList derives from the records, so it has to run again after the speaker mode
 * or a listed mark changes.
 */
#include "CSlotSetupUiInfo_QB48K.h"

#include "hlib_debug.h"

#include <cstdio>
#include <cstring>

namespace ZORVAN {

namespace {

// Copies at most maxChars characters (stopping at a NUL) and terminates.
HResult slotCopyIn(char* field, std::size_t fieldSize, const char* text, std::uint32_t length,
                   std::uint32_t maxChars)
{
  // The maxChars test comes first, so a length of 0xFFFFFFFF is refused before length + 1 could
  // wrap to 0. The last test keeps one byte for the NUL: a 17-byte field takes 16 characters.
  if (text == nullptr || length > maxChars || length + 1 > fieldSize) return 0x80000000u;
  std::uint32_t i = 0;
  for (; i < length && text[i] != '\0'; ++i) field[i] = text[i];
  field[i] = '\0';
  return 0;
}

// Refuses a buffer below minSize, then copies what fits and terminates it. A longer text is cut
// without an error: with size 16 there is room for 15 characters, so a full 16-character version
// needs 17 bytes.
HResult slotCopyOut(const char* field, char* out, std::uint32_t size, std::uint32_t minSize)
{
  if (out == nullptr || size < minSize) return 0x80000000u;
  std::uint32_t i = 0;
  for (; i + 1 < size && field[i] != '\0'; ++i) out[i] = field[i];
  out[i] = '\0';
  return 0;
}

// Folds whatever error the variant gives into 0x80000000, so the other codes of getItem keep their
// own meaning.
HResult slotUnsigned(HVariant* value, std::uint32_t v) { return hlib_failed(value->setUInt32(v)) ? 0x80000000u : 0; }

HResult slotText(HVariant* value, const char* text)
{
  return hlib_failed(value->setString(text, 64)) ? 0x80000000u : 0;
}

}  // namespace

// ---- records --------------------------------------------------------------------

std::uint8_t CQzStatusInfo::cardByte(int item) const
{
  // Items 17 to 21 map to indexes 0 to 4. Outside that range the answer is 0, which a caller
  // cannot tell from a stored 0.
  return item >= 17 && item <= 21 ? m_Bytes[item - 17] : 0;
}

HResult CQzStatusInfo::setCardByte(int item, std::uint8_t v)
{
  if (item < 17 || item > 21) return 0x80000000u;
  m_Bytes[item - 17] = v;
  return 0;
}

// The constructor runs this too. The unit id goes to 0xFFFF rather than 0, so a search for id 0
// does not hit an empty record. The version is cleared over its whole length, which makes
// versionAbove111 answer false.
void CKLMStatusInfo::reset()
{
  m_UnitId = 0xFFFF;
  m_Flags = 0;
  std::memset(m_Version, 0, sizeof m_Version);
  m_Field15 = m_Field14 = 0;
  m_Byte17 = m_Byte18 = 0;
  m_Word31 = 0;
  m_Field28 = m_Listed = m_Spare = 0;
  m_A[0] = m_A[1] = 0;
  m_B[0] = m_B[1] = 0;
  m_C[0] = m_C[1] = 0;
  std::memset(m_Text1, 0, sizeof m_Text1);
  std::memset(m_Text2, 0, sizeof m_Text2);
}

HResult CKLMStatusInfo::setFlag(std::uint32_t n, bool on)
{
  if (n > 3) return 0x80000000u;
  // Only bit n changes and the rest of the word stays: 0x5 with n = 1 on gives 0x7, and 0x5 with n
  // = 2 off gives 0x1.
  m_Flags = on ? (m_Flags | (1u << n)) : (m_Flags & ~(1u << n));
  return 0;
}

HResult CKLMStatusInfo::copyVersionOut(char* out, std::uint32_t size) const { return slotCopyOut(m_Version, out, size, 16); }
HResult CKLMStatusInfo::copyVersionIn(const char* text, std::uint32_t length)
{
  return slotCopyIn(m_Version, sizeof m_Version, text, length, 16);
}
HResult CKLMStatusInfo::copyText1Out(char* out, std::uint32_t size) const { return slotCopyOut(m_Text1, out, size, 32); }
HResult CKLMStatusInfo::copyText1In(const char* text, std::uint32_t length)
{
  return slotCopyIn(m_Text1, sizeof m_Text1, text, length, 32);
}
HResult CKLMStatusInfo::copyText2Out(char* out, std::uint32_t size) const { return slotCopyOut(m_Text2, out, size, 32); }
HResult CKLMStatusInfo::copyText2In(const char* text, std::uint32_t length)
{
  return slotCopyIn(m_Text2, sizeof m_Text2, text, length, 32);
}

// Compares as text, which agrees with numeric order while the three picked characters are digits.
// "V1.1.2" gives "112" and true, "V1.1.1" gives "111" and false. The places are fixed, so each
// part of the version has to be one digit long.
bool CKLMStatusInfo::versionAbove111() const
{
  const char number[4] = {m_Version[1], m_Version[3], m_Version[5], '\0'};
  return std::strcmp(number, "111") > 0;
}

HResult CKLMStatusInfo::setArrayA(std::uint32_t n, std::uint32_t v)
{
  if (n > 1) return 0x80000000u;
  m_A[n] = v;
  return 0;
}

HResult CKLMStatusInfo::setArrayB(std::uint32_t n, std::uint8_t v)
{
  if (n > 1) return 0x80000000u;
  m_B[n] = v;
  return 0;
}

HResult CKLMStatusInfo::setArrayC(std::uint32_t n, std::uint32_t v)
{
  if (n > 1) return 0x80000000u;
  m_C[n] = v;
  return 0;
}

// ---- slot set-up information ------------------------------------------------------------

CSlotSetupUiInfo_QB48K::CSlotSetupUiInfo_QB48K() = default;

// The language makes the first construction happen once even with competing callers; it does not
// guard the calls made on the object afterwards.
CSlotSetupUiInfo_QB48K& CSlotSetupUiInfo_QB48K::getInstance()
{
  static CSlotSetupUiInfo_QB48K instance;
  return instance;
}

// Moves a fresh temporary over this object. That works because a fresh m_List holds only nulls; a
// filled one would bring pointers into the temporary's own records. The snapshots go as well, so
// the next updates compare against default records.
void CSlotSetupUiInfo_QB48K::reset()
{
  *this = CSlotSetupUiInfo_QB48K();
}

IPexStatusInfo* CSlotSetupUiInfo_QB48K::rackStatus(std::int32_t index)
{
  return index >= 0 && index < SLOT_RACK_COUNT ? &m_Racks[index] : nullptr;
}

// Reads the position as a record number: 5 is m_Speakers[0], whether it is listed or not.
// listedSpeaker reads the same numbers as places in the list, so the two can answer different
// records for one position.
IKLMStatusInfo* CSlotSetupUiInfo_QB48K::speakerStatus(std::int32_t position)
{
  return position >= SLOT_FIRST_SPEAKER && position <= SLOT_LAST_POSITION ? &m_Speakers[position - SLOT_FIRST_SPEAKER]
                                                                          : nullptr;
}

// Null also means a place past the end of the list: with two entries, 5 and 6 answer a record and
// 7 to 28 answer null.
IKLMStatusInfo* CSlotSetupUiInfo_QB48K::listedSpeaker(std::int32_t position)
{
  if (position < SLOT_FIRST_SPEAKER || position > SLOT_LAST_POSITION) return nullptr;
  const std::int32_t i = position - SLOT_FIRST_SPEAKER;
  return i < m_ListCount ? m_List[i] : nullptr;
}

// The first match in record order wins. The position handed back suits speakerStatus and
// notifySpeaker, not getItem, which counts along the list. On a miss *position is left as it was.
// Searching for 0xFFFF finds the first record that still has its reset id.
IKLMStatusInfo* CSlotSetupUiInfo_QB48K::findSpeaker(std::uint16_t unitId, std::int32_t* position)
{
  for (std::int32_t i = 0; i < SLOT_SPEAKER_COUNT; ++i) {
    if (m_Speakers[i].unitId() == unitId) {
      if (position != nullptr) *position = i + SLOT_FIRST_SPEAKER;
      return &m_Speakers[i];
    }
  }
  return nullptr;
}

// Chooses by position, then by item, and the code tells the failures apart: 0x80000000 for a null
// value or a variant that refused the data, 0x80000003 for a position outside 0 to 28, 0x80000005
// for items 0 to 5 on a rack or 6 to 13 on the card, 0x80000004 for other items the position does
// not serve, and 0x80000001 for a loudspeaker place past the end of the list.
HResult CSlotSetupUiInfo_QB48K::getItem(std::int32_t position, std::int32_t item, HVariant* value)
{
  if (value == nullptr) return 0x80000000u;
  if (position < 0 || position > SLOT_LAST_POSITION) return 0x80000003u;
  if (position < SLOT_RACK_COUNT) {
    const CPexStatusInfo& r = m_Racks[position];
    if (item >= 0 && item <= 5) return 0x80000005u;
    switch (item) {
      case 6: return slotUnsigned(value, r.rackField6());
      case 7: return slotUnsigned(value, r.quickConfig());
      case 8: return slotUnsigned(value, 0);
      case 9: return slotUnsigned(value, r.rackField9());
      case 10: return slotUnsigned(value, r.rackField10());
      case 11: return slotUnsigned(value, r.phantomMaster());
      case 12: return slotUnsigned(value, r.systemStatus());
      case 13: return slotUnsigned(value, r.syncStatus());
      case 14: return slotUnsigned(value, r.version1());
      case 15: return slotUnsigned(value, r.version2());
      case 16: return slotUnsigned(value, r.version3());
      case 17: return slotUnsigned(value, r.rackByte17());
      case 18: return slotUnsigned(value, r.rackByte18());
      default: return 0x80000004u;
    }
  }
  if (position == SLOT_CARD_POSITION) {
    if (item >= 6 && item <= 13) return 0x80000005u;
    switch (item) {
      case 0: return slotUnsigned(value, static_cast<std::uint32_t>(m_Card.cardType()));
      case 1: return slotUnsigned(value, 1);
      case 2: return slotUnsigned(value, 0);
      case 3: return slotUnsigned(value, static_cast<std::uint32_t>(m_Card.cardField3()));
      // Item numbers and field names part here: item 4 reads cardField5 and item 5 reads
      // cardField6. updateConsole uses the same pairing, and the two have to stay in step.
      case 4: return slotUnsigned(value, static_cast<std::uint32_t>(m_Card.cardField5()));
      case 5: return slotUnsigned(value, m_Card.cardField6());
      case 14: return slotUnsigned(value, m_Card.version1());
      case 15: return slotUnsigned(value, m_Card.version2());
      case 16: return slotUnsigned(value, m_Card.version3());
      case 17: case 18: case 19: case 20: case 21: return slotUnsigned(value, m_Card.cardByte(item));
      default: return 0x80000004u;
    }
  }
  if (position == SLOT_LIST_POSITION) {
    return item == 22 ? slotUnsigned(value, static_cast<std::uint32_t>(m_ListCount)) : 0x80000004u;
  }
  const IKLMStatusInfo* s = listedSpeaker(position);
  if (s == nullptr) return 0x80000001u;
  switch (item) {
    case 14: return slotUnsigned(value, s->field14());
    case 15: return slotUnsigned(value, s->field15());
    case 17: return slotUnsigned(value, s->byte17());
    case 18: return slotUnsigned(value, s->byte18());
    case 23: return slotUnsigned(value, s->unitId());
    // Both items read the same mark. It can be 0 here when it was cleared after the last rebuild,
    // since the entry stays until the next one.
    case 24: case 25: return slotUnsigned(value, s->listed());
    case 26: return slotUnsigned(value, s->arrayB(0));
    case 27: return slotUnsigned(value, s->arrayB(1));
    case 28: return slotUnsigned(value, s->field28());
    case 29: return slotText(value, s->versionText());
    case 30: return slotText(value, s->text1());
    case 31: return slotUnsigned(value, s->word31());
    case 32: return slotText(value, s->text2());
    case 33: return slotUnsigned(value, s->arrayA(0));
    case 34: return slotUnsigned(value, s->arrayA(1));
    case 35: return hlib_failed(value->setInt32(s->versionAbove111() ? 1 : 0)) ? 0x80000000u : 0;
    // Items 36 to 39 go through the flags backwards, from bit 3 down to bit 0: a flag word of 0x8
    // gives 1 for item 36 and 0 for the other three.
    case 36: return slotUnsigned(value, s->testFlag(3) ? 1 : 0);
    case 37: return slotUnsigned(value, s->testFlag(2) ? 1 : 0);
    case 38: return slotUnsigned(value, s->testFlag(1) ? 1 : 0);
    case 39: return slotUnsigned(value, s->testFlag(0) ? 1 : 0);
    default: return 0x80000004u;
  }
}

// Positions 3 and 4 name no single unit and are refused, as is any request without a controller. A
// loudspeaker position is not checked against the length of the list.
HResult CSlotSetupUiInfo_QB48K::requestUnit(std::int32_t position, const HVariant& value)
{
  const bool unit = (position >= 0 && position < SLOT_RACK_COUNT) ||
                    (position >= SLOT_FIRST_SPEAKER && position <= SLOT_LAST_POSITION);
  if (m_pController == nullptr || !unit) return 0x80000000u;
  return m_pController->requestUnit(position, value);
}

HResult CSlotSetupUiInfo_QB48K::requestSpeaker(std::int32_t position, const HVariant& value)
{
  if (m_pController == nullptr || position < SLOT_FIRST_SPEAKER || position > SLOT_LAST_POSITION) {
    return 0x80000000u;
  }
  return m_pController->requestSpeaker(position, value);
}

// Packs the marked records to the front in record order: if m_Speakers[0], [3] and [7] are marked,
// they become positions 5, 6 and 7. The listener is not told; that takes notifySpeaker with
// SLOT_LIST_POSITION and list true.
HResult CSlotSetupUiInfo_QB48K::rebuildSpeakerList()
{
  // Emptying comes before the mode test, so leaving mode 2 also removes the old entries.
  m_ListCount = 0;
  for (IKLMStatusInfo*& entry : m_List) entry = nullptr;
  if (m_Card.speakerMode() != 2) return 0;
  for (CKLMStatusInfo& s : m_Speakers) {
    // The index stays in range because the list has as many places as there are records and each
    // record is added at most once.
    if (s.listed() != 0) m_List[m_ListCount++] = &s;
  }
  return 0;
}

// A second registration is refused, even with the same pointer, until clearListener has run.
HResult CSlotSetupUiInfo_QB48K::setListener(ISlotSetupListener* listener)
{
  if (m_pListener != nullptr) return 0x80000002u;
  m_pListener = listener;
  return 0;
}

// Only the pointer that was registered can be removed. The snapshots stay, so the next listener
// hears just the differences from what was last reported and has to read everything else with
// getItem.
HResult CSlotSetupUiInfo_QB48K::clearListener(ISlotSetupListener* listener)
{
  if (listener == nullptr || m_pListener != listener) return 0x80000002u;
  m_pListener = nullptr;
  return 0;
}

HResult CSlotSetupUiInfo_QB48K::setController(ISlotSetupController* controller)
{
  if (m_pController != nullptr) return 0x80000002u;
  m_pController = controller;
  return 0;
}

HResult CSlotSetupUiInfo_QB48K::clearController(ISlotSetupController* controller)
{
  if (controller == nullptr || m_pController != controller) return 0x80000002u;
  m_pController = nullptr;
  return 0;
}

// Without a listener this returns before the snapshot is touched, so changes made meanwhile are
// reported by the first call after one registers. The speaker mode is not among the compared
// fields.
HResult CSlotSetupUiInfo_QB48K::updateConsole()
{
  if (m_pListener == nullptr) return 0;
  // A fresh snapshot holds the default record. Its card type 3 is above what setCardType accepts,
  // so the first type stored is reported even if it is 0. Fields that default to 0 are reported
  // once they are nonzero.
  if (!m_pCardSnapshot) m_pCardSnapshot = std::make_unique<CQzStatusInfo>();
  CQzStatusInfo& snap = *m_pCardSnapshot;
  // The listener gets its calls in this order. Items 1 and 2 are left out because getItem answers
  // constants for them.
  const int order[] = {0, 3, 4, 5, 14, 15, 16, 17, 18, 19, 21, 20};
  for (const int item : order) {
    bool changed = false;
    switch (item) {
      case 0:
        changed = snap.cardType() != m_Card.cardType();
        if (changed) {
          (void)hlib_logPrintf("CardType Changed int o%d, callback\n", m_Card.cardType());
          (void)snap.setCardType(m_Card.cardType());
        }
        break;
      case 3:
        changed = snap.cardField3() != m_Card.cardField3();
        if (changed) (void)snap.setCardField3(m_Card.cardField3());
        break;
      case 4:
        changed = snap.cardField5() != m_Card.cardField5();
        if (changed) (void)snap.setCardField5(m_Card.cardField5());
        break;
      case 5:
        changed = snap.cardField6() != m_Card.cardField6();
        if (changed) (void)snap.setCardField6(m_Card.cardField6());
        break;
      case 14:
        changed = snap.version1() != m_Card.version1();
        if (changed) (void)snap.setVersion1(m_Card.version1());
        break;
      case 15:
        changed = snap.version2() != m_Card.version2();
        if (changed) (void)snap.setVersion2(m_Card.version2());
        break;
      case 16:
        changed = snap.version3() != m_Card.version3();
        if (changed) (void)snap.setVersion3(m_Card.version3());
        break;
      default:
        changed = snap.cardByte(item) != m_Card.cardByte(item);
        if (changed) (void)snap.setCardByte(item, m_Card.cardByte(item));
        break;
    }
    // The snapshot was brought up to date before this call, so an updateConsole made from inside
    // the callback does not report the same item again.
    if (changed) m_pListener->onItemChanged(SLOT_CARD_POSITION, item);
  }
  return 0;
}

// Works like updateConsole, but a bad index is an error even with no listener. The first snapshot
// is all zeros, so the first call for a rack reports its nonzero fields and item 8.
HResult CSlotSetupUiInfo_QB48K::updateRack(std::int32_t index)
{
  if (index < 0 || index >= SLOT_RACK_COUNT) return 0x80000000u;
  if (m_pListener == nullptr) return 0;
  if (!m_pRackSnapshots) m_pRackSnapshots = std::make_unique<CPexStatusInfo[]>(SLOT_RACK_COUNT);
  CPexStatusInfo& snap = m_pRackSnapshots[index];
  const CPexStatusInfo& live = m_Racks[index];
  auto report = [&](int item, bool changed) {
    if (changed) m_pListener->onItemChanged(index, item);
  };
  // The comparison has to come before the snapshot is overwritten, and the report after it. The
  // steps below keep the same order.
  bool c = snap.rackField6() != live.rackField6();
  (void)snap.setRackField6(live.rackField6());
  report(6, c);
  c = snap.quickConfig() != live.quickConfig();
  (void)snap.setQuickConfig(live.quickConfig());
  report(7, c);
  // Sent on each call without a comparison, as no field stands behind item 8 and getItem answers 0
  // for it.
  m_pListener->onItemChanged(index, 8);
  c = snap.rackField9() != live.rackField9();
  (void)snap.setRackField9(live.rackField9());
  report(9, c);
  c = snap.rackField10() != live.rackField10();
  (void)snap.setRackField10(live.rackField10());
  report(10, c);
  c = snap.phantomMaster() != live.phantomMaster();
  (void)snap.setPhantomMaster(live.phantomMaster());
  report(11, c);
  c = snap.systemStatus() != live.systemStatus();
  (void)snap.setSystemStatus(live.systemStatus());
  report(12, c);
  c = snap.syncStatus() != live.syncStatus();
  (void)snap.setSyncStatus(live.syncStatus());
  report(13, c);
  c = snap.version1() != live.version1();
  (void)snap.setVersion1(live.version1());
  report(14, c);
  c = snap.version2() != live.version2();
  (void)snap.setVersion2(live.version2());
  report(15, c);
  c = snap.version3() != live.version3();
  (void)snap.setVersion3(live.version3());
  report(16, c);
  c = snap.rackByte17() != live.rackByte17();
  (void)snap.setRackByte17(live.rackByte17());
  report(17, c);
  c = snap.rackByte18() != live.rackByte18();
  (void)snap.setRackByte18(live.rackByte18());
  report(18, c);
  return 0;
}

// Takes a record position and reports the list position. If m_Speakers[5] is the second list
// entry, position 10 goes out as 6; a record that is not on the list is not reported. With list
// true, only SLOT_LIST_POSITION sends anything and item is ignored.
HResult CSlotSetupUiInfo_QB48K::notifySpeaker(std::int32_t position, std::int32_t item, bool list)
{
  if (position < SLOT_LIST_POSITION || position > SLOT_LAST_POSITION) return 0x80000000u;
  if (m_pListener == nullptr) return 0;
  if (list) {
    if (position == SLOT_LIST_POSITION) m_pListener->onListChanged(SLOT_LIST_POSITION);
    return 0;
  }
  // SLOT_LIST_POSITION passes the range test but has no record, so with list false it ends here
  // with 0.
  const IKLMStatusInfo* record = speakerStatus(position);
  if (record == nullptr) return 0;
  for (std::int32_t i = 0; i < m_ListCount; ++i) {
    if (m_List[i] == record) m_pListener->onItemChanged(i + SLOT_FIRST_SPEAKER, item);
  }
  return 0;
}

// Prints each version lowest byte first: 0x04030201 becomes 1.2.3.4. The third shows just its
// three low bytes.
std::string slotCardAboutText(ISlotSetupUiInfo_QB48K& info)
{
  HVariant v;
  if (hlib_failed(info.getItem(SLOT_CARD_POSITION, 0, &v)) || v.toInt() != 1) return "No Card Inserted";
  std::uint32_t parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    HVariant p;
    (void)info.getItem(SLOT_CARD_POSITION, 14 + i, &p);
    parts[i] = static_cast<std::uint32_t>(p.toInt());
  }
  // The longest result is 15 + 3 + 15 + 3 + 11 = 47 characters, so nothing is cut.
  char text[96];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u   %u.%u.%u.%u   %u.%u.%u", parts[0] & 0xFF, (parts[0] >> 8) & 0xFF,
                (parts[0] >> 16) & 0xFF, parts[0] >> 24, parts[1] & 0xFF, (parts[1] >> 8) & 0xFF,
                (parts[1] >> 16) & 0xFF, parts[1] >> 24, parts[2] & 0xFF, (parts[2] >> 8) & 0xFF,
                (parts[2] >> 16) & 0xFF);
  return text;
}

}  // namespace ZORVAN
