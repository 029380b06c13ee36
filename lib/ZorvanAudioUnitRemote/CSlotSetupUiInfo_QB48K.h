/*
 * Gives one shared object two faces, one for screens and one for the code that controls the units.
 * The control side fetches a pointer to a live record, writes through its setters, then calls
 * updateConsole, updateRack or notifySpeaker; the listener is told which item changed and reads
 * the value back with getItem. Requests go the other way, from a screen through this object to the
 * controller. The record setters only store, so a write that is not followed by one of those calls
 * stays unreported.
 */
#pragma once

// What the system knows about the QB48-K network card in the expansion slot
// and the remote units behind it: the card record, three I/O-rack records
// and 24 loudspeaker records, served to screens by unit position and item
// number, with change reports to one registered screen and requests passed
// to one registered controller. No lock: one thread at a time.
//
// Unit positions: 0-2 the racks, 3 the card, 4 the loudspeaker list as a
// whole, 5-28 the listed loudspeakers (list position = position - 5).

#include "hlib_result.h"
#include "hlib_variant.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ZORVAN {

// Setters answer 0, or 0x80000000 (nothing stored) for a value above their
// limit, compared unsigned (a negative value is refused).
class IQzStatusInfo {
public:
  virtual std::int32_t cardType() const = 0;
  virtual HResult setCardType(std::int32_t v) = 0;
  virtual std::int32_t cardField2() const = 0;
  virtual HResult setCardField2(std::int32_t v) = 0;
  virtual std::int32_t cardField3() const = 0;
  virtual HResult setCardField3(std::int32_t v) = 0;
  // rebuildSpeakerList fills the list when this is 2 and leaves it empty for any other value.
  virtual std::int32_t speakerMode() const = 0;
  virtual HResult setSpeakerMode(std::int32_t v) = 0;
  virtual std::int32_t cardField5() const = 0;
  virtual HResult setCardField5(std::int32_t v) = 0;
  virtual std::uint32_t cardField6() const = 0;
  virtual HResult setCardField6(std::uint32_t v) = 0;
  virtual std::uint32_t version2() const = 0;
  virtual HResult setVersion2(std::uint32_t v) = 0;
  virtual std::uint32_t version1() const = 0;
  virtual HResult setVersion1(std::uint32_t v) = 0;
  virtual std::uint32_t version3() const = 0;
  virtual HResult setVersion3(std::uint32_t v) = 0;
  // Items 17 to 21.
  virtual std::uint8_t cardByte(int item) const = 0;
  // The item number is what gets checked here: outside 17 to 21 the answer is 0x80000000. The byte
  // itself has no limit.
  virtual HResult setCardByte(int item, std::uint8_t v) = 0;
  virtual ~IQzStatusInfo() = default;
};

// Serves both as the live card record and as the snapshot updateConsole compares it with, so the
// defaults below also decide what the very first comparison reports.
class CQzStatusInfo : public IQzStatusInfo {
public:
  std::int32_t cardType() const override { return m_CardType; }
  HResult setCardType(std::int32_t v) override { return limited(&m_CardType, v, 2); }
  std::int32_t cardField2() const override { return m_Field2; }
  HResult setCardField2(std::int32_t v) override { return limited(&m_Field2, v, 2); }
  std::int32_t cardField3() const override { return m_Field3; }
  HResult setCardField3(std::int32_t v) override { return limited(&m_Field3, v, 3); }
  std::int32_t speakerMode() const override { return m_SpeakerMode; }
  HResult setSpeakerMode(std::int32_t v) override { return limited(&m_SpeakerMode, v, 3); }
  std::int32_t cardField5() const override { return m_Field5; }
  HResult setCardField5(std::int32_t v) override { return limited(&m_Field5, v, 1); }
  std::uint32_t cardField6() const override { return m_Field6; }
  HResult setCardField6(std::uint32_t v) override { m_Field6 = v; return 0; }
  std::uint32_t version2() const override { return m_Version2; }
  HResult setVersion2(std::uint32_t v) override { m_Version2 = v; return 0; }
  std::uint32_t version1() const override { return m_Version1; }
  HResult setVersion1(std::uint32_t v) override { m_Version1 = v; return 0; }
  std::uint32_t version3() const override { return m_Version3; }
  HResult setVersion3(std::uint32_t v) override { m_Version3 = v; return 0; }
  std::uint8_t cardByte(int item) const override;
  HResult setCardByte(int item, std::uint8_t v) override;

private:
  // The cast turns -1 into 0xFFFFFFFF, so one comparison refuses negative and too large values
  // alike. On refusal the old value stays.
  static HResult limited(std::int32_t* field, std::int32_t v, std::uint32_t limit)
  {
    if (static_cast<std::uint32_t>(v) > limit) return 0x80000000u;
    *field = v;
    return 0;
  }
  // Starts one above the limit of 2 in setCardType, so an unset type differs from every type that
  // can be stored, and no setter call can bring it back. The next three fields do the same: 3 over
  // a limit of 2, then 4 over a limit of 3 twice.
  std::int32_t m_CardType = 3;
  std::int32_t m_Field2 = 3;
  std::int32_t m_Field3 = 4;
  std::int32_t m_SpeakerMode = 4;
  // Here the default 0 is also a value that can be stored, so unset and 0 look alike. The same
  // goes for the fields below.
  std::int32_t m_Field5 = 0;
  std::uint32_t m_Field6 = 0;
  std::uint32_t m_Version2 = 0;
  std::uint32_t m_Version1 = 0;
  std::uint32_t m_Version3 = 0;
  std::uint8_t m_Bytes[5] = {};  // items 17..21
};

