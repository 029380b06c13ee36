#include "SceneItemCacheList.h"

#include "Main/ZorvanShortNameTables.h"

#include "ZorvanSceneListFacade.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"
#include "mmsf_SceneList.h"

#include <QString>

#include <cstdio>
#include <cstring>

namespace ZORVAN {

namespace {

constexpr HResult kSiclFail = 0x80000000u;
constexpr std::uint32_t kSiclSceneInfoField = 12;
constexpr std::uint32_t kSiclConsoleStatusField = 17;

// True for a null text or bytes that are well-formed UTF-8.
bool siclIsUtf8(const char* text)
{
    if (text == nullptr) {
        return true;
    }
    const QByteArray bytes(text);
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

QByteArray siclLabelBytes(const HVariant& label)
{
    const char* text = label.toString();
    return text != nullptr ? QByteArray(text) : QByteArray();
}

// Writes every fade-table element from the working parameters into the
// scene of handle (an edit must be open); results are not checked.
void siclWriteFadeIntoItem(MMSFUNC::ISceneList& list, const MMSFUNC::ListItemHandle& handle)
{
    MMSFUNC::FieldCollectionForQZ fields;
    const SceneFadeRow* rows = sceneFadeTable();
    for (std::uint32_t r = 0; r < kSceneFadeRowCount; ++r) {
        MMSFUNC::MMSAddress working(&fields, kSiclConsoleStatusField, "ConsoleStatus", rows[r].guiPath);
        const auto level = static_cast<std::uint32_t>(rows[r].indexLevel) + 2;
        for (std::int32_t j = 0; j < rows[r].count; ++j) {
            HVariant value;
            if (hlib_failed(working.setIndex(level, j)) || hlib_failed(working.getValue(&value)) ||
                !value.isValid()) {
                continue;
            }
            const std::int64_t scaled = static_cast<std::int64_t>(value.toInt()) / rows[r].scale;
            const std::uint32_t indices[2] = {0, static_cast<std::uint32_t>(j)};
            (void)list.setValue(handle, rows[r].scenePath, indices, 2, HVariant(static_cast<std::int32_t>(scaled)),
                                0);
        }
    }
}

}  // namespace

void registerSceneMetaTypes()
{
    static const bool registered = [] {
        (void)qRegisterMetaType<SceneItemCacheList::Bank>("ZORVAN::SceneItemCacheList::Bank");
        (void)qRegisterMetaType<MMSFUNC::ListItemHandle>("MMSFUNC::ListItemHandle");
        return true;
    }();
    (void)registered;
}

std::int32_t SceneItemCacheList::bankOfArgument(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<Bank>()) {
        return value.value<Bank>();
    }
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok ? n : 0;
}

MMSFUNC::ListItemHandle SceneItemCacheList::handleOfArgument(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<MMSFUNC::ListItemHandle>()) {
        return value.value<MMSFUNC::ListItemHandle>();
    }
    return MMSFUNC::ListItemHandle();
}

MMSFUNC::ISceneList* SceneItemCacheList::listOfBank(std::int32_t bank)
{
    ZorvanSceneListFacade facade;
    return facade.getSceneList(bank == BankA ? 0u : 1u);
}

HResult SceneItemCacheList::recall(std::int32_t bank, const MMSFUNC::ListItemHandle& handle)
{
    MMSFUNC::ISceneList* list = listOfBank(bank);
    if (list == nullptr || !handle.isValid()) {
        return kSiclFail;
    }
    return hlib_failed(list->recall(handle, 0, 0, 0)) ? kSiclFail : 0;
}

HResult SceneItemCacheList::store(std::int32_t bank, const char* number, const char* title, const char* comment)
{
    MMSFUNC::ISceneList* list = listOfBank(bank);
    if (number == nullptr || title == nullptr || list == nullptr || !siclIsUtf8(title) || !siclIsUtf8(comment)) {
        return kSiclFail;
    }
    const HResult saved = saveFadeSettings();
    const HResult stored = list->store(number, title, comment != nullptr ? comment : "", "", 0, 0, 0, 0);
    return (saved | stored) & kSiclFail;
}

HResult SceneItemCacheList::clear(std::int32_t bank, const MMSFUNC::ListItemHandle& handle)
{
    MMSFUNC::ISceneList* list = listOfBank(bank);
    if (list == nullptr || !handle.isValid()) {
        return kSiclFail;
    }
    return list->remove(handle) & kSiclFail;
}

namespace {

HResult siclSetTexts(std::int32_t bank, const MMSFUNC::ListItemHandle& handle, const char* title,
                     const char* comment, bool withFade)
{
    MMSFUNC::ISceneList* list = SceneItemCacheList::listOfBank(bank);
    if (!handle.isValid() || title == nullptr || list == nullptr || !siclIsUtf8(title) || !siclIsUtf8(comment)) {
        return kSiclFail;
    }
    if (hlib_failed(list->beginEdit(handle))) {
        return kSiclFail;
    }
    HResult failed = list->setValueText(handle, "Info/Title", nullptr, 0, title, 0);
    if (!hlib_failed(failed)) {
        failed = list->setValueText(handle, "Info/Comment", nullptr, 0, comment != nullptr ? comment : "", 0);
    }
    if (withFade && !hlib_failed(failed)) {
        siclWriteFadeIntoItem(*list, handle);
    }
    const HResult ended = list->endEdit(handle);
    return hlib_failed(failed) ? failed : ended;
}

}  // namespace

