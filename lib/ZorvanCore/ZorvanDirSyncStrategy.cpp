/*
 * Filters file names by extension for directory synchronisation and keeps the synchronisation
 * counters in memory field 17. The counters lie under "CommSession", split by direction, list,
 * unit and bank. writeSyncStatus stores the eight counters of one unit, and the idle checks read
 * the initial counters back over all units and banks. Both build their paths with zdsPath, so a
 * changed path moves writer and readers together.
 */
#include "ZorvanDirSyncStrategy.h"

#include "hlib_variant.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"

#include <cctype>
#include <cstring>

namespace ZORVAN {

namespace {

constexpr std::uint32_t kZdsConsoleStatus = 17;
// Index levels of "CommSession/DirSync*/<list>/<counter>": the session (one),
// the unit, the bank.
constexpr std::uint32_t kZdsUnitLevel = 1;

// Folds ASCII letters only, whatever the locale; other bytes pass unchanged.
std::string zdsLower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string zdsPath(bool from, const char* list, const char* counter)
{
    return std::string("CommSession/") + (from ? "DirSyncFrom/" : "DirSyncTo/") + list + "/" + counter;
}

// Looks for the first nonzero "InitSyncNum"; "RequestedNum" plays no part. An unbound address, an
// empty level or a failed access answers idle at once, without looking at the remaining units.
bool zdsIdle(bool from, const char* list)
{
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress address(&fields, kZdsConsoleStatus, nullptr, zdsPath(from, list, "InitSyncNum").c_str());
    if (!address.isBound()) {
        return true;
    }
    // These are highest indices, not counts, so the loops below include them.
    const std::int32_t lastUnit = address.getHighestIndex(kZdsUnitLevel);
    const std::int32_t lastBank = address.getHighestIndex(2);
    if (lastUnit < 0 || lastBank < 0) {
        return true;
    }
    for (std::int32_t unit = 0; unit <= lastUnit; ++unit) {
        for (std::int32_t bank = 0; bank <= lastBank; ++bank) {
            if (hlib_failed(address.setIndex(kZdsUnitLevel, unit)) || hlib_failed(address.setIndex(2, bank))) {
                return true;
            }
            HVariant value;
            if (hlib_failed(address.getValue(&value))) {
                return true;
            }
            if (value.toInt() != 0) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

HResult ZorvanDirSyncStrategy::init(void* context, const char* extension)
{
    m_context = context;
    m_extension = extension != nullptr ? extension : "";
    return 0;
}

// Compares the text after the last dot, ignoring case, so the extension is given without its dot.
// With "abc", "x.1.ABC" is kept, while "x.abc.bak" and "x" are excluded. An empty extension keeps
// every name but null.
bool ZorvanDirSyncStrategy::isExcluded(const char* fileName)
{
    if (fileName == nullptr) {
        return true;
    }
    if (m_extension.empty()) {
        return false;
    }
    const char* dot = std::strrchr(fileName, '.');
    if (dot == nullptr) {
        return true;
    }
    return zdsLower(dot + 1) != zdsLower(m_extension);
}

bool ZorvanSyncStatus::operator==(const ZorvanSyncStatus& other) const
{
    for (std::uint32_t i = 0; i < 8; ++i) {
        if (counters[i] != other.counters[i]) {
            return false;
        }
    }
    return true;
}

HResult writeSyncStatus(const ZorvanSyncStatus& status, std::int32_t unit, bool from)
{
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress addresses[4];
    const char* lists[2] = {"SceneList", "LibraryList"};
    const char* counters[2] = {"InitSyncNum", "RequestedNum"};
    // All four addresses must bind before the first write, so a failure here leaves the counters
    // untouched. i = 2 gives "LibraryList" with "InitSyncNum".
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (hlib_failed(addresses[i].setAddress(&fields, kZdsConsoleStatus, nullptr,
                                                zdsPath(from, lists[i / 2], counters[i % 2]).c_str())) ||
            !addresses[i].isBound() || hlib_failed(addresses[i].setIndex(kZdsUnitLevel, unit))) {
            return 0x80000000u;
        }
    }
    // Scene banks, then library banks: initial, then requested.
    for (std::uint32_t kind = 0; kind < 2; ++kind) {
        for (std::int32_t bank = 0; bank < 2; ++bank) {
            for (std::uint32_t counter = 0; counter < 2; ++counter) {
                MMSFUNC::MMSAddress& address = addresses[kind * 2 + counter];
                if (hlib_failed(address.setIndex(2, bank))) {
                    continue;
                }
                // Kind 1, bank 0, counter 1 reads counters[5] and writes it through addresses[3].
                const std::int32_t value = status.counters[kind * 4 + static_cast<std::uint32_t>(bank) * 2 + counter];
                (void)address.setValue(HVariant(value), 0);
            }
        }
    }
    return 0;
}

bool isSceneSyncIdle(bool from) { return zdsIdle(from, "SceneList"); }

bool isLibrarySyncIdle(bool from) { return zdsIdle(from, "LibraryList"); }

}  // namespace ZORVAN
