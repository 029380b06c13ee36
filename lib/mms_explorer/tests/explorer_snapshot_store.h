/*
 * Answers snapshot calls from a vector of slots whose size is fixed at construction. Calls that
 * take an identifier resolve it through indexOf, which sees used slots alone, so a free slot's
 * identifier fails just like an unknown one. A test fills slots with use, lets the code under test
 * run, then reads slots and log. The plain data members let it provoke a refused create or an odd
 * name length.
 */
#pragma once

// A snapshot store kept in memory, standing in for the store the explorer
// is given: numbered slots, each free or used; a used slot has the
// identifier "snap<slot>" and a name. Every call that changes something is
// written to a log ("create 2", "store snap2", "setName snap2=Intro").

#include "mmsx_MMSExplorer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace MmsxTest {

class SnapshotStore : public UI::ISnapshotAccess {
public:
    struct Slot {
        bool used = false;
        std::string name;
    };

    explicit SnapshotStore(int count) : slots(static_cast<std::size_t>(count)) {}

    // Prepares a slot without a log entry, so the log holds just what came in through the
    // interface. The slot must be from 0 to count - 1.
    void use(int slot, const std::string& name)
    {
        slots[static_cast<std::size_t>(slot)].used = true;
        slots[static_cast<std::size_t>(slot)].name = name;
    }

    int getCount(int) override { return static_cast<int>(slots.size()); }
    int indexOf(const char* id, int) override
    {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (slots[i].used && idOf(static_cast<int>(i)) == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    bool isUsed(int slot, int) override
    {
        return slot >= 0 && slot < static_cast<int>(slots.size()) && slots[static_cast<std::size_t>(slot)].used;
    }
    int getIdLength(int) override { return idLength; }
    int getId(int slot, char* buffer, int size) override
    {
        // A negative size is refused here, before the cast to size_t would turn it into a huge
        // limit. A short buffer gets a cut but terminated text: size 4 for "snap2" gives "sna" and
        // still returns 0.
        if (!isUsed(slot, 0) || size <= 0) {
            return -1;
        }
        (void)std::snprintf(buffer, static_cast<std::size_t>(size), "%s", idOf(slot).c_str());
        return 0;
    }
    int setName(const char* id, const char* name) override
    {
        // Logged before the lookup, so a call that then fails with -1 still leaves its entry.
        log.push_back(std::string("setName ") + id + "=" + name);
        const int slot = indexOf(id, 0);
        if (slot < 0) {
            return -1;
        }
        slots[static_cast<std::size_t>(slot)].name = name;
        return 0;
    }
    int getNameLength(const char* id, int) override
    {
        const int slot = indexOf(id, 0);
        // Counts bytes without the terminator: "Intro" gives 5, or 8 with nameLengthExtra at 3. An
        // unknown identifier gives a plain 0, without the extra.
        return slot < 0 ? 0 : static_cast<int>(slots[static_cast<std::size_t>(slot)].name.size()) + nameLengthExtra;
    }
    int getName(const char* id, char* buffer, int size) override
    {
        const int slot = indexOf(id, 0);
        if (slot < 0 || size <= 0) {
            return -1;
        }
        (void)std::snprintf(buffer, static_cast<std::size_t>(size), "%s",
                            slots[static_cast<std::size_t>(slot)].name.c_str());
        return 0;
    }
    int create(int slot) override
    {
        log.push_back("create " + std::to_string(slot));
        if (slot < 0 || slot >= static_cast<int>(slots.size()) || refuseCreate) {
            return -1;
        }
        // Creating a slot that is already in use succeeds and keeps its name.
        slots[static_cast<std::size_t>(slot)].used = true;
        return 0;
    }
    int recall(const char* id) override
    {
        // Recalling and storing leave the slots untouched; the log entry and the result are their
        // whole effect.
        log.push_back(std::string("recall ") + id);
        return indexOf(id, 0) < 0 ? -1 : 0;
    }
    int store(const char* id) override
    {
        log.push_back(std::string("store ") + id);
        return indexOf(id, 0) < 0 ? -1 : 0;
    }
    int remove(const char* id) override
    {
        log.push_back(std::string("remove ") + id);
        const int slot = indexOf(id, 0);
        if (slot < 0) {
            return -1;
        }
        // Clears the name together with the flag, so a later create in this slot does not bring
        // the old name back.
        slots[static_cast<std::size_t>(slot)] = Slot();
        return 0;
    }

    static std::string idOf(int slot) { return "snap" + std::to_string(slot); }

    std::vector<Slot> slots;
    std::vector<std::string> log;
    int idLength = 16;
    int nameLengthExtra = 0;  // a store that answers too long a name length
    bool refuseCreate = false;
};

}  // namespace MmsxTest
