/*
 * Answers the requests made on one model address. Each is first checked against the handle's
 * status. It then goes to the model behind m_core, or, for value reads and writes, to an element
 * found once in an MMS field when locateThrough has set one. Change notices take the opposite way,
 * from the model through notify to the observers. release, detach and the model's own notices all
 * finish in endIfUnused, which deletes the handle once nothing needs it, and the destructor then
 * tells a model still attached to forget the pointer.
 */
#include "Private_ModelData.h"

#include "ModelFrameworkResult.h"
#include "WritePermission.h"

#include "mms_Field.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ModelFramework {

namespace {

// -1: not read from the environment yet.
int g_mfHandleChecks = -1;
std::uint32_t g_mfHandleFindings = 0;

// Counts and prints one finding. The stream is flushed because release aborts right after its
// finding, and abort need not write out buffered text.
void mfHandleFinding(const char* what, const std::string& address)
{
    ++g_mfHandleFindings;
    std::fprintf(stderr, "ModelFramework check: %s: %s\n", what, address.c_str());
    std::fflush(stderr);
}

// Reads a handle's current value for the user-level gate.
class HandleValueReader : public ICurrentValueReader {
public:
    explicit HandleValueReader(IModelData* handle) : m_handle(handle) {}
    // Reads with clear off, so that the gate's look at the old value clears nothing. A located
    // handle answers this from its located element.
    HVariant readCurrentValue() override { return m_handle->getValue(false, nullptr, nullptr); }

private:
    IModelData* m_handle;
};

}  // namespace

bool handleChecksEnabled()
{
    // The environment is asked at the first call only, and not at all if setHandleChecks ran
    // before. Unset, empty and "0" mean off; any other text, even "00", means on.
    if (g_mfHandleChecks < 0) {
        const char* text = std::getenv("ZV_MODEL_CHECKS");
        g_mfHandleChecks = text != nullptr && text[0] != '\0' && std::strcmp(text, "0") != 0 ? 1 : 0;
    }
    return g_mfHandleChecks == 1;
}

void setHandleChecks(bool on)
{
    g_mfHandleChecks = on ? 1 : 0;
}

std::uint32_t handleCheckFindings()
{
    return g_mfHandleFindings;
}

Private_ModelData::Private_ModelData(IPrivate_ModelDataInterface* core, int status, const char* addressText,
                                     const std::uint32_t* indexAddress, std::uint32_t wordCount)
    : m_status(status),
      m_address(addressText != nullptr ? addressText : ""),
      m_core(core),
      m_indexAddress(indexAddress, indexAddress + wordCount),
      m_observers(4, ObserverEntry{nullptr, false})
{
    // The access name is the root name of an absolute address text: the
    // characters after the leading character up to the next "/".
    if (m_address.size() > 1) {
        // The search starts at 1 to pass over the leading character: in "/Setup/Speed" it finds 6,
        // and substr(1, 5) gives "Setup". Without a second "/" the access name stays empty.
        const std::size_t slash = m_address.find('/', 1);
        if (slash != std::string::npos) {
            m_accessName = m_address.substr(1, slash - 1);
        }
    }
}

Private_ModelData::~Private_ModelData()
{
    if (m_core != nullptr) {
        IPrivate_ModelDataInterface* core = m_core;
        // Cleared before the call, so that a request reaching the handle while the model drops it
        // is answered as detached.
        m_core = nullptr;
        (void)core->releaseModelData(m_indexAddress.data(), static_cast<std::uint32_t>(m_indexAddress.size()),
                                     this);
    }
}

// The missing model is tested first, so a detached handle answers MF_E_NO_SOURCE whatever it stood
// for. Read-only handles pass, since they can still be read.
HResult Private_ModelData::readCheck() const
{
    if (m_core == nullptr) {
        return MF_E_NO_SOURCE;
    }
    if (m_status == MF_STATUS_NODE) {
        return MF_E_WRONG_KIND;
    }
    return MF_OK;
}