// State of one I/O rack. getItem serves these values as items 6 to 18, with the exception of 8,
// which has no field.
class IPexStatusInfo {
public:
  virtual ~IPexStatusInfo() = default;
  virtual void reset() = 0;
  virtual std::uint8_t phantomMaster() const = 0;
  virtual HResult setPhantomMaster(std::uint32_t v) = 0;  // above 1 refused
  virtual std::uint8_t systemStatus() const = 0;
  virtual HResult setSystemStatus(std::uint32_t v) = 0;  // above 11 refused
  virtual std::uint8_t syncStatus() const = 0;
  virtual HResult setSyncStatus(std::uint32_t v) = 0;  // above 12 refused
  virtual std::uint32_t rackField10() const = 0;
  virtual HResult setRackField10(std::uint32_t v) = 0;
  virtual std::uint32_t version2() const = 0;
  virtual HResult setVersion2(std::uint32_t v) = 0;
  virtual std::uint32_t version1() const = 0;
  virtual HResult setVersion1(std::uint32_t v) = 0;
  virtual std::uint32_t version3() const = 0;
  virtual HResult setVersion3(std::uint32_t v) = 0;
  virtual std::uint8_t rackByte17() const = 0;
  // Accepts any value but keeps the low 8 bits: 0x1FF reads back as 0xFF. setRackByte18 does the
  // same.
  virtual HResult setRackByte17(std::uint32_t v) = 0;
  virtual std::uint8_t rackByte18() const = 0;
  virtual HResult setRackByte18(std::uint32_t v) = 0;
  virtual std::uint32_t rackField9() const = 0;
  virtual HResult setRackField9(std::uint32_t v) = 0;
  virtual std::uint32_t rackField6() const = 0;
  virtual HResult setRackField6(std::uint32_t v) = 0;
  virtual std::uint32_t quickConfig() const = 0;
  virtual HResult setQuickConfig(std::uint32_t v) = 0;
};

