#pragma once

#include "ZorvanItemCache.h"

#include "hlib_result.h"
#include "hlib_variant.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_ListItemHandle.h"
#include "mmsf_MMSAddress.h"

#include <QByteArray>
#include <QString>
#include <QMetaType>
#include <QVariant>

#include <cstdint>
#include <string>

namespace MMSFUNC {
class ISceneList;
}  // namespace MMSFUNC

namespace ZORVAN {

// One scene number of a bank: what the scene screen's row shows of the scene
// stored there, or the empty number (state 0, invalid handle), or a number
// whose file cannot be read (state kDamaged, invalid handle: the place is
// taken, its title kDamagedTitle and its comment the reason; a store, a
// paste or a drop onto it sets the file aside first, see
// MMSFUNC::DamagedScene). Copies are deep. Qt main thread only.
class SceneItemCache : public ItemCache {
public:
    enum State : std::int32_t { kEmpty = 0, kStored = 1, kProtected = 2, kDamaged = 3 };
    // The title a damaged number shows.
    static constexpr const char* kDamagedTitle = "DAMAGED FILE";
    // The comment a damaged number shows for the list's reason ("it is cut
    // short or damaged"): "Unreadable: cut short or damaged".
    static std::string damagedComment(const std::string& reason);

    SceneItemCache() = default;
    SceneItemCache(const SceneItemCache&) = default;
    SceneItemCache& operator=(const SceneItemCache&) = default;
    ~SceneItemCache() override;

    // The number label (A00..B99), not the base's key text.
    HVariant& displayValue() override;

    // The list's current scene (the one recalled or stored last).
    bool isCurrent = false;
    // "A%02d" / "B%02d" of the row's number.
    HVariant numberLabel;
    HVariant title;
    // The fade time shown, one decimal ("2.5s").
    HVariant fadeTimeText;
    // The fade time in milliseconds, 0 to kMaxFadeTimeMs.
    std::uint32_t fadeTimeMs = 0;
    bool fadeOn = false;
    HVariant comment;
    // Date and time on two lines (formatTimestamp).
    HVariant dateText;
    std::int32_t state = kEmpty;
    // The scene in the bank's list; invalid for an empty number.
    MMSFUNC::ListItemHandle handle;
};

// The scene list model of the scene screens, the scene keyboard and the
// scene manager: exactly 100 rows, one per number of the bank `bank`, filled
// by update from the bank's list and sorted by the screens (sortable columns
// 0 number, 1 title, 2 fade, 3 comment, 4 protection, 5 date). It never
// observes the list: owners call update and sort after their own operations
// and on every change notice. Besides the rows, the operations on one bank:
// the scene keyboard, the scene confirmation and the user-defined scene keys
// store, recall, clear and retitle scenes through these, and copy a scene's
// fade setting between its information and the scene screen's
// working parameters ("/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/",
// the fade time in milliseconds there, in tenths of a second in a scene)
// row by row through the fade table (sceneFadeTable). Each operation reaches
// its bank's list through ZorvanSceneListFacade and answers 0 or 0x80000000
// unless said otherwise; a store, clear or new title that succeeded is told
// to the screens showing the bank before it answers
// (tellServiceBankChanged of ServiceBankChanges.h). Qt main thread (the lists run each operation under
// their own lock; a recall or, outside the editor, a store is passed to the
// device-control thread).
class SceneItemCacheList : public ItemCacheListT<SceneItemCache> {
public:
    // Carried in view arguments as "_Bank" (registered with Qt by that
    // name); 0 bank A, anything else bank B.
    enum Bank : std::int32_t { BankA = 0, BankB = 1 };

    static constexpr const char* kWorkingFadeAddress = "/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/";
    static constexpr std::int32_t kRowCount = 100;
    static constexpr std::int32_t kSortableColumns = 6;
    // The working fade time's range ("/ConsoleStatus/GUI:0/View_ServiceScene:0/
    // Fading:0/FadeTime:0"): a scene's time is shown and sorted within it
    // whatever its list answers.
    static constexpr std::uint32_t kMaxFadeTimeMs = 60000;

    SceneItemCacheList();
    ~SceneItemCacheList() override;
    SceneItemCacheList(const SceneItemCacheList&) = delete;
    SceneItemCacheList& operator=(const SceneItemCacheList&) = delete;

