/*
 * Passes scene item calls on to an implementation object built by a registered maker, and holds
 * the naming rules for scene files and their undo places. The maker has to be registered before
 * create, which builds and initialises the implementation. Until create succeeds, calls that
 * return a result answer 0x80000000 and the others give an empty value, null or false. Once an
 * implementation is in place it stays for the item's life, and a further create is refused.
 */
#include "mmsf_SceneItem.h"

#include "fcache_AsideJournal.h"
#include "fsw.h"
#include "hlib_variant.h"

#include <atomic>
#include <cstring>

namespace MMSFUNC {

namespace {

constexpr HResult kSceneItemNoImpl = 0x80000000u;
// Atomic, so that one thread can register the maker while another creates items; a later
// registration affects only items created after it.
std::atomic<SceneItemImplMaker> g_mmsfSceneItemMaker{nullptr};

}  // namespace

void setSceneItemImplMaker(SceneItemImplMaker maker)
{
    g_mmsfSceneItemMaker.store(maker);
}

bool isKeptFileName(const std::string& name)
{
    // Needs at least one character before the tail and compares case exactly: "a.part" matches,
    // while ".part" and "a.PART" do not match this test.
    const auto endsWith = [&name](const char* tail) {
        const std::size_t n = std::strlen(tail);
        return name.size() > n && name.compare(name.size() - n, n, tail) == 0;
    };
    // rfind limited to position 0 is a prefix test: the stem counts only at the very start of the
    // name.
    return FILECACHE::isAsideName(name) || endsWith(".part") || endsWith(".swap") || endsWith(".saving") ||
           name.rfind(FSW_COPY_TEMPORARY_STEM, 0) == 0;
}

// Refusing separators, "." and ".." keeps a name joined to a folder inside that folder. Kept names
// are refused too, so a scene cannot take a name that marks a set-aside or temporary file.
bool isPlainSceneFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || isKeptFileName(name)) {
        return false;
    }
    for (char c : name) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would fall under the
        // control character test below; as unsigned values they are 128 or more and pass.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || c == '"' || c == '*' || c == ':' || c == '<' || c == '>' || c == '?' || c == '|' ||
            c == '/' || c == '\\') {
            return false;
        }
    }
    return true;
}

// Answers a path relative to the bank folder, with the bank's name appended because neighbouring
// banks share the same parent: kSceneUndoStore with "/d/SceneList/BankA/" gives
// "../storeUndo.BankA". An unknown kind gives an empty string, which callers have to check before
// joining it to a folder.
std::string sceneUndoFileName(std::int32_t kind, const std::string& baseDirectory)
{
    const char* base = nullptr;
    switch (kind) {
    case 0:
        base = "../temp";
        break;
    case kSceneUndoStore:
        base = "../storeUndo";
        break;
    case kSceneUndoRemove:
        base = "../removeUndo";
        break;
    case kSceneUndoCopy:
        base = "../copyUndo";
        break;
    default:
        return std::string();
    }
    std::string folder = baseDirectory;
    // Trailing slashes would leave an empty bank name after the last separator. The size check
    // keeps a lone "/", which then yields the base without a suffix.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    const std::size_t slash = folder.rfind('/');
    const std::string bank = slash == std::string::npos ? folder : folder.substr(slash + 1);
    if (bank.empty() || bank == "." || bank == "..") {
        return base;
    }
    return std::string(base) + "." + bank;
}

std::string sceneJoinPath(const std::string& baseDirectory, const std::string& name)
{
    // An empty folder must not add the slash, which would turn a relative name into a path from
    // the root.
    return baseDirectory.empty() ? name : baseDirectory + "/" + name;
}

SceneItem::~SceneItem() = default;

HResult SceneItem::create(const FieldCollection* fields, const char* baseDirectory)
{
    if (m_impl != nullptr) {
        return kSceneItemNoImpl;
    }
    const SceneItemImplMaker maker = g_mmsfSceneItemMaker.load();
    // The local pointer owns the new implementation until initialize succeeds. On failure it is
    // destroyed and m_impl stays null, so create can be tried again. A missing maker, a null
    // result and a failed initialize all give the same code.
    std::unique_ptr<ISceneItemImpl> impl(maker != nullptr ? maker() : nullptr);
    if (impl == nullptr || hlib_failed(impl->initialize(fields, baseDirectory))) {
        return kSceneItemNoImpl;
    }
    m_impl = std::move(impl);
    return 0;
}

// The call sits inside the conditional, so without an implementation nothing is called and out
// parameters keep the values they had.
#define MMSF_SCENEITEM_FORWARD(call) return m_impl != nullptr ? m_impl->call : kSceneItemNoImpl

HResult SceneItem::store(const char* fileName, const char* itemName, const char* title, const char* comment,
                         const char* owner, std::int32_t source)
{
    MMSF_SCENEITEM_FORWARD(store(fileName, itemName, title, comment, owner, source));
}