// A default object is all zeros, and both reset and the snapshots in updateRack build on that. A
// new field needs an initializer here, plus its own step in updateRack if listeners are to hear of
// it.
class CPexStatusInfo : public IPexStatusInfo {
public:
  // Assigning a fresh object brings back the initializers below. The snapshot held elsewhere is
  // not touched, so the next updateRack reports the fields that fell back to 0.
  void reset() override { *this = CPexStatusInfo(); }
  std::uint8_t phantomMaster() const override { return m_Phantom; }
  HResult setPhantomMaster(std::uint32_t v) override { return limited(&m_Phantom, v, 1); }
  std::uint8_t systemStatus() const override { return m_System; }
  HResult setSystemStatus(std::uint32_t v) override { return limited(&m_System, v, 11); }
  std::uint8_t syncStatus() const override { return m_Sync; }
  HResult setSyncStatus(std::uint32_t v) override { return limited(&m_Sync, v, 12); }
  std::uint32_t rackField10() const override { return m_Field10; }
  HResult setRackField10(std::uint32_t v) override { m_Field10 = v; return 0; }
  std::uint32_t version2() const override { return m_Version2; }
  HResult setVersion2(std::uint32_t v) override { m_Version2 = v; return 0; }
  std::uint32_t version1() const override { return m_Version1; }
  HResult setVersion1(std::uint32_t v) override { m_Version1 = v; return 0; }
  std::uint32_t version3() const override { return m_Version3; }
  HResult setVersion3(std::uint32_t v) override { m_Version3 = v; return 0; }
  std::uint8_t rackByte17() const override { return m_Byte17; }
  HResult setRackByte17(std::uint32_t v) override { m_Byte17 = static_cast<std::uint8_t>(v); return 0; }
  std::uint8_t rackByte18() const override { return m_Byte18; }
  HResult setRackByte18(std::uint32_t v) override { m_Byte18 = static_cast<std::uint8_t>(v); return 0; }
  std::uint32_t rackField9() const override { return m_Field9; }
  HResult setRackField9(std::uint32_t v) override { m_Field9 = v; return 0; }
  std::uint32_t rackField6() const override { return m_Field6; }
  HResult setRackField6(std::uint32_t v) override { m_Field6 = v; return 0; }
  std::uint32_t quickConfig() const override { return m_QuickConfig; }
  HResult setQuickConfig(std::uint32_t v) override { m_QuickConfig = v; return 0; }

private:
  // The limits passed in, 1, 11 and 12, fit in a byte, so the cast after the check loses nothing.
  static HResult limited(std::uint8_t* field, std::uint32_t v, std::uint32_t limit)
  {
    if (v > limit) return 0x80000000u;
    *field = static_cast<std::uint8_t>(v);
    return 0;
  }
  std::uint8_t m_Phantom = 0;
  std::uint8_t m_System = 0;
  std::uint8_t m_Sync = 0;
  std::uint32_t m_Field10 = 0;
  std::uint32_t m_Version2 = 0;
  std::uint32_t m_Version1 = 0;
  std::uint32_t m_Version3 = 0;
  std::uint8_t m_Byte17 = 0;
  std::uint8_t m_Byte18 = 0;
  std::uint32_t m_Field9 = 0;
  std::uint32_t m_Field6 = 0;
  std::uint32_t m_QuickConfig = 0;
};

// State of one loudspeaker. After a write, notifySpeaker has to be called with the item number,
// because no comparison finds the change later.
class IKLMStatusInfo {
public:
  virtual ~IKLMStatusInfo() = default;
  virtual void reset() = 0;
  // Answers 0xFFFF until an id is set. findSpeaker searches by it, and the setter does not check
  // whether another record already has the same id.
  virtual std::uint16_t unitId() const = 0;
  virtual HResult setUnitId(std::uint16_t v) = 0;
  virtual std::uint32_t flagWord() const = 0;
  // True when n < 4 and bit n is set.
  virtual bool testFlag(std::uint32_t n) const = 0;
  // Stores all 32 bits, though testFlag and setFlag reach only bits 0 to 3. The upper bits can be
  // read back through flagWord.
  virtual HResult setFlagWord(std::uint32_t v) = 0;
  // n above 3: 0x80000000.
  virtual HResult setFlag(std::uint32_t n, bool on) = 0;
  // Points into the record itself, so a later copyVersionIn or reset changes the text under the
  // caller. Use copyVersionOut for a text that has to last. text1 and text2 work the same way.
  virtual const char* versionText() const = 0;
  // Buffer of at least 16 bytes (0x80000000 otherwise or for null).
  virtual HResult copyVersionOut(char* out, std::uint32_t size) const = 0;
  // At most 16 characters (0x80000000 otherwise or for null).
  virtual HResult copyVersionIn(const char* text, std::uint32_t length) = 0;
  virtual std::uint32_t field15() const = 0;
  virtual HResult setField15(std::uint32_t v) = 0;
  virtual std::uint32_t field14() const = 0;
  virtual HResult setField14(std::uint32_t v) = 0;
  virtual std::uint8_t byte17() const = 0;
  virtual HResult setByte17(std::uint8_t v) = 0;
  virtual std::uint8_t byte18() const = 0;
  virtual HResult setByte18(std::uint8_t v) = 0;
  virtual std::uint16_t word31() const = 0;
  virtual HResult setWord31(std::uint16_t v) = 0;
  virtual std::uint32_t field28() const = 0;
  virtual HResult setField28(std::uint32_t v) = 0;
  // Any nonzero value puts the record on the list, but only at the next rebuildSpeakerList and
  // only in speaker mode 2. Until then the list keeps its old entries.
  virtual std::uint32_t listed() const = 0;
  virtual HResult setListed(std::uint32_t v) = 0;
  virtual std::uint32_t spare() const = 0;
  virtual HResult setSpare(std::uint32_t v) = 0;
  // The characters at 1, 3 and 5 of the version text, as a three-character
  // number, above "111".
  virtual bool versionAbove111() const = 0;
  virtual std::uint32_t arrayA(std::uint32_t n) const = 0;  // 0 for n > 1
  // A bad index reads as 0 in the array getters, while the setters refuse it with 0x80000000 and
  // store nothing.
  virtual HResult setArrayA(std::uint32_t n, std::uint32_t v) = 0;
  // getItem serves the two entries as items 26 and 27, and those of arrayA as items 33 and 34.
  virtual std::uint8_t arrayB(std::uint32_t n) const = 0;
  virtual HResult setArrayB(std::uint32_t n, std::uint8_t v) = 0;
  virtual std::uint32_t arrayC(std::uint32_t n) const = 0;
  virtual HResult setArrayC(std::uint32_t n, std::uint32_t v) = 0;
  virtual const char* text1() const = 0;
  virtual HResult copyText1Out(char* out, std::uint32_t size) const = 0;  // size at least 32
  virtual HResult copyText1In(const char* text, std::uint32_t length) = 0;  // at most 32
  virtual const char* text2() const = 0;
  // Same limits as for text1: the buffer needs at least 32 bytes, and 33 to receive a full
  // 32-character text with its NUL.
  virtual HResult copyText2Out(char* out, std::uint32_t size) const = 0;
  virtual HResult copyText2In(const char* text, std::uint32_t length) = 0;
};

