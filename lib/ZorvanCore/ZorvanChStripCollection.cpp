/*
 * Keeps the fader banks in a map keyed by bank id and passes questions on to the bank found there,
 * with a fallback answer when the id has no bank. The selected bank is not cached: the constructor
 * binds a memory address, and selectBank and getSelectedBank write and read through it. The
 * factory fills a new collection through addBank, which takes over ownership. The two functions at
 * the end turn strip numbers into one-byte codes and back.
 */
#include "ZorvanChStripCollection.h"

#include "ZorvanHUIFaderBank.h"

#include "faderbank_DCAChList.h"
#include "hlib_variant.h"
#include "mmsf_FieldCollection.h"

#include <new>

namespace {

constexpr std::uint32_t kZcscConsoleSetup = 15;
constexpr std::uint8_t kZcscFirstLetter = 97;   // "a"
constexpr std::uint8_t kZcscLastLetter = 144;   // strip 47
constexpr std::uint8_t kZcscFirstRelative = 145;
constexpr std::uint8_t kZcscLastRelative = 149;

}  // namespace

namespace ZORVAN {

ZorvanChStripCollection::ZorvanChStripCollection() {
  MMSFUNC::FieldCollectionForQZ fields;
  (void)m_selectedBank.setAddress(&fields, kZcscConsoleSetup, nullptr, "FaderBank/SelectedBank");
  (void)m_selectedBank.setIndexList(nullptr, 0);
}

// The map owns its banks, so a bank must not be deleted elsewhere or stored under two ids.
ZorvanChStripCollection::~ZorvanChStripCollection() {
  for (auto& entry : m_banks) {
    delete entry.second;
  }
  m_banks.clear();
}

HResult ZorvanChStripCollection::selectBank(std::int32_t bankId) {
  (void)m_selectedBank.setValue(HVariant(static_cast<std::uint8_t>(FaderBank::bankFromValue(bankId))));
  return 0;
}

std::int32_t ZorvanChStripCollection::getSelectedBank() {
  HVariant value;
  if (hlib_failed(m_selectedBank.getValue(&value))) {
    return 0;
  }
  return FaderBank::bankFromValue(value.toInt());
}

HResult ZorvanChStripCollection::setModelDataCollection(ModelFramework::IModelDataCollection* collection) {
  for (auto& entry : m_banks) {
    (void)entry.second->setModelDataCollection(collection);
  }
  return 0;
}

HResult ZorvanChStripCollection::reloadChannels() {
  const auto it = m_banks.find(getSelectedBank());
  if (it != m_banks.end()) {
    (void)it->second->reloadChannels();
  }
  return 0;
}

HResult ZorvanChStripCollection::getBankChannel(ZorvanChInfo* out, std::int32_t bankId, std::uint32_t strip) {
  if (out == nullptr) {
    return 0x80000000u;
  }
  const auto it = m_banks.find(bankId);
  if (it == m_banks.end()) {
    *out = getNoneChannel();
    return 0;
  }
  return it->second->getChannel(out, strip);
}

HResult ZorvanChStripCollection::addBank(std::int32_t bankId, FaderBank::IChStripCollection* bank) {
  FaderBank::IChStripCollection*& slot = m_banks[bankId];
  // Storing the same bank again must not delete it, as the map would keep a dangling pointer. A
  // new id starts with a null slot, which delete accepts.
  if (slot != bank) {
    delete slot;
    slot = bank;
  }
  return 0;
}

std::uint32_t ZorvanChStripCollection::getStripCount(std::int32_t bankId) {
  const auto it = m_banks.find(bankId);
  return it == m_banks.end() ? kDefaultStripCount : it->second->getCount();
}

std::int32_t ZorvanChStripCollection::stripFromSelector(std::int32_t bankId, std::uint8_t selector) {
  const auto count = static_cast<std::int32_t>(getStripCount(bankId));
  // With at least 8 strips the result cannot fall below 0. For 33 strips, code 145 gives 33 - 8 =
  // 25 and code 149 gives 33 - 1 = 32.
  if (count < 8 || selector < kZcscFirstRelative || selector > kZcscLastRelative) {
    return -1;
  }
  static const std::int32_t kFromEnd[] = {8, 7, 6, 5, 1};
  return count - kFromEnd[selector - kZcscFirstRelative];
}

HResult ZorvanChStripCollection::getDCAMembers(const ZorvanChInfo& dca, std::vector<ZorvanChInfo>* out) {
  if (out == nullptr) {
    return 0x80000000u;
  }
  // The sign is tested before the cast, since -1 would turn into a huge unsigned index.
  if (dca.getIndex() < 0) {
    out->clear();
    return 0;
  }
  FaderBank::DCAChList::getInstance().getMembers(out, static_cast<std::uint32_t>(dca.getIndex()));
  return 0;
}

ZorvanChStripCollection* ZorvanChStripCollectionFactory::create() {
  auto* collection = new (std::nothrow) ZorvanChStripCollection();
  if (collection == nullptr) {
    return nullptr;
  }
  (void)collection->addBank(FaderBank::AbstractFaderBank::kBankInput1, new ZorvanHUIFaderBankInput1());
  (void)collection->addBank(FaderBank::AbstractFaderBank::kBankInput2, new ZorvanHUIFaderBankInput2());
  (void)collection->addBank(FaderBank::AbstractFaderBank::kBankOutput, new ZorvanHUIFaderBankOutput());
  (void)collection->addBank(FaderBank::AbstractFaderBank::kBankGroup, new ZorvanHUIFaderBankGroup());
  (void)collection->addBank(FaderBank::AbstractFaderBank::kBankCustom, new ZorvanHUIFaderBankCustom());
  return collection;
}

std::uint8_t indexToLetter(std::uint32_t strip) {
  // The limit is 144 - 97 = 47, so strip 47 gives 144 and strip 48 gives 0, a code that
  // letterToIndex answers with -1.
  return strip <= static_cast<std::uint32_t>(kZcscLastLetter - kZcscFirstLetter)
             ? static_cast<std::uint8_t>(kZcscFirstLetter + strip)
             : 0;
}

std::int32_t letterToIndex(std::uint8_t code) {
  return (code >= kZcscFirstLetter && code <= kZcscLastLetter) ? code - kZcscFirstLetter : -1;
}

}  // namespace ZORVAN