    // Rebuilds the 100 rows from the bank's list: the labels of the bank,
    // and for each stored scene whose number text names a row its handle,
    // title, comment, date, protection and fade; each number whose file the
    // list found damaged (ISceneList::getDamagedScenes) gets state kDamaged,
    // the title kDamagedTitle and its reason as comment. A row whose reads
    // failed keeps state 0 (what was read stays). newItem (may be null) receives
    // the first scene (in list order) that a row shows now and no row
    // showed before (the one stored since the last update), else the
    // invalid handle; currentLabel (may be null)
    // marks the current scene. Every selection is cleared; the rows are not
    // sorted. 0x80000000 without the list, the rows left as they were.
    HResult update(MMSFUNC::ListItemHandle* newItem, const char* currentLabel);
    // Protects (on) or unprotects the row's scene. The row's state changes
    // only once the write and the closing edit succeeded (and the list was
    // ready); a failure leaves it as it was. 0x80000000 for a position
    // outside the rows, no list, an empty number or a failed edit.
    HResult setProtect(std::int32_t position, bool on);
    // Removes the row's scene (the list's removal); 0x80000000 as clear.
    HResult clearItem(std::int32_t position);
    // isCurrent of each row := (its position == position). 0.
    HResult setCurrent(std::int32_t position);
    // The first row whose number label is label, else a shared empty row
    // (label empty, state 0, invalid handle).
    SceneItemCache& rowByLabel(const HVariant& label);
    // sortColumn() when it is a column of this model, else 0.
    std::int32_t sortColumnOrDefault();

    std::int32_t sortableColumnCount() override { return kSortableColumns; }
    // Column rules (ascending): 0 number label, 1 title, 3 comment (byte
    // order); 2 stored before empty, then fade on before off, then the
    // shorter time; 4 (only as the primary key) state ascending; 5 older
    // date first. Any other column answers 0x80000000 (not before).
    std::int32_t compare(std::int32_t column, bool descending, const SceneItemCache& a, const SceneItemCache& b,
                         bool primary) override;

    // The fade text and milliseconds of a scene's stored fade time (tenths
    // of a second, as its list answers it): computed wide and held to 0 to
    // kMaxFadeTimeMs, so a foreign or damaged value never wraps.
    static std::uint32_t fadeTimeMsOf(const HVariant& stored);

    // The shown bank: 0 A, 1 B. The owner sets it before update.
    std::int32_t bank = BankA;

    // Recalls the scene (the list's recall of the handle); 0x80000000 for an
    // invalid handle, a missing list or a failed recall.
    [[nodiscard]] static HResult recall(std::int32_t bank, const MMSFUNC::ListItemHandle& handle);
    // Copies the working fade setting into the current scene information,
    // then stores the current mix as the scene number (its label, "A07")
    // with title and comment (UTF-8, no owner). 0x80000000 for a null number
    // or title, text that is not UTF-8, a missing list or a failed store.
    [[nodiscard]] static HResult store(std::int32_t bank, const char* number, const char* title,
                                       const char* comment);
    // Removes the scene; 0x80000000 for an invalid handle, a missing list or
    // a failed removal.
    [[nodiscard]] static HResult clear(std::int32_t bank, const MMSFUNC::ListItemHandle& handle);
    // Writes "Info/Title" and then, when that succeeded, "Info/Comment" of
    // the scene (a null comment writes the empty text). 0x80000000 for an
    // invalid handle, a null title, text that is not UTF-8 or a missing
    // list; a failed write's result (0x80000007 for a read-only scene);
    // else the result of closing the edit.
    [[nodiscard]] static HResult setTitleAndComment(std::int32_t bank, const MMSFUNC::ListItemHandle& handle,
                                                    const char* title, const char* comment);
    // The same, then every element of the fade table from the working
    // parameters into the scene (divided by the row's scale).
    [[nodiscard]] static HResult setTitleCommentAndFade(std::int32_t bank, const MMSFUNC::ListItemHandle& handle,
                                                        const char* title, const char* comment);
    // Empties both outputs, then reads the title and comment of the scene
    // with that label; 0x80000000 when no scene has it or a read failed.
    [[nodiscard]] static HResult getTitleAndComment(const HVariant& label, HVariant& title, HVariant& comment);
    // The scene's fade setting into the working parameters (each element
    // times its row's scale); 0x80000000 for a null list or an invalid
    // handle, else 0 (an element that cannot be read is left).
    static HResult loadFadeSettings(MMSFUNC::ISceneList* list, const MMSFUNC::ListItemHandle& handle);
    // The working fade setting into the current scene information (memory
    // field SceneInfo), divided by each row's scale; an element that cannot
    // be read is left. 0.
    static HResult saveFadeSettings();
    // The handle of the scene with that label in the list its letter names;
    // the invalid handle when there is none.
    [[nodiscard]] static MMSFUNC::ListItemHandle findHandleByLabel(const HVariant& label);
    // Bank A's list for a label beginning "A" or "a", bank B's for "B" or
    // "b"; null for anything else (or when the lists are not open).
    [[nodiscard]] static MMSFUNC::ISceneList* sceneListForLabel(const HVariant& label);
    // "A%02d", or "B%02d" when bank is 1.
    [[nodiscard]] static HVariant sceneLabel(std::int32_t bank, std::int32_t number);
    // "%.*fs" of the value (2.5s).
    [[nodiscard]] static QByteArray formatFadeTime(double value, int precision);
    [[nodiscard]] static bool isBankB(std::int32_t bank) { return bank == BankB; }
    [[nodiscard]] static Bank toBank(std::int32_t bank) { return static_cast<Bank>(bank); }
    // A label names a bank when it holds "A" (bank 0) or "B" (bank 1)
    // followed by two digits anywhere in it (case-sensitive); any other
    // bank: false.
    [[nodiscard]] static bool labelBelongsToBank(std::int32_t bank, const QByteArray& label);
    // 0 for a label of bank A, 1 for bank B (ok true); otherwise 0 with ok
    // false. ok may be null.
    [[nodiscard]] static std::int32_t bankOfLabel(const QByteArray& label, bool* ok);
    // The bank of a view argument ("_Bank"): a Bank value or a number; 0
    // for anything else.
    [[nodiscard]] static std::int32_t bankOfArgument(const QVariant& value);
    // The scene of a view argument ("_Handle"); the invalid handle for
    // anything but a handle.
    [[nodiscard]] static MMSFUNC::ListItemHandle handleOfArgument(const QVariant& value);
    // The list of a bank (0 A, anything else B); null when not open.
    [[nodiscard]] static MMSFUNC::ISceneList* listOfBank(std::int32_t bank);

protected:
    // The row rowByLabel answers for a label no row has.
    static SceneItemCache& sharedEmptyRow();
    // The list update, setProtect and clearItem work on: the bank's list
    // (null when the lists are not open). A stand-in may answer another.
    virtual MMSFUNC::ISceneList* sceneList();
};

// The scene manager's model of one bank pane: a scene list model that also
// holds the bank's file-name slots ("Bank/Info/FileName" of the SceneList
// field), which the manager reads.
class SceneItemCacheListForManager : public SceneItemCacheList {
public:
    SceneItemCacheListForManager();
    ~SceneItemCacheListForManager() override;

