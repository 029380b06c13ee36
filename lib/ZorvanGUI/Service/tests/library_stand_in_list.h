/*
 * Keeps the items in a plain vector and answers the library list interface from it. A caller takes
 * a handle from getHandleByIndex, which carries a slot and a name, and passes it back; the calls
 * that look an item up go through find, which checks both against the vector. Tests fill the list
 * with add, mostly from items built by item, and may change the public vector between calls. Reads
 * are counted, so a test can tell how often its model asked. Results are 0 for success and
 * 0x80000000 for refusal.
 */
#pragma once

// A library list that keeps its items' info values in memory, for the list
// model's tests, its fuzz target and its benchmark: every item answers the
// values it was given (any type, any text) and fails the reads it was told
// to fail. Store, recall and file operations are refused.

#include "hlib_variant.h"
#include "mmsf_LibraryList.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace LibraryTest {

class StandInLibraryList : public MMSFUNC::ILibraryList {
public:
    struct Item {
        std::string name;
        // Keyed by the full path, such as "Info/Title". A path with no entry fails its read just
        // as one named in failing does.
        std::map<std::string, HVariant> info;
        // This wins over info: a path named here fails even when info holds a value for it.
        std::set<std::string> failing;  // paths whose reads fail
        fsw_dateTime date{2024, 6, 1, 12, 0, 0};
        bool dateFails = false;
    };

    // Appends an item; answers its slot.
    std::size_t add(const Item& item)
    {
        // The list keeps a copy, so later changes to the caller's item do not reach it; change
        // items[slot] instead.
        items.push_back(item);
        return items.size() - 1;
    }
    // An item of a channel type given as the item keeps it (the row of the
    // library's kind table) with the usual info values.
    static Item item(const std::string& name, const HVariant& type, std::uint8_t channel, const char* title,
                     const char* category)
    {
        Item i;
        i.name = name;
        // The type goes in as the variant the caller built, while the channel below is stored as
        // eight bits whatever the test.
        i.info["Info/ChType"] = type;
        i.info["Info/Ch"] = HVariant(channel);
        i.info["Info/Title"] = text(title);
        i.info["Info/Comment"] = text("");
        i.info["Info/Category"] = text(category);
        i.info["Info/Icon"] = text("");
        i.info["Info/Color"] = text("");
        i.info["Info/Rating"] = HVariant(std::uint8_t(0));
        i.info["Info/Protect"] = HVariant(std::uint32_t(0));
        return i;
    }
    // The length counts the closing zero: "SUB" gives 4 and "" gives 1. The text must not be null,
    // as strlen reads it.
    static HVariant text(const char* t) { return HVariant(t, static_cast<int>(std::strlen(t)) + 1); }

    std::vector<Item> items;
    // Counts the calls of getItemValue, failed ones included. Nothing here sets it back, so a test
    // compares with an earlier count or clears it.
    int reads = 0;

