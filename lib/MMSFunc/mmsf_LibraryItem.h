#pragma once

#include "fsw.h"
#include "hlib_result.h"

#include <cstdint>
#include <memory>
#include <string>

class HVariant;

namespace FILECACHE {
class MBDF;
}

// One library item: a file "<32 hex digits>.qzp" in a bank folder, a block
// container of type "Preset". The list reaches the item through the
// LibraryItem front, which makes the implementation with the maker that the
// configuration library installs (the console's channel presets,
// MMSFUNC::installLibraryRulesForQZ); without a maker it falls back on
// WholeFieldLibraryItemImpl. An item belongs to its list and is used under
// its lock.
namespace MMSFUNC {

class FieldCollection;
class RecallSafe;

// Results: 0; 0x80000001 not initialised or a null argument; 0x80000005
// damaged container; 0x80000007 item protected; 0x80000008 no information
// field; 0x80000009 wrong file type or product family; 0x80000000 anything
// else.
class ILibraryItemImpl {
public:
    virtual ~ILibraryItemImpl() = default;
    // 0x80000001 when initialised before. folder: the list's folder (file
    // paths are folder + "/" + name, the name alone for an empty folder).
    [[nodiscard]] virtual HResult init(const FieldCollection* fields, const char* folder) = 0;
    // Captures the channel (kind short name, index) and writes the file
    // under fileName (temporary file, then renamed). fileName and title must
    // not be null. A failure leaves the previous file and contents.
    [[nodiscard]] virtual HResult store(const char* kind, std::uint32_t index, const char* fileName,
                                        const char* title, const char* comment, const char* category,
                                        const char* ownerName, std::uint8_t source) = 0;
    // Writes the stored settings into the channel (kind, index): module "ALL"
    // (the whole channel, honouring protection when given) or one processing
    // module ("EQ", "GATE", ...). source: the writer tag of the memory writes.
    [[nodiscard]] virtual HResult recallItem(const char* kind, std::uint32_t index, const char* module,
                                             RecallSafe* protection, std::uint8_t source) = 0;
    // Reads fileName; on success it becomes the item's file. Never deletes a
    // file. Without keepData the cached snapshots are released.
    [[nodiscard]] virtual HResult load(const char* fileName, bool keepData) = 0;
    [[nodiscard]] virtual std::string getFileName() const = 0;
    [[nodiscard]] virtual HResult getTimeStamp(fsw_dateTime* out, bool toLocal) const = 0;
    [[nodiscard]] virtual HResult getInfo(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                          HVariant* out, int option) const = 0;
    [[nodiscard]] virtual HResult setInfo(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                          const HVariant& value, int option) = 0;
    [[nodiscard]] virtual HResult setInfoText(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                              const char* text, int option) = 0;
    // Writes the file under the current name; the modified flag is cleared
    // only when it was written.
    [[nodiscard]] virtual HResult save() = 0;
    [[nodiscard]] virtual HResult removeFile() = 0;
    [[nodiscard]] virtual bool isModified(bool clear) = 0;
    [[nodiscard]] virtual bool isInitialised() const = 0;
    [[nodiscard]] virtual bool hasAllData() const = 0;
    [[nodiscard]] virtual HResult reload() = 0;
    [[nodiscard]] virtual HResult releaseData() = 0;
    // Whether the item as read can be recalled on this console: an item
    // stored on another model is, unless it holds a channel this model has
    // not (then 0x80000000 and, in *reason when not null, why in words for
    // the user). 0 by default.
    [[nodiscard]] virtual HResult checkRecall(std::string* reason) const
    {
        (void)reason;
        return 0;
    }
};

using LibraryItemImplMaker = ILibraryItemImpl* (*)();
// Installed once at start-up by the configuration library, before the lists
// are opened; null puts the whole-field fallback back.
void setLibraryItemImplMaker(LibraryItemImplMaker maker);

// A failed save of an item is tried again up to four times, 100 ms apart.
// Test hook: tests that fail saves on purpose shorten the pause; 0 gives
// back 100 ms. Any thread; the product never calls it.
void setSaveRetryPauseForTests(int ms);
int saveRetryPauseMs();

// The fallback item over whole scene fields: every field of the collection
// that belongs to a scene, one "#MMS FIELD" block each. The channel and the
// module of store and recall are not used; protection, when active, protects
// per field. There is no item information (getInfo/setInfo answer
// 0x80000000).
class WholeFieldLibraryItemImpl final : public ILibraryItemImpl {
public:
    WholeFieldLibraryItemImpl();
    ~WholeFieldLibraryItemImpl() override;