HResult SceneItemCacheList::setTitleAndComment(std::int32_t bank, const MMSFUNC::ListItemHandle& handle,
                                               const char* title, const char* comment)
{
    return siclSetTexts(bank, handle, title, comment, false);
}

HResult SceneItemCacheList::setTitleCommentAndFade(std::int32_t bank, const MMSFUNC::ListItemHandle& handle,
                                                   const char* title, const char* comment)
{
    return siclSetTexts(bank, handle, title, comment, true);
}

HResult SceneItemCacheList::getTitleAndComment(const HVariant& label, HVariant& title, HVariant& comment)
{
    title = HVariant("", 1);
    comment = HVariant("", 1);
    MMSFUNC::ISceneList* list = sceneListForLabel(label);
    const MMSFUNC::ListItemHandle handle = findHandleByLabel(label);
    if (list == nullptr || !handle.isValid()) {
        return kSiclFail;
    }
    const HResult a = list->getValue(handle, "Info/Title", nullptr, 0, title, 0);
    const HResult b = list->getValue(handle, "Info/Comment", nullptr, 0, comment, 0);
    return (a | b) & kSiclFail;
}

HResult SceneItemCacheList::loadFadeSettings(MMSFUNC::ISceneList* list, const MMSFUNC::ListItemHandle& handle)
{
    if (list == nullptr || !handle.isValid()) {
        return kSiclFail;
    }
    MMSFUNC::FieldCollectionForQZ fields;
    const SceneFadeRow* rows = sceneFadeTable();
    for (std::uint32_t r = 0; r < kSceneFadeRowCount; ++r) {
        MMSFUNC::MMSAddress working(&fields, kSiclConsoleStatusField, "ConsoleStatus", rows[r].guiPath);
        const auto level = static_cast<std::uint32_t>(rows[r].indexLevel) + 2;
        for (std::int32_t j = 0; j < rows[r].count; ++j) {
            const std::uint32_t indices[2] = {0, static_cast<std::uint32_t>(j)};
            HVariant stored;
            if (hlib_failed(list->getValue(handle, rows[r].itemPath, indices, 2, stored, 0)) || !stored.isValid() ||
                hlib_failed(working.setIndex(level, j))) {
                continue;
            }
            const std::int64_t scaled = static_cast<std::int64_t>(stored.toInt()) * rows[r].scale;
            (void)working.setValue(HVariant(static_cast<std::uint32_t>(scaled < 0 ? 0 : scaled)));
        }
    }
    return 0;
}

HResult SceneItemCacheList::saveFadeSettings()
{
    MMSFUNC::FieldCollectionForQZ fields;
    const SceneFadeRow* rows = sceneFadeTable();
    for (std::uint32_t r = 0; r < kSceneFadeRowCount; ++r) {
        MMSFUNC::MMSAddress working(&fields, kSiclConsoleStatusField, "ConsoleStatus", rows[r].guiPath);
        MMSFUNC::MMSAddress scene(&fields, kSiclSceneInfoField, "SceneInfo", rows[r].scenePath);
        const auto level = static_cast<std::uint32_t>(rows[r].indexLevel);
        for (std::int32_t j = 0; j < rows[r].count; ++j) {
            HVariant value;
            if (hlib_failed(working.setIndex(level + 2, j)) || hlib_failed(working.getValue(&value)) ||
                !value.isValid() || hlib_failed(scene.setIndex(level, j))) {
                continue;
            }
            const std::int64_t scaled = static_cast<std::int64_t>(value.toInt()) / rows[r].scale;
            (void)scene.setValue(HVariant(static_cast<std::int32_t>(scaled)));
        }
    }
    return 0;
}

MMSFUNC::ListItemHandle SceneItemCacheList::findHandleByLabel(const HVariant& label)
{
    MMSFUNC::ListItemHandle handle;
    MMSFUNC::ISceneList* list = sceneListForLabel(label);
    const QByteArray text = siclLabelBytes(label);
    if (list != nullptr && !text.isEmpty()) {
        (void)list->findItem(&handle, text.constData());
    }
    return handle;
}

MMSFUNC::ISceneList* SceneItemCacheList::sceneListForLabel(const HVariant& label)
{
    const QByteArray text = siclLabelBytes(label);
    if (text.isEmpty()) {
        return nullptr;
    }
    switch (text.at(0)) {
    case 'A':
    case 'a':
        return listOfBank(BankA);
    case 'B':
    case 'b':
        return listOfBank(BankB);
    default:
        return nullptr;
    }
}

HVariant SceneItemCacheList::sceneLabel(std::int32_t bank, std::int32_t number)
{
    char text[16];
    (void)std::snprintf(text, sizeof text, bank == BankB ? "B%02d" : "A%02d", number);
    return HVariant(text, static_cast<int>(std::strlen(text)) + 1);
}

QByteArray SceneItemCacheList::formatFadeTime(double value, int precision)
{
    char text[64];
    (void)std::snprintf(text, sizeof text, "%.*fs", precision < 0 ? 0 : (precision > 9 ? 9 : precision), value);
    return QByteArray(text);
}

}  // namespace ZORVAN