bool Private_ModelData::isWritable(unsigned writer)
{
    const std::uint32_t words = static_cast<std::uint32_t>(m_indexAddress.size());
    if (words < 1) {
        return isWritePermitted(m_accessName.c_str(), nullptr, nullptr, 0, writer);
    }
    // The address holds the level count, then depth ids, then depth indices. With 7 words and a
    // first word of 2, depth is 3, the ids start at word 1, the indices at word 4, and two of each
    // are used. The count is capped at depth so that neither part is read past its end.
    const std::uint32_t depth = (words - 1) / 2;
    const std::uint32_t levels = m_indexAddress[0] <= depth ? m_indexAddress[0] : depth;
    return isWritePermitted(m_accessName.c_str(), m_indexAddress.data() + 1, m_indexAddress.data() + 1 + depth,
                            levels, writer);
}

int Private_ModelData::getType(HResult* err)
{
    const HResult check = readCheck();
    if (hlib_failed(check)) {
        setError(err, check);
        return 0;
    }
    return m_core->getType(m_indexAddress.data(), static_cast<std::uint32_t>(m_indexAddress.size()), err);
}

// The text stays readable after a detach; only the code then says MF_E_NO_SOURCE. The pointer
// belongs to the handle and ends with it.
const char* Private_ModelData::getAddress(HResult* err)
{
    setError(err, m_core == nullptr ? MF_E_NO_SOURCE : MF_OK);
    return m_address.c_str();
}

unsigned Private_ModelData::getAddressSize(HResult* err)
{
    setError(err, m_core == nullptr ? MF_E_NO_SOURCE : MF_OK);
    // Counts the closing zero too: "/Setup" gives 7.
    return static_cast<unsigned>(m_address.size() + 1);
}

// Collects the number after each ":" of the address text, so "/Mixing/Tank:3/Level:12" appends 3
// and 12. The caller's vector is not emptied first, and a ":" with no digit after it appends 0.
HResult Private_ModelData::getIndices(std::vector<unsigned>& indices)
{
    const std::size_t size = m_address.size();
    for (std::size_t i = 0; i < size; ++i) {
        if (m_address[i] != ':') {
            continue;
        }
        unsigned value = 0;
        std::size_t j = i + 1;
        for (; j < size && m_address[j] != '/' && std::isdigit(static_cast<unsigned char>(m_address[j])); ++j) {
            value = value * 10u + static_cast<unsigned>(m_address[j] - '0');
        }
        indices.push_back(value);
        // j stands on the character that ended the number. Stepping back one lets the loop's own
        // increment land on it, so a ":" directly after a number is not missed.
        i = j - 1;
    }
    return MF_OK;
}

HResult Private_ModelData::setValue(const HVariant& value, unsigned writer)
{
    if (m_core == nullptr) {
        return MF_E_NO_SOURCE;
    }
    // A read-only handle refuses here, before the user level is looked at and before either write
    // path is chosen.
    if (m_status == MF_STATUS_READ_ONLY) {
        return MF_E_DENIED;
    }
    if (m_status == MF_STATUS_NODE) {
        return MF_E_WRONG_KIND;
    }
    if (m_locatingField != nullptr) {
        return setLocatedValue(value, writer);
    }
    // The model checks the user level of every write it makes (one gate for
    // all write paths), so the handle forwards as it is.
    return m_core->setValue(m_indexAddress.data(), static_cast<std::uint32_t>(m_indexAddress.size()), value,
                            writer);
}

HVariant Private_ModelData::getValue(bool clear, unsigned char* writerOut, HResult* err)
{
    const HResult check = readCheck();
    if (hlib_failed(check)) {
        setError(err, check);
        return HVariant();
    }
    if (m_locatingField != nullptr) {
        return getLocatedValue(clear, writerOut, err);
    }
    return m_core->getValue(m_indexAddress.data(), static_cast<std::uint32_t>(m_indexAddress.size()), clear,
                            writerOut, err);
}