    [[nodiscard]] HResult init(const FieldCollection* fields, const char* folder) override;
    [[nodiscard]] HResult store(const char* kind, std::uint32_t index, const char* fileName, const char* title,
                                const char* comment, const char* category, const char* ownerName,
                                std::uint8_t source) override;
    [[nodiscard]] HResult recallItem(const char* kind, std::uint32_t index, const char* module,
                                     RecallSafe* protection, std::uint8_t source) override;
    [[nodiscard]] HResult load(const char* fileName, bool keepData) override;
    [[nodiscard]] std::string getFileName() const override { return m_fileName; }
    [[nodiscard]] HResult getTimeStamp(fsw_dateTime* out, bool toLocal) const override;
    [[nodiscard]] HResult getInfo(const char*, const std::uint32_t*, std::uint32_t, HVariant*, int) const override
    {
        return 0x80000000u;
    }
    [[nodiscard]] HResult setInfo(const char*, const std::uint32_t*, std::uint32_t, const HVariant&, int) override
    {
        return 0x80000000u;
    }
    [[nodiscard]] HResult setInfoText(const char*, const std::uint32_t*, std::uint32_t, const char*, int) override
    {
        return 0x80000000u;
    }
    [[nodiscard]] HResult save() override;
    [[nodiscard]] HResult removeFile() override;
    [[nodiscard]] bool isModified(bool clear) override;
    [[nodiscard]] bool isInitialised() const override { return m_fields != nullptr; }
    [[nodiscard]] bool hasAllData() const override { return m_contents != nullptr; }
    [[nodiscard]] HResult reload() override;
    [[nodiscard]] HResult releaseData() override;

private:
    [[nodiscard]] std::string fullPath() const;

    const FieldCollection* m_fields = nullptr;
    std::string m_folder;
    std::string m_fileName;
    std::unique_ptr<FILECACHE::MBDF> m_contents;
    bool m_modified = false;
};

// The front the lists use: owns at most one implementation and forwards
// every call. Without one, getPath answers the empty text, the questions
// false and the other operations 0x80000000.
class LibraryItem {
public:
    LibraryItem() = default;
    virtual ~LibraryItem();
    LibraryItem(const LibraryItem&) = delete;
    LibraryItem& operator=(const LibraryItem&) = delete;

    // Makes the implementation (the installed maker's, else the whole-field
    // fallback) and initialises it. 0 or 0x80000000.
    [[nodiscard]] HResult create(const FieldCollection* fields, const char* folder);

    [[nodiscard]] HResult store(const char* kind, std::uint32_t index, const char* fileName, const char* title,
                                const char* comment, const char* category, const char* ownerName,
                                std::uint8_t source);
    [[nodiscard]] HResult recall(const char* kind, std::uint32_t index, const char* module, RecallSafe* protection,
                                 std::uint8_t source);
    [[nodiscard]] HResult open(const char* fileName, bool keepContents);
    // ILibraryItemImpl::checkRecall; 0x80000000 without implementation.
    [[nodiscard]] HResult checkRecall(std::string* reason) const;
    [[nodiscard]] std::string getPath() const;
    [[nodiscard]] HResult getTimeStamp(fsw_dateTime* out, bool local) const;
    [[nodiscard]] HResult getValue(const char* path, const std::uint32_t* indices, std::uint32_t count, HVariant* out,
                                   int flag);
    [[nodiscard]] HResult setValue(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                   const HVariant& value, int flag);
    [[nodiscard]] HResult writeFile();
    [[nodiscard]] HResult removeFile();
    [[nodiscard]] bool isModified(bool clear);
    [[nodiscard]] bool isAttached() const;
    [[nodiscard]] bool hasContents() const;
    [[nodiscard]] HResult reload();
    HResult freeContents();

private:
    std::unique_ptr<ILibraryItemImpl> m_impl;
};

// Library channel kinds {short name, kind id, name}; the table ends with a
// row without short name.
struct LibraryChannelKind {
    const char* shortName;
    std::int32_t kindId;
    const char* name;
};
extern const LibraryChannelKind kLibraryChannelKinds[13];
// Null when no row has this id / short name.
[[nodiscard]] const LibraryChannelKind* findLibraryChannelKind(std::int32_t kindId);
[[nodiscard]] const LibraryChannelKind* findLibraryChannelKind(const char* shortName);

// "<32 upper-case hex digits>.qzp" from a fresh random UUID.
[[nodiscard]] std::string makeItemFileName();
// Not empty, no character 0 to 31, none of " * : < > ? | and no path separator.
[[nodiscard]] bool isValidItemFileName(const std::string& name);

}  // namespace MMSFUNC
