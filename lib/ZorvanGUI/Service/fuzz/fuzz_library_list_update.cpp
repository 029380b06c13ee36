// libFuzzer target over the library list model's update, behind a stand-in
// library list whose items answer whatever the input makes them: channel
// types as kind rows, numbers or texts, channels, titles and categories of
// any bytes, ratings and locks of any value, reads that fail. The first
// bytes choose the category filter, the channel types listed and the input
// block. Whatever the input: nothing crashes, every row names an item,
// passes the filters and carries a rating of 0 to 3 and a known type; the
// counts never exceed the items; a second update over the same items finds
// no new one; sorting by any column keeps every row. The library manager's
// bank pane over the same items keeps exactly the items whose ten header
// reads succeed, each with a rating of 0 to 3, a known type or 13, a
// category text and a date and time text.
#include "LibraryItemCacheList.h"
#include "Service/tests/library_stand_in_list.h"
#include "fuzz_bytes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

HVariant lluValue(FuzzBytes& in)
{
    switch (in.byte() % 5) {
    case 0:
        return HVariant(in.byte());
    case 1:
        return HVariant(static_cast<std::int32_t>(in.word()));
    case 2:
        return HVariant(in.word());
    case 3: {
        const std::string t = in.zeroEndedText(30);
        return HVariant(t.c_str(), static_cast<int>(t.size()) + 1);
    }
    default:
        return HVariant();
    }
}

const char* const kLluPaths[] = {"Info/ChType", "Info/Ch",    "Info/Title",  "Info/Comment", "Info/Category",
                                 "Info/Icon",   "Info/Color", "Info/Rating", "Info/Protect"};

void lluCheck(bool ok)
{
    if (!ok) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzBytes in(data, size);
    ZORVAN::LibraryItemCacheList model;
    model.categoryFilter = static_cast<std::int32_t>(in.byte() % 20);
    ZORVAN::LibraryItemCacheList::TypeFilter filter{};
    const std::uint16_t bits = static_cast<std::uint16_t>((in.byte() << 8) | in.byte());
    for (std::size_t k = 0; k < filter.size(); ++k) {
        filter[k] = (bits & (1u << k)) != 0;
    }
    const bool second = (in.byte() & 1) != 0;

    LibraryTest::StandInLibraryList list;
    const int count = in.byte() % 24;
    for (int i = 0; i < count && !in.empty(); ++i) {
        LibraryTest::StandInLibraryList::Item item;
        item.name = in.zeroEndedText(30);
        const std::uint16_t failing = static_cast<std::uint16_t>((in.byte() << 8) | in.byte());
        for (std::size_t p = 0; p < sizeof(kLluPaths) / sizeof(kLluPaths[0]); ++p) {
            item.info[kLluPaths[p]] = lluValue(in);
            if ((failing & (1u << p)) != 0 && (failing & 0x8000u) != 0) {
                (void)item.failing.insert(kLluPaths[p]);
            }
        }
        item.dateFails = (failing & 0x4000u) != 0;
        item.date = fsw_dateTime{static_cast<std::uint16_t>(in.word()), in.byte(), in.byte(),
                                 in.byte(), in.byte(), in.byte()};
        (void)list.add(item);
    }

    MMSFUNC::ListItemHandle fresh;
    lluCheck(model.update(fresh, &filter, second, list) == 0);
    const auto checkRows = [&] {
        lluCheck(model.itemCount <= static_cast<std::int32_t>(list.items.size()));
        lluCheck(model.typeMatchCount <= model.itemCount);
        lluCheck(static_cast<std::int32_t>(model.rows.size()) <= model.typeMatchCount);
        for (ZORVAN::LibraryItemCache& row : model.rows) {
            lluCheck(row.isValid());
            lluCheck(row.owner == &model);
            lluCheck(row.rating >= 0 && row.rating <= 3);
            lluCheck(row.channelType >= 0 && row.channelType <= 11);
            lluCheck(filter[static_cast<std::size_t>(row.channelType)]);
            lluCheck(ZORVAN::LibraryItemCacheList::categoryMatches(model.categoryFilter, row.category));
            lluCheck(row.title.toString() != nullptr && row.dateText.toString() != nullptr);
        }
    };
    checkRows();
    std::set<std::string> held;
    for (const ZORVAN::LibraryItemCache& row : model.rows) {
        (void)held.insert(row.handle.getName());
    }
    lluCheck(model.update(fresh, &filter, second, list) == 0);
    lluCheck(!fresh.isValid() || held.count(fresh.getName()) == 0);
    checkRows();
    ZORVAN::LibraryItemCacheListForManager pane;
    lluCheck(pane.reload(list) == 0);
    std::size_t readable = 0;
    for (const LibraryTest::StandInLibraryList::Item& item : list.items) {
        readable += !item.name.empty() && item.failing.empty() && !item.dateFails ? 1 : 0;
    }
    lluCheck(pane.rows.size() == readable);
    for (const ZORVAN::LibraryItemCache& row : pane.rows) {
        lluCheck(row.isValid() && !row.isSelected);
        lluCheck(row.rating >= 0 && row.rating <= 3);
        lluCheck((row.channelType >= 0 && row.channelType <= 11) || row.channelType == 13);
        lluCheck(ZORVAN::LibraryItemCacheList::libraryCategoryName(row.category) != nullptr);
        lluCheck(row.title.toString() != nullptr && row.comment.toString() != nullptr &&
                 row.icon.toString() != nullptr && row.color.toString() != nullptr);
        const char* date = row.dateText.toString();
        lluCheck(date != nullptr && std::strlen(date) >= 19 && std::strchr(date, '/') != nullptr &&
                 std::strchr(date, ':') != nullptr);
    }
    const std::size_t rows = model.rows.size();
    for (int k = 0; k < 3 && !in.empty(); ++k) {
        (void)model.pushSortKey(static_cast<std::int32_t>(in.byte() % 7), (in.byte() & 1) != 0);
        (void)model.sort();
        lluCheck(model.rows.size() == rows);
    }
    return 0;
}