// Keeps its texts in fixed arrays inside the object. The records sit in an array of
// CSlotSetupUiInfo_QB48K and do not move while it lives, which the pointers in its list depend on.
class CKLMStatusInfo : public IKLMStatusInfo {
public:
  // A virtual call made in a constructor runs this class's own version, so a class derived from
  // this one would not have its reset called here.
  CKLMStatusInfo() { reset(); }
  void reset() override;
  std::uint16_t unitId() const override { return m_UnitId; }
  HResult setUnitId(std::uint16_t v) override { m_UnitId = v; return 0; }
  std::uint32_t flagWord() const override { return m_Flags; }
  // The test of n comes first and also keeps the shift in range, since shifting a 32-bit value by
  // 32 or more is undefined.
  bool testFlag(std::uint32_t n) const override { return n < 4 && (m_Flags & (1u << n)) != 0; }
  HResult setFlagWord(std::uint32_t v) override { m_Flags = v; return 0; }
  HResult setFlag(std::uint32_t n, bool on) override;
  const char* versionText() const override { return m_Version; }
  HResult copyVersionOut(char* out, std::uint32_t size) const override;
  HResult copyVersionIn(const char* text, std::uint32_t length) override;
  std::uint32_t field15() const override { return m_Field15; }
  HResult setField15(std::uint32_t v) override { m_Field15 = v; return 0; }
  std::uint32_t field14() const override { return m_Field14; }
  HResult setField14(std::uint32_t v) override { m_Field14 = v; return 0; }
  std::uint8_t byte17() const override { return m_Byte17; }
  HResult setByte17(std::uint8_t v) override { m_Byte17 = v; return 0; }
  std::uint8_t byte18() const override { return m_Byte18; }
  HResult setByte18(std::uint8_t v) override { m_Byte18 = v; return 0; }
  std::uint16_t word31() const override { return m_Word31; }
  HResult setWord31(std::uint16_t v) override { m_Word31 = v; return 0; }
  std::uint32_t field28() const override { return m_Field28; }
  HResult setField28(std::uint32_t v) override { m_Field28 = v; return 0; }
  std::uint32_t listed() const override { return m_Listed; }
  HResult setListed(std::uint32_t v) override { m_Listed = v; return 0; }
  std::uint32_t spare() const override { return m_Spare; }
  HResult setSpare(std::uint32_t v) override { m_Spare = v; return 0; }
  bool versionAbove111() const override;
  std::uint32_t arrayA(std::uint32_t n) const override { return n < 2 ? m_A[n] : 0; }
  HResult setArrayA(std::uint32_t n, std::uint32_t v) override;
  std::uint8_t arrayB(std::uint32_t n) const override { return n < 2 ? m_B[n] : 0; }
  HResult setArrayB(std::uint32_t n, std::uint8_t v) override;
  std::uint32_t arrayC(std::uint32_t n) const override { return n < 2 ? m_C[n] : 0; }
  HResult setArrayC(std::uint32_t n, std::uint32_t v) override;
  const char* text1() const override { return m_Text1; }
  HResult copyText1Out(char* out, std::uint32_t size) const override;
  HResult copyText1In(const char* text, std::uint32_t length) override;
  const char* text2() const override { return m_Text2; }
  HResult copyText2Out(char* out, std::uint32_t size) const override;
  HResult copyText2In(const char* text, std::uint32_t length) override;

private:
  std::uint16_t m_UnitId = 0xFFFF;
  std::uint32_t m_Flags = 0;
  // Room for the 16 characters copyVersionIn accepts, plus the NUL. The two texts below follow the
  // same rule with 32 + 1.
  char m_Version[17] = {};
  std::uint32_t m_Field15 = 0;
  std::uint32_t m_Field14 = 0;
  std::uint8_t m_Byte17 = 0;
  std::uint8_t m_Byte18 = 0;
  std::uint16_t m_Word31 = 0;
  std::uint32_t m_Field28 = 0;
  std::uint32_t m_Listed = 0;
  std::uint32_t m_Spare = 0;
  std::uint32_t m_A[2] = {};
  std::uint8_t m_B[2] = {};
  std::uint32_t m_C[2] = {};
  char m_Text1[33] = {};
  char m_Text2[33] = {};
};

