#pragma once

#include "fcache_MBDF.h"

#include <cstdint>
#include <string>
#include <vector>

// Folder archives: a folder tree packed into one container of type
// "Archive", one "#FILE" block per file and subfolder in the order of a
// depth-first walk (a folder before its contents), and unpacked again.
//
// Results are 0 or 0x80000000; the causes are logged. An archive object is
// used by one thread; only the abort byte may be set by another thread.
namespace FILECACHE {

class MBDFFileBlock;

class AbstractArchiveFile {
public:
    struct Item {
        bool isDirectory;
        std::string path;  // "/"-separated, relative to the base folder
        std::uintptr_t userData;
    };
    using ItemList = std::vector<Item>;
    using iterator = ItemList::const_iterator;

    // Decides the block class used for items.
    class IBlockBridge {
    public:
        [[nodiscard]] virtual MBDFFileBlock* createBlock() = 0;
        virtual HResult destroyBlock(MBDFFileBlock* block) = 0;
        [[nodiscard]] virtual HResult addBlock(MBDF& container, MBDFFileBlock* block) = 0;
        [[nodiscard]] virtual MBDFFileBlock* getListedBlock(MBDF& container, MBDF::iterator it) = 0;
        [[nodiscard]] virtual MBDFFileBlock* getExtractedBlock(MBDF& container, MBDF::iterator it) = 0;
        [[nodiscard]] virtual std::uintptr_t getUserData(MBDFFileBlock* block) = 0;
        [[nodiscard]] virtual std::uintptr_t makeUserData(std::uintptr_t value) = 0;
        virtual HResult releaseUserData(std::uintptr_t data) = 0;
        virtual ~IBlockBridge() = default;
    };

    // Takes ownership of bridge.
    explicit AbstractArchiveFile(IBlockBridge* bridge);
    virtual ~AbstractArchiveFile();
    AbstractArchiveFile(const AbstractArchiveFile&) = delete;
    AbstractArchiveFile& operator=(const AbstractArchiveFile&) = delete;

    // Sets the base folder (copied; null: none), empties the items, clears the container.
    HResult reset(const char* baseFolder);
    // addItem(".", 0).
    [[nodiscard]] HResult addAll();
    // Adds the file or folder base + "/" + path, a folder with everything
    // below it. A symbolic link (and anything but a file or a folder) below
    // the base folder is never followed: it is left out, logged ("[W]") and
    // listed by getLeftOut; the base folder itself may be a link.
    [[nodiscard]] HResult addItem(const char* path, std::uintptr_t userValue);
    // Appends one item unless one with exactly this path is listed.
    [[nodiscard]] HResult appendItem(bool isDirectory, const char* path, std::uintptr_t userValue);
    [[nodiscard]] iterator findItem(const char* path) const;
    HResult clearItems();
    [[nodiscard]] iterator begin() const { return m_items.begin(); }
    [[nodiscard]] iterator end() const { return m_items.end(); }
    [[nodiscard]] std::size_t getItemCount() const { return m_items.size(); }
    // The paths addItem left out since the last reset, in the order met.
    [[nodiscard]] const std::vector<std::string>& getLeftOut() const { return m_leftOut; }

    // Writes the items as folder/fileName (temporary file, then rename).
    // An abort answers 0x80000000 and leaves a previous file as it was. An
    // item is read without following a link (see MBDFFileBlock::SourceLinks):
    // one swapped for a link since it was listed fails the save.
    [[nodiscard]] HResult save(const char* folder, const char* fileName, const char* family, std::uint32_t version,
                               int level, std::uint8_t xorByte, const AbortFlag* abortFlag, IMBDFObserver* observer);
    // Reads an archive's headers and lists its items. Refuses (0x80000000,
    // container cleared) another type, another family or an older version
    // (when family is given), and any stored path that is absolute, holds a
    // ".." part or is no UTF-8 (no file step could name it).
    [[nodiscard]] HResult load(const char* folder, const char* fileName, const char* family,
                               std::uint32_t minimumVersion);
    // Writes every file and folder of the loaded archive below
    // destinationFolder, readable by the user alone (files 0600, folders
    // 0700, less the umask; see ExtractJournal). An abort reports "Aborted."
    // and answers 0x80000000; an abort or a failure takes back everything
    // this extraction made or replaced, so the destination is as before.
    // Where there is a record folder (runRecordFolder), every change is
    // announced first in the unpack's record (fcache_UnpackRecord.h), so that
    // the next start takes back, or finishes, an unpack a crash cut short;
    // a record that cannot be begun fails the unpack before any change.
    [[nodiscard]] HResult extract(const char* destinationFolder, const AbortFlag* abortFlag, IMBDFObserver* observer);

    [[nodiscard]] MBDF& getContainer() { return m_container; }
    [[nodiscard]] const std::string& getBaseFolder() const { return m_baseFolder; }

private:
    [[nodiscard]] HResult addFolderEntries(const std::string& folderPath);

    std::string m_baseFolder;
    ItemList m_items;
    std::vector<std::string> m_leftOut;
    MBDF m_container;
    IBlockBridge* m_bridge;
};

class ArchiveFile : public AbstractArchiveFile {
public:
    // "#FILE" blocks; user data unused.
    class FileBlockBridge : public IBlockBridge {
    public:
        [[nodiscard]] MBDFFileBlock* createBlock() override;
        HResult destroyBlock(MBDFFileBlock* block) override;
        [[nodiscard]] HResult addBlock(MBDF& container, MBDFFileBlock* block) override;
        [[nodiscard]] MBDFFileBlock* getListedBlock(MBDF& container, MBDF::iterator it) override;
        [[nodiscard]] MBDFFileBlock* getExtractedBlock(MBDF& container, MBDF::iterator it) override;
        [[nodiscard]] std::uintptr_t getUserData(MBDFFileBlock* block) override;
        [[nodiscard]] std::uintptr_t makeUserData(std::uintptr_t value) override;
        HResult releaseUserData(std::uintptr_t data) override;
    };

    // Registers the "#HALVEX MBDF", "#END" and "#FILE" factories.
    ArchiveFile();
    ~ArchiveFile() override;
};

}  // namespace FILECACHE