    MMSFUNC::MMSAddress& fileNameAddress() { return m_fileNames; }

    // Stores the file at sourcePath as the scene of number (0 to 99) of
    // `bank`: the file is copied into the bank folder under a new name
    // (newSceneFileName) and that name is entered at "Bank/Info/FileName"
    // (bank, number). A scene stored there before stays until the new name
    // is in place and is deleted after; when the entry cannot be written the
    // copy is removed again and the number keeps its old scene. Refused with
    // 0x80000000, nothing changed: a number outside 0 to 99, a protected
    // scene under the number (as the rows show it), no list, a list that
    // refuses operations now (its warning is shown), a source that is the
    // number's own scene file, no free name, a failed copy or entry. A
    // damaged file under the number (as the rows show it) is set aside into
    // Recovery (ISceneList::setDamagedSceneAside) once the copy is in the
    // folder, before the entry names it - never deleted; when it cannot be,
    // the copy goes and the number keeps it (0x80000000). *setAside (may
    // be null) receives the set-aside folder. The rows are not changed (the
    // owner rescans the list and reloads). 0 once stored.
    //
    // placement Placed: sourcePath is no file to copy but the scene's file
    // itself, put into the bank folder already under a fresh name
    // (newSceneFileName) by a caller that stores several scenes as one
    // batch: its data and its name are on the disk (the caller flushed the
    // copies, renamed them into place and flushed the folder once for the
    // batch). Nothing is copied and nothing flushed here; the entry names
    // that file. Whenever the scene is refused or its entry fails, that file
    // is deleted (the number keeps its old scene); the caller flushes the
    // folder after such deletions.
    enum class ImportPlacement { Copy, Placed };
    HResult importScene(std::int32_t number, const QString& sourcePath, std::string* setAside = nullptr,
                        ImportPlacement placement = ImportPlacement::Copy);
    // A fresh name: 32 upper-case hexadecimal digits of a new unique id and
    // ".qzs", numbered free (makeUniqueFileName). 0, or 0x80000000 with out
    // empty.
    HResult newSceneFileName(std::string& out);
    // Numbers name (" (2)", " (3)", ... before its extension) while
    // isFileNameUsed. 0x80000000 for an empty name or no free name.
    HResult makeUniqueFileName(std::string& name);
    // Whether a scene of the bank's list has that file name or a file of
    // that name lies in the bank folder; false for an empty name or without
    // the list.
    bool isFileNameUsed(const std::string& name);
    // "A" for 0, "B" for 1, "" for any other bank.
    static QString bankLetter(std::int32_t bank);

private:
    MMSFUNC::FieldCollectionForQZ m_fields;
    MMSFUNC::MMSAddress m_fileNames;
};

// Registers "ZORVAN::SceneItemCacheList::Bank" and "MMSFUNC::ListItemHandle"
// with Qt (the view arguments "_Bank" and "_Handle"); once, any number of
// calls.
void registerSceneMetaTypes();

}  // namespace ZORVAN

Q_DECLARE_METATYPE(ZORVAN::SceneItemCacheList::Bank)
Q_DECLARE_METATYPE(MMSFUNC::ListItemHandle)
