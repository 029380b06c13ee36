#pragma once

#include "fcache_AsideJournal.h"
#include "fcache_MBDFAbstractBlock.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// "#FILE" block: one file or folder of a folder tree inside a container.
//
// Header data (size1 = 8 + n): n (2 bytes, big-endian), reserved 0, XOR
// byte k, flags (4 bytes, big-endian), then the n bytes of the relative path
// ("/"-separated) each XORed with k. Body: the file's bytes XORed with k,
// and when flag bit 3 is set compressed as one zlib stream (RFC 1950). A
// directory and an empty file have no body.
//
// The content is held in memory (body), on disk only (built by setup without
// loadBody: streamed from base folder + relative path when written), or
// none. A block read from a container without its body has neither: it is
// written only by its container, which copies the stored bytes from the file
// it was loaded from, never from a local file of the same name.
namespace FILECACHE {

class FileAccessor;
class UnpackRecord;

// What one extraction created or replaced below its destination, so that an
// extraction that stops can take it all back: an AsideJournal filled file by
// file (a replaced file keeps its name until its successor takes it in one
// rename), announced in a record when the caller gives one (setRecord),
// which the next start takes up after a crash. Given to writeFile or extract, it also makes what they create
// private to the user: folders 0700 and files 0600 (read-only: 0400), each
// less the umask (which may narrow, never widen, these); the container
// carries no modes.
//
// Recorded: every folder made (also those of the destination folder's own
// path), every file made, and every existing file that was replaced, which
// keeps a second name beside it (its aside name: makeAsideName; where the
// file system keeps no second names, it is renamed to it) until commit or
// rollBack. Nothing that stood there before is removed or changed by
// rollBack: a replaced file gets its name back, a folder made is removed
// only while empty.
//
// With a record (setRecord: an archive unpack's, see fcache_UnpackRecord.h)
// every change is announced in it, and flushed, before it is made: a
// folder before it is made, an entry before its temporary file is made, a
// file (its content, the aside name of the file it replaces) before it is
// put in place; a failure to announce fails the change.
//
// Entries below the destination are reached again without following a
// symbolic link. One extraction, one thread.
class ExtractJournal {
public:
    ExtractJournal();
    // Takes back what is still recorded (an extraction neither committed nor
    // rolled back has failed).
    ~ExtractJournal();
    ExtractJournal(const ExtractJournal&) = delete;
    ExtractJournal& operator=(const ExtractJournal&) = delete;

    // The record every change is announced in first (null: none). Not owned.
    void setRecord(UnpackRecord* record) { m_record = record; }

    // The extraction is complete: the kept previous contents are deleted and
    // the record emptied. False when a kept content stays.
    bool commit();
    // Whether the last rollBack put everything back.
    [[nodiscard]] bool rollBackWasWhole() const { return m_journal.undoWasWhole(); }
    // Undoes every record, newest first: files made are deleted, replaced
    // files get their previous content back, folders made are removed when
    // empty. The record is emptied.
    void rollBack();
    [[nodiscard]] bool empty() const { return m_journal.empty(); }

    // Used by the extraction (MBDFFileBlock):
    // Makes the folders missing on the destination folder's own path (the
    // path may hold links: it is the caller's choice) and those on
    // relative's path below it, without following a link there; a folder
    // entry (isDirectory) is made too. Stops quietly where a folder cannot
    // be reached: the extraction then refuses the entry itself. False only
    // when a folder could not be announced in the record.
    [[nodiscard]] bool makeFolders(const char* destinationFolder, const std::string& relative, bool isDirectory);
    // Announces, before its temporary file is made, the entry at path (the
    // record's recovery removes its temporary files). False when it cannot.
    [[nodiscard]] bool announceEntry(const std::string& path);
    // Announces the complete temporary file for path before it is put in
    // place (replacing: over the file that stands there, kept aside under
    // the aside name announced with it). False when it cannot.
    [[nodiscard]] bool announceFile(const std::string& path, const std::string& temporary, bool replacing);
    // Keeps the file that stands at relative below destinationFolder before
    // it is replaced (under the aside name announced for it). 0; 0x80000004
    // when it cannot be kept.
    [[nodiscard]] HResult keepReplaced(const char* destinationFolder, const std::string& relative);
    // The file kept last is no longer to be replaced (the replacement
    // failed): its kept name is dropped.
    void dropLastKept();
    // The extraction's file is in place at relative (replacing the file
    // kept last for it, or where none stood).
    void recordMadeFile(const char* destinationFolder, const std::string& relative);

private:
    // Whether folder is reached from a destination without a link below it
    // (or is one the extraction made on a destination's own path).
    [[nodiscard]] bool reachable(const std::string& folder) const;
    void addRoot(const std::string& root);

