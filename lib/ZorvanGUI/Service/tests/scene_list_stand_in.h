/*
 * Implements the scene list interface over an in-memory vector of slots, so that code written
 * against a real bank can be run on chosen contents and chosen failures. A handle pairs a slot's
 * index with its file name, and the methods that read or change a slot resolve it through one
 * private lookup that refuses a removed slot or a name that does not match. Tests fill the table
 * with add(), adjust the public fields, and afterwards read back the recorded edits and paths.
 * Operations the table does not model return the failure code, while upkeep calls such as rescan()
 * simply succeed.
 */
#pragma once

// A scene list that answers from a table the test (or the fuzz target) fills:
// per slot a number text, the values of its information keys and a date;
// any key may be made to fail. Edits and writes are recorded, and a write or
// the closing of an edit may be made to fail. Nothing touches the disk.
// StandInSceneModel is the scene list model over such a list.

#include "Service/SceneItemCacheList.h"

#include "mmsf_SceneList.h"

#include "hlib_variant.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace SceneTest {

class StandInSceneList : public MMSFUNC::ISceneList {
public:
    // remove() clears present instead of erasing the slot, so the indexes held in handles to later
    // slots keep their meaning.
    struct Slot {
        bool present = true;
        std::string fileName;
        std::string number;
        std::map<std::string, HVariant> values;  // by key ("Info/Title", ...)
        std::vector<std::string> failing;        // keys whose read fails
        bool dateFails = false;
        FILECACHE::DateTime date{2024, 12, 31, 23, 59, 58};
    };

    // A slot numbered number holding the four information keys and the two
    // fade keys; the file name is unique per slot.
    Slot& add(const std::string& number, const char* title = "", std::uint32_t fadeTime = 0, std::uint32_t fadeOn = 0,
              std::uint32_t protect = 0, const char* comment = "")
    {
        Slot s;
        // The slot count before the push gives the name, so the first slot is F0.qzs and the third
        // F2.qzs. Since remove() keeps the slot in the vector, a later add() does not reuse its
        // name.
        s.fileName = "F" + std::to_string(slots.size()) + ".qzs";
        s.number = number;
        // The length counts the terminating null: "Bridge" passes 7 and an empty title 1, not 0.
        s.values["Info/Title"] = HVariant(title, static_cast<int>(std::strlen(title)) + 1);
        s.values["Info/Comment"] = HVariant(comment, static_cast<int>(std::strlen(comment)) + 1);
        s.values["Info/Protect"] = HVariant(protect);
        s.values["Fading/FadeTime"] = HVariant(fadeTime);
        s.values["Fading/On"] = HVariant(fadeOn);
        slots.push_back(s);
        // The reference points into the vector, and the next add() may reallocate it. Finish
        // adjusting a slot before adding another.
        return slots.back();
    }

    std::vector<Slot> slots;
    bool ready = true;
    // Any value but 0 makes setValue() leave the slot's value as it was and return this code; the
    // path is recorded all the same.
    HResult writeResult = 0;
    HResult endEditResult = 0;
    // Counts the beginEdit() calls that found their slot. endEdit() does not lower it, so it is a
    // total and not a nesting depth.
    int edits = 0;
    // The paths given to setValue() in call order, including writes refused through writeResult,
    // but not calls with an unusable handle or a null path.
    std::vector<std::string> written;

