/*
 * Binds addresses into the scene-list fields, converts between item names and scene numbers, and
 * registers the makers for these classes. The bind methods share one helper, so they differ just
 * in field row and path. The two fade addresses are kept in the object: bindFadingAddresses must
 * fill them before updateFading writes through them.
 */
#include "mmsf_SceneListImplForQZ.h"

#include "mmsf_FocusRecallImplForQZ.h"
#include "mmsf_LibraryFilterImplForQZ.h"
#include "mmsf_RecallSafeImplForQZ.h"
#include "mmsf_SceneFilterImplForQZ.h"
#include "mmsf_SceneItemImplForQZ.h"

#include "hlib_string.h"
#include "hlib_variant.h"
#include "mmsf_FieldCollection.h"

#include <cstring>
#include <new>

namespace MMSFUNC {

namespace {

// The file names stand in one field and the rest of the summary in another, so a path bound with
// the wrong row names nothing useful.
constexpr std::uint32_t kSceneListRow = 10;
constexpr std::uint32_t kSceneStatusRow = 11;

// Returns 0 in every case; a failed bind shows as a cleared address, so callers must look at the
// address and not at the result.
HResult sceneListBind(MMSAddress* address, const FieldCollection* list, std::uint32_t row, const char* path,
                      std::int32_t bank)
{
    if (address == nullptr) {
        return 0;
    }
    if (list == nullptr || hlib_failed(sceneBind(address, list->getField(row), path))) {
        address->clear();
        return 0;
    }
    (void)address->setIndex(0, bank);
    return 0;
}

// Null means either an unknown kind or no memory; the caller cannot tell the two apart. The object
// belongs to whoever receives it.
ISceneFilterImpl* sceneRulesMakeFilter(std::int32_t kind)
{
    switch (kind) {
    case kSceneFilterRecallSafe:
        return new (std::nothrow) RecallSafeImplForQZ();
    case kSceneFilterLibrary:
        return new (std::nothrow) LibraryFilterImplForQZ();
    default:
        return nullptr;
    }
}

ISceneItemImpl* sceneRulesMakeItem()
{
    return new (std::nothrow) SceneItemImplForQZ();
}

ISceneListImpl* sceneRulesMakeList()
{
    return new (std::nothrow) SceneListImplForQZ();
}

}  // namespace

// Hands over function pointers; no object is made until a maker is called.
void installSceneRulesForQZ()
{
    setSceneFilterMaker(&sceneRulesMakeFilter);
    setSceneItemImplMaker(&sceneRulesMakeItem);
    setSceneListImplMaker(&sceneRulesMakeList);
}

// Ten characters reach past the end of "BankA", so the whole name is compared: "BankA" gives 0,
// while "BankAB", "banka" and a null name all give 1. An unknown folder is therefore no error but
// bank 1.
HResult SceneListImplForQZ::getBankIndex(std::int32_t* out, const char* folderName)
{
    if (out == nullptr) {
        return 0x80000000u;
    }
    *out = (folderName != nullptr && std::strncmp(folderName, "BankA", 10) == 0) ? 0 : 1;
    return 0;
}

HResult SceneListImplForQZ::bindFileNameAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list)
{
    return sceneListBind(address, list, kSceneListRow, "Bank/Info/FileName", bank);
}

HResult SceneListImplForQZ::bindDataTypeAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list)
{
    return sceneListBind(address, list, kSceneStatusRow, "Bank/Info/DataType", bank);
}

HResult SceneListImplForQZ::bindProtectAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list)
{
    return sceneListBind(address, list, kSceneStatusRow, "Bank/Info/Protect", bank);
}

HResult SceneListImplForQZ::bindTitleAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list)
{
    return sceneListBind(address, list, kSceneStatusRow, "Bank/Info/Title", bank);
}

HResult SceneListImplForQZ::bindCommentAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list)
{
    return sceneListBind(address, list, kSceneStatusRow, "Bank/Info/Comment", bank);
}

HResult SceneListImplForQZ::bindYearAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list)
{
    return sceneListBind(address, list, kSceneStatusRow, "Bank/Info/TimeStamp/Year", bank);
}