    HResult storeItem(MMSFUNC::ListItemHandle*, const MMSFUNC::ListItemHandle*, const char*, const char*,
                      int) override
    {
        return 0x80000000u;
    }
    HResult recallItem(const MMSFUNC::ListItemHandle&, const char*, int) override { return 0x80000000u; }
    HResult storeChannelItem(MMSFUNC::ListItemHandle*, const MMSFUNC::ListItemHandle*, const char*, std::uint32_t,
                             const char*, const char*, const char*, const char*, std::uint8_t) override
    {
        return 0x80000000u;
    }
    HResult recallChannelItem(const MMSFUNC::ListItemHandle&, const char*, std::uint32_t, const char*,
                              std::uint8_t) override
    {
        return 0x80000000u;
    }
    HResult resetFilter() override { return 0; }
    // Loading and saving move no data; they answer whether the handle still names an item.
    HResult loadItem(const MMSFUNC::ListItemHandle& h) override { return find(h) != nullptr ? 0 : 0x80000000u; }
    HResult saveItem(const MMSFUNC::ListItemHandle& h) override { return find(h) != nullptr ? 0 : 0x80000000u; }
    HResult setItemValue(const MMSFUNC::ListItemHandle& h, const char* path, const std::uint32_t*, std::uint32_t,
                         const HVariant* value, int) override
    {
        Item* i = find(h);
        if (i == nullptr || path == nullptr || value == nullptr) {
            return 0x80000000u;
        }
        // Adds the path if it is new. The failing set stays as it is, so a path named there still
        // fails its read after being written.
        i->info[path] = *value;
        return 0;
    }
    HResult copyItemFrom(ILibraryList*, const MMSFUNC::ListItemHandle&, MMSFUNC::ListItemHandle*, bool) override
    {
        return 0x80000000u;
    }
    HResult removeItem(const MMSFUNC::ListItemHandle&) override { return 0x80000000u; }
    std::string getItemPath(const MMSFUNC::ListItemHandle& h) override
    {
        return find(h) != nullptr ? getFolder() + "/" + h.getName() : std::string();
    }
    HResult getItemTimeStamp(const MMSFUNC::ListItemHandle& h, fsw_dateTime* out, bool) override
    {
        Item* i = find(h);
        if (i == nullptr || out == nullptr || i->dateFails) {
            return 0x80000000u;
        }
        *out = i->date;
        return 0;
    }
    HResult getItemValue(const MMSFUNC::ListItemHandle& h, const char* path, const std::uint32_t*, std::uint32_t,
                         HVariant* out, int) override
    {
        // Counted before the checks, so a read with a stale handle or a failing path counts too.
        ++reads;
        Item* i = find(h);
        // The null test of path has to come before count, which builds a string from it. On
        // failure out is left untouched.
        if (i == nullptr || path == nullptr || out == nullptr || i->failing.count(path) != 0) {
            return 0x80000000u;
        }
        const auto v = i->info.find(path);
        if (v == i->info.end()) {
            return 0x80000000u;
        }
        *out = v->second;
        return 0;
    }
    bool isItemModified(const MMSFUNC::ListItemHandle&, bool) override { return false; }
    bool isItemOpen(const MMSFUNC::ListItemHandle& h) override { return find(h) != nullptr; }
    std::string getFolder() override { return "/stand-in"; }
    MMSFUNC::ListItemHandle getHandleByIndex(std::int32_t index) override
    {
        // A negative index is turned away before the casts could make it a huge one. An item with
        // an empty name stands for an empty slot: it gets the default handle, though getSlotCount
        // and getCount still include it.
        if (index < 0 || static_cast<std::size_t>(index) >= items.size() || items[static_cast<std::size_t>(index)].name.empty()) {
            return MMSFUNC::ListItemHandle();
        }
        return MMSFUNC::ListItemHandle(index, items[static_cast<std::size_t>(index)].name);
    }
    std::uint32_t getSlotCount() override { return static_cast<std::uint32_t>(items.size()); }
    std::uint32_t getCount() override { return static_cast<std::uint32_t>(items.size()); }
    MMSFUNC::ListItemHandle getCurrentHandle() override { return MMSFUNC::ListItemHandle(); }
    HResult rescan() override { return 0; }
    HResult checkModification() override { return 0; }
    HResult startWatching() override { return 0; }
    HResult stopWatching() override { return 0; }
    HResult removeAll() override { return 0x80000000u; }
    bool isReady() override { return true; }

private:
    Item* find(const MMSFUNC::ListItemHandle& h)
    {
        // Validity is asked before the index is used, and the bound is checked against the present
        // size, since items may have shrunk after the handle was made.
        if (!h.isValid() || static_cast<std::size_t>(h.getIndex()) >= items.size()) {
            return nullptr;
        }
        Item& i = items[static_cast<std::size_t>(h.getIndex())];
        // The name must still match, so a handle does not reach another item that has taken its
        // slot. The pointer goes into the vector and holds until items is resized.
        return i.name == h.getName() ? &i : nullptr;
    }
};

}  // namespace LibraryTest