    HResult store(const char*, const char*, const char*, const char*, std::int32_t, std::int32_t, std::int32_t,
                  std::int32_t) override
    {
        return 0x80000000u;
    }
    HResult recall(const MMSFUNC::ListItemHandle&, std::int32_t, std::int32_t, std::int32_t) override
    {
        return 0x80000000u;
    }
    HResult resetFilters(std::int32_t) override { return 0; }
    HResult findItem(MMSFUNC::ListItemHandle* out, const char* itemName) override
    {
        if (out == nullptr) {
            return 0x80000000u;
        }
        out->clear();
        // A null name ends the loop at once, because comparing a std::string with a null pointer
        // is undefined. If two present slots share a number, the lower index wins.
        for (std::size_t i = 0; itemName != nullptr && i < slots.size(); ++i) {
            if (slots[i].present && slots[i].number == itemName) {
                *out = MMSFUNC::ListItemHandle(static_cast<std::int32_t>(i), slots[i].fileName);
                return 0;
            }
        }
        return 0x80000000u;
    }
    HResult rename(const MMSFUNC::ListItemHandle&, const char*) override { return 0x80000000u; }
    HResult beginEdit(const MMSFUNC::ListItemHandle& handle) override
    {
        if (slot(handle) == nullptr) {
            return 0x80000000u;
        }
        ++edits;
        return 0;
    }
    HResult endEdit(const MMSFUNC::ListItemHandle& handle) override
    {
        // An unusable handle fails whatever endEditResult says; the configured result applies to a
        // live slot.
        return slot(handle) == nullptr ? 0x80000000u : endEditResult;
    }
    HResult setValue(const MMSFUNC::ListItemHandle& handle, const char* path, const std::uint32_t*, std::uint32_t,
                     const HVariant& value, std::int32_t) override
    {
        Slot* s = slot(handle);
        if (s == nullptr || path == nullptr) {
            return 0x80000000u;
        }
        written.emplace_back(path);
        if (writeResult == 0) {
            // This creates the key if it is new. It does not take the key out of failing, so a key
            // listed there still fails to read after a successful write.
            s->values[path] = value;
        }
        return writeResult;
    }
    HResult setValueText(const MMSFUNC::ListItemHandle& handle, const char* path, const std::uint32_t* indices,
                         std::uint32_t count, const char* text, std::int32_t source) override
    {
        // A null text is written as an empty one. Going through setValue() means text writes are
        // recorded and can be refused in the same way.
        const char* t = text != nullptr ? text : "";
        return setValue(handle, path, indices, count, HVariant(t, static_cast<int>(std::strlen(t)) + 1), source);
    }
    HResult copyFrom(MMSFUNC::ISceneList*, const char*, const char*, bool) override { return 0x80000000u; }
    HResult remove(const MMSFUNC::ListItemHandle& handle) override
    {
        Slot* s = slot(handle);
        if (s == nullptr) {
            return 0x80000000u;
        }
        s->present = false;
        return 0;
    }
    HResult undoRecall(bool, std::int32_t) override { return 0x80000000u; }
    HResult undoStore(bool, std::int32_t) override { return 0x80000000u; }
    std::int32_t getLastRecallOrStore() const override { return 0; }
    HResult undoRemove(bool, std::int32_t) override { return 0x80000000u; }
    HResult undoCopy(bool, std::int32_t) override { return 0x80000000u; }
    std::int32_t getLastEdit() const override { return 0; }
    HResult getFieldData(const MMSFUNC::ListItemHandle&, std::uint32_t, MMSFUNC::FieldData&) override
    {
        return 0x80000000u;
    }
    HResult getInfoData(const MMSFUNC::ListItemHandle&, MMSFUNC::FieldData&) override { return 0x80000000u; }
    HResult setInfoData(const MMSFUNC::ListItemHandle&, const MMSFUNC::FieldData&) override { return 0x80000000u; }
    HResult resetGlobalPaste(std::int32_t) override { return 0; }
    HResult globalPaste(const MMSFUNC::ListItemHandle&) override { return 0x80000000u; }
    void getFileName(std::string& out, const MMSFUNC::ListItemHandle& handle) override
    {
        const Slot* s = slot(handle);
        out = s != nullptr ? s->fileName : std::string();
    }
    HResult getTimeStamp(const MMSFUNC::ListItemHandle& handle, FILECACHE::DateTime& out, bool) override
    {
        const Slot* s = slot(handle);
        // On failure out is left untouched, so a caller sees whatever date it passed in.
        if (s == nullptr || s->dateFails) {
            return 0x80000000u;
        }
        out = s->date;
        return 0;
    }
    HResult getValue(const MMSFUNC::ListItemHandle& handle, const char* path, const std::uint32_t*, std::uint32_t,
                     HVariant& out, std::uint32_t) override
    {
        const Slot* s = slot(handle);
        if (s == nullptr || path == nullptr) {
            return 0x80000000u;
        }
        // The failing list is looked at before the values, so a key can hold a value and still
        // fail to read.
        for (const std::string& f : s->failing) {
            if (f == path) {
                out = HVariant(std::int32_t(12345));  // what a failed read may leave behind
                return 0x80000000u;
            }
        }
        const auto it = s->values.find(path);
        if (it == s->values.end()) {
            return 0x80000000u;
        }
        out = it->second;
        return 0;
    }
    bool isModified(const MMSFUNC::ListItemHandle&, std::int32_t, bool) override { return false; }
    bool isValid(const MMSFUNC::ListItemHandle& handle) override { return slot(handle) != nullptr; }
    void getPath(std::string& out) override { out.clear(); }
    void getItemName(std::string& out, const MMSFUNC::ListItemHandle& handle) override
    {
        const Slot* s = slot(handle);
        out = s != nullptr ? s->number : std::string();
    }
    MMSFUNC::SceneItem* getItem(const MMSFUNC::ListItemHandle&) override { return nullptr; }
    HResult getHandleByIndex(MMSFUNC::ListItemHandle* out, std::int32_t index) override
    {
        if (out == nullptr) {
            return 0x80000000u;
        }
        // The sign is tested before the cast, since -1 as an unsigned size would become a huge
        // index.
        if (index < 0 || static_cast<std::size_t>(index) >= slots.size() ||
            !slots[static_cast<std::size_t>(index)].present) {
            out->clear();
            return 0x80000000u;
        }
        *out = MMSFUNC::ListItemHandle(index, slots[static_cast<std::size_t>(index)].fileName);
        return 0;
    }
    // Removed slots are counted too, so a loop up to this count meets indexes for which
    // getHandleByIndex() fails.
    std::uint32_t getSlotCount() override { return static_cast<std::uint32_t>(slots.size()); }
    HResult getCurrentHandle(MMSFUNC::ListItemHandle* out) override
    {
        if (out != nullptr) {
            out->clear();
        }
        // Succeeds with a cleared handle, which stands for "no current scene" and not for an
        // error.
        return 0;
    }
    bool hasData(const MMSFUNC::ListItemHandle& handle) override { return slot(handle) != nullptr; }
    HResult reload(const MMSFUNC::ListItemHandle&) override { return 0; }
    HResult releaseData(const MMSFUNC::ListItemHandle&) override { return 0; }
    HResult syncItemName(std::uint32_t) override { return 0; }
    HResult compensateList() override { return 0; }
    HResult rescan() override { return 0; }
    HResult checkModification() override { return 0; }
    HResult startWatching() override { return 0; }
    HResult stopWatching() override { return 0; }
    HResult reset(bool) override { return 0; }
    bool isReady() override { return ready; }
    HResult clearGarbageFiles() override { return 0; }

private:
    Slot* slot(const MMSFUNC::ListItemHandle& handle)
    {
        const std::int32_t i = handle.getIndex();
        if (!handle.isValid() || i < 0 || static_cast<std::size_t>(i) >= slots.size()) {
            return nullptr;
        }
        Slot& s = slots[static_cast<std::size_t>(i)];
        // The name must match as well as the index, so a handle made for another file at the same
        // position is refused.
        return s.present && s.fileName == handle.getName() ? &s : nullptr;
    }
};

// The scene list model over a stand-in list instead of the bank's.
class StandInSceneModel : public ZORVAN::SceneItemCacheList {
public:
    // Keeps a plain pointer and does not delete it, so the list must outlive the model's use of
    // it.
    explicit StandInSceneModel(MMSFUNC::ISceneList* standIn) : list(standIn) {}
    MMSFUNC::ISceneList* list;

protected:
    MMSFUNC::ISceneList* sceneList() override { return list; }
};

}  // namespace SceneTest
