/*
 * Puts a thin layer between a caller and a memory field. Operations go through FacadeForwarder to
 * m_field with their arguments unchanged, and a null m_field turns into an error code or a null
 * pointer before it can be dereferenced. ReadwriteFacade adds two things on top: it ties a task at
 * the field to its client id, and it lets an interceptor answer single-value, minimum and maximum
 * calls before the forwarder runs. The ByPath variants of those calls first turn the path into
 * ids, because the interceptor takes ids and no path. The field must outlive the facade, since the
 * destructor may still remove the task from it.
 */
#include "devctrl_Facade.h"

#include <cstring>

namespace DeviceControl {

// Body of a forwarding method. The argument is a whole call, so its commas sit inside parentheses
// and the preprocessor sees one argument: DEVCTRL_FWD(addTask(mask, key, ringCount, markAll))
// returns m_field->addTask(mask, key, ringCount, markAll). Both paths return, so a statement
// placed after the macro in a method would not run. It fits methods that return an HResult; the
// two pointer getters below therefore spell out their own null check.
#define DEVCTRL_FWD(call)                                                                                          \
    do {                                                                                                           \
        if (m_field == nullptr) {                                                                                  \
            return DEVCTRL_E_NOTOPEN;                                                                              \
        }                                                                                                          \
        return m_field->call;                                                                                      \
    } while (false)

// A pointer result has no room for an error code, so a missing field shows up as nullptr and the
// caller has to test for it.
MMS::IEventFlagTrigger* FacadeForwarder::getEventTrigger() const
{
    return m_field != nullptr ? m_field->getEventTrigger() : nullptr;
}

// Hands out the field's own mutex. The facade has none, so null means that there is no field or
// that the field itself returned null.
MMS::IMutex* FacadeForwarder::getMutex() const
{
    return m_field != nullptr ? m_field->getMutex() : nullptr;
}

// The field writes state and its result code comes back untouched. With no field, state keeps
// whatever the caller put there.
HResult FacadeForwarder::getState(std::uint8_t* state) { DEVCTRL_FWD(getState(state)); }
HResult FacadeForwarder::stop() { DEVCTRL_FWD(stop()); }
HResult FacadeForwarder::finishDefinition(bool writeDefaults) { DEVCTRL_FWD(finishDefinition(writeDefaults)); }
HResult FacadeForwarder::start(bool writeDefaults) { DEVCTRL_FWD(start(writeDefaults)); }
// The three numbers share one type, so swapping two of them here would compile and hand the field
// the wrong values. Keep the order collections, parameters, stringSize.
HResult FacadeForwarder::defineRoot(const char* rootName, const char* functionName, std::uint32_t collections,
                                    std::uint32_t parameters, std::uint32_t stringSize)
{
    DEVCTRL_FWD(defineRoot(rootName, functionName, collections, parameters, stringSize));
}
HResult FacadeForwarder::attachRoot(const char* rootName, const MMS::RootMemoryInfo* info)
{
    DEVCTRL_FWD(attachRoot(rootName, info));
}
// info is handed over as a pointer and not read in this layer, so a null info is for the field to
// judge, as in attachRoot.
HResult FacadeForwarder::adoptRoot(const char* rootName, const MMS::RootMemoryInfo* info, std::uint32_t adoptFlags)
{
    DEVCTRL_FWD(adoptRoot(rootName, info, adoptFlags));
}
HResult FacadeForwarder::deleteRoot(const char* rootName) { DEVCTRL_FWD(deleteRoot(rootName)); }
// Uses the caller's key, not the facade's client id, and does not touch the subscription flag. A
// task added under another key is not removed by the ReadwriteFacade destructor; whoever added it
// has to call removeTask with that key.
HResult FacadeForwarder::addTask(std::uint32_t mask, std::uint32_t key, std::uint32_t ringCount, bool markAll)
{
    DEVCTRL_FWD(addTask(mask, key, ringCount, markAll));
}
HResult FacadeForwarder::removeTask(std::uint32_t key) { DEVCTRL_FWD(removeTask(key)); }
// Forwarded like the rest in spite of its name. Whether the call is refused is up to the field.
HResult FacadeForwarder::unsupportedA(const char* rootName, const std::uint32_t* ids, std::uint32_t count)
{
    DEVCTRL_FWD(unsupportedA(rootName, ids, count));
}
HResult FacadeForwarder::unsupportedAByPath(const char* rootName, const char* path, std::uint32_t pathLen)
{
    DEVCTRL_FWD(unsupportedAByPath(rootName, path, pathLen));
}
HResult FacadeForwarder::unsupportedB(const char* rootName, const std::uint32_t* ids, std::uint32_t count)
{
    DEVCTRL_FWD(unsupportedB(rootName, ids, count));
}
HResult FacadeForwarder::unsupportedBByPath(const char* rootName, const char* path, std::uint32_t pathLen)
{
    DEVCTRL_FWD(unsupportedBByPath(rootName, path, pathLen));
}
// Both root names refer to this one field, which is why ReadonlyFacade overrides the method: the
// target root would be written.
HResult FacadeForwarder::copyRoot(const char* sourceRoot, const char* targetRoot, std::uint32_t copyFlags,
                                  std::uint32_t originKey)
{
    DEVCTRL_FWD(copyRoot(sourceRoot, targetRoot, copyFlags, originKey));
}
// The null check in the macro covers the source field. target is passed on as given, so a null
// target is left to the field.
HResult FacadeForwarder::copyRootToField(const char* sourceRoot, MMS::IField* target, const char* targetRoot,
                                         std::uint32_t copyFlags, std::uint32_t originKey)
{
    DEVCTRL_FWD(copyRootToField(sourceRoot, target, targetRoot, copyFlags, originKey));
}
HResult FacadeForwarder::advanceDirtyWrite(std::uint32_t key) { DEVCTRL_FWD(advanceDirtyWrite(key)); }
HResult FacadeForwarder::advanceDirtyRead(std::uint32_t key) { DEVCTRL_FWD(advanceDirtyRead(key)); }
// The id form takes one count for ids and indices, while the path form below needs pathLen and
// indexCount, since the length of a path does not tell how many indices come with it.
HResult FacadeForwarder::importImage(const void* image, std::uint32_t size, const void* filter,
                                     std::uint32_t filterSize, const char* rootName, const std::uint32_t* ids,
                                     const std::uint32_t* indices, std::uint32_t count, std::uint8_t writer,
                                     bool includeOrigin, std::uint32_t flags, std::uint32_t originKey)
{
    DEVCTRL_FWD(importImage(image, size, filter, filterSize, rootName, ids, indices, count, writer, includeOrigin,
                            flags, originKey));
}
HResult FacadeForwarder::importImageByPath(const void* image, std::uint32_t size, const void* filter,
                                           std::uint32_t filterSize, const char* rootName, const char* path,
                                           std::uint32_t pathLen, const std::uint32_t* indices,
                                           std::uint32_t indexCount, std::uint8_t writer, bool includeOrigin,
                                           std::uint32_t flags, std::uint32_t originKey)
{
    DEVCTRL_FWD(importImageByPath(image, size, filter, filterSize, rootName, path, pathLen, indices, indexCount,
                                  writer, includeOrigin, flags, originKey));
}
// image is not const here, unlike in importImage, so the field may change the caller's buffer
// during the call. A caller that needs its bytes afterwards should use the const form.
HResult FacadeForwarder::importImageInPlace(void* image, std::uint32_t size, const void* filter,
                                            std::uint32_t filterSize, const char* rootName, const std::uint32_t* ids,
                                            const std::uint32_t* indices, std::uint32_t count, std::uint8_t writer,
                                            bool includeOrigin, std::uint32_t flags, std::uint32_t originKey)
{
    DEVCTRL_FWD(importImageInPlace(image, size, filter, filterSize, rootName, ids, indices, count, writer,
                                   includeOrigin, flags, originKey));
}
HResult FacadeForwarder::importImageInPlaceByPath(void* image, std::uint32_t size, const void* filter,
                                                  std::uint32_t filterSize, const char* rootName, const char* path,
                                                  std::uint32_t pathLen, const std::uint32_t* indices,
                                                  std::uint32_t indexCount, std::uint8_t writer, bool includeOrigin,
                                                  std::uint32_t flags, std::uint32_t originKey)
{
    DEVCTRL_FWD(importImageInPlaceByPath(image, size, filter, filterSize, rootName, path, pathLen, indices,
                                         indexCount, writer, includeOrigin, flags, originKey));
}
// Of the two whole-field imports this one takes a const image; importFieldImage below takes a
// writable one.
HResult FacadeForwarder::importFieldImageCopy(const void* image, std::uint32_t length, const void* filterImage,
                                              std::uint32_t filterLength, std::uint8_t writer, bool includeOrigin,
                                              std::uint32_t flags, std::uint32_t originKey, std::uint32_t reserved)
{
    DEVCTRL_FWD(importFieldImageCopy(image, length, filterImage, filterLength, writer, includeOrigin, flags,
                                     originKey, reserved));
}
HResult FacadeForwarder::importFieldImage(void* image, std::uint32_t length, const void* filterImage,
                                          std::uint32_t filterLength, std::uint8_t writer, bool includeOrigin,
                                          std::uint32_t flags, std::uint32_t originKey, std::uint32_t reserved)
{
    DEVCTRL_FWD(importFieldImage(image, length, filterImage, filterLength, writer, includeOrigin, flags, originKey,
                                 reserved));
}
// ReadwriteFacade::setValue falls back to this method. Keep it free of interceptor logic, because
// the fallback counts on reaching the field directly.
HResult FacadeForwarder::setValue(const HVariant& value, const char* rootName, const std::uint32_t* ids,
                                  const std::uint32_t* indices, std::uint32_t count, std::uint8_t writer,
                                  bool includeOrigin, std::uint32_t adjustFlags, std::uint32_t originKey,
                                  MMS::ISetChecker* checker)
{
    DEVCTRL_FWD(setValue(value, rootName, ids, indices, count, writer, includeOrigin, adjustFlags, originKey, checker));
}
HResult FacadeForwarder::setValueByPath(const HVariant& value, const char* rootName, const char* path,
                                        std::uint32_t pathLen, const std::uint32_t* indices, std::uint32_t indexCount,
                                        std::uint8_t writer, bool includeOrigin, std::uint32_t adjustFlags,
                                        std::uint32_t originKey, MMS::ISetChecker* checker)
{
    DEVCTRL_FWD(setValueByPath(value, rootName, path, pathLen, indices, indexCount, writer, includeOrigin,
                               adjustFlags, originKey, checker));
}
// ReadwriteFacade overrides neither this method nor its ByPath form, so array writes reach the
// field without being offered to an interceptor.
HResult FacadeForwarder::setValues(const HVariantArray& values, const char* rootName, const std::uint32_t* ids,
                                   const std::uint32_t* lower, const std::uint32_t* upper, std::uint32_t count,
                                   std::uint8_t writer, bool fill, bool includeOrigin, std::uint32_t adjustFlags,
                                   std::uint32_t originKey, MMS::ISetChecker* checker)
{
    DEVCTRL_FWD(setValues(values, rootName, ids, lower, upper, count, writer, fill, includeOrigin, adjustFlags,
                          originKey, checker));
}
HResult FacadeForwarder::setValuesByPath(const HVariantArray& values, const char* rootName, const char* path,
                                         std::uint32_t pathLen, const std::uint32_t* lower,
                                         const std::uint32_t* upper, std::uint32_t indexCount, std::uint8_t writer,
                                         bool fill, bool includeOrigin, std::uint32_t adjustFlags,
                                         std::uint32_t originKey, MMS::ISetChecker* checker)
{
    DEVCTRL_FWD(setValuesByPath(values, rootName, path, pathLen, lower, upper, indexCount, writer, fill,
                                includeOrigin, adjustFlags, originKey, checker));
}
HResult FacadeForwarder::resetToDefaults(const char* rootName, std::uint8_t writer, bool includeOrigin,
                                         std::uint32_t originKey)
{
    DEVCTRL_FWD(resetToDefaults(rootName, writer, includeOrigin, originKey));
}
// The answer comes through out and the return value tells success or failure. With no field out is
// not written, so check the result before reading it.
HResult FacadeForwarder::hasLink(bool* out, const char* rootName, const std::uint32_t* ids, std::uint32_t count)
{
    DEVCTRL_FWD(hasLink(out, rootName, ids, count));
}
HResult FacadeForwarder::hasLinkByPath(bool* out, const char* rootName, const char* path, std::uint32_t pathLen)
{
    DEVCTRL_FWD(hasLinkByPath(out, rootName, path, pathLen));
}
HResult FacadeForwarder::getRootCount(std::uint32_t* out) { DEVCTRL_FWD(getRootCount(out)); }
// Neither index nor the room behind out24 is checked in this layer.
HResult FacadeForwarder::getRootName(char* out24, std::uint32_t index) { DEVCTRL_FWD(getRootName(out24, index)); }
HResult FacadeForwarder::getCollectionTagCount(std::uint32_t* out, const char* rootName)
{
    DEVCTRL_FWD(getCollectionTagCount(out, rootName));
}
HResult FacadeForwarder::getParameterTagCount(std::uint32_t* out, const char* rootName)
{
    DEVCTRL_FWD(getParameterTagCount(out, rootName));
}
// outSize stands before bufferSize, the reverse of exportFieldImage further down. Both orders
// follow the base signatures, so do not make them alike here.
HResult FacadeForwarder::exportImage(void* buffer, std::uint32_t* outSize, std::uint32_t bufferSize,
                                     const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices,
                                     std::uint32_t count, bool wholeArray, bool clearDirty, std::uint32_t byteOrder,
                                     std::uint32_t key, bool clearImport, std::uint8_t* outWriter)
{
    DEVCTRL_FWD(exportImage(buffer, outSize, bufferSize, rootName, ids, indices, count, wholeArray, clearDirty,
                            byteOrder, key, clearImport, outWriter));
}
HResult FacadeForwarder::exportImageByPath(void* buffer, std::uint32_t* outSize, std::uint32_t bufferSize,
                                           const char* rootName, const char* path, std::uint32_t pathLen,
                                           const std::uint32_t* indices, std::uint32_t indexCount, bool wholeArray,
                                           bool clearDirty, std::uint32_t byteOrder, std::uint32_t key,
                                           bool clearImport, std::uint8_t* outWriter)
{
    DEVCTRL_FWD(exportImageByPath(buffer, outSize, bufferSize, rootName, path, pathLen, indices, indexCount,
                                  wholeArray, clearDirty, byteOrder, key, clearImport, outWriter));
}
HResult FacadeForwarder::getFieldImageSize(std::uint32_t* out) { DEVCTRL_FWD(getFieldImageSize(out)); }
HResult FacadeForwarder::exportFieldImage(void* buffer, std::uint32_t bufferSize, std::uint32_t* outSize,
                                          std::uint32_t byteOrder)
{
    DEVCTRL_FWD(exportFieldImage(buffer, bufferSize, outSize, byteOrder));
}
HResult FacadeForwarder::findNextDirtyElement(std::uint32_t* outIndices, std::uint32_t* outCount,
                                              std::uint32_t maxCount, const char* rootName, const std::uint32_t* ids,
                                              const std::uint32_t* indices, std::uint32_t count, bool clear,
                                              std::uint32_t key)
{
    DEVCTRL_FWD(findNextDirtyElement(outIndices, outCount, maxCount, rootName, ids, indices, count, clear, key));
}
// Not overridden in ReadwriteFacade, so unlike a minimum or maximum, a default is read from the
// field even when an interceptor is installed.
HResult FacadeForwarder::getFirstDefault(HVariant* out, const char* rootName, const std::uint32_t* ids,
                                         std::uint32_t count)
{
    DEVCTRL_FWD(getFirstDefault(out, rootName, ids, count));
}
HResult FacadeForwarder::getFirstDefaultByPath(HVariant* out, const char* rootName, const char* path,
                                               std::uint32_t pathLen)
{
    DEVCTRL_FWD(getFirstDefaultByPath(out, rootName, path, pathLen));
}

// Turns one entry of the operation list into one method definition. lock, states and rootArgs are
// unused but must be accepted, because the list passes six arguments to the macro it is given.
// params and allArgs bring their own parentheses, since the expansion writes them straight after
// the name.
#define DEVCTRL_DEFINE_FORWARD(name, lock, states, params, rootArgs, allArgs)                                      \
    HResult FacadeForwarder::name params { DEVCTRL_FWD(name allArgs); }
// Produces the remaining definitions, among them getValue, getValueByPath and the minimum and
// maximum reads that ReadwriteFacade falls back to. The header expands the same list into
// declarations, so an operation added to the list gets both. DEVCTRL_FWD is needed at the moment
// the list expands, so this line has to stay above the #undef lines.
MMS_FIELD_ROOT_OPS(DEVCTRL_DEFINE_FORWARD)
#undef DEVCTRL_DEFINE_FORWARD
#undef DEVCTRL_FWD

// ---------------------------------------------------------------------------

ReadwriteFacade::ReadwriteFacade(MMS::IField* field, std::uint32_t clientId, IInterceptor* interceptor,
                                 const char* prefix)
    : FacadeForwarder(field), m_clientId(clientId), m_interceptor(interceptor)
{
    // A null prefix leaves m_prefix empty. The array is zeroed before this body runs and at most
    // 23 of its 24 bytes are written, so a 30-character prefix keeps its first 23 characters and
    // is still terminated.
    if (prefix != nullptr) {
        std::strncpy(m_prefix, prefix, sizeof(m_prefix) - 1);
    }
}

ReadwriteFacade::~ReadwriteFacade()
{
    // Without this the field would keep a task for a client whose facade is gone. The result is
    // dropped because a destructor has no way to return it. During destruction the call binds to
    // ReadwriteFacade::unsubscribe, even if a derived class overrides it.
    if (m_subscribed) {
        (void)unsubscribe();
    }
}

// Adds a task under the client id and records success. m_subscribed is not consulted first, so a
// second call goes to addTask again with the same key and the field decides the result.
HResult ReadwriteFacade::subscribe(MMS::IEventFlagTrigger* trigger, std::uint32_t /*flags*/)
{
    // Has to come before the trigger comparison, which dereferences m_field.
    if (m_field == nullptr) {
        return DEVCTRL_E_NOTOPEN;
    }
    // Refusing a foreign trigger keeps a caller from waiting on an object that this subscription
    // does not raise. Null means that the caller goes along with the field's own trigger.
    if (trigger != nullptr && trigger != m_field->getEventTrigger()) {
        return DEVCTRL_E_ARGUMENT;
    }
    // The key is the part to keep in step: unsubscribe passes the same m_clientId to removeTask.
    const HResult r = m_field->addTask(0, m_clientId, 1, false);
    // On failure the flag keeps its old value. A failed first call leaves the destructor nothing
    // to undo, and a failed repeat does not forget an earlier success.
    if (!hlib_failed(r)) {
        m_subscribed = true;
    }
    return r;
}

// Does not look at m_subscribed: without a subscription it still sends removeTask to the field and
// returns what that answers.
HResult ReadwriteFacade::unsubscribe()
{
    if (m_field == nullptr) {
        return DEVCTRL_E_NOTOPEN;
    }
    const HResult r = m_field->removeTask(m_clientId);
    // If removeTask fails the facade still counts as subscribed, so the caller can repeat the call
    // and the destructor makes another attempt.
    if (!hlib_failed(r)) {
        m_subscribed = false;
    }
    return r;
}

// Looks up the ids for a path at the field. m_field must not be null; the ByPath methods test it
// before they call. ids needs room for MMS::MAX_LEVELS entries, because that is the capacity
// passed to resolvePath.
HResult ReadwriteFacade::resolve(std::uint32_t* ids, std::uint32_t* count, const char* rootName, const char* path,
                                 std::uint32_t pathLen)
{
    return m_field->resolvePath(ids, count, MMS::MAX_LEVELS, rootName, path, pathLen);
}

// writer, includeOrigin, adjustFlags, originKey and checker are not part of the offer to the
// interceptor. They take effect when the field does the write.
HResult ReadwriteFacade::setValue(const HVariant& value, const char* rootName, const std::uint32_t* ids,
                                  const std::uint32_t* indices, std::uint32_t count, std::uint8_t writer,
                                  bool includeOrigin, std::uint32_t adjustFlags, std::uint32_t originKey,
                                  MMS::ISetChecker* checker)
{
    // m_field is tested first, so a facade without a field does not ask the interceptor and ends
    // at DEVCTRL_E_NOTOPEN through the fallback. An answer of 0 or 1 finishes the write here. An
    // answer of 4 goes on to the field, and so does a failure such as 0x8000000a, whose code the
    // caller does not see.
    if (m_field != nullptr && m_interceptor != nullptr &&
        devctrlIntercepted(m_interceptor->set(value, rootName, ids, indices, count, m_prefix, m_clientId))) {
        // The interceptor's own code is not passed on: an answer of 1 reaches the caller as 0.
        return 0;
    }
    // The qualified name switches off virtual dispatch. A plain setValue call would enter this
    // override again and recurse without end.
    return FacadeForwarder::setValue(value, rootName, ids, indices, count, writer, includeOrigin, adjustFlags,
                                     originKey, checker);
}

HResult ReadwriteFacade::setValueByPath(const HVariant& value, const char* rootName, const char* path,
                                        std::uint32_t pathLen, const std::uint32_t* indices, std::uint32_t indexCount,
                                        std::uint8_t writer, bool includeOrigin, std::uint32_t adjustFlags,
                                        std::uint32_t originKey, MMS::ISetChecker* checker)
{
    // Resolving is an extra field operation, so it is skipped when there is no interceptor to use
    // the ids. The field test also covers resolve, which dereferences m_field unchecked.
    if (m_field != nullptr && m_interceptor != nullptr) {
        std::uint32_t ids[MMS::MAX_LEVELS] = {};
        std::uint32_t count = 0;
        // A path that does not resolve is not reported here. The && skips the interceptor, and the
        // fallback hands the same path to the field, whose own result then reaches the caller.
        if (!hlib_failed(resolve(ids, &count, rootName, path, pathLen)) &&
            devctrlIntercepted(m_interceptor->set(value, rootName, ids, indices, count, m_prefix, m_clientId))) {
            return 0;
        }
    }
    // Passes the path again and not the ids found above. The lookup and the write are separate
    // operations and the field locks per operation, so the write does not depend on ids looked up
    // under an earlier lock.
    return FacadeForwarder::setValueByPath(value, rootName, path, pathLen, indices, indexCount, writer, includeOrigin,
                                           adjustFlags, originKey, checker);
}

// outWriter, clear and key are not passed to the interceptor. When it answers the read, outWriter
// keeps the caller's value and no clear request reaches the field.
HResult ReadwriteFacade::getValue(HVariant* out, std::uint8_t* outWriter, const char* rootName,
                                  const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                                  bool clear, std::uint32_t key)
{
    if (m_field != nullptr && m_interceptor != nullptr &&
        devctrlIntercepted(m_interceptor->get(out, rootName, ids, indices, count, m_prefix, m_clientId))) {
        return 0;
    }
    return FacadeForwarder::getValue(out, outWriter, rootName, ids, indices, count, clear, key);
}

HResult ReadwriteFacade::getValueByPath(HVariant* out, std::uint8_t* outWriter, const char* rootName,
                                        const char* path, std::uint32_t pathLen, const std::uint32_t* indices,
                                        std::uint32_t indexCount, bool clear, std::uint32_t key)
{
    if (m_field != nullptr && m_interceptor != nullptr) {
        std::uint32_t ids[MMS::MAX_LEVELS] = {};
        std::uint32_t count = 0;
        // count is filled by resolve in the first operand and read in the second. The
        // left-to-right order of && makes this work, so the two must not be swapped.
        if (!hlib_failed(resolve(ids, &count, rootName, path, pathLen)) &&
            devctrlIntercepted(m_interceptor->get(out, rootName, ids, indices, count, m_prefix, m_clientId))) {
            return 0;
        }
    }
    return FacadeForwarder::getValueByPath(out, outWriter, rootName, path, pathLen, indices, indexCount, clear, key);
}

// Limits are offered without indices, so the interceptor cannot tell array elements apart here.
HResult ReadwriteFacade::getMinimum(HVariant* out, const char* rootName, const std::uint32_t* ids,
                                    std::uint32_t count)
{
    if (m_field != nullptr && m_interceptor != nullptr &&
        devctrlIntercepted(m_interceptor->getMinimum(out, rootName, ids, count, m_prefix, m_clientId))) {
        return 0;
    }
    return FacadeForwarder::getMinimum(out, rootName, ids, count);
}

HResult ReadwriteFacade::getMinimumByPath(HVariant* out, const char* rootName, const char* path,
                                          std::uint32_t pathLen)
{
    // With no interceptor this block is skipped and the call is a plain forward with a single
    // field operation.
    if (m_field != nullptr && m_interceptor != nullptr) {
        std::uint32_t ids[MMS::MAX_LEVELS] = {};
        std::uint32_t count = 0;
        if (!hlib_failed(resolve(ids, &count, rootName, path, pathLen)) &&
            devctrlIntercepted(m_interceptor->getMinimum(out, rootName, ids, count, m_prefix, m_clientId))) {
            return 0;
        }
    }
    return FacadeForwarder::getMinimumByPath(out, rootName, path, pathLen);
}

// Minimum and maximum are offered separately, so an interceptor may answer one and leave the other
// to the field.
HResult ReadwriteFacade::getMaximum(HVariant* out, const char* rootName, const std::uint32_t* ids,
                                    std::uint32_t count)
{
    if (m_field != nullptr && m_interceptor != nullptr &&
        devctrlIntercepted(m_interceptor->getMaximum(out, rootName, ids, count, m_prefix, m_clientId))) {
        return 0;
    }
    return FacadeForwarder::getMaximum(out, rootName, ids, count);
}

// The four ByPath overrides carry their own copies of the resolve-then-offer steps, so a change to
// those steps has to be made in all four.
HResult ReadwriteFacade::getMaximumByPath(HVariant* out, const char* rootName, const char* path,
                                          std::uint32_t pathLen)
{
    if (m_field != nullptr && m_interceptor != nullptr) {
        std::uint32_t ids[MMS::MAX_LEVELS] = {};
        std::uint32_t count = 0;
        // Three cases: a failed lookup goes to the field, an answer of 4 goes to the field, and an
        // answer of 0 ends the call with the interceptor's maximum in out.
        if (!hlib_failed(resolve(ids, &count, rootName, path, pathLen)) &&
            devctrlIntercepted(m_interceptor->getMaximum(out, rootName, ids, count, m_prefix, m_clientId))) {
            return 0;
        }
    }
    return FacadeForwarder::getMaximumByPath(out, rootName, path, pathLen);
}

}  // namespace DeviceControl
