/*
 * Builds a console's scene memory for tests out of definition files and gives short helpers to
 * read and write single values by path. The constructor first sets state that is shared by the
 * whole process (product model, scene rules, descriptor folder) and then loads one field per row,
 * so a later SceneMemory changes that state for an earlier one too. Code under test reaches the
 * fields through getField(), which honours setPresent(); the test helpers go through field(),
 * which does not. Check loadResult before using the memory.
 */
#pragma once

#include "ZorvanProductInfo.h"
#include "mmsf_LibraryFilterImplForQZ.h"

#include "hlib_variant.h"
#include "mms_Field.h"
#include "mms_loader.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_FieldFactory.h"
#include "zv_os_layer.h"
#include "zv_source_dir.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace scenetest {

inline std::string descriptorFolder(const char* model = "QZ6")
{
    return zvDescriptorDir(model);
}

// The scene-related fields of one console model built from the checked-in
// definitions (Mixing, Processing, FX, Setup, SceneList, SceneStatus,
// SceneInfo), behind a field list with the console's rows. The scene rules
// are installed and the SceneInfo factory points at the same definitions.
class SceneMemory : public MMSFUNC::FieldCollection {
public:
    // Rows not listed here keep an empty pointer: getField() gives null for them, and the value
    // helpers must not be used on them.
    static constexpr std::uint32_t kRows[] = {0, 1, 2, 3, 10, 11, 12};

    // definitions: a folder of definition files to build from instead of
    // the model's own (the same model's, changed by a test).
    explicit SceneMemory(const char* model = "QZ6",
                         std::uint32_t modelCode = ZORVAN::ZorvanProductInfo::kModelQZ6,
                         const std::string& definitions = std::string())
    {
        (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(modelCode);
        MMSFUNC::installSceneRulesForQZ();
        const std::string dir = definitions.empty() ? descriptorFolder(model) : definitions;
        MMSFUNC::FieldFactory::setDescriptorFolder(dir.c_str());
        for (std::uint32_t index : kRows) {
            const char* name = m_list.getFieldInfo(index)->name;
            const std::string file = std::string("mms_") + name + ".xml";
            m_fields[index] = std::make_unique<MMS::Field>(nullptr, nullptr);
            // The loader takes sizes that count the closing zero, here and for the folder and file
            // names.
            const auto n = static_cast<std::uint32_t>(std::strlen(name) + 1);
            // Errors are gathered with OR, so loadResult stays 0 only if every row loaded.
            loadResult |= MMS::loadDefinitionFile(m_fields[index].get(), name, n, name, n, dir.c_str(),
                                                  static_cast<std::uint32_t>(dir.size() + 1), file.c_str(),
                                                  static_cast<std::uint32_t>(file.size() + 1), MMS::LOAD_START);
        }
    }
    MMS::Field* getField(std::uint32_t index) const override
    {
        // Null for an index past the 18 slots, for a row switched off and for a row that was never
        // loaded.
        return index < 18 && m_present[index] ? m_fields[index].get() : nullptr;
    }
    const MMSFUNC::FieldInfo* getFieldInfo(std::uint32_t index) const override { return m_list.getFieldInfo(index); }
    std::uint32_t getCount() const override { return m_list.getCount(); }
    // Ignores the presence flag, so a test can still read a row it has hidden from the code under
    // test.
    MMS::Field* field(std::uint32_t index) { return m_fields[index].get(); }
    void setPresent(std::uint32_t index, bool present) { m_present[index] = present; }

    HResult set(std::uint32_t index, const char* path, HVariant value, std::initializer_list<std::uint32_t> indices)
    {
        // Missing indices are filled with 0: {3, 0, 0} becomes {3, 0, 0, 0, 0}. There is room for
        // five at most.
        std::uint32_t idx[5] = {};
        std::uint32_t n = 0;
        for (std::uint32_t i : indices) {
            idx[n++] = i;
        }
        const HResult r = field(index)->setValueByPath(value, nullptr, path,
                                                       static_cast<std::uint32_t>(std::strlen(path)), idx, 5, 1, false,
                                                       0, 0, nullptr);
        return hlib_failed(r) ? r : 0;  // success may carry the changed flag
    }
    // The result code of the read is dropped, so use this for paths known to exist.
    HVariant value(std::uint32_t index, const char* path, std::initializer_list<std::uint32_t> indices)
    {
        std::uint32_t idx[5] = {};
        std::uint32_t n = 0;
        for (std::uint32_t i : indices) {
            idx[n++] = i;
        }
        HVariant v;
        (void)field(index)->getValueByPath(&v, nullptr, nullptr, path, static_cast<std::uint32_t>(std::strlen(path)),
                                           idx, 5, false, 0);
        return v;
    }
    std::int32_t get(std::uint32_t index, const char* path, std::initializer_list<std::uint32_t> indices)
    {
        return value(index, path, indices).toInt();
    }
    std::string text(std::uint32_t index, const char* path, std::initializer_list<std::uint32_t> indices)
    {
        const HVariant v = value(index, path, indices);
        // A null text reads as empty, so a caller cannot tell the two apart.
        return v.toString() != nullptr ? v.toString() : "";
    }
    // The whole image of a field's root.
    std::vector<std::uint8_t> image(std::uint32_t index)
    {
        MMS::Field* f = field(index);
        std::uint32_t size = 0;
        // The size is asked first to make room; the export then reports what it really wrote and
        // the buffer is cut to that. Failure at either step gives an empty image.
        if (hlib_failed(f->getImageSizeByPath(&size, nullptr, nullptr, 0, true)) || size == 0) {
            return {};
        }
        std::vector<std::uint8_t> bytes(size);
        std::uint32_t written = 0;
        if (hlib_failed(f->exportImageByPath(bytes.data(), &written, size, nullptr, nullptr, 0, nullptr, 0, true,
                                             false, 0, 0, false, nullptr))) {
            return {};
        }
        bytes.resize(written);
        return bytes;
    }

    HResult loadResult = 0;

private:
    MMSFUNC::FieldCollectionForQZ m_list;
    std::unique_ptr<MMS::Field> m_fields[18];
    bool m_present[18] = {true, true, true, true, true, true, true, true, true,
                          true, true, true, true, true, true, true, true, true};
};

}  // namespace scenetest
