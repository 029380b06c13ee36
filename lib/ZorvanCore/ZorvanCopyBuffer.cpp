/*
 * Copies, pastes, exchanges and resets channel settings through one process-wide record. A copy
 * fills the record with a captured channel, a map from path templates to values, or both, and a
 * paste resolves the same templates again for the target, which is how values reach a channel of
 * another type or index. A class table decides which channels fit together for a content kind, and
 * the user level decides whether the target may be changed. The buffer must be created before the
 * operations that use it. Exchange and reset run the same fill and paste steps on a temporary
 * second record.
 */
#include "ZorvanCopyBuffer.h"

#include "ZorvanAddressSupport.h"
#include "ZorvanFxDefaultStrategy.h"
#include "ZorvanLinkSupport.h"
#include "ZorvanMMSFieldDescriptor.h"
#include "ZorvanUserLevel.h"

#include "hlib_debug.h"
#include "mmsf_ChLibraryContentsImplForQZ.h"
#include "mmsf_ChannelTypeNames.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"

#include <cstring>
#include <new>

namespace {

using ZORVAN::ZorvanChInfo;
using ZORVAN::ZorvanCopyBuffer;
using ZORVAN::ZorvanCopyBufferRecord;

constexpr std::int32_t kZcbKindCount = 22;
constexpr std::int32_t kZcbCategoryCount = 11;

// Made by create and freed by destroy; null means there is no buffer. Pointers handed out by
// getContent and record lead into this object and dangle after destroy.
ZorvanCopyBufferRecord* g_zcbBuffer = nullptr;

// Built on first use and shared by the addresses made here, so they work on the same field
// collection.
MMSFUNC::FieldCollectionForQZ& zcbFields() {
  static MMSFUNC::FieldCollectionForQZ fields;
  return fields;
}

// Category of a channel kind: its position in this list; -1 for the kinds
// outside it (none, monitor), which nothing is copied from or pasted to.
const std::int32_t kZcbCategoryKinds[kZcbCategoryCount] = {3, 4, 5, 6, 8, 9, 10, 14, 13, 12, 7};

// The category, not the kind, selects the column in the class table. Kind 14 stands at position 7
// of the list, for example, and so uses column 7, MTX. The list and the columns must be changed
// together.
std::int32_t zcbCategory(const ZorvanChInfo& channel) {
  if (!channel.isValid()) {
    return -1;
  }
  for (std::int32_t c = 0; c < kZcbCategoryCount; ++c) {
    if (kZcbCategoryKinds[c] == channel.getKind()) {
      return c;
    }
  }
  return -1;
}

// One row per content kind: the class of each category (0: not allowed).
// Two channels are compatible for a kind when their classes are equal and
// not 0. Columns in category order: CH CH2 STIN FXRN GRP MX MXst MTX ST MONO DCA.
struct ZcbRow {
  // Must equal the row's position in the table, because zcbRow finds a row by index and turns down
  // one whose number differs.
  std::int32_t kind;
  std::int32_t classes[kZcbCategoryCount];
};
// Class numbers have a meaning within their own row only. In the compressor row, MX and ST both
// have 3, so settings pass between them, while CH has 1 and GRP has 2 and neither fits the other.
// A row of zeros allows no channel at all.
const ZcbRow kZcbRows[kZcbKindCount] = {
    {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {1, {1, 2, 3, 4, 6, 7, 8, 11, 10, 9, 5}},   // channel: only the same kind
    {2, {0, 0, 0, 1, 0, 2, 3, 5, 0, 4, 0}},     // channel with the sends into it
    {3, {1, 1, 1, 1, 2, 3, 3, 3, 3, 3, 1}},     // name
    {4, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},     // input
    {5, {1, 2, 3, 3, 4, 5, 5, 5, 5, 6, 0}},     // EQ
    {6, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},     // gate
    {7, {1, 0, 0, 0, 2, 3, 3, 0, 3, 3, 0}},     // compressor
    {8, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},     // leveler
    {9, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},     // ducker
    {10, {0, 0, 0, 1, 2, 0, 1, 0, 0, 0, 0}},    // effect
    {11, {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0}},    // graphic EQ
    {12, {1, 1, 1, 1, 1, 2, 2, 0, 0, 0, 0}},    // sends of the channel
    {13, {0, 0, 0, 1, 0, 2, 2, 4, 0, 3, 0}},    // sends into the bus
    {14, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}},    // assignments
    {15, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0}},    // output
    {16, {1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}},    // DCA assignments
    {17, {0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0}},    // delay
    {18, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {19, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {20, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {21, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

// The row of a content kind; a debug break and null for a bad kind.
const ZcbRow* zcbRow(std::int32_t kind) {
  // The range is tested first, so the table is not read outside its bounds. The last test catches
  // a row that was inserted or moved without renumbering.
  if (kind < 0 || kind >= kZcbKindCount || kZcbRows[kind].kind != kind) {
    (void)H_DBGBRK();
    return nullptr;
  }
  return &kZcbRows[kind];
}

std::int32_t zcbClass(const ZcbRow& row, const ZorvanChInfo& channel) {
  // A channel without category gets class 0, the same as a forbidden one, and -1 is not used as an
  // array index.
  const std::int32_t category = zcbCategory(channel);
  return category < 0 ? 0 : row.classes[category];
}

// Parameter paths of the module kinds. Paths without a leading "/" are
// below "/Mixing/#TYPE:#CH/"; "*" stands for every element of its level.
const std::vector<std::vector<const char*>>& zcbModulePaths() {
  // The lists must stay in kind order from 3 to 17 without gaps, because zcbReadModule picks one
  // with kind - 3: kind 5 takes list 2. The texts also serve as keys of the module store, and the
  // graphic EQ and delay pastes look their values up by the exact text, so a path changed here
  // must be changed there too.
  static const std::vector<std::vector<const char*>> paths = {
      // 3 name
      {"Label:0/Category:0", "Label:0/Name:0", "Label:0/Color:0", "Label:0/Icon:0"},
      // 4 input
      {"Input:0/Phase:0", "Input:0/Gain:0", "/Processing/#DEST:0/InputPort:#PORT/HeadAmp:0/48V:0",
       "/Processing/#DEST:0/InputPort:#PORT/HeadAmp:0/Gain:0"},
      // 5 EQ
      {"PEQ:0/On:0",
       "PEQ:0/Bank:0/Type:0",
       "PEQ:0/Bank:0/OneKnob:0/On:0",
       "PEQ:0/Bank:0/OneKnob:0/Mode:0",
       "PEQ:0/Bank:0/HPF:0/On:0",
       "PEQ:0/Bank:0/HPF:0/Frequency:0",
       "PEQ:0/Bank:0/HPF:0/Slope:0",
       "PEQ:0/Bank:0/LPF:0/On:0",
       "PEQ:0/Bank:0/LPF:0/Frequency:0",
       "PEQ:0/Bank:0/LPF:0/Slope:0",
       "PEQ:0/Bank:0/BandL:0/Type:0",
       "PEQ:0/Bank:0/BandL:0/HPFOn:0",
       "PEQ:0/Bank:0/BandL:0/Frequency:0",
       "PEQ:0/Bank:0/BandL:0/Gain:0",
       "PEQ:0/Bank:0/BandL:0/Q:0",
       "PEQ:0/Bank:0/Band:*/Type:0",
       "PEQ:0/Bank:0/Band:*/Frequency:0",
       "PEQ:0/Bank:0/Band:*/Gain:0",
       "PEQ:0/Bank:0/Band:*/Q:0",
       "PEQ:0/Bank:0/BandH:0/Type:0",
       "PEQ:0/Bank:0/BandH:0/LPFOn:0",
       "PEQ:0/Bank:0/BandH:0/Frequency:0",
       "PEQ:0/Bank:0/BandH:0/Gain:0",
       "PEQ:0/Bank:0/BandH:0/Q:0",
       "PEQ:0/OneKnobBackup:0/HPF:0/On:0",
       "PEQ:0/OneKnobBackup:0/HPF:0/Frequency:0",
       "PEQ:0/OneKnobBackup:0/HPF:0/Slope:0",
       "PEQ:0/OneKnobBackup:0/LPF:0/On:0",
       "PEQ:0/OneKnobBackup:0/LPF:0/Frequency:0",
       "PEQ:0/OneKnobBackup:0/LPF:0/Slope:0",
       "PEQ:0/OneKnobBackup:0/BandL:0/Type:0",
       "PEQ:0/OneKnobBackup:0/BandL:0/HPFOn:0",
       "PEQ:0/OneKnobBackup:0/BandL:0/Frequency:0",
       "PEQ:0/OneKnobBackup:0/BandL:0/Gain:0",
       "PEQ:0/OneKnobBackup:0/BandL:0/Q:0",
       "PEQ:0/OneKnobBackup:0/Band:*/Type:0",
       "PEQ:0/OneKnobBackup:0/Band:*/Frequency:0",
       "PEQ:0/OneKnobBackup:0/Band:*/Gain:0",
       "PEQ:0/OneKnobBackup:0/Band:*/Q:0",
       "PEQ:0/OneKnobBackup:0/BandH:0/Type:0",
       "PEQ:0/OneKnobBackup:0/BandH:0/LPFOn:0",
       "PEQ:0/OneKnobBackup:0/BandH:0/Frequency:0",
       "PEQ:0/OneKnobBackup:0/BandH:0/Gain:0",
       "PEQ:0/OneKnobBackup:0/BandH:0/Q:0",
       "PEQ:0/Bank:0/OneKnob:0/Depth:0"},
      // 6 gate
      {"Gate:0/On:0", "Gate:0/Bank:0/Type:0", "Gate:0/Bank:0/Gate:0/Threshold:0", "Gate:0/Bank:0/Gate:0/Attack:0",
       "Gate:0/Bank:0/Gate:0/Range:0", "Gate:0/Bank:0/Gate:0/Hold:0", "Gate:0/Bank:0/Gate:0/Decay:0"},
      // 7 compressor
      {"Comp:0/On:0", "Comp:0/Bank:0/Type:0", "Comp:0/Bank:0/OneKnob:0/On:0", "Comp:0/Bank:0/OneKnob:0/Depth:0",
       "Comp:0/Bank:0/Compressor:0/Threshold:0", "Comp:0/Bank:0/Compressor:0/Attack:0",
       "Comp:0/Bank:0/Compressor:0/Release:0", "Comp:0/Bank:0/Compressor:0/Ratio:0",
       "Comp:0/Bank:0/Compressor:0/Knee:0", "Comp:0/Bank:0/Compressor:0/Gain:0",
       "Comp:0/Bank:0/DeEsser:0/Threshold:0", "Comp:0/Bank:0/DeEsser:0/Frequency:0",
       "Comp:0/Bank:0/DeEsser:0/Q:0", "Comp:0/Bank:0/DeEsser:0/Type:0"},
      // 8 leveler
      {"Leveler:0/On:0", "Leveler:0/Threshold:0", "Leveler:0/Gain:0"},
      // 9 ducker
      {"Ducker:0/On:0", "Ducker:0/Threshold:0", "Ducker:0/Range:0", "Ducker:0/Release:0", "Ducker:0/Gain:0"},
      // 10 effect
      {"/FX/#FXCAT:#FXID/Bypass:0", "/FX/#FXCAT:#FXID/MixBalance:0", "/FX/#FXCAT:#FXID/Param:0/PluginName:0",
       "/FX/#FXCAT:#FXID/Param:0/LibraryName:0", "/FX/#FXCAT:#FXID/Param:0/Bank:0/Value:*"},
      // 11 graphic EQ
      {"GEQ:0/On:0", "GEQ:0/Band:*/Gain:0"},
      // 12 sends of the channel
      {"ToMix:*/Level:0", "ToMix:*/Pan:0", "ToMix:*/On:0", "ToMix:*/Pre:0", "ToStMix:*/Level:0", "ToStMix:*/Pan:0",
       "ToStMix:*/On:0", "ToStMix:*/Pre:0", "ToFX:*/Level:0", "ToFX:*/On:0", "ToFX:*/Pre:0", "ToMono:*/Level:0",
       "ToMono:*/On:0", "ToMatrix:*/Level:0", "ToMatrix:*/Pan:0", "ToMatrix:*/On:0"},
      // 13 sends into the bus
      {"/Mixing/InputChannel:*/To#SEND:#SNDCH/Level:0", "/Mixing/InputChannel:*/To#SEND:#SNDCH/Pan:0",
       "/Mixing/InputChannel:*/To#SEND:#SNDCH/On:0",    "/Mixing/InputChannel:*/To#SEND:#SNDCH/Pre:0",
       "/Mixing/StInChannel:*/To#SEND:#SNDCH/Level:0",  "/Mixing/StInChannel:*/To#SEND:#SNDCH/Pan:0",
       "/Mixing/StInChannel:*/To#SEND:#SNDCH/On:0",     "/Mixing/StInChannel:*/To#SEND:#SNDCH/Pre:0",
       "/Mixing/FxRtnChannel:*/To#SEND:#SNDCH/Level:0", "/Mixing/FxRtnChannel:*/To#SEND:#SNDCH/Pan:0",
       "/Mixing/FxRtnChannel:*/To#SEND:#SNDCH/On:0",    "/Mixing/FxRtnChannel:*/To#SEND:#SNDCH/Pre:0",
       "/Mixing/Group:*/To#SEND:#SNDCH/Level:0",        "/Mixing/Group:*/To#SEND:#SNDCH/Pan:0",
       "/Mixing/Group:*/To#SEND:#SNDCH/On:0",           "/Mixing/Group:*/To#SEND:#SNDCH/Pre:0",
       "/Mixing/Mix:*/To#SEND:#SNDCH/Level:0",          "/Mixing/Mix:*/To#SEND:#SNDCH/Pan:0",
       "/Mixing/Mix:*/To#SEND:#SNDCH/On:0",             "/Mixing/StMix:*/To#SEND:#SNDCH/Level:0",
       "/Mixing/StMix:*/To#SEND:#SNDCH/Pan:0",          "/Mixing/StMix:*/To#SEND:#SNDCH/On:0",
       "/Mixing/Stereo:*/To#SEND:#SNDCH/Level:0",       "/Mixing/Stereo:*/To#SEND:#SNDCH/Pan:0",
       "/Mixing/Stereo:*/To#SEND:#SNDCH/On:0",          "/Mixing/Mono:*/To#SEND:#SNDCH/Level:0",
       "/Mixing/Mono:*/To#SEND:#SNDCH/Pan:0",           "/Mixing/Mono:*/To#SEND:#SNDCH/On:0"},
      // 14 assignments
      {"ToMono:0/Level:0", "ToMono:0/On:0", "ToStereo:0/Pan:0", "ToStereo:0/Assign:0", "SubGroup:*/Assign:0",
       "DCAGroup:*/Assign:0"},
      // 15 output
      {"ToStereo:0/Assign:0", "Output:0/Balance:0", "Output:0/Phase:0", "Output:0/Gain:0"},
      // 16 DCA assignments: the channel's own assignment to every DCA group.
      {"DCAGroup:*/Assign:0"},
      // 17 delay
      {"Delay:0/On:0", "Delay:0/Time:0"},
  };
  return paths;
}

void zcbReplace(std::string* text, const char* placeholder, const std::string& value) {
  const std::size_t n = std::strlen(placeholder);
  for (std::size_t at = text->find(placeholder); at != std::string::npos; at = text->find(placeholder, at)) {
    text->replace(at, n, value);
    // The search goes on behind the inserted text, so a value that contained the placeholder could
    // not keep the loop running.
    at += value.size();
  }
}

// The absolute path of a stored path for one channel. 0x80000000 for a
// channel without collection or a kind the placeholders do not fit; the
// input patch lookup's result is or-ed in for kind 4.
HResult zcbResolve(std::int32_t kind, const ZorvanChInfo& channel, const char* stored, std::string* out) {
  // For a channel with collection "InputChannel" and memory index 4, "Label:0/Name:0" becomes
  // "/Mixing/InputChannel:4/Label:0/Name:0". A stored path with a leading "/" is taken as it is,
  // apart from its placeholders.
  std::string path = stored[0] == '/' ? std::string(stored) : std::string("/Mixing/#TYPE:#CH/") + stored;
  HResult result = 0;
  // Paths without these placeholders, such as the effect paths, skip the lookup and do not fail
  // here for want of a collection.
  if (path.find("#TYPE") != std::string::npos || path.find("#CH") != std::string::npos) {
    std::string collection;
    std::int32_t memoryIndex = 0;
    if (hlib_failed(channel.getCollection(&collection, &memoryIndex))) {
      return 0x80000000u;
    }
    zcbReplace(&path, "#TYPE", collection);
    zcbReplace(&path, "#CH", std::to_string(memoryIndex));
  }
  if (kind == 4 && path.find("#DEST") != std::string::npos) {
    MMSFUNC::ZorvanAddressSupport::InputPort port{};
    // The lookup result is kept and not returned at once, so the path is still completed; both
    // callers test the returned result before they use the path.
    result |= MMSFUNC::ZorvanAddressSupport::getDefaultInputPort(
        &zcbFields(), &port, MMSFUNC::ZorvanAddressSupport::ChannelId::fromChInfo(channel));
    zcbReplace(&path, "#DEST", port.kind == 1 ? "BuiltIn" : (port.kind == 5 ? "Slot" : "!!!!"));
    zcbReplace(&path, "#PORT", std::to_string(port.index));
  }
  if (kind == 10) {
    const std::int32_t k = channel.getKind();
    // These three kinds are the ones with a class in the effect row of the table. An FX return
    // leads to an "FX" unit, a group or stereo mix to an "InsFX" unit.
    if (k != ZorvanChInfo::kFxRtn && k != ZorvanChInfo::kGroup && k != ZorvanChInfo::kStMix) {
      return 0x80000000u;
    }
    zcbReplace(&path, "#FXCAT", k == ZorvanChInfo::kFxRtn ? "FX" : "InsFX");
    // Two neighbouring channels share one effect unit: indices 4 and 5 both give unit 2.
    zcbReplace(&path, "#FXID", std::to_string(channel.getIndex() / 2));
  }
  if (kind == ZorvanCopyBuffer::kSendsIntoBus) {
    std::string collection;
    std::int32_t memoryIndex = 0;
    if (hlib_failed(channel.getCollection(&collection, &memoryIndex))) {
      return 0x80000000u;
    }
    // The bus is named from the sender's side, as "To" plus its collection. Collection "Mix" with
    // index 3 gives "ToMix:3". An FX return is reached through "ToFX" with half its index, so
    // indices 2 and 3 both give "ToFX:1".
    const bool fx = channel.getKind() == ZorvanChInfo::kFxRtn;
    zcbReplace(&path, "#SEND", fx ? std::string("FX") : collection);
    zcbReplace(&path, "#SNDCH", std::to_string(fx ? channel.getIndex() / 2 : channel.getIndex()));
  }
  *out = path;
  return result;
}

// An absolute path "/Root/A:i/B:*/C:k" as an address; false when it names no
// node or element of the memory (the path is then not part of the module on
// this channel).
bool zcbAddress(const std::string& path, MMSFUNC::MMSAddress* address, bool* allElements) {
  if (path.size() < 2 || path[0] != '/') {
    return false;
  }
  const std::size_t rootEnd = path.find('/', 1);
  if (rootEnd == std::string::npos) {
    return false;
  }
  const std::string root = path.substr(1, rootEnd - 1);
  std::int32_t fieldIndex = -1;
  // The first segment has no index and must match a field name exactly. The position of the
  // matching descriptor is the field number that setAddress needs.
  for (std::uint32_t i = 0; i < ZORVAN::kMMSFieldCount; ++i) {
    const ZORVAN::MMSFieldDescriptor* row = ZORVAN::getMMSFieldDescriptor(i);
    if (row != nullptr && root == row->name) {
      fieldIndex = static_cast<std::int32_t>(i);
      break;
    }
  }
  if (fieldIndex < 0) {
    return false;
  }
  std::string names;
  std::vector<std::int32_t> indices;
  std::size_t at = rootEnd + 1;
  // The comparison includes the end position, so a path with a trailing "/" yields one more, empty
  // segment and is refused.
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) {
      end = path.size();
    }
    const std::string segment = path.substr(at, end - at);
    const std::size_t colon = segment.find(':');
    if (segment.empty() || colon == std::string::npos || colon == 0) {
      return false;
    }
    const std::string index = segment.substr(colon + 1);
    // Stays in force for "*". The caller's flag is set in that case but not cleared in the other,
    // so the caller must start it at false.
    std::int32_t value = MMSFUNC::MMSAddress::kAllElements;
    if (index != "*") {
      // Digits only and at most six of them: this keeps std::stoi from throwing on text that is no
      // number or is too large.
      if (index.empty() || index.find_first_not_of("0123456789") != std::string::npos || index.size() > 6) {
        return false;
      }
      value = std::stoi(index);
    } else {
      *allElements = true;
    }
    names += (names.empty() ? "" : "/") + segment.substr(0, colon);
    indices.push_back(value);
    at = end + 1;
  }
  // The address must have exactly as many levels as the path has indices; otherwise the indices
  // below would land on the wrong levels or leave some unset.
  if (hlib_failed(address->setAddress(&zcbFields(), static_cast<std::uint32_t>(fieldIndex), nullptr,
                                      ("/" + root + "/" + names).c_str())) ||
      !address->isBound() || address->depth() != indices.size()) {
    return false;
  }
  for (std::uint32_t level = 0; level < indices.size(); ++level) {
    // An index that the level does not accept makes the whole path count as absent, which the
    // callers treat as a parameter this channel lacks.
    if (hlib_failed(address->setIndex(level, indices[level]))) {
      return false;
    }
  }
  return true;
}

// Reads the module's paths for the channel into store (initial values when
// defaults is set). 0x80000000 when a path cannot be resolved for the channel
// or a parameter cannot be read.
HResult zcbReadModule(std::int32_t kind, const ZorvanChInfo& channel, bool defaults,
                      std::map<std::string, std::vector<HVariant>>* store) {
  store->clear();
  // The kind must lie between 3 and 17, as the index is not checked here. zcbFill keeps to that:
  // it passes kinds from the module range or the sends into the bus.
  const std::vector<const char*>& paths = zcbModulePaths()[static_cast<std::size_t>(kind - 3)];
  HResult result = 0;
  // Values are filed under the template and not under the resolved path. That lets zcbWriteModule
  // resolve the same key for a different channel.
  for (const char* stored : paths) {
    std::string path;
    const HResult resolved = zcbResolve(kind, channel, stored, &path);
    if (hlib_failed(resolved)) {
      return 0x80000000u;
    }
    result |= resolved;
    MMSFUNC::MMSAddress address;
    bool all = false;
    // A parameter that the source lacks leaves no entry, so a later paste does not touch it on the
    // target.
    if (!zcbAddress(path, &address, &all)) {
      continue;  // the channel has no such parameter
    }
    std::vector<HVariant> values;
    HResult r = 0;
    // A "*" path yields a list of values, a plain path a list with one value. Both forms go into
    // the store alike, and zcbWrite tells them apart by the path again.
    if (all) {
      r = address.getValues(defaults ? MMSFUNC::AddressAttribute::Default : MMSFUNC::AddressAttribute::Value,
                            &values);
    } else {
      HVariant value;
      r = defaults ? address.getDefault(&value) : address.getValue(&value);
      values.push_back(value);
    }
    // Unlike an absent parameter, a failed read gives up the whole module; zcbFill then empties
    // the record, so no partial copy is kept.
    if (hlib_failed(r)) {
      return 0x80000000u;
    }
    (*store)[stored] = values;
  }
  return result;
}

// The written flag is set once a write has been tried, even if it failed, and is left alone for a
// path that does not exist on the channel. One flag can therefore gather the outcome of several
// calls.
HResult zcbWrite(const std::string& path, const std::vector<HVariant>& values, bool* written) {
  MMSFUNC::MMSAddress address;
  bool all = false;
  if (!zcbAddress(path, &address, &all)) {
    return 0;  // not on this channel
  }
  if (values.empty()) {
    return 0x80000000u;
  }
  const HResult r = all ? address.setValues(values) : address.setValue(values[0]);
  *written = true;
  return hlib_failed(r) ? 0x80000000u : 0u;
}

// Writes a module store to the target. 0x80000000 when a write failed,
// 0x80000002 when the store held no value.
HResult zcbWriteModule(std::int32_t kind, const ZorvanChInfo& target,
                       const std::map<std::string, std::vector<HVariant>>& store) {
  if (store.empty()) {
    return ZorvanCopyBuffer::kNotCompatible;
  }
  HResult result = 0;
  bool any = false;
  // A failed write does not stop the loop, so the remaining parameters are still written. A path
  // that cannot be resolved ends it at once. In both cases the values written before stay on the
  // target.
  for (const auto& entry : store) {
    std::string path;
    if (hlib_failed(zcbResolve(kind, target, entry.first.c_str(), &path))) {
      return 0x80000000u;
    }
    result |= zcbWrite(path, entry.second, &any);
  }
  if (hlib_failed(result)) {
    return 0x80000000u;
  }
  // The result is also kNotCompatible when the store has values but none of its paths exists on
  // the target.
  return any ? 0u : ZorvanCopyBuffer::kNotCompatible;
}

// The pair partner's memory index, or -1.
std::int32_t zcbPartner(const ZorvanChInfo& channel) {
  MMSFUNC::ZorvanAddressSupport::ChannelId partner;
  // A lookup that succeeds but answers type 0 counts as no partner too, so callers need to test
  // for a negative index only.
  if (hlib_failed(MMSFUNC::ZorvanAddressSupport::getPairPartner(
          &zcbFields(), &partner, MMSFUNC::ZorvanAddressSupport::ChannelId::fromChInfo(channel))) ||
      partner.getType() == 0) {
    return -1;
  }
  return static_cast<std::int32_t>(partner.getIndex());
}

// The pointer leads into the caller's map and is good as long as that entry is unchanged. An empty
// list counts as missing, so a result that is not null has at least one value.
const std::vector<HVariant>* zcbStored(const std::map<std::string, std::vector<HVariant>>& store, const char* path) {
  const auto it = store.find(path);
  return (it == store.end() || it->second.empty()) ? nullptr : &it->second;
}

std::string zcbAt(const std::string& collection, std::int32_t index, const char* rest) {
  return "/Mixing/" + collection + ":" + std::to_string(index) + "/" + rest;
}

// Errors are or-ed into the caller's result, which lets zcbFollowFaders read several values and
// test once. A "*" path is an error here, since there is one value to return. After an error the
// returned value must not be used.
HVariant zcbRead(const std::string& path, HResult* result) {
  MMSFUNC::MMSAddress address;
  bool all = false;
  HVariant value;
  if (!zcbAddress(path, &address, &all) || all || hlib_failed(address.getValue(&value))) {
    *result |= 0x80000000u;
  }
  return value;
}

// Graphic EQ into a mix or the stereo bus, and into its linked partner.
HResult zcbPasteGEQ(const ZorvanChInfo& target, const std::map<std::string, std::vector<HVariant>>& store) {
  std::string collection;
  std::int32_t index = 0;
  // The generic writer reaches a single channel, so this module has its own paste that can also
  // write the partner. The collection name selects the channels that own a graphic EQ path here.
  if (hlib_failed(target.getCollection(&collection, &index)) || (collection != "Mix" && collection != "Stereo")) {
    return 0x80000000u;
  }
  const std::vector<HVariant>* on = zcbStored(store, "GEQ:0/On:0");
  const std::vector<HVariant>* gains = zcbStored(store, "GEQ:0/Band:*/Gain:0");
  if (on == nullptr || gains == nullptr) {
    return 0x80000000u;
  }
  HResult result = 0;
  // The link flag comes from the target and not from the copied channel, so the copy does not
  // change how the target is linked. It is read before the first write, and a failure leaves the
  // target as it was.
  const HVariant link = zcbRead(zcbAt(collection, index, "GEQ:0/LRLink:0"), &result);
  if (hlib_failed(result)) {
    return 0x80000000u;
  }
  std::vector<std::int32_t> targets{index};
  // With target 4, link on and partner 5, the list becomes 4, 5 and both get the same curve.
  // Without a partner the target alone is written.
  if (link.toInt() != 0) {
    const std::int32_t partner = zcbPartner(target);
    if (partner >= 0) {
      targets.push_back(partner);
    }
  }
  bool written = false;
  for (std::int32_t t : targets) {
    result |= zcbWrite(zcbAt(collection, t, "GEQ:0/On:0"), *on, &written);
    result |= zcbWrite(zcbAt(collection, t, "GEQ:0/Band:*/Gain:0"), *gains, &written);
  }
  // If neither path exists on the channels, nothing was written, and that is reported as a failure
  // instead of a silent success.
  return hlib_failed(result) || !written ? 0x80000000u : 0u;
}

// Delay into a stereo input or a matrix, and into its linked partner (time
// offsets then 0).
HResult zcbPasteDelay(const ZorvanChInfo& target, const std::map<std::string, std::vector<HVariant>>& store) {
  std::string collection;
  std::int32_t index = 0;
  if (hlib_failed(target.getCollection(&collection, &index)) ||
      (collection != "StInChannel" && collection != "Matrix")) {
    return 0x80000000u;
  }
  const std::vector<HVariant>* on = zcbStored(store, "Delay:0/On:0");
  const std::vector<HVariant>* time = zcbStored(store, "Delay:0/Time:0");
  if (on == nullptr || time == nullptr) {
    return 0x80000000u;
  }
  HResult result = 0;
  // As with the graphic EQ, the target's own link flag decides, and it is read before anything is
  // changed.
  const HVariant link = zcbRead(zcbAt(collection, index, "Delay:0/LRLink:0"), &result);
  if (hlib_failed(result)) {
    return 0x80000000u;
  }
  std::vector<std::int32_t> targets{index};
  const bool linked = link.toInt() != 0;
  if (linked) {
    const std::int32_t partner = zcbPartner(target);
    if (partner >= 0) {
      targets.push_back(partner);
    }
  }
  bool written = false;
  for (std::int32_t t : targets) {
    result |= zcbWrite(zcbAt(collection, t, "Delay:0/On:0"), *on, &written);
    result |= zcbWrite(zcbAt(collection, t, "Delay:0/Time:0"), *time, &written);
    // Linked channels receive the same time, so an old offset between them has to go. The link
    // flag decides this, not the partner, so the offset is also cleared when no partner was found.
    if (linked) {
      result |= zcbWrite(zcbAt(collection, t, "Delay:0/TimeOffset:0"), {HVariant(std::int32_t{0})}, &written);
    }
  }
  return hlib_failed(result) || !written ? 0x80000000u : 0u;
}

// The type code and memory index of a channel for the channel store.
bool zcbStoreChannel(const ZorvanChInfo& channel, const char** code, std::uint32_t* memoryIndex) {
  // The screen's channel kind and the channel type code whose short name
  // the store uses.
  static const struct {
    std::int32_t kind;
    std::uint32_t type;
  } kCodes[] = {{3, 1}, {4, 1}, {5, 2},  {6, 3},   {7, 9}, {8, 4},
                {9, 5}, {10, 6}, {12, 8}, {13, 7}, {14, 14}};
  std::string collection;
  std::int32_t index = 0;
  // A negative index is refused here, before it is cast to the unsigned memory index.
  if (hlib_failed(channel.getCollection(&collection, &index)) || index < 0) {
    return false;
  }
  // Kinds 3 and 4 share type 1, so the code alone does not tell them apart. The channel row of the
  // class table does, with classes 1 and 2, and that is why compatibility must be tested before a
  // recall.
  for (const auto& row : kCodes) {
    if (row.kind == channel.getKind()) {
      *code = MMSFUNC::kChannelTypeShortNames[row.type];
      *memoryIndex = static_cast<std::uint32_t>(index);
      return true;
    }
  }
  return false;
}

}  // namespace

namespace ZORVAN {

ZorvanCopyBufferRecord::ZorvanCopyBufferRecord() = default;
ZorvanCopyBufferRecord::~ZorvanCopyBufferRecord() = default;

void ZorvanCopyBufferRecord::clear() {
  // Content kind 0 marks an empty buffer: it lies below kChannel, and paste, exchange and
  // canPasteTo turn it down.
  contentKind = 0;
  (void)channel.source.reset();
  channel.store.reset();
  (void)module.source.reset();
  module.store.clear();
  scenes.cut = 0;
  scenes.list = 0;
  scenes.names.clear();
  library.cut = 0;
  library.list = 0;
  library.items.clear();
  files.cut = 0;
  files.directory.clear();
  files.names.clear();
  account.data.clear();
  account.user = 0xFFFF;
}

namespace {

// Copy steps of copy (3 to 7): fills record from the source, current or
// initial values.
HResult zcbFill(ZorvanCopyBufferRecord* record, std::int32_t kind, const ZorvanChInfo& source, bool defaults) {
  // The old contents go first, so a copy that fails leaves the buffer empty and not with the
  // previous copy.
  record->clear();
  // This value stands when the kind matches none of the branches below, so an unknown kind ends as
  // a failure.
  HResult result = 0x80000000u;
  const auto copyChannel = [&]() -> HResult {
    const char* code = nullptr;
    std::uint32_t memoryIndex = 0;
    if (zcbCategory(source) < 0 || !zcbStoreChannel(source, &code, &memoryIndex)) {
      return ZorvanCopyBuffer::kCannotCopy;
    }
    auto store = std::make_unique<MMSFUNC::ChLibraryContentsImplForQZ>();
    store->setFieldCollection(&zcbFields());
    // The capture goes into a local store that moves into the record after success. The defaults
    // flag selects initial values in place of the current ones.
    if (hlib_failed(store->capture(nullptr, code, memoryIndex, defaults))) {
      record->channel.store.reset();
      (void)record->channel.source.reset();
      return 0x80000000u;
    }
    record->channel.store = std::move(store);
    record->channel.source = source;
    return 0;
  };
  const auto copyModule = [&](std::int32_t moduleKind) -> HResult {
    if (!ZorvanCopyBuffer::canCopyFrom(moduleKind, source)) {
      record->module.store.clear();
      return ZorvanCopyBuffer::kCannotCopy;
    }
    const HResult r = zcbReadModule(moduleKind, source, defaults, &record->module.store);
    if (hlib_failed(r)) {
      record->module.store.clear();
      return 0x80000000u;
    }
    // The source is kept with the values because a paste compares its class with that of the
    // target.
    record->module.source = source;
    return r;
  };
  if (kind == ZorvanCopyBuffer::kChannel) {
    result = copyChannel();
  } else if (kind == ZorvanCopyBuffer::kChannelWithSends) {
    // This row is stricter than the one for a plain channel. CH has class 1 there but 0 here, as
    // the sends into a bus need a channel that is a bus, and so the copy is refused before
    // anything is captured.
    const ZcbRow* row = zcbRow(kind);
    if (row == nullptr || zcbClass(*row, source) == 0) {
      result = ZorvanCopyBuffer::kCannotCopy;
    } else {
      result = copyChannel();
      if (!hlib_failed(result)) {
        result = copyModule(ZorvanCopyBuffer::kSendsIntoBus);
      }
    }
  } else if (kind >= ZorvanCopyBuffer::kFirstModule && kind <= ZorvanCopyBuffer::kLastModule) {
    result = copyModule(kind);
  }
  // For a channel with sends, a failure in the second part also drops the channel captured before,
  // so the record holds both parts or neither.
  if (hlib_failed(result)) {
    record->clear();
  } else {
    record->contentKind = kind;
  }
  return result;
}

// Paste steps 2 to 4 of the record into the target.
HResult zcbPasteRecord(const ZorvanCopyBufferRecord& record, const ZorvanChInfo& target) {
  const std::int32_t kind = record.contentKind;
  const auto pasteChannel = [&]() -> HResult {
    // A channel with sends is tested against two rows, this one and the row of the sends. MX and
    // MXst share class 2 for the sends but have 7 and 8 for the channel, so the sends alone can
    // pass between them while the whole channel cannot.
    if (!ZorvanCopyBuffer::isCompatible(ZorvanCopyBuffer::kChannel, record.channel.source, target)) {
      return ZorvanCopyBuffer::kNotCompatible;
    }
    const char* code = nullptr;
    std::uint32_t memoryIndex = 0;
    if (!record.channel.store || !zcbStoreChannel(target, &code, &memoryIndex)) {
      return 0x80000000u;
    }
    return hlib_failed(record.channel.store->recall(nullptr, code, memoryIndex, "ALL", nullptr, 0)) ? 0x80000000u
                                                                                                     : 0u;
  };
  const auto pasteModule = [&](std::int32_t moduleKind) -> HResult {
    if (!ZorvanCopyBuffer::isCompatible(moduleKind, record.module.source, target)) {
      return ZorvanCopyBuffer::kNotCompatible;
    }
    const std::map<std::string, std::vector<HVariant>> work = record.module.store;
    // Graphic EQ and delay may have to reach a linked partner, which the generic writer does not
    // do.
    if (moduleKind == ZorvanCopyBuffer::kGraphicEQ) {
      return zcbPasteGEQ(target, work);
    }
    if (moduleKind == ZorvanCopyBuffer::kDelay) {
      return zcbPasteDelay(target, work);
    }
    return zcbWriteModule(moduleKind, target, work);
  };
  if (kind == ZorvanCopyBuffer::kChannel) {
    return pasteChannel();
  }
  if (kind == ZorvanCopyBuffer::kChannelWithSends) {
    // The channel goes first, and its failure keeps the sends from being written. If the sends
    // fail afterwards, the channel settings already pasted stay in place and the error is
    // returned.
    const HResult r = pasteChannel();
    return hlib_failed(r) ? r : pasteModule(ZorvanCopyBuffer::kSendsIntoBus);
  }
  if (kind >= ZorvanCopyBuffer::kFirstModule && kind <= ZorvanCopyBuffer::kLastModule) {
    return pasteModule(kind);
  }
  return 0x80000000u;
}

// After a channel paste into the mono or stereo bus: the other bus's fader
// follows when "Mono/Fader/LevelLinkWithSt" is on.
void zcbFollowFaders(const ZorvanChInfo& target) {
  // Must run after the paste, because the levels read below have to be the pasted ones.
  const bool mono = target.getKind() == ZorvanChInfo::kMono;
  if (!mono && target.getKind() != ZorvanChInfo::kStereo) {
    return;
  }
  HResult result = 0;
  if (zcbRead("/Mixing/Mono:0/Fader:0/LevelLinkWithSt:0", &result).toInt() == 0 || hlib_failed(result)) {
    return;
  }
  // The offset counts from stereo to mono. With an offset of 50, a paste into mono sets both
  // stereo sides to the mono level moved by -50, and a paste into stereo sets mono to the stereo
  // level moved by 50.
  const std::int32_t offset = zcbRead("/Mixing/Mono:0/Fader:0/LevelOffset:0", &result).toInt();
  const std::int32_t monoLevel = zcbRead("/Mixing/Mono:0/Fader:0/Level:0", &result).toInt();
  const std::int32_t stereoLevel = zcbRead("/Mixing/Stereo:0/Fader:0/Level:0", &result).toInt();
  // The three reads are tested together, so no fader moves unless the offset and both levels are
  // known.
  if (hlib_failed(result)) {
    return;
  }
  bool written = false;
  if (mono) {
    const HVariant level(addLevelOffset(monoLevel, -offset));
    (void)zcbWrite("/Mixing/Stereo:0/Fader:0/Level:0", {level}, &written);
    (void)zcbWrite("/Mixing/Stereo:1/Fader:0/Level:0", {level}, &written);
  } else {
    (void)zcbWrite("/Mixing/Mono:0/Fader:0/Level:0", {HVariant(addLevelOffset(stereoLevel, offset))}, &written);
  }
}

}  // namespace

HResult ZorvanCopyBuffer::create() {
  // A second create fails and leaves the present buffer with its contents alone.
  if (g_zcbBuffer != nullptr) {
    return 0x80000000u;
  }
  // The nothrow form turns lack of memory for the record into a null pointer and so into an error
  // code.
  g_zcbBuffer = new (std::nothrow) ZorvanCopyBufferRecord();
  return g_zcbBuffer != nullptr ? 0u : 0x80000000u;
}

HResult ZorvanCopyBuffer::destroy() {
  if (g_zcbBuffer == nullptr) {
    return 0x80000000u;
  }
  g_zcbBuffer->clear();
  delete g_zcbBuffer;
  g_zcbBuffer = nullptr;
  return 0;
}

bool ZorvanCopyBuffer::exists() { return g_zcbBuffer != nullptr; }

HResult ZorvanCopyBuffer::clear() {
  if (g_zcbBuffer == nullptr) {
    return 0x80000000u;
  }
  g_zcbBuffer->clear();
  return 0;
}

std::int32_t ZorvanCopyBuffer::getContent(const ZorvanCopyBufferChannelPart** channel,
                                          const ZorvanCopyBufferModulePart** module) {
  if (channel != nullptr) {
    *channel = nullptr;
  }
  if (module != nullptr) {
    *module = nullptr;
  }
  if (g_zcbBuffer == nullptr) {
    return 0;
  }
  const std::int32_t kind = g_zcbBuffer->contentKind;
  // A channel with sends is handed out as its channel part alone, though the module part holds the
  // sends. Both outputs were set to null above, so a caller can test them whatever the content is.
  // The next copy changes what they point to.
  if (channel != nullptr && (kind == kChannel || kind == kChannelWithSends)) {
    *channel = &g_zcbBuffer->channel;
  }
  if (module != nullptr && kind >= kFirstModule && kind <= kLastModule) {
    *module = &g_zcbBuffer->module;
  }
  return kind;
}

bool ZorvanCopyBuffer::canCopyFrom(std::int32_t contentKind, const ZorvanChInfo& channel) {
  const ZcbRow* row = zcbRow(contentKind);
  return row != nullptr && zcbClass(*row, channel) != 0;
}

bool ZorvanCopyBuffer::isCompatible(std::int32_t contentKind, const ZorvanChInfo& source,
                                    const ZorvanChInfo& target) {
  const ZcbRow* row = zcbRow(contentKind);
  if (row == nullptr || zcbCategory(source) < 0 || zcbCategory(target) < 0) {
    return false;
  }
  // One test for 0 is enough, since the source must have the same class. For the EQ, STIN and FXRN
  // both have class 3 and fit, while CH with 1 and CH2 with 2 do not.
  const std::int32_t targetClass = zcbClass(*row, target);
  return targetClass != 0 && targetClass == zcbClass(*row, source);
}

bool ZorvanCopyBuffer::isPermitted(std::int32_t contentKind, const ZorvanChInfo& target) {
  ZorvanUserLevelFacade userLevel;
  // A kind that writes two sorts of settings needs both rights: kind 2 asks for those of kind 1
  // and kind 13 together. A new content kind needs its own case, because an unlisted one ends in a
  // debug break and is then permitted.
  switch (contentKind) {
    case 1:
    case 12:
    case 14:
    case 15:
    case 16:
      return userLevel.isChannelOperationPermitted(target, 10);
    case 2:
      return userLevel.isChannelOperationPermitted(target, 10) && userLevel.isChannelOperationPermitted(target, 9);
    case 13:
      return userLevel.isChannelOperationPermitted(target, 9);
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 17:
      return userLevel.isChannelOperationPermitted(target, 4);
    case 10:
    case 11:
      return userLevel.isChannelOperationPermitted(target, 3);
    case 3:
      return userLevel.isChannelOperationPermitted(target, 0);
    case 4:
      return userLevel.isChannelOperationPermitted(target, 1);
    default:
      (void)H_DBGBRK();
      return true;
  }
}

HResult ZorvanCopyBuffer::copy(std::int32_t contentKind, const ZorvanChInfo& source) {
  if (g_zcbBuffer == nullptr) {
    return 0x80000000u;
  }
  // No permission is asked for, as a copy changes nothing on the source channel.
  return zcbFill(g_zcbBuffer, contentKind, source, false);
}

HResult ZorvanCopyBuffer::paste(const ZorvanChInfo& target) {
  if (g_zcbBuffer == nullptr) {
    return 0x80000000u;
  }
  const std::int32_t kind = g_zcbBuffer->contentKind;
  if (kind < kChannel || kind > kLastModule) {
    return 0x80000000u;
  }
  // The permission is tested before compatibility, so a target that fails both gets kNotPermitted.
  // Nothing has been written at this point.
  if (!isPermitted(kind, target)) {
    return kNotPermitted;
  }
  const HResult r = zcbPasteRecord(*g_zcbBuffer, target);
  // The module paths contain no bus fader, so the link between the mono and stereo faders matters
  // after a channel paste only.
  if (!hlib_failed(r) && (kind == kChannel || kind == kChannelWithSends)) {
    zcbFollowFaders(target);
  }
  return r;
}

HResult ZorvanCopyBuffer::exchange(const ZorvanChInfo& target) {
  if (g_zcbBuffer == nullptr) {
    return 0x80000000u;
  }
  const std::int32_t kind = g_zcbBuffer->contentKind;
  if (kind < kChannel || kind > kLastModule) {
    return 0x80000000u;
  }
  if (!isPermitted(kind, target)) {
    return kNotPermitted;
  }
  // The target's settings must be taken before the paste overwrites them. They wait in a record of
  // their own, because the buffer is still needed as the source.
  auto held = std::make_unique<ZorvanCopyBufferRecord>();
  HResult r = zcbFill(held.get(), kind, target, false);
  if (hlib_failed(r)) {
    return r;
  }
  r = zcbPasteRecord(*g_zcbBuffer, target);
  // On failure the held record is dropped and the buffer keeps its contents, so the user can try
  // another target.
  if (hlib_failed(r)) {
    return r;
  }
  // The buffer now holds the former settings of the target, with the target as their source. A
  // second exchange on the same channel therefore brings them back. The scene, library, file and
  // account parts are not swapped.
  std::swap(g_zcbBuffer->contentKind, held->contentKind);
  std::swap(g_zcbBuffer->channel.source, held->channel.source);
  std::swap(g_zcbBuffer->channel.store, held->channel.store);
  std::swap(g_zcbBuffer->module.source, held->module.source);
  std::swap(g_zcbBuffer->module.store, held->module.store);
  return r;
}

HResult ZorvanCopyBuffer::setDefault(std::int32_t contentKind, const ZorvanChInfo& target) {
  if (g_zcbBuffer == nullptr) {
    return 0x80000000u;
  }
  if (contentKind < kChannel || contentKind > kLastModule) {
    return 0x80000000u;
  }
  if (!isPermitted(contentKind, target)) {
    return kNotPermitted;
  }
  const bool wholeChannel = contentKind == kChannel || contentKind == kChannelWithSends;
  // For this operation only: the thread's later operations get the
  // channel-default rules again.
  const FxDefaultSelection rules(!wholeChannel);
  // The initial values go into a local record, so whatever was copied before stays in the buffer.
  // The rules object above lives until the return and covers both the fill and the paste.
  ZorvanCopyBufferRecord defaults;
  HResult r = zcbFill(&defaults, contentKind, target, true);
  if (hlib_failed(r)) {
    return r;
  }
  // The bus fader's level and on state are reset here by direct writes, once the defaults have
  // been gathered. A failure in this step is ignored; the result comes from the paste below.
  if (wholeChannel && (target.getKind() == ZorvanChInfo::kMono || target.getKind() == ZorvanChInfo::kStereo)) {
    const char* bus = target.getKind() == ZorvanChInfo::kMono ? "Mono" : "Stereo";
    for (const char* parameter : {"Level", "On"}) {
      const std::string path = std::string("/Mixing/") + bus + ":0/Fader:0/" + parameter + ":0";
      MMSFUNC::MMSAddress address;
      bool all = false;
      HVariant value;
      if (zcbAddress(path, &address, &all) && !hlib_failed(address.getDefault(&value))) {
        (void)address.setValue(value);
      }
    }
  }
  // Source and target are the same channel here, so a kind that the fill accepted also passes the
  // compatibility test of the paste.
  return zcbPasteRecord(defaults, target);
}

bool ZorvanCopyBuffer::canPasteTo(const ZorvanChInfo& target) {
  if (g_zcbBuffer == nullptr) {
    return false;
  }
  const std::int32_t kind = g_zcbBuffer->contentKind;
  if (kind < kChannel || kind > kLastModule) {
    return false;
  }
  // The source must come from the part that the copy filled: the channel part for kinds 1 and 2,
  // the module part for the others.
  const ZorvanChInfo& source =
      (kind == kChannel || kind == kChannelWithSends) ? g_zcbBuffer->channel.source : g_zcbBuffer->module.source;
  // The same conditions that paste tests, without writing. A true answer does not promise that the
  // writes will succeed.
  return isCompatible(kind, source, target) && isPermitted(kind, target);
}

// The buffer keeps ownership: a caller must not delete the record, and gets null before create and
// after destroy.
ZorvanCopyBufferRecord* ZorvanCopyBuffer::record() { return g_zcbBuffer; }

}  // namespace ZORVAN