void Private_ModelData::locateThrough(MMS::Field* field, const char* rootName)
{
    // An odd word count is the level count plus equal numbers of ids and indices; it also proves
    // that word 0 exists before it is read. An address that fails a test keeps both pointers null,
    // and its values go through the model instead.
    const bool usable = field != nullptr && rootName != nullptr && m_status == MF_STATUS_PARAMETER &&
                        m_indexAddress.size() % 2 == 1 && m_indexAddress[0] >= 1 && m_indexAddress.size() <= 2 * MMS::MAX_LEVELS + 1;
    m_locatingField = usable ? field : nullptr;
    m_locatingRoot = usable ? rootName : nullptr;
    // Drops an element found earlier, which may belong to another field or root.
    m_located = MMS::ElementHandle();
}

HResult Private_ModelData::locate()
{
    // The search by ids is skipped while the element is still resolved; this is what the located
    // path saves on repeated use.
    if (m_located.isResolved()) {
        return MF_OK;
    }
    const std::uint32_t depth = static_cast<std::uint32_t>(m_indexAddress.size() - 1) / 2;
    const std::uint32_t levels = m_indexAddress[0] <= depth ? m_indexAddress[0] : depth;
    return m_locatingField->resolveElement(&m_located, m_locatingRoot, m_indexAddress.data() + 1,
                                           m_indexAddress.data() + 1 + depth, levels);
}

// As ModelCore::setValue: the user-level gate first, then the write; a
// refusal of the field answers 0x80000002.
HResult Private_ModelData::setLocatedValue(const HVariant& value, unsigned writer)
{
    const std::uint32_t depth = static_cast<std::uint32_t>(m_indexAddress.size() - 1) / 2;
    const std::uint32_t levels = m_indexAddress[0] <= depth ? m_indexAddress[0] : depth;
    const std::uint32_t* ids = m_indexAddress.data() + 1;
    const std::uint32_t* indices = ids + depth;
    HandleValueReader reader(this);
    // The gate runs before the element is looked for, and its refusal goes back unchanged.
    // Failures of the search or of the field are all turned into one code further down.
    const HResult permitted = checkWrite(m_locatingRoot, ids, indices, levels, writer, value, reader);
    if (hlib_failed(permitted)) {
        return permitted;
    }
    HResult r = locate();
    if (hlib_succeeded(r)) {
        r = m_locatingField->setValueAt(&m_located, value, static_cast<std::uint8_t>(writer), true, 0, 0, nullptr);
    }
    return hlib_failed(r) ? MF_E_REFUSED_BY_FIELD : r;
}

// As ModelCore::getValue, from the located element.
HVariant Private_ModelData::getLocatedValue(bool clear, unsigned char* writerOut, HResult* err)
{
    HVariant out;
    std::uint8_t writer = 0;
    HResult r = locate();
    if (hlib_succeeded(r)) {
        r = m_locatingField->getValueAt(&m_located, &out, &writer, clear, 0);
    }
    // One object returned on every path, so that it is not copied.
    if (hlib_failed(r)) {
        // Discards whatever the field may have put there before it failed. The caller's writer
        // byte is left untouched on this path.
        out = HVariant();
        setError(err, MF_E_REFUSED_BY_FIELD);
        return out;
    }
    if (writerOut != nullptr) {
        *writerOut = writer;
    }
    setError(err, MF_OK);
    return out;
}

// Builds one attribute getter: readCheck first, then the model's method of the same name.
// Attributes go through the model by index address even when the handle's values use a located
// element. "empty" is the answer for a detached or collection handle.
#define MF_HANDLE_ATTRIBUTE(Type, name, empty)                                                                  \
    Type Private_ModelData::name(HResult* err)                                                                  \
    {                                                                                                           \
        const HResult check = readCheck();                                                                      \
        if (hlib_failed(check)) {                                                                               \
            setError(err, check);                                                                               \
            return empty;                                                                                       \
        }                                                                                                       \
        return m_core->name(m_indexAddress.data(), static_cast<std::uint32_t>(m_indexAddress.size()), err);    \
    }