// Called from inside updateConsole, updateRack and notifySpeaker, on the thread that called them
// and before they return. The calls carry no value, so the listener fetches it with getItem.
class ISlotSetupListener {
public:
  virtual ~ISlotSetupListener() = default;
  // The position can be passed to getItem as it is: for a loudspeaker it is already the place in
  // the list and not the record number.
  virtual void onItemChanged(std::int32_t position, std::int32_t item) = 0;
  // Arrives with SLOT_LIST_POSITION. Positions from 5 up may name other loudspeakers afterwards,
  // so what was read from them earlier has to be read again.
  virtual void onListChanged(std::int32_t position) = 0;
};

// Receives requests with position and value unchanged, and its result goes back to the screen as
// it is. The position has been checked by then: 0 to 2 or 5 to 28 for requestUnit, 5 to 28 for
// requestSpeaker.
class ISlotSetupController {
public:
  virtual ~ISlotSetupController() = default;
  [[nodiscard]] virtual HResult requestUnit(std::int32_t position, const HVariant& value) = 0;
  [[nodiscard]] virtual HResult requestSpeaker(std::int32_t position, const HVariant& value) = 0;
};

// The side for screens. Loudspeaker positions here count along the list, so the same position can
// stand for another unit after a rebuild.
class ISlotSetupUiInfo_QB48K {
public:
  [[nodiscard]] virtual HResult getItem(std::int32_t position, std::int32_t item, HVariant* value) = 0;
  [[nodiscard]] virtual HResult requestUnit(std::int32_t position, const HVariant& value) = 0;
  [[nodiscard]] virtual HResult requestSpeaker(std::int32_t position, const HVariant& value) = 0;
  // Has to run before the list change is announced, or a listener that reads at once still gets
  // the old list.
  virtual HResult rebuildSpeakerList() = 0;
  // Does nothing and reports success; CSlotSetupUiInfo_QB48K does not override it.
  virtual HResult reserved() { return 0; }
  [[nodiscard]] virtual HResult setListener(ISlotSetupListener* listener) = 0;
  // Has to be called before the listener is destroyed, because the object keeps a plain pointer
  // and calls through it at the next change. The same holds for clearController.
  [[nodiscard]] virtual HResult clearListener(ISlotSetupListener* listener) = 0;
  virtual ~ISlotSetupUiInfo_QB48K() = default;
};

// The side for the controlling code. The pointers it hands out lead to the live records, not to
// copies, so a write is visible to getItem at once. Rack and loudspeaker lookups answer null when
// nothing matches; consoleStatus has just one record and no such case.
class ISlotSetupContInfo_QB48K {
public:
  virtual ~ISlotSetupContInfo_QB48K() = default;
  virtual IQzStatusInfo* consoleStatus() = 0;
  virtual IPexStatusInfo* rackStatus(std::int32_t index) = 0;
  virtual IKLMStatusInfo* speakerStatus(std::int32_t position) = 0;
  virtual IKLMStatusInfo* listedSpeaker(std::int32_t position) = 0;
  virtual IKLMStatusInfo* findSpeaker(std::uint16_t unitId, std::int32_t* position) = 0;
  // Can follow any number of writes, since it finds the differences itself: a field set from 1 to
  // 2 and back to 1 between two calls is not reported.
  virtual HResult updateConsole() = 0;
  virtual HResult updateRack(std::int32_t index) = 0;
  virtual HResult notifySpeaker(std::int32_t position, std::int32_t item, bool list) = 0;
  [[nodiscard]] virtual HResult setController(ISlotSetupController* controller) = 0;
  [[nodiscard]] virtual HResult clearController(ISlotSetupController* controller) = 0;
};