HResult SceneListImplForQZ::bindMonthAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list)
{
    return sceneListBind(address, list, kSceneStatusRow, "Bank/Info/TimeStamp/Month", bank);
}

HResult SceneListImplForQZ::bindDayAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list)
{
    return sceneListBind(address, list, kSceneStatusRow, "Bank/Info/TimeStamp/Day", bank);
}

HResult SceneListImplForQZ::bindHourAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list)
{
    return sceneListBind(address, list, kSceneStatusRow, "Bank/Info/TimeStamp/Hour", bank);
}

HResult SceneListImplForQZ::bindMinuteAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list)
{
    return sceneListBind(address, list, kSceneStatusRow, "Bank/Info/TimeStamp/Minute", bank);
}

HResult SceneListImplForQZ::bindSecondAddress(MMSAddress* address, std::int32_t bank, const FieldCollection* list)
{
    return sceneListBind(address, list, kSceneStatusRow, "Bank/Info/TimeStamp/Second", bank);
}

HResult SceneListImplForQZ::bindFadingAddresses(std::int32_t bank, const FieldCollection* list)
{
    (void)sceneListBind(&m_fadeTime, list, kSceneStatusRow, "Bank/Info/Fading/FadeTime", bank);
    (void)sceneListBind(&m_fadeOn, list, kSceneStatusRow, "Bank/Info/Fading/On", bank);
    return 0;
}

std::uint32_t SceneListImplForQZ::getItemNumber(const std::string& itemName)
{
    if (itemName.empty()) {
        return 0x80000000u;
    }
    std::uint64_t number = 0;
    // Blanks and a plus sign before the digits are skipped, as the number
    // parser does ("B 9" and "B+7" are 9 and 7).
    std::size_t start = 1;
    while (start < itemName.size() && (itemName[start] == ' ' || itemName[start] == '\t')) {
        ++start;
    }
    if (start < itemName.size() && itemName[start] == '+') {
        ++start;
    }
    for (std::size_t i = start; i < itemName.size(); ++i) {
        const char c = itemName[i];
        if (c < '0' || c > '9') {
            break;
        }
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so the 64-bit sum cannot overflow: 2147483647 is still
        // returned, 2147483648 gives the error value. A character that is no digit ends the
        // number, so "A12x" is 12.
        if (number >= 0x80000000ull) {
            return 0x80000000u;
        }
    }
    return static_cast<std::uint32_t>(number);
}

// Bank 0 with number 5 gives "A05". Two digits are a minimum width, so 100 gives "A100", which
// getItemNumber reads back as 100.
std::string* SceneListImplForQZ::makeItemName(std::string* out, std::int32_t number, std::int32_t bank)
{
    if (out == nullptr) {
        return out;
    }
    char text[10] = {};
    int written = 0;
    (void)hlib_snprintf(text, sizeof(text), &written, "%c%02d", static_cast<int>('A' + bank), number);
    *out = text;
    return out;
}

// Builds one value per slot and writes both lists whole, so a slot without an item is written as
// 0. An empty or oversized item name gives 0x80000000 and is dropped by the range test; of two
// items with one number, the later wins.
HResult SceneListImplForQZ::updateFading(std::uint32_t count, const std::vector<SceneItem*>& items)
{
    std::vector<HVariant> times(count, HVariant(std::uint16_t{0}));
    std::vector<HVariant> switches(count, HVariant(std::uint8_t{0}));
    for (SceneItem* item : items) {
        if (item == nullptr) {
            continue;
        }
        const std::uint32_t number = getItemNumber(item->getName());
        if (number >= count) {
            continue;
        }
        // Reused for both reads, but stored just after a successful one: a failed switch read
        // leaves the slot's 0 and not the fade time.
        HVariant value;
        if (!hlib_failed(item->getValue("Fading/FadeTime", nullptr, 0, value, 0))) {
            times[number] = value;
        }
        if (!hlib_failed(item->getValue("Fading/On", nullptr, 0, value, 0))) {
            switches[number] = value;
        }
    }
    (void)sceneWriteLevel1(m_fadeTime, times);
    (void)sceneWriteLevel1(m_fadeOn, switches);
    return 0;
}

}  // namespace MMSFUNC