MF_HANDLE_ATTRIBUTE(HVariant, getDefault, HVariant())
MF_HANDLE_ATTRIBUTE(HVariant, getNominal, HVariant())
MF_HANDLE_ATTRIBUTE(HVariant, getMinimum, HVariant())
MF_HANDLE_ATTRIBUTE(HVariant, getMaximum, HVariant())
MF_HANDLE_ATTRIBUTE(int, getScaling, 0)
MF_HANDLE_ATTRIBUTE(HVariant, getStep, HVariant())
MF_HANDLE_ATTRIBUTE(int, getKind, 0)

#undef MF_HANDLE_ATTRIBUTE

HResult Private_ModelData::addObserver(IModelDataObserver* observer)
{
    // An observer already entered is answered with 1 and not entered again, so one removeObserver
    // is enough to withdraw it.
    for (const ObserverEntry& entry : m_observers) {
        if (entry.observer == observer) {
            return 1;
        }
    }
    for (ObserverEntry& entry : m_observers) {
        if (entry.observer == nullptr) {
            entry = ObserverEntry{observer, false};
            return MF_OK;
        }
    }
    // No entry is free, so the list doubles, from 4 to 8 at first, and the newcomer takes the
    // first new place. It starts unarmed, which keeps it out of a notify pass already running.
    const std::size_t first = m_observers.size();
    m_observers.resize(first * 2, ObserverEntry{nullptr, false});
    m_observers[first] = ObserverEntry{observer, false};
    return MF_OK;
}

HResult Private_ModelData::removeObserver(IModelDataObserver* observer)
{
    for (ObserverEntry& entry : m_observers) {
        if (entry.observer == observer) {
            // The entry is emptied, not erased, so the positions a running notify pass counts on
            // do not shift, and the removed observer is skipped there.
            entry = ObserverEntry{nullptr, false};
        }
    }
    return MF_OK;
}

bool Private_ModelData::hasObservers() const
{
    for (const ObserverEntry& entry : m_observers) {
        if (entry.observer != nullptr) {
            return true;
        }
    }
    return false;
}

HResult Private_ModelData::release()
{
    if (m_holders == 0) {
        // Nobody holds the handle: the caller gives back what it does not
        // own. Nothing changes.
        if (handleChecksEnabled()) {
            mfHandleFinding("release without a holder", m_address);
            std::abort();
        }
        return MF_E_DENIED;
    }
    // The next call may delete this handle, so nothing after it may touch a member, and the caller
    // must not use the pointer again.
    --m_holders;
    (void)endIfUnused();
    return MF_OK;
}

bool Private_ModelData::endIfUnused()
{
    // Deleting during a notify pass would destroy the list that the pass is walking, so the end is
    // put off until a later call.
    if (m_notifying || m_holders > 0 || hasObservers()) {
        return false;
    }
    delete this;
    return true;
}

void Private_ModelData::notify(unsigned reason)
{
    m_notifying = true;
    // Arming the present observers first fixes who is told in this pass. An entry filled during
    // the pass is unarmed and is passed over.
    for (ObserverEntry& entry : m_observers) {
        entry.armed = entry.observer != nullptr;
    }
    // Index loop: an observer may add observers (the list may grow).
    for (std::size_t i = 0; i < m_observers.size(); ++i) {
        if (m_observers[i].observer == nullptr || !m_observers[i].armed) {
            continue;
        }
        // Disarmed before the call. The entry is looked up by index each time, because the
        // observer may make the list move in memory.
        m_observers[i].armed = false;
        (void)m_observers[i].observer->onChangeModelData(this, reason);
    }
    m_notifying = false;
}

void Private_ModelData::detach()
{
    m_status = MF_STATUS_DETACHED;
    // Status and model are cleared before the observers are told, so their requests from inside
    // the notice are answered as detached. It also keeps the destructor from calling back into a
    // model that is going away.
    m_core = nullptr;
    locateThrough(nullptr, nullptr);
    notify(MF_REASON_DETACHED);
    // Checked after the notice, so a holder that releases in answer to it is not reported.
    if (m_holders > 0 && handleChecksEnabled()) {
        mfHandleFinding("held when its model goes", m_address);
    }
    (void)endIfUnused();
}

}  // namespace ModelFramework