// The constants form one unbroken run: racks from 0 to 2, card 3, list 4, loudspeakers from 5 to 5
// + 24 - 1 = 28. Changing a count shifts everything after it, and the tests in getItem and
// requestUnit rely on the run having no gaps.
constexpr std::int32_t SLOT_RACK_COUNT = 3;
constexpr std::int32_t SLOT_CARD_POSITION = 3;
constexpr std::int32_t SLOT_LIST_POSITION = 4;
constexpr std::int32_t SLOT_FIRST_SPEAKER = 5;
constexpr std::int32_t SLOT_SPEAKER_COUNT = 24;
constexpr std::int32_t SLOT_LAST_POSITION = 28;

// Implements both sides over the same records, which is why a write through the control side needs
// no copying to reach the screens. The unique_ptr members rule out copying the object.
class CSlotSetupUiInfo_QB48K : public ISlotSetupUiInfo_QB48K, public ISlotSetupContInfo_QB48K {
public:
  CSlotSetupUiInfo_QB48K();
  // The process-wide object, built on first use.
  static CSlotSetupUiInfo_QB48K& getInstance();
  // Hands out the same object as getInstance, seen through the control side.
  static ISlotSetupContInfo_QB48K& getControllerInfo() { return getInstance(); }

  // Back to the state of a fresh object: every record and the speaker list
  // as built, the listener and the controller forgotten. For the end of a
  // program and for tests; nothing may use the object meanwhile.
  void reset();

  HResult getItem(std::int32_t position, std::int32_t item, HVariant* value) override;
  HResult requestUnit(std::int32_t position, const HVariant& value) override;
  HResult requestSpeaker(std::int32_t position, const HVariant& value) override;
  HResult rebuildSpeakerList() override;
  HResult setListener(ISlotSetupListener* listener) override;
  HResult clearListener(ISlotSetupListener* listener) override;

  IQzStatusInfo* consoleStatus() override { return &m_Card; }
  IPexStatusInfo* rackStatus(std::int32_t index) override;
  IKLMStatusInfo* speakerStatus(std::int32_t position) override;
  IKLMStatusInfo* listedSpeaker(std::int32_t position) override;
  IKLMStatusInfo* findSpeaker(std::uint16_t unitId, std::int32_t* position) override;
  HResult updateConsole() override;
  HResult updateRack(std::int32_t index) override;
  HResult notifySpeaker(std::int32_t position, std::int32_t item, bool list) override;
  HResult setController(ISlotSetupController* controller) override;
  HResult clearController(ISlotSetupController* controller) override;
  // The number found by the last rebuild, not a fresh count of the marks. Screens get it as item
  // 22 of position 4.
  [[nodiscard]] std::int32_t listedCount() const { return m_ListCount; }

private:
  CQzStatusInfo m_Card;
  CPexStatusInfo m_Racks[SLOT_RACK_COUNT];
  CKLMStatusInfo m_Speakers[SLOT_SPEAKER_COUNT];
  // The first m_ListCount entries point into m_Speakers of this same object and the rest are null.
  // Nothing here is owned.
  IKLMStatusInfo* m_List[SLOT_SPEAKER_COUNT] = {};
  std::int32_t m_ListCount = 0;
  ISlotSetupListener* m_pListener = nullptr;
  ISlotSetupController* m_pController = nullptr;
  // The card as last reported, null until the first updateConsole that has a listener. It outlives
  // a change of listener and is dropped by reset.
  std::unique_ptr<CQzStatusInfo> m_pCardSnapshot;
  // Allocated for all racks at once by the first updateRack with a listener. A rack that has not
  // been updated yet therefore still compares against zeros.
  std::unique_ptr<CPexStatusInfo[]> m_pRackSnapshots;
};

// The text the About screen shows for the card: its three versions, or
// "No Card Inserted" unless the card type is 1.
[[nodiscard]] std::string slotCardAboutText(ISlotSetupUiInfo_QB48K& info);

}  // namespace ZORVAN
