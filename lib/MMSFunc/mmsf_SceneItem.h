#pragma once

#include "hlib_result.h"
#include "mmsf_FieldData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HVariant;

namespace FILECACHE {
struct DateTime;
}

// One scene: a file of its own in its bank folder holding the images of the
// scene fields (Mixing, Processing, FX) and the scene's information values.
// SceneItem is the front the scene list uses; the console's implementation
// (SceneItemImplForQZ) is made by the maker that the configuration library
// installs. An item belongs to its list and is used under the list's lock.
namespace MMSFUNC {

class DataHash;
class FieldCollection;
class Isolate;
class RecallSafe;

// Undo kinds of the scene files: 1 store, 2 remove, 3 copy; 4 names no file.
enum : std::int32_t { kSceneUndoStore = 1, kSceneUndoRemove = 2, kSceneUndoCopy = 3, kSceneUndoNone = 4 };

class ISceneItemImpl {
public:
    virtual ~ISceneItemImpl() = default;
    [[nodiscard]] virtual HResult initialize(const FieldCollection* fields, const char* baseDirectory) = 0;
    [[nodiscard]] virtual HResult store(const char* fileName, const char* itemName, const char* title,
                                        const char* comment, const char* owner, std::int32_t source) = 0;
    // 6 when expectedId is given and differs from the file's id.
    [[nodiscard]] virtual HResult recall(RecallSafe* recallSafe, Isolate* isolate, const DataHash* expectedId,
                                         std::int32_t source) = 0;
    // Readies a recall without touching the live memory: reads the item's
    // file when it holds no images and checks that every image can be taken
    // into its live field - as it stands when it has the field's layout, else
    // by parameter name (a scene stored on another model, or under other
    // definitions). 0, or 0x80000000 with the reason, in words for the user,
    // in *reason (may be null). recall runs the same check first and imports
    // nothing when it fails.
    [[nodiscard]] virtual HResult checkRecall(std::string* reason) = 0;
    // The values of the scene's images that their parameters cannot hold (a
    // damaged or hand-edited file), as the last successful checkRecall
    // counted them; the recall brings each to what its parameter can hold
    // (fitImageToRanges). None before a check.
    [[nodiscard]] virtual FittedValues valuesOutOfRange() const { return FittedValues(); }
    [[nodiscard]] virtual HResult open(const char* itemName, const char* fileName, bool keepData) = 0;
    [[nodiscard]] virtual HResult captureLiveData(std::vector<FieldData>& out) = 0;
    [[nodiscard]] virtual HResult applyData(std::vector<FieldData>& data, Isolate* filterSource,
                                            std::int32_t source, bool optionB, bool optionC) = 0;
    virtual void getName(std::string& out) const = 0;
    virtual void getFileName(std::string& out) const = 0;
    [[nodiscard]] virtual const DataHash& getFileId() const = 0;
    [[nodiscard]] virtual HResult setName(const char* name) = 0;
    [[nodiscard]] virtual HResult getTimeStamp(FILECACHE::DateTime& out, bool toLocal) = 0;
    [[nodiscard]] virtual HResult getValue(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                           HVariant& out, std::uint32_t readTask) = 0;
    [[nodiscard]] virtual HResult setValue(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                           const HVariant& value, std::int32_t source) = 0;
    [[nodiscard]] virtual HResult setValueText(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                               const char* text, std::int32_t source) = 0;
    [[nodiscard]] virtual HResult getFieldData(std::uint32_t index, FieldData& out) = 0;
    [[nodiscard]] virtual HResult getInfoData(FieldData& out) = 0;
    [[nodiscard]] virtual HResult setInfoData(const FieldData& in) = 0;
    [[nodiscard]] virtual HResult save() = 0;
    [[nodiscard]] virtual HResult remove() = 0;
    [[nodiscard]] virtual HResult moveToUndo(std::int32_t kind) = 0;
    [[nodiscard]] virtual HResult discardUndo(std::int32_t kind) = 0;
    [[nodiscard]] virtual HResult restoreUndo(const std::string& fileName, std::int32_t kind) = 0;
    [[nodiscard]] virtual HResult onAddedToList() = 0;
    [[nodiscard]] virtual bool isModified(bool reset) = 0;
    [[nodiscard]] virtual bool isValid() const = 0;
    [[nodiscard]] virtual bool isProtected() = 0;
    [[nodiscard]] virtual bool hasData() const = 0;
    [[nodiscard]] virtual HResult reload() = 0;
    [[nodiscard]] virtual HResult releaseData() = 0;
};

using SceneItemImplMaker = ISceneItemImpl* (*)();
// Installed once at start-up by the configuration library.
void setSceneItemImplMaker(SceneItemImplMaker maker);

// The front: owns at most one implementation and forwards every call.
// Without one, result operations answer 0x80000000, yes/no operations false
// and the name getters the empty text.
class SceneItem {
public:
    SceneItem() = default;
    virtual ~SceneItem();
    SceneItem(const SceneItem&) = delete;
    SceneItem& operator=(const SceneItem&) = delete;