HResult SceneItem::recall(RecallSafe* recallSafe, Isolate* isolate, const DataHash* expectedId, std::int32_t source)
{
    MMSF_SCENEITEM_FORWARD(recall(recallSafe, isolate, expectedId, source));
}

HResult SceneItem::checkRecall(std::string* reason)
{
    MMSF_SCENEITEM_FORWARD(checkRecall(reason));
}

FittedValues SceneItem::valuesOutOfRange() const
{
    // Written out because the macro's fallback is a result code, which does not fit this return
    // type.
    return m_impl != nullptr ? m_impl->valuesOutOfRange() : FittedValues();
}

HResult SceneItem::open(const char* itemName, const char* fileName, bool keepData)
{
    MMSF_SCENEITEM_FORWARD(open(itemName, fileName, keepData));
}

HResult SceneItem::captureLiveData(std::vector<FieldData>& out)
{
    MMSF_SCENEITEM_FORWARD(captureLiveData(out));
}

HResult SceneItem::applyData(std::vector<FieldData>& data, Isolate* filterSource, std::int32_t source,
                             bool optionB, bool optionC)
{
    MMSF_SCENEITEM_FORWARD(applyData(data, filterSource, source, optionB, optionC));
}

std::string SceneItem::getName() const
{
    std::string out;
    if (m_impl != nullptr) {
        m_impl->getName(out);
    }
    return out;
}

std::string SceneItem::getFileName() const
{
    std::string out;
    if (m_impl != nullptr) {
        m_impl->getFileName(out);
    }
    return out;
}

const DataHash* SceneItem::getFileId() const
{
    // No copy is made: the pointer leads to the object the implementation hands out, so a caller
    // that needs the hash beyond the item's life has to copy it. Null before create has succeeded.
    return m_impl != nullptr ? &m_impl->getFileId() : nullptr;
}

HResult SceneItem::setName(const char* name)
{
    MMSF_SCENEITEM_FORWARD(setName(name));
}

HResult SceneItem::getTimeStamp(FILECACHE::DateTime& out, bool toLocal)
{
    MMSF_SCENEITEM_FORWARD(getTimeStamp(out, toLocal));
}

HResult SceneItem::getValue(const char* path, const std::uint32_t* indices, std::uint32_t count, HVariant& out,
                            std::uint32_t readTask)
{
    MMSF_SCENEITEM_FORWARD(getValue(path, indices, count, out, readTask));
}

HResult SceneItem::setValue(const char* path, const std::uint32_t* indices, std::uint32_t count,
                            const HVariant& value, std::int32_t source)
{
    MMSF_SCENEITEM_FORWARD(setValue(path, indices, count, value, source));
}

HResult SceneItem::setValueText(const char* path, const std::uint32_t* indices, std::uint32_t count, const char* text,
                                std::int32_t source)
{
    MMSF_SCENEITEM_FORWARD(setValueText(path, indices, count, text, source));
}

HResult SceneItem::getFieldData(std::uint32_t index, FieldData& out)
{
    MMSF_SCENEITEM_FORWARD(getFieldData(index, out));
}

HResult SceneItem::getInfoData(FieldData& out)
{
    MMSF_SCENEITEM_FORWARD(getInfoData(out));
}

HResult SceneItem::setInfoData(const FieldData& in)
{
    MMSF_SCENEITEM_FORWARD(setInfoData(in));
}

HResult SceneItem::save()
{
    MMSF_SCENEITEM_FORWARD(save());
}

HResult SceneItem::remove()
{
    MMSF_SCENEITEM_FORWARD(remove());
}

HResult SceneItem::moveToUndo(std::int32_t kind)
{
    MMSF_SCENEITEM_FORWARD(moveToUndo(kind));
}

HResult SceneItem::discardUndo(std::int32_t kind)
{
    MMSF_SCENEITEM_FORWARD(discardUndo(kind));
}

HResult SceneItem::restoreUndo(const std::string& fileName, std::int32_t kind)
{
    MMSF_SCENEITEM_FORWARD(restoreUndo(fileName, kind));
}

HResult SceneItem::onAddedToList()
{
    MMSF_SCENEITEM_FORWARD(onAddedToList());
}

HResult SceneItem::reload()
{
    MMSF_SCENEITEM_FORWARD(reload());
}

HResult SceneItem::releaseData()
{
    MMSF_SCENEITEM_FORWARD(releaseData());
}

#undef MMSF_SCENEITEM_FORWARD

bool SceneItem::isModified(bool reset)
{
    // The && stops before a null pointer is used, here and in the queries below. False is
    // therefore also the answer of an item without an implementation, for isProtected as well.
    return m_impl != nullptr && m_impl->isModified(reset);
}

bool SceneItem::isValid() const
{
    return m_impl != nullptr && m_impl->isValid();
}

bool SceneItem::isProtected()
{
    return m_impl != nullptr && m_impl->isProtected();
}

bool SceneItem::hasData() const
{
    return m_impl != nullptr && m_impl->hasData();
}

}  // namespace MMSFUNC
