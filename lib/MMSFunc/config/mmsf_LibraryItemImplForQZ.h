#pragma once

#include "mmsf_ChLibraryContentsImplForQZ.h"
#include "mmsf_LibraryItem.h"

#include "fsw.h"
#include "hlib_result.h"

#include <cstdint>
#include <string>
#include <vector>

class HVariant;

namespace MMS {
class Field;
}

// One channel preset of the console: a library file (".qzp", container type
// "Preset") with the item information ("#MMS FIELD" "Preset", the image of
// the item's own PresetInfo field) and, per captured channel, up to three
// "#MMS FIELD" blocks "Mixing", "Process", "FX" whose 8 header bytes name the
// channel (kind short name, 4 bytes zero padded; index, big-endian).
//
// Files are written to a temporary file and renamed, and only when every
// block could be built, so a failure never replaces a good file. Opening
// another file never deletes the previous one.
//
// An item stored on another model is read as any other: a channel element
// is laid out alike on every model. A channel the running model has not
// (input channels 33 to 40 of a QZ6 item on a QZ2 or QZ-RACK) cannot be
// recalled: the item says so (checkRecall, and recallItem refuses it with
// a line in the operation log), and its blocks are kept as they were read
// and written back whole when the item is saved.
//
// The library lists reach it through the LibraryItem front once
// installLibraryRulesForQZ installed its maker.
//
// Not thread safe: an item belongs to its list and is used under its lock.
namespace MMSFUNC {

class FieldCollection;
class RecallSafe;

class LibraryItemImplForQZ final : public ILibraryItemImpl {
public:
    // Result codes.
    static constexpr HResult kFail = 0x80000000u;
    static constexpr HResult kNotReady = 0x80000001u;
    static constexpr HResult kDamaged = 0x80000005u;
    static constexpr HResult kProtected = 0x80000007u;
    static constexpr HResult kNoInfo = 0x80000008u;
    static constexpr HResult kWrongType = 0x80000009u;

    // Builds the information field from the PresetInfo definition.
    LibraryItemImplForQZ();
    // Releases everything; never deletes the file.
    ~LibraryItemImplForQZ() override;
    LibraryItemImplForQZ(const LibraryItemImplForQZ&) = delete;
    LibraryItemImplForQZ& operator=(const LibraryItemImplForQZ&) = delete;

    // 0x80000001 when initialised before. folder: the list's folder (file
    // paths are folder + "/" + name, the name alone for an empty folder).
    [[nodiscard]] HResult init(const FieldCollection* fields, const char* folder) override;
    // Captures the channel and writes a new file under fileName. On success
    // a previous file of another name is removed; on failure the previous
    // file and contents stay. Answers the store's own result.
    [[nodiscard]] HResult store(const char* kind, std::uint32_t index, const char* fileName, const char* title,
                                const char* comment, const char* category, const char* ownerName,
                                std::uint8_t source) override;
    [[nodiscard]] HResult recallItem(const char* kind, std::uint32_t index, const char* module,
                                     RecallSafe* protection, std::uint8_t source) override;
    // Reads fileName; on success it becomes the item's file (the previous
    // file stays on disk). Without keepData the snapshots are released. A
    // file that cannot be read changes nothing, except that an item without
    // a file takes the (plain) name anyway, so that a list can show and
    // remove an unreadable ".qzp" file.
    [[nodiscard]] HResult load(const char* fileName, bool keepData) override;
    [[nodiscard]] std::string getFileName() const override { return m_fileName; }
    [[nodiscard]] HResult getTimeStamp(fsw_dateTime* out, bool toLocal) const override;
    [[nodiscard]] HResult getInfo(const char* path, const std::uint32_t* indices, std::uint32_t count, HVariant* out,
                                  int option) const override;
    // 0x80000007 for a protected item unless path is "Info/Protect".
    [[nodiscard]] HResult setInfo(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                  const HVariant& value, int option) override;
    [[nodiscard]] HResult setInfoText(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                      const char* text, int option) override;
    // Writes the file under the current name (up to 5 attempts); the
    // modified flag is cleared only when it was written.
    [[nodiscard]] HResult save() override;
    [[nodiscard]] HResult removeFile() override;
    [[nodiscard]] bool isModified(bool clear) override;
    [[nodiscard]] bool isInitialised() const override { return m_contents.getFieldCollection() != nullptr; }
    [[nodiscard]] bool hasAllData() const override;
    [[nodiscard]] HResult reload() override;
    [[nodiscard]] HResult releaseData() override;
    [[nodiscard]] HResult checkRecall(std::string* reason) const override;

    [[nodiscard]] const ChLibraryContentsImplForQZ& getContents() const { return m_contents; }

private:
    [[nodiscard]] std::string pathOf(const std::string& name) const;
    [[nodiscard]] HResult readFile(const std::string& name);
    [[nodiscard]] HResult writeFile(const std::string& name);
    [[nodiscard]] HResult resetInfo();
    [[nodiscard]] bool isProtected() const;
    [[nodiscard]] std::string infoText(const char* path) const;

    // A block of a channel the running model has not, as read.
    struct KeptBlock {
        std::string subName;
        std::vector<std::uint8_t> header;
        std::vector<std::uint8_t> body;
    };

    ChLibraryContentsImplForQZ m_contents;
    // The channels of the file the running model has not ("CH 36"), and
    // their blocks.
    std::vector<std::string> m_missing;
    std::vector<KeptBlock> m_kept;
    std::string m_folder;
    std::string m_fileName;
    MMS::Field* m_info = nullptr;
    std::uint8_t m_fileId[16] = {};
    bool m_modified = false;
};

// Installs the maker of the console's library items for the LibraryItem
// front. Called once at start-up, before the library lists are opened
// (again: no effect). The library lists' filter comes with
// installSceneRulesForQZ.
void installLibraryRulesForQZ();

}  // namespace MMSFUNC