    // Makes the console's implementation and initialises it. 0x80000000 when
    // it cannot be made (no maker installed) or the initialisation fails.
    [[nodiscard]] HResult create(const FieldCollection* fields, const char* baseDirectory);

    [[nodiscard]] HResult store(const char* fileName, const char* itemName, const char* title, const char* comment,
                                const char* owner, std::int32_t source);
    [[nodiscard]] HResult recall(RecallSafe* recallSafe, Isolate* isolate, const DataHash* expectedId,
                                 std::int32_t source);
    [[nodiscard]] HResult checkRecall(std::string* reason);
    // ISceneItemImpl::valuesOutOfRange; none without implementation.
    [[nodiscard]] FittedValues valuesOutOfRange() const;
    [[nodiscard]] HResult open(const char* itemName, const char* fileName, bool keepData);
    [[nodiscard]] HResult captureLiveData(std::vector<FieldData>& out);
    [[nodiscard]] HResult applyData(std::vector<FieldData>& data, Isolate* filterSource, std::int32_t source,
                                    bool optionB, bool optionC);
    [[nodiscard]] std::string getName() const;
    [[nodiscard]] std::string getFileName() const;
    [[nodiscard]] const DataHash* getFileId() const;
    [[nodiscard]] HResult setName(const char* name);
    [[nodiscard]] HResult getTimeStamp(FILECACHE::DateTime& out, bool toLocal);
    [[nodiscard]] HResult getValue(const char* path, const std::uint32_t* indices, std::uint32_t count, HVariant& out,
                                   std::uint32_t readTask);
    [[nodiscard]] HResult setValue(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                   const HVariant& value, std::int32_t source);
    [[nodiscard]] HResult setValueText(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                       const char* text, std::int32_t source);
    [[nodiscard]] HResult getFieldData(std::uint32_t index, FieldData& out);
    [[nodiscard]] HResult getInfoData(FieldData& out);
    [[nodiscard]] HResult setInfoData(const FieldData& in);
    [[nodiscard]] HResult save();
    [[nodiscard]] HResult remove();
    [[nodiscard]] HResult moveToUndo(std::int32_t kind);
    [[nodiscard]] HResult discardUndo(std::int32_t kind);
    [[nodiscard]] HResult restoreUndo(const std::string& fileName, std::int32_t kind);
    [[nodiscard]] HResult onAddedToList();
    [[nodiscard]] bool isModified(bool reset);
    [[nodiscard]] bool isValid() const;
    [[nodiscard]] bool isProtected();
    [[nodiscard]] bool hasData() const;
    [[nodiscard]] HResult reload();
    [[nodiscard]] HResult releaseData();

private:
    std::unique_ptr<ISceneItemImpl> m_impl;
};

// The live memory of the scene fields before the last recall, one snapshot
// per row of the field list; a scene list keeps one to undo that recall.
class RecallUndoCacheForQZ {
public:
    void clear() { m_data.clear(); }
    [[nodiscard]] bool isEmpty() const { return m_data.empty(); }
    // Exchanges the snapshots with the caller's vector.
    void swap(std::vector<FieldData>& other)
    {
        if (&other != &m_data) {
            m_data.swap(other);
        }
    }
    [[nodiscard]] std::vector<FieldData>& data() { return m_data; }

private:
    std::vector<FieldData> m_data;
};

// The undo file of a kind for the bank folder baseDirectory, relative to it:
// "../storeUndo", "../removeUndo", "../copyUndo" followed by "." and the bank
// folder's own name, so that every bank keeps its own undo set beside the
// bank folders; "../temp" likewise for kind 0 (the intermediate name). Empty
// for another kind.
[[nodiscard]] std::string sceneUndoFileName(std::int32_t kind, const std::string& baseDirectory);
// baseDirectory + "/" + name; the name alone for an empty directory.
[[nodiscard]] std::string sceneJoinPath(const std::string& baseDirectory, const std::string& name);

// Scene file names: a plain name (not empty, not "." or "..", no path
// separator, no control character and none of " * : < > ? |) that is no
// kept-file name (isKeptFileName).
[[nodiscard]] bool isPlainSceneFileName(const std::string& name);
// The names a change of several files (or a copy) gives a file while it
// runs, and a record may still keep: an aside name
// ("<name>.<16 hex digits>.replaced"), a copy not yet in place (".part"),
// an earlier version's kept file (".swap"), a save's or a copy's temporary
// (".saving", ".fsw-copy-*"). Never a scene, and never a bank's garbage.
[[nodiscard]] bool isKeptFileName(const std::string& name);

}  // namespace MMSFUNC