    AsideJournal m_journal;
    UnpackRecord* m_record = nullptr;
    std::string m_announcedKept;  // the aside name announced for the next kept file
    std::vector<std::string> m_roots;  // destination folders (reached following links)
    std::vector<std::string> m_above;  // folders made on, and holding, a destination's own path
};

constexpr std::uint32_t kFileFlagReadOnly = 0x01;
constexpr std::uint32_t kFileFlagHidden = 0x02;
constexpr std::uint32_t kFileFlagAttribute40 = 0x04;
constexpr std::uint32_t kFileFlagCompressed = 0x08;
constexpr std::uint32_t kFileFlagDirectory = 0x80;

// relative alone when folder is null or empty, else folder + "/" + relative;
// a null relative gives an empty text.
[[nodiscard]] std::string joinPath(const char* folder, const char* relative);

class MBDFFileBlock : public MBDFAbstractBlock {
public:
    static constexpr int kDefaultLevel = 6;
    static constexpr int kMaxLevel = 10;

    MBDFFileBlock();
    ~MBDFFileBlock() override;

    // Registers the "#FILE" block factory with the container registry (done
    // by ArchiveFile's constructor; other owners of "#FILE" blocks call it
    // before their first load).
    static HResult registerFactory();

    [[nodiscard]] HResult readFromBuffer(const void* buffer, std::size_t length, std::size_t* consumed) override;
    [[nodiscard]] HResult copyFrom(const MBDFAbstractBlock& source, bool deep) override;
    // Refused (debug-break report, 0x80000000): the content enters only
    // through setup or readFile.
    [[nodiscard]] HResult setBody(const void* data, std::uint32_t size) override;
    void clear() override;
    // Kind exactly "#FILE", header data of at least 8 bytes held, and the
    // path length it gives fits inside size1.
    [[nodiscard]] bool isValid() const override;
    [[nodiscard]] int getKindLength() const override;
    // Streams the content from disk when it is on disk only; a held or empty
    // content is written as any block. 0x80000006 for a block read without
    // its body (see above).
    [[nodiscard]] HResult write(FileAccessor* accessor) override;
    void copyDetailsFrom(const MBDFAbstractBlock& source) override;
    [[nodiscard]] bool canWriteWithoutBody() const override;

    // Whether the disk file of a block set up from disk is reached through
    // symbolic links. With Refuse (set before setup; kept by copies) no
    // part of the relative path below the base folder may be a link, and the
    // entry must be a regular file or a folder: setup answers 0x80000004
    // otherwise, and the content is read through the same checks when it is
    // read or streamed, so a file swapped for a link meanwhile is refused
    // rather than followed. The base folder itself may be a link.
    enum class SourceLinks { Follow, Refuse };
    void setSourceLinks(SourceLinks links) { m_sourceLinks = links; }
    [[nodiscard]] SourceLinks getSourceLinks() const { return m_sourceLinks; }

    // Builds the block from the disk file or folder joinPath(baseFolder,
    // relativePath). 0x80000001 null path or level outside 0 to 10;
    // 0x80000004 attributes unreadable or directory flag differs (or, with
    // SourceLinks::Refuse, a link or special file); 0x80000005 out of
    // memory; with loadBody the result of readFile. userData unused.
    [[nodiscard]] virtual HResult setup(const char* subName, bool isDirectory, const char* baseFolder,
                                        const char* relativePath, bool loadBody, int level,
                                        std::uint8_t xorByte, std::uintptr_t userData);

