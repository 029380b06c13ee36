// The channel option lists of the user-defined controls, built from the
// channel counts of the current model.

#include "ZorvanUserDefined.h"
#include "ZorvanUserDefinedDetail.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>

namespace ZORVAN {

namespace {

// Builds, holds and releases the channel lists offered as parameter-2 options. Except for the
// fixed automixer list, the builders go through zvUdBuild, which sizes an array from the model's
// channel counts and stores the encoded channel as key beside a display name. The five lists are
// file-level globals, and descriptions in UserDefinedDetail hold plain pointers into their arrays,
// so zvUdHang must run after every build or release. The name providers copy the stored names into
// one shared string list. Channel and knob lists are built by separate calls, but a single release
// call undoes both.
constexpr std::uint32_t kZvUdListFailed = 0x80000000u;

UserDefinedNameEntry* zvUdDefaultAllocator(std::size_t count)
{
    // The trailing parentheses zero-fill the array; nothrow turns a failed allocation into null,
    // which the builders report as 0x80000000.
    return new (std::nothrow) UserDefinedNameEntry[count]();
}

UserDefinedEntryAllocator g_zvUdAllocator = zvUdDefaultAllocator;

// The five lists; null and 0 while not built.
struct ZvUdList {
    UserDefinedNameEntry* entries = nullptr;
    int count = 0;
};
ZvUdList g_zvUdAutomixerList;
ZvUdList g_zvUdChannelPairList;
ZvUdList g_zvUdChannelSelectList;
ZvUdList g_zvUdOscillatorList;
ZvUdList g_zvUdSendLevelList;

enum class ZvUdStyle { Channel, Pair, SendLevel };

bool zvUdIsStereoKind(std::int32_t kind)
{
    // For these kinds an even index and the odd one after it form a pair. Other kinds count
    // channel by channel even when pairs are asked for.
    return kind == ZorvanChInfo::kStIn || kind == ZorvanChInfo::kFxRtn || kind == ZorvanChInfo::kGroup ||
           kind == ZorvanChInfo::kStMix || kind == ZorvanChInfo::kStereo;
}

std::int32_t zvUdKindCount(std::int32_t kind)
{
    return ZorvanChInfo(kind, 0).getChannelCount();
}

// Copies with truncation; the field stays zero-terminated.
template <std::size_t N>
void zvUdCopy(char (&field)[N], const QByteArray& text)
{
    // N - 1 leaves room for the terminator, which memcpy does not add: a key holds at most 16
    // characters, a name 20.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(text.size()), N - 1);
    std::memcpy(field, text.constData(), n);
    field[n] = '\0';
}

QString zvUdName(const ZorvanChInfo& channel, ZvUdStyle style)
{
    // Index 2, the first channel of the second pair, gives "FX 2".
    if (style == ZvUdStyle::SendLevel && channel.getKind() == ZorvanChInfo::kFxRtn) {
        return QStringLiteral("FX %1").arg(channel.getIndex() / 2 + 1);
    }
    return style == ZvUdStyle::Channel ? udChannelName(channel) : udChannelPairName(channel);
}

// Builds one list over the kinds in order: every channel, or once per pair
// (the even index) for the stereo kinds when pairs is set.
std::uint32_t zvUdBuild(UserDefinedNameEntry** entries, int* count, std::initializer_list<std::int32_t> kinds,
                        bool pairs, ZvUdStyle style)
{
    // Checked before anything is freed, so a call with a null argument leaves an existing list as
    // it was.
    if (entries == nullptr || count == nullptr) {
        return kZvUdListFailed;
    }
    // From here each return leaves either a complete new list or null and 0. Descriptions still
    // pointing at the old array are stale until zvUdHang runs again.
    freeUserDefinedList(entries, count);
    std::int64_t total = 0;
    for (const std::int32_t kind : kinds) {
        const std::int32_t n = zvUdKindCount(kind);
        // Sixteen channels of a stereo kind add 8 entries with pairs set and 16 without.
        total += pairs && zvUdIsStereoKind(kind) ? n / 2 : n;
    }
    // A model with none of these channels is not a failure: the list just stays empty.
    if (total <= 0) {
        return 0;
    }
    UserDefinedNameEntry* array = g_zvUdAllocator(static_cast<std::size_t>(total));
    if (array == nullptr) {
        return kZvUdListFailed;
    }
    int at = 0;
    for (const std::int32_t kind : kinds) {
        const std::int32_t n = zvUdKindCount(kind);
        const std::int32_t step = pairs && zvUdIsStereoKind(kind) ? 2 : 1;
        // The whole pair must fit: with n = 5 and step 2, i takes 0 and 2 and the single index 4
        // is left out, which agrees with n / 2 = 2 above. The test against total keeps writes
        // inside the array.
        for (std::int32_t i = 0; i + step - 1 < n && at < total; i += step) {
            const ZorvanChInfo channel(kind, i);
            // The key is the encoded channel number written as decimal text.
            zvUdCopy(array[at].key, QByteArray::number(channel.encode()));
            zvUdCopy(array[at].name, zvUdName(channel, style).toLatin1());
            ++at;
        }
    }
    *entries = array;
    *count = at;
    return 0;
}

const QStringList& zvUdNames(const ZvUdList& list)
{
    QStringList& out = UserDefinedDetail::parameter2List();
    // Cleared before the null test, so a list that is not built does not show names left by
    // another provider.
    out.clear();
    if (list.entries == nullptr) {
        return out;
    }
    out.reserve(list.count);
    for (int i = 0; i < list.count; ++i) {
        out.append(QString::fromLatin1(list.entries[i].name));
    }
    return out;
}

// Copies the pointer and the count, not the entries; ownership stays with the list.
void zvUdHang(UserDefinedParamInfo& info, const ZvUdList& list)
{
    info.entries = list.entries;
    info.count = list.entries != nullptr ? list.count : 0;
}

}  // namespace

namespace UserDefinedDetail {

// The index that UserDefinedListProvider passes is ignored here and in the next four: the names
// are the same for every parameter-1 option.
const QStringList& automixerChannelNames(int) { return zvUdNames(g_zvUdAutomixerList); }
const QStringList& channelPairNames(int) { return zvUdNames(g_zvUdChannelPairList); }
const QStringList& channelSelectNames(int) { return zvUdNames(g_zvUdChannelSelectList); }
const QStringList& oscillatorChannelNames(int) { return zvUdNames(g_zvUdOscillatorList); }
const QStringList& sendLevelNames(int) { return zvUdNames(g_zvUdSendLevelList); }

}  // namespace UserDefinedDetail

QString udChannelName(ZorvanChInfo channel)
{
    const std::int32_t kind = channel.getKind();
    const std::int32_t i = channel.getIndex();
    QString text = QString::fromLatin1(ZorvanChInfo::getKindName(kind, false));
    switch (kind) {
    case ZorvanChInfo::kInput:
    case ZorvanChInfo::kDCA:
    case ZorvanChInfo::kMix:
    case ZorvanChInfo::kMatrix:
        return text + QStringLiteral(" %1").arg(i + 1);
    case ZorvanChInfo::kInput2:
        // Numbering continues from the first block: with 32 channels there, index 0 becomes 33.
        return text + QStringLiteral(" %1").arg(i + ZorvanChInfo::getInputChannelCount() + 1);
    case ZorvanChInfo::kStIn:
    case ZorvanChInfo::kFxRtn:
    case ZorvanChInfo::kGroup:
        // Half the index gives the pair and the remainder the side: 2 becomes "2L" and 3 becomes
        // "2R".
        return text + QStringLiteral(" %1").arg(i / 2 + 1) + (i % 2 == 0 ? QLatin1Char('L') : QLatin1Char('R'));
    case ZorvanChInfo::kStMix:
        return text + QStringLiteral(" %1").arg(i + ZorvanChInfo::getMixCount() + 1);
    case ZorvanChInfo::kStereo:
        return text + (i % 2 == 0 ? QStringLiteral(" L") : QStringLiteral(" R"));
    default:
        // The remaining kinds show the bare kind name without a number.
        return text;
    }
}

QString udChannelPairName(ZorvanChInfo channel)
{
    const std::int32_t kind = channel.getKind();
    const std::int32_t i = channel.getIndex();
    switch (kind) {
    case ZorvanChInfo::kStIn:
    case ZorvanChInfo::kFxRtn:
    case ZorvanChInfo::kGroup:
        return QString::fromLatin1(ZorvanChInfo::getKindName(kind, false)) + QStringLiteral(" %1").arg(i / 2 + 1);
    case ZorvanChInfo::kStMix: {
        // Expects the even index of a pair: with eight mixes, 0 gives 9/10 and 2 gives 11/12, but
        // 1 would give 10/11.
        const std::int32_t first = i + ZorvanChInfo::getMixCount() + 1;
        return QString::fromLatin1(ZorvanChInfo::getKindName(kind, false)) +
               QStringLiteral(" %1/%2").arg(first).arg(first + 1);
    }
    case ZorvanChInfo::kStereo:
        return QString::fromLatin1(ZorvanChInfo::getKindName(kind, false));
    default:
        return udChannelName(channel);
    }
}

void freeUserDefinedList(UserDefinedNameEntry** entries, int* count)
{
    if (entries != nullptr) {
        // Deleting null does nothing, and the pointer is nulled afterwards, so a list may be
        // released twice or without having been built.
        delete[] * entries;
        *entries = nullptr;
    }
    if (count != nullptr) {
        *count = 0;
    }
}

void setUserDefinedEntryAllocator(UserDefinedEntryAllocator allocator)
{
    // Affects only later builds. Existing arrays are still freed with delete[], whichever
    // allocator made them.
    g_zvUdAllocator = allocator != nullptr ? allocator : zvUdDefaultAllocator;
}

std::uint32_t buildAutomixerChannelList(UserDefinedNameEntry** entries, int* count)
{
    if (entries == nullptr || count == nullptr) {
        return kZvUdListFailed;
    }
    // Always input channels 1 to 8, whatever the model.
    freeUserDefinedList(entries, count);
    constexpr int kChannels = 8;
    UserDefinedNameEntry* array = g_zvUdAllocator(kChannels);
    if (array == nullptr) {
        return kZvUdListFailed;
    }
    for (int i = 0; i < kChannels; ++i) {
        const ZorvanChInfo channel(ZorvanChInfo::kInput, i);
        zvUdCopy(array[i].key, QByteArray::number(channel.encode()));
        zvUdCopy(array[i].name, udChannelName(channel).toLatin1());
    }
    *entries = array;
    *count = kChannels;
    return 0;
}

std::uint32_t buildChannelPairList(UserDefinedNameEntry** entries, int* count)
{
    // The order of the kinds fixes the order of the options and so their parameter-2 indices. This
    // list includes the DCAs, which the select list leaves out.
    return zvUdBuild(entries, count,
                     {ZorvanChInfo::kInput, ZorvanChInfo::kInput2, ZorvanChInfo::kStIn, ZorvanChInfo::kFxRtn,
                      ZorvanChInfo::kDCA, ZorvanChInfo::kMix, ZorvanChInfo::kStMix, ZorvanChInfo::kStereo,
                      ZorvanChInfo::kMono, ZorvanChInfo::kMatrix},
                     true, ZvUdStyle::Pair);
}

std::uint32_t buildChannelSelectList(UserDefinedNameEntry** entries, int* count)
{
    return zvUdBuild(entries, count,
                     {ZorvanChInfo::kInput, ZorvanChInfo::kInput2, ZorvanChInfo::kStIn, ZorvanChInfo::kFxRtn,
                      ZorvanChInfo::kMix, ZorvanChInfo::kStMix, ZorvanChInfo::kStereo, ZorvanChInfo::kMono,
                      ZorvanChInfo::kMatrix},
                     false, ZvUdStyle::Channel);
}

std::uint32_t buildOscillatorChannelList(UserDefinedNameEntry** entries, int* count)
{
    // Pairs are off, so each side of a stereo mix and of STEREO is an option of its own.
    return zvUdBuild(entries, count,
                     {ZorvanChInfo::kMix, ZorvanChInfo::kStMix, ZorvanChInfo::kStereo, ZorvanChInfo::kMono}, false,
                     ZvUdStyle::Channel);
}

std::uint32_t buildSendLevelList(UserDefinedNameEntry** entries, int* count)
{
    // The SendLevel style differs from Pair only in the names of the FX returns.
    return zvUdBuild(entries, count,
                     {ZorvanChInfo::kFxRtn, ZorvanChInfo::kMix, ZorvanChInfo::kStMix, ZorvanChInfo::kMono}, true,
                     ZvUdStyle::SendLevel);
}

std::uint32_t buildUserDefinedChannelLists()
{
    std::uint32_t result = 0;
    // Each builder runs even if an earlier one failed; the results are only combined.
    result |= buildAutomixerChannelList(&g_zvUdAutomixerList.entries, &g_zvUdAutomixerList.count);
    result |= buildChannelSelectList(&g_zvUdChannelSelectList.entries, &g_zvUdChannelSelectList.count);
    result |= buildChannelPairList(&g_zvUdChannelPairList.entries, &g_zvUdChannelPairList.count);
    result |= buildOscillatorChannelList(&g_zvUdOscillatorList.entries, &g_zvUdOscillatorList.count);
    // A list that failed is empty: its descriptions offer no options.
    zvUdHang(UserDefinedDetail::g_automixerP2[1], g_zvUdAutomixerList);
    // Two descriptions share the pair list, so both must be hung again whenever it changes.
    zvUdHang(UserDefinedDetail::g_chOnP2[0], g_zvUdChannelPairList);
    zvUdHang(UserDefinedDetail::g_cueP2[0], g_zvUdChannelPairList);
    zvUdHang(UserDefinedDetail::g_chSelectP2[2], g_zvUdChannelSelectList);
    zvUdHang(UserDefinedDetail::g_oscillatorP2[1], g_zvUdOscillatorList);
    // Only the count changes with the model; this does not depend on whether the lists could be
    // built.
    UserDefinedDetail::g_monitorP2[1].count = UserDefinedDetail::isRackModel() ? 5 : 6;
    return result;
}

std::uint32_t buildUserDefinedKnobLists()
{
    // Set before the build, so it holds even when the send-level list fails.
    UserDefinedDetail::g_knobP1[1].count = UserDefinedDetail::isRackModel() ? 2 : 4;
    const std::uint32_t result = buildSendLevelList(&g_zvUdSendLevelList.entries, &g_zvUdSendLevelList.count);
    zvUdHang(UserDefinedDetail::g_knobSelectedChP2[10], g_zvUdSendLevelList);
    return result;
}

std::uint32_t releaseUserDefinedChannelLists()
{
    for (ZvUdList* list : {&g_zvUdAutomixerList, &g_zvUdChannelPairList, &g_zvUdChannelSelectList,
                           &g_zvUdOscillatorList, &g_zvUdSendLevelList}) {
        // Resets each global to null and 0, which the zvUdHang calls below then carry into the
        // descriptions. Freeing must therefore come first.
        freeUserDefinedList(&list->entries, &list->count);
    }
    // No description keeps a pointer into a freed array.
    zvUdHang(UserDefinedDetail::g_automixerP2[1], g_zvUdAutomixerList);
    zvUdHang(UserDefinedDetail::g_chOnP2[0], g_zvUdChannelPairList);
    zvUdHang(UserDefinedDetail::g_cueP2[0], g_zvUdChannelPairList);
    zvUdHang(UserDefinedDetail::g_chSelectP2[2], g_zvUdChannelSelectList);
    zvUdHang(UserDefinedDetail::g_oscillatorP2[1], g_zvUdOscillatorList);
    zvUdHang(UserDefinedDetail::g_knobSelectedChP2[10], g_zvUdSendLevelList);
    // The counts that follow the model go back to those of the tables (every
    // model but the QZ-RACK), as before the first build.
    UserDefinedDetail::g_monitorP2[1].count = 6;
    UserDefinedDetail::g_knobP1[1].count = 4;
    return 0;
}

}  // namespace ZORVAN
