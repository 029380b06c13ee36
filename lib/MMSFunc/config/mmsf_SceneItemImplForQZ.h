#pragma once

#include "mmsf_Filter.h"
#include "mmsf_FieldData.h"
#include "mmsf_MemoryLayout.h"
#include "mmsf_SceneItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace MMS {
class Field;
}

// The console's scene item: one ".qzs" scene file (a block container of type
// "Scene": the "Scene" information block, one "#MMS FIELD" block per scene
// field and, with an active focus, one "#MMS FILTER" block per scene field).
// Files are written to a temporary file and renamed; a file that cannot be
// read completely changes nothing of the item.
//
// Every image goes with a "#MMS LAYOUT" block of its sub-name (the layout it
// was written with, mmsf_MemoryLayout.h; readers without it skip it). An
// image whose layout block cannot be read, or does not describe it, is never
// recalled (its information is never read). A scene stored on another model (other channel counts) or under
// other definitions is recalled by parameter name, as a project of another
// model loads: its values are fitted to the live ranges first, a channel the
// scene lacks keeps its settings and one the console lacks is left out.
// A recall imports nothing unless every image can be taken (checkRecall).
namespace MMSFUNC {

class FieldCollection;

// Unites several filters: none, the first one itself, or an owned OR of all.
class FilterBuilder {
public:
    FilterBuilder() = default;
    ~FilterBuilder() = default;
    FilterBuilder(const FilterBuilder&) = delete;
    FilterBuilder& operator=(const FilterBuilder&) = delete;

    [[nodiscard]] HResult add(const AbstractFilter* filter);
    [[nodiscard]] const AbstractFilter* getFilter() const;
    [[nodiscard]] std::uint32_t getCount() const { return m_count; }

private:
    const AbstractFilter* m_first = nullptr;
    std::unique_ptr<AbstractFilter> m_built;
    std::uint32_t m_count = 0;
};

class SceneItemImplForQZ final : public ISceneItemImpl {
public:
    SceneItemImplForQZ();
    ~SceneItemImplForQZ() override;
    SceneItemImplForQZ(const SceneItemImplForQZ&) = delete;
    SceneItemImplForQZ& operator=(const SceneItemImplForQZ&) = delete;

    [[nodiscard]] HResult initialize(const FieldCollection* fields, const char* baseDirectory) override;
    [[nodiscard]] HResult store(const char* fileName, const char* itemName, const char* title, const char* comment,
                                const char* owner, std::int32_t source) override;
    [[nodiscard]] HResult recall(RecallSafe* recallSafe, Isolate* isolate, const DataHash* expectedId,
                                 std::int32_t source) override;
    [[nodiscard]] HResult checkRecall(std::string* reason) override;
    [[nodiscard]] FittedValues valuesOutOfRange() const override { return m_outOfRange; }
    [[nodiscard]] HResult open(const char* itemName, const char* fileName, bool keepData) override;
    [[nodiscard]] HResult captureLiveData(std::vector<FieldData>& out) override;
    [[nodiscard]] HResult applyData(std::vector<FieldData>& data, Isolate* filterSource, std::int32_t source,
                                    bool optionB, bool optionC) override;
    void getName(std::string& out) const override { out = m_itemName; }
    void getFileName(std::string& out) const override { out = m_fileName; }
    [[nodiscard]] const DataHash& getFileId() const override { return m_fileId; }
    [[nodiscard]] HResult setName(const char* name) override;
    [[nodiscard]] HResult getTimeStamp(FILECACHE::DateTime& out, bool toLocal) override;
    [[nodiscard]] HResult getValue(const char* path, const std::uint32_t* indices, std::uint32_t count, HVariant& out,
                                   std::uint32_t readTask) override;
    [[nodiscard]] HResult setValue(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                   const HVariant& value, std::int32_t source) override;
    [[nodiscard]] HResult setValueText(const char* path, const std::uint32_t* indices, std::uint32_t count,
                                       const char* text, std::int32_t source) override;
    [[nodiscard]] HResult getFieldData(std::uint32_t index, FieldData& out) override;
    [[nodiscard]] HResult getInfoData(FieldData& out) override;
    [[nodiscard]] HResult setInfoData(const FieldData& in) override;
    [[nodiscard]] HResult save() override;
    [[nodiscard]] HResult remove() override;
    [[nodiscard]] HResult moveToUndo(std::int32_t kind) override;
    [[nodiscard]] HResult discardUndo(std::int32_t kind) override;
    [[nodiscard]] HResult restoreUndo(const std::string& fileName, std::int32_t kind) override;
    [[nodiscard]] HResult onAddedToList() override { return 0; }
    [[nodiscard]] bool isModified(bool reset) override;
    [[nodiscard]] bool isValid() const override { return m_fields != nullptr && !m_itemName.empty(); }
    [[nodiscard]] bool isProtected() override;
    [[nodiscard]] bool hasData() const override;
    [[nodiscard]] HResult reload() override;
    [[nodiscard]] HResult releaseData() override;

    // The focus filters of the scene (tests and the list's views).
    [[nodiscard]] FocusRecall& focusRecall() { return m_focus; }
    // True after a successful checkRecall (or recall) that takes an image by
    // parameter name: the scene was written with another layout.
    [[nodiscard]] bool recallsByName() const { return m_byName; }

private:
    [[nodiscard]] HResult writeFile(const std::string& fileName);
    [[nodiscard]] HResult readFile(const std::string& fileName);
    [[nodiscard]] HResult readFieldBlock(const std::string& fileName, std::uint32_t index, FieldData& out) const;
    [[nodiscard]] HResult deleteFile(const std::string& name) const;
    [[nodiscard]] HResult repairStereoRelation(const char* collectionPath);
    [[nodiscard]] bool isSceneField(std::uint32_t index) const;
    [[nodiscard]] bool fitsLiveField(std::uint32_t index, const FieldData& image) const;
    // True when the image's tags are byte for byte those of the live field
    // of row index (the layout that describes the field describes it).
    [[nodiscard]] bool hasLiveTags(std::uint32_t index, const FieldData& image) const;
    // The image of row index made ready for an import by name into its live
    // field (fitted to the live ranges, proven on a copy of the field); 0 or
    // 0x80000000 with the reason.
    [[nodiscard]] HResult fitToLiveField(std::uint32_t index, FieldData* out, std::string* reason) const;
    [[nodiscard]] std::string pathOf(const std::string& name) const { return sceneJoinPath(m_baseDirectory, name); }
    [[nodiscard]] HResult resetInfo();
    [[nodiscard]] HResult writeInfo(const char* path, const HVariant& value, std::int32_t source);

    const FieldCollection* m_fields = nullptr;
    std::string m_baseDirectory;
    std::string m_fileName;
    MMS::Field* m_info = nullptr;
    std::string m_itemName;
    std::vector<FieldData> m_images;
    // Per row: the layout text the item's image (held, or in its file) was
    // written with, as the file holds it; empty when unknown (a file of an
    // earlier build). Read (parsed) only for a recall by name.
    std::vector<std::string> m_layouts;
    // Per row: the image fitted for a recall by name (empty: the image is
    // taken as it stands); made by checkRecall, dropped with the images.
    std::vector<FieldData> m_fitted;
    bool m_checked = false;
    bool m_byName = false;
    // What the last successful checkRecall counted (valuesOutOfRange).
    FittedValues m_outOfRange;
    FocusRecall m_focus;
    DataHash m_fileId;
    bool m_modified = false;
};

}  // namespace MMSFUNC