    // Relative path (XOR undone, up to the first zero byte); empty when not valid.
    [[nodiscard]] std::string getRelativePath() const;
    [[nodiscard]] std::uint32_t getFlags() const;
    [[nodiscard]] bool isReadOnly() const { return (getFlags() & kFileFlagReadOnly) != 0; }
    [[nodiscard]] bool isHidden() const { return (getFlags() & kFileFlagHidden) != 0; }
    [[nodiscard]] bool hasAttribute40() const { return (getFlags() & kFileFlagAttribute40) != 0; }
    [[nodiscard]] bool isCompressed() const { return (getFlags() & kFileFlagCompressed) != 0; }
    [[nodiscard]] bool isDirectory() const { return (getFlags() & kFileFlagDirectory) != 0; }
    [[nodiscard]] std::uint8_t getXorByte() const;
    [[nodiscard]] const std::string& getBaseFolder() const { return m_baseFolder; }
    [[nodiscard]] int getLevel() const { return m_level; }
    // True while the content is on disk only (set up without loadBody).
    [[nodiscard]] bool isContentOnDisk() const { return m_contentOnDisk; }

    // Loads the content of joinPath(baseFolder, relativePath) into the body,
    // XORed and, for a level above 0, compressed.
    [[nodiscard]] HResult readFile(const char* baseFolder, const char* relativePath, int level,
                                   std::uint8_t xorByte);
    // Writes the file or folder below destinationFolder from the held
    // content. A file is written to a temporary file beside it (see
    // ExtractTarget) and renamed over an existing one only when complete:
    // a failure leaves an existing file as it was and no temporary file.
    // Folders on the way are opened without following symbolic links.
    // 0x80000006 when a file's content is not held; 0x80000003 for a stored
    // path that would leave destinationFolder or meets a symbolic link
    // (nothing written), a bad compressed stream, or one that inflates
    // beyond what its stored size can hold (1033 bytes per stored byte plus
    // 4 KiB, and never beyond the inflate ceiling); 0x80000004 for a failed
    // file step.
    // Whether an extraction flushes the folder that received a file once the
    // file is renamed into place (each file durable on its own), or leaves
    // that to the caller, which then flushes every folder it wrote into
    // before it relies on them (one flush per folder for many files).
    // FileAndFolderByCaller flushes neither the file's data nor its folder:
    // the caller flushes what it extracted before it relies on it (every
    // file and folder, or their whole file system at once with
    // fsw_flushFileSystem). Many files written first and flushed together
    // afterwards wait for the disk far less than a flush after each.
    enum class FolderFlush { PerFile, ByCaller, FileAndFolderByCaller };
    //
    // With a journal, what is made is private to the user and recorded in
    // it (see ExtractJournal); a replaced file's previous content is kept
    // until the journal's commit.
    [[nodiscard]] HResult writeFile(const char* destinationFolder, FolderFlush folderFlush = FolderFlush::PerFile,
                                    ExtractJournal* journal = nullptr);
    // Reads this block at the accessor's position (the start of the block in
    // a container file) and writes it below destinationFolder, streaming the
    // content out of the container when it was not held. Path checks,
    // temporary file and results as writeFile.
    [[nodiscard]] HResult extract(const char* destinationFolder, FileAccessor* accessor,
                                  FolderFlush folderFlush = FolderFlush::PerFile, ExtractJournal* journal = nullptr);
    // Copies a disk file into an open accessor, XORed and, for a level above
    // 0, deflated; *written receives the bytes put into the accessor.
    [[nodiscard]] static HResult writeFileToStream(FileAccessor* accessor, const char* path, int level,
                                                   std::uint8_t xorByte, std::uint64_t* written);

    // Largest file one extraction writes from a compressed body (default
    // 1 GiB; 0 restores the default). Process-wide.
    static constexpr std::uint64_t kDefaultInflateCeiling = 0x40000000u;
    static void setInflateCeiling(std::uint64_t bytes);
    [[nodiscard]] static std::uint64_t getInflateCeiling();

private:
    [[nodiscard]] HResult applyAttributes(const std::string& path) const;
    // Writes this block's entry below destinationFolder: folders directly,
    // a file through produce into a temporary file that is then renamed.
    [[nodiscard]] HResult writeExtracted(const char* destinationFolder, const std::string& relative,
                                         FolderFlush folderFlush, ExtractJournal* journal,
                                         const std::function<HResult(FileAccessor*)>& produce);

    std::string m_baseFolder;
    int m_level = kDefaultLevel;
    bool m_contentOnDisk = false;
    SourceLinks m_sourceLinks = SourceLinks::Follow;
};

}  // namespace FILECACHE
