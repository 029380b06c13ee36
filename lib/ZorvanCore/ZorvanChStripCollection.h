#pragma once

#include "faderbank_AbstractFaderBank.h"

#include "ZorvanChInfo.h"
#include "mmsf_MMSAddress.h"

#include <cstdint>
#include <map>
#include <vector>

// The one object through which views reach the fader banks: the banks by
// bank id (0 input 1, 1 input 2, 2 output, 3 group, 4 custom), the selected
// bank kept in the memory ("/ConsoleSetup/FaderBank:0/SelectedBank:0"), and
// the one-byte strip codes that panel and view events carry:
//   97..144  strip 0..47 ("a" onwards)
//   145..148 strip count - 8, - 7, - 6, - 5
//   149      strip count - 1
//
// Threads: the Qt GUI thread only; the selected bank goes through its memory
// address (the field's lock).
namespace ZORVAN {

class ZorvanChStripCollection : public FaderBank::AbstractChStripCollection {
 public:
  static constexpr std::uint32_t kDefaultStripCount = 33;

  ZorvanChStripCollection();
  ~ZorvanChStripCollection() override;
  ZorvanChStripCollection(const ZorvanChStripCollection&) = delete;
  ZorvanChStripCollection& operator=(const ZorvanChStripCollection&) = delete;

  // Writes the bank (1..5 as given, anything else 0) to the selected-bank
  // parameter; 0 whatever the write answered.
  HResult selectBank(std::int32_t bankId) override;
  // The stored bank, mapped as selectBank maps.
  std::int32_t getSelectedBank() override;
  // Passes the model-data collection to every bank, in bank-id order. 0.
  HResult setModelDataCollection(ModelFramework::IModelDataCollection* collection) override;
  // Reloads the selected bank only (none when there is no such bank). 0.
  HResult reloadChannels() override;

  // The channel on the strip of that bank; the none channel without bank. 0.
  virtual HResult getBankChannel(ZorvanChInfo* out, std::int32_t bankId, std::uint32_t strip);
  // Stores the bank under the id (owned from now on); an earlier bank under
  // the id is deleted. 0.
  HResult addBank(std::int32_t bankId, FaderBank::IChStripCollection* bank);
  // The bank's strip count; 33 without bank.
  [[nodiscard]] std::uint32_t getStripCount(std::int32_t bankId);
  // The strip of an end-relative code 145..149; -1 for another code or a
  // bank of fewer than 8 strips.
  [[nodiscard]] std::int32_t stripFromSelector(std::int32_t bankId, std::uint8_t selector);
  // The members of the DCA whose index the channel carries (the kind is not
  // looked at); an empty list for an index out of range. 0.
  HResult getDCAMembers(const ZorvanChInfo& dca, std::vector<ZorvanChInfo>* out);

 private:
  std::map<std::int32_t, FaderBank::IChStripCollection*> m_banks;
  MMSFUNC::MMSAddress m_selectedBank;
};

// Builds the collection with the five surface banks. The editor's factory
// derives from this one and builds its own banks under the same ids.
class ZorvanChStripCollectionFactory {
 public:
  virtual ~ZorvanChStripCollectionFactory() = default;
  // A new collection (the caller owns it); null when it cannot be made.
  virtual ZorvanChStripCollection* create();
};

// "a" + strip for 0..47; 0 for a larger strip.
[[nodiscard]] std::uint8_t indexToLetter(std::uint32_t strip);
// code - "a" for 97..144; -1 for another code.
[[nodiscard]] std::int32_t letterToIndex(std::uint8_t code);

}  // namespace ZORVAN
