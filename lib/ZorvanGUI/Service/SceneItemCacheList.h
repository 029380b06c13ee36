#pragma once

#include "hlib_result.h"
#include "hlib_variant.h"
#include "mmsf_ListItemHandle.h"

#include <QByteArray>
#include <QMetaType>
#include <QVariant>

#include <cstdint>

namespace MMSFUNC {
class ISceneList;
}  // namespace MMSFUNC

namespace ZORVAN {

// The scene list model of the scene screens and, for now, its operations on
// one bank: the scene keyboard, the scene confirmation and the user-defined
// scene keys store, recall, clear and retitle scenes through these, and copy
// a scene's fade setting between its information and the scene screen's
// working parameters ("/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/",
// the fade time in milliseconds there, in tenths of a second in a scene)
// row by row through the fade table (sceneFadeTable). Each operation reaches
// its bank's list through ZorvanSceneListFacade and answers 0 or 0x80000000
// unless said otherwise. Qt main thread (the lists run each operation under
// their own lock; a recall or, outside the editor, a store is passed to the
// device-control thread).
class SceneItemCacheList {
public:
    // Carried in view arguments as "_Bank" (registered with Qt by that
    // name); 0 bank A, anything else bank B.
    enum Bank : std::int32_t { BankA = 0, BankB = 1 };

    static constexpr const char* kWorkingFadeAddress = "/ConsoleStatus/GUI:0/View_ServiceScene:0/Fading:0/";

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
    // The bank of a view argument ("_Bank"): a Bank value or a number; 0
    // for anything else.
    [[nodiscard]] static std::int32_t bankOfArgument(const QVariant& value);
    // The scene of a view argument ("_Handle"); the invalid handle for
    // anything but a handle.
    [[nodiscard]] static MMSFUNC::ListItemHandle handleOfArgument(const QVariant& value);
    // The list of a bank (0 A, anything else B); null when not open.
    [[nodiscard]] static MMSFUNC::ISceneList* listOfBank(std::int32_t bank);
};

// Registers "ZORVAN::SceneItemCacheList::Bank" and "MMSFUNC::ListItemHandle"
// with Qt (the view arguments "_Bank" and "_Handle"); once, any number of
// calls.
void registerSceneMetaTypes();

}  // namespace ZORVAN

Q_DECLARE_METATYPE(ZORVAN::SceneItemCacheList::Bank)
Q_DECLARE_METATYPE(MMSFUNC::ListItemHandle)
