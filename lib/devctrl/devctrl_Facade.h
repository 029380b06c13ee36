/*
 * Defines how a client reaches a memory field that it does not own. IFacade extends the field
 * interface with a subscription and a client id, so code written for MMS::IField can take a facade
 * in its place. The classes are stacked: FacadeForwarder holds the field pointer and passes calls
 * on, ReadwriteFacade adds the client id, the subscription flag and the optional interceptor, and
 * ReadonlyFacade replaces writing methods with refusals. A value read goes from the caller to
 * ReadwriteFacade, then to the interceptor if there is one, and otherwise through FacadeForwarder
 * to the field. Neither field nor interceptor is deleted here, so both have to outlive the facade.
 */
#pragma once

#include "devctrl_result.h"

#include "mms_IField.h"

#include <cstdint>

namespace DeviceControl {

// Offered a facade's value writes, value reads and minimum/maximum reads
// before the field sees them. A non-negative answer other than 4 completes
// the operation (the facade answers 0); 4 or a failure lets the facade run it
// on the field. prefix is the first component of the path the facade was
// opened with (empty for a one-component path). No operation of this system
// installs an interceptor; the hook is kept for engines that serve several
// consoles under one broker.
class IInterceptor {
public:
    // Lets an implementation be deleted through this base. The facade itself does not do so; it
    // holds a plain pointer.
    virtual ~IInterceptor() = default;
    // prefix points into the calling facade's 24-byte array, so it is not null, has at most 23
    // characters and lives no longer than the facade. In a ByPath call ids is a local array of the
    // facade. An implementation that wants to keep either one has to copy it.
    virtual HResult set(const HVariant& value, const char* rootName, const std::uint32_t* ids,
                        const std::uint32_t* indices, std::uint32_t count, const char* prefix,
                        std::uint32_t clientId) = 0;
    // An implementation that answers 0 must have filled out itself, because the facade then
    // returns without touching it. After 4 or a failure the same out is passed to the field.
    virtual HResult get(HVariant* out, const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices,
                        std::uint32_t count, const char* prefix, std::uint32_t clientId) = 0;
    // Asked independently of get, so answering a value does not make its limits come from the
    // interceptor too. An implementation that wants values and limits to agree has to handle get,
    // getMinimum and getMaximum together.
    virtual HResult getMinimum(HVariant* out, const char* rootName, const std::uint32_t* ids, std::uint32_t count,
                               const char* prefix, std::uint32_t clientId) = 0;
    virtual HResult getMaximum(HVariant* out, const char* rootName, const std::uint32_t* ids, std::uint32_t count,
                               const char* prefix, std::uint32_t clientId) = 0;
};

// A thread's access to one memory field, handed out by the broker. Every
// memory-field operation is forwarded unchanged (0x80000004 when the facade
// has no field); the facade adds its client id to the subscription, and the
// read-only form refuses every write with 0x8000000a. Facades take no lock
// of their own: the field locks itself per operation. A facade is used by
// the thread that opened it.
class IFacade : public MMS::IField {
public:
    // Subscribes the client id at the field. The field raises its own
    // event-flag trigger (given when it was built) for every subscribed client;
    // trigger must be that trigger or null, flags are kept for the caller.
    virtual HResult subscribe(MMS::IEventFlagTrigger* trigger, std::uint32_t flags) = 0;
    // In ReadwriteFacade a failure leaves isSubscribed() true, so the call can be repeated.
    virtual HResult unsubscribe() = 0;
    // ReadwriteFacade uses this id as its task key at the field, so two facades on one field need
    // different ids to hold separate subscriptions.
    [[nodiscard]] virtual std::uint32_t getClientId() const = 0;
    // Follows subscribe and unsubscribe calls made through this facade. Tasks added directly with
    // addTask do not show up here.
    [[nodiscard]] virtual bool isSubscribed() const = 0;
    // Lets a caller learn beforehand that writes will be refused, without having to try one.
    [[nodiscard]] virtual bool isReadOnly() const = 0;
};

// Declaring half of the operation list; devctrl_Facade.cpp expands the same list with a defining
// macro. An entry named getMinimum becomes HResult getMinimum, its parameter list and override, so
// a signature that drifts from the base interface fails to compile.
#define DEVCTRL_DECLARE_FORWARD(name, lock, states, params, rootArgs, allArgs) HResult name params override;

// Forwards every field operation to the field (or answers 0x80000004).
class FacadeForwarder : public IFacade {
public:
    // The memory-field operation list names these types unqualified.
    using ISetOrderNotify = MMS::ISetOrderNotify;
    using ILinkPlugin = MMS::ILinkPlugin;
    using ParameterInfo = MMS::ParameterInfo;
    using RootMemoryInfo = MMS::RootMemoryInfo;

    // Stores the pointer without taking ownership. Null is accepted, so construction has no
    // failure case of its own. The class stays abstract, because the subscription methods of
    // IFacade are left to ReadwriteFacade.
    explicit FacadeForwarder(MMS::IField* field) : m_field(field) {}

    // const covers the facade's pointer and not the field behind it: the trigger handed out is not
    // const.
    [[nodiscard]] MMS::IEventFlagTrigger* getEventTrigger() const override;
    [[nodiscard]] MMS::IMutex* getMutex() const override;
    HResult getState(std::uint8_t* state) override;
    HResult stop() override;
    HResult finishDefinition(bool writeDefaults) override;
    HResult start(bool writeDefaults) override;
    HResult defineRoot(const char* rootName, const char* functionName, std::uint32_t collections,
                       std::uint32_t parameters, std::uint32_t stringSize) override;
    HResult attachRoot(const char* rootName, const MMS::RootMemoryInfo* info) override;
    HResult adoptRoot(const char* rootName, const MMS::RootMemoryInfo* info, std::uint32_t adoptFlags) override;
    HResult deleteRoot(const char* rootName) override;
    HResult addTask(std::uint32_t mask, std::uint32_t key, std::uint32_t ringCount, bool markAll) override;
    // Removing the facade's own client id this way does not clear the flag in ReadwriteFacade. Use
    // unsubscribe for that id, so that flag and field stay in agreement.
    HResult removeTask(std::uint32_t key) override;
    HResult unsupportedA(const char* rootName, const std::uint32_t* ids, std::uint32_t count) override;
    HResult unsupportedAByPath(const char* rootName, const char* path, std::uint32_t pathLen) override;
    HResult unsupportedB(const char* rootName, const std::uint32_t* ids, std::uint32_t count) override;
    HResult unsupportedBByPath(const char* rootName, const char* path, std::uint32_t pathLen) override;
    HResult copyRoot(const char* sourceRoot, const char* targetRoot, std::uint32_t copyFlags,
                     std::uint32_t originKey) override;
    // IFacade derives from MMS::IField, so a facade also fits as target by type.
    HResult copyRootToField(const char* sourceRoot, MMS::IField* target, const char* targetRoot,
                            std::uint32_t copyFlags, std::uint32_t originKey) override;
    HResult advanceDirtyWrite(std::uint32_t key) override;
    HResult advanceDirtyRead(std::uint32_t key) override;
    // The imports differ in naming the place by id or by path, and in taking a const or a writable
    // image. ReadonlyFacade refuses the six declared here; a new variant needs an override there
    // as well, or a read-only client could use it.
    HResult importImage(const void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                        const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices,
                        std::uint32_t count, std::uint8_t writer, bool includeOrigin, std::uint32_t flags,
                        std::uint32_t originKey) override;
    HResult importImageByPath(const void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                              const char* rootName, const char* path, std::uint32_t pathLen,
                              const std::uint32_t* indices, std::uint32_t indexCount, std::uint8_t writer,
                              bool includeOrigin, std::uint32_t flags, std::uint32_t originKey) override;
    HResult importImageInPlace(void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                               const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices,
                               std::uint32_t count, std::uint8_t writer, bool includeOrigin, std::uint32_t flags,
                               std::uint32_t originKey) override;
    HResult importImageInPlaceByPath(void* image, std::uint32_t size, const void* filter, std::uint32_t filterSize,
                                     const char* rootName, const char* path, std::uint32_t pathLen,
                                     const std::uint32_t* indices, std::uint32_t indexCount, std::uint8_t writer,
                                     bool includeOrigin, std::uint32_t flags, std::uint32_t originKey) override;
    HResult importFieldImageCopy(const void* image, std::uint32_t length, const void* filterImage,
                                 std::uint32_t filterLength, std::uint8_t writer, bool includeOrigin,
                                 std::uint32_t flags, std::uint32_t originKey, std::uint32_t reserved) override;
    HResult importFieldImage(void* image, std::uint32_t length, const void* filterImage, std::uint32_t filterLength,
                             std::uint8_t writer, bool includeOrigin, std::uint32_t flags, std::uint32_t originKey,
                             std::uint32_t reserved) override;
    // Overridden twice further down: ReadwriteFacade offers the write to an interceptor,
    // ReadonlyFacade refuses it. The version here is the one that reaches the field.
    HResult setValue(const HVariant& value, const char* rootName, const std::uint32_t* ids,
                     const std::uint32_t* indices, std::uint32_t count, std::uint8_t writer, bool includeOrigin,
                     std::uint32_t adjustFlags, std::uint32_t originKey, MMS::ISetChecker* checker) override;
    HResult setValueByPath(const HVariant& value, const char* rootName, const char* path, std::uint32_t pathLen,
                           const std::uint32_t* indices, std::uint32_t indexCount, std::uint8_t writer,
                           bool includeOrigin, std::uint32_t adjustFlags, std::uint32_t originKey,
                           MMS::ISetChecker* checker) override;
    HResult setValues(const HVariantArray& values, const char* rootName, const std::uint32_t* ids,
                      const std::uint32_t* lower, const std::uint32_t* upper, std::uint32_t count,
                      std::uint8_t writer, bool fill, bool includeOrigin, std::uint32_t adjustFlags,
                      std::uint32_t originKey, MMS::ISetChecker* checker) override;
    HResult setValuesByPath(const HVariantArray& values, const char* rootName, const char* path,
                            std::uint32_t pathLen, const std::uint32_t* lower, const std::uint32_t* upper,
                            std::uint32_t indexCount, std::uint8_t writer, bool fill, bool includeOrigin,
                            std::uint32_t adjustFlags, std::uint32_t originKey, MMS::ISetChecker* checker) override;
    HResult resetToDefaults(const char* rootName, std::uint8_t writer, bool includeOrigin,
                            std::uint32_t originKey) override;
    HResult hasLink(bool* out, const char* rootName, const std::uint32_t* ids, std::uint32_t count) override;
    HResult hasLinkByPath(bool* out, const char* rootName, const char* path, std::uint32_t pathLen) override;
    HResult getRootCount(std::uint32_t* out) override;
    HResult getRootName(char* out24, std::uint32_t index) override;
    HResult getCollectionTagCount(std::uint32_t* out, const char* rootName) override;
    HResult getParameterTagCount(std::uint32_t* out, const char* rootName) override;
    // ReadonlyFacade does not override exports, so clearDirty and clearImport reach the field from
    // a read-only client too. The same holds for clear in findNextDirtyElement.
    HResult exportImage(void* buffer, std::uint32_t* outSize, std::uint32_t bufferSize, const char* rootName,
                        const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count, bool wholeArray,
                        bool clearDirty, std::uint32_t byteOrder, std::uint32_t key, bool clearImport,
                        std::uint8_t* outWriter) override;
    HResult exportImageByPath(void* buffer, std::uint32_t* outSize, std::uint32_t bufferSize, const char* rootName,
                              const char* path, std::uint32_t pathLen, const std::uint32_t* indices,
                              std::uint32_t indexCount, bool wholeArray, bool clearDirty, std::uint32_t byteOrder,
                              std::uint32_t key, bool clearImport, std::uint8_t* outWriter) override;
    HResult getFieldImageSize(std::uint32_t* out) override;
    HResult exportFieldImage(void* buffer, std::uint32_t bufferSize, std::uint32_t* outSize,
                             std::uint32_t byteOrder) override;
    HResult findNextDirtyElement(std::uint32_t* outIndices, std::uint32_t* outCount, std::uint32_t maxCount,
                                 const char* rootName, const std::uint32_t* ids, const std::uint32_t* indices,
                                 std::uint32_t count, bool clear, std::uint32_t key) override;
    HResult getFirstDefault(HVariant* out, const char* rootName, const std::uint32_t* ids,
                            std::uint32_t count) override;
    HResult getFirstDefaultByPath(HVariant* out, const char* rootName, const char* path,
                                  std::uint32_t pathLen) override;

    // Declares the operations not written out above. The getValue, getMinimum and getMaximum
    // overrides in ReadwriteFacade build on declarations made by this line.
    MMS_FIELD_ROOT_OPS(DEVCTRL_DECLARE_FORWARD)

    [[nodiscard]] MMS::IField* field() const { return m_field; }

protected:
    // Null stands for a facade without a field. The pointer is set in the constructor and not
    // changed by these classes. ReadwriteFacade also uses it directly, for tasks and path lookups,
    // and has to test it there itself.
    MMS::IField* m_field;
};

#undef DEVCTRL_DECLARE_FORWARD

// The read-write facade: forwards everything; value writes and value,
// minimum and maximum reads are offered to the interceptor first.
class ReadwriteFacade : public FacadeForwarder {
public:
    // field, interceptor and prefix may be null: without a field forwarded calls answer
    // DEVCTRL_E_NOTOPEN, without an interceptor they go straight to the field, and without a
    // prefix the stored text is empty. prefix is copied, so the caller's buffer may go away
    // afterwards; the two other pointers are kept.
    ReadwriteFacade(MMS::IField* field, std::uint32_t clientId, IInterceptor* interceptor, const char* prefix);
    // Virtual through the base, so deleting a facade by a base pointer also ends the subscription.
    ~ReadwriteFacade() override;  // unsubscribes when subscribed
    // A copy would share the client id and the subscribed flag, and the first one destroyed would
    // remove the task the other still counts on. These declarations also suppress the implicit
    // moves, so a facade stays where it was built.
    ReadwriteFacade(const ReadwriteFacade&) = delete;
    ReadwriteFacade& operator=(const ReadwriteFacade&) = delete;

    // This implementation does not use flags, so its value makes no difference to the result.
    HResult subscribe(MMS::IEventFlagTrigger* trigger, std::uint32_t flags) override;
    HResult unsubscribe() override;
    [[nodiscard]] std::uint32_t getClientId() const override { return m_clientId; }
    [[nodiscard]] bool isSubscribed() const override { return m_subscribed; }
    // ReadonlyFacade derives from this class, so holding a ReadwriteFacade pointer does not
    // promise that writes are accepted. Ask this method.
    [[nodiscard]] bool isReadOnly() const override { return false; }
    // Points into the object, so the text is valid as long as the facade is. It is not null, and a
    // longer prefix shows up cut to 23 characters.
    [[nodiscard]] const char* getPrefix() const { return m_prefix; }

    // The id form and the path form are overridden together. With one of them missing, a client
    // could go past the interceptor by choosing the other way to name the value.
    HResult setValue(const HVariant& value, const char* rootName, const std::uint32_t* ids,
                     const std::uint32_t* indices, std::uint32_t count, std::uint8_t writer, bool includeOrigin,
                     std::uint32_t adjustFlags, std::uint32_t originKey, MMS::ISetChecker* checker) override;
    HResult setValueByPath(const HVariant& value, const char* rootName, const char* path, std::uint32_t pathLen,
                           const std::uint32_t* indices, std::uint32_t indexCount, std::uint8_t writer,
                           bool includeOrigin, std::uint32_t adjustFlags, std::uint32_t originKey,
                           MMS::ISetChecker* checker) override;
    // The base declaration comes from the operation list, so a change to the list's parameters
    // breaks this override at compile time and has to be followed here.
    HResult getValue(HVariant* out, std::uint8_t* outWriter, const char* rootName, const std::uint32_t* ids,
                     const std::uint32_t* indices, std::uint32_t count, bool clear, std::uint32_t key) override;
    HResult getValueByPath(HVariant* out, std::uint8_t* outWriter, const char* rootName, const char* path,
                           std::uint32_t pathLen, const std::uint32_t* indices, std::uint32_t indexCount, bool clear,
                           std::uint32_t key) override;
    HResult getMinimum(HVariant* out, const char* rootName, const std::uint32_t* ids, std::uint32_t count) override;
    HResult getMinimumByPath(HVariant* out, const char* rootName, const char* path, std::uint32_t pathLen) override;
    HResult getMaximum(HVariant* out, const char* rootName, const std::uint32_t* ids, std::uint32_t count) override;
    HResult getMaximumByPath(HVariant* out, const char* rootName, const char* path, std::uint32_t pathLen) override;

protected:
    // True when the interceptor completed the operation.
    static bool devctrlIntercepted(HResult r) { return !hlib_failed(r) && r != 4; }
    HResult resolve(std::uint32_t* ids, std::uint32_t* count, const char* rootName, const char* path,
                    std::uint32_t pathLen);

    // Task key at the field, also sent along with offers so that an interceptor can tell clients
    // apart. It must not change while subscribed, or unsubscribe would ask for a different key
    // than the one added.
    std::uint32_t m_clientId;
    // Null when none is installed; values and limits are then plainly forwarded.
    IInterceptor* m_interceptor;
    // True from a successful subscribe until a successful unsubscribe. The destructor relies on it
    // to decide whether a task is left to remove.
    bool m_subscribed = false;
    // The zero initializer is what terminates the text. The constructor copies at most 23
    // characters and adds no terminator, so for a prefix of 23 characters or more the last byte
    // keeps the zero set here.
    char m_prefix[24] = {};
};

// Refuses every write (image imports, value writes, resets and root copies
// into this field) with 0x8000000a; forwards everything else.
class ReadonlyFacade : public ReadwriteFacade {
public:
    using ReadwriteFacade::ReadwriteFacade;

    // Reads, the subscription and the offer of reads to the interceptor are inherited unchanged,
    // so a read-only client can still subscribe.
    [[nodiscard]] bool isReadOnly() const override { return true; }

    // Refuses without looking at m_field, so with no field a write answers DEVCTRL_E_REFUSED where
    // a read answers DEVCTRL_E_NOTOPEN. The parameters are unnamed because they are unused, but
    // their types must match the base for override to compile.
    HResult importImage(const void*, std::uint32_t, const void*, std::uint32_t, const char*, const std::uint32_t*,
                        const std::uint32_t*, std::uint32_t, std::uint8_t, bool, std::uint32_t,
                        std::uint32_t) override
    {
        return DEVCTRL_E_REFUSED;
    }
    // The path is not looked up first, so a wrong path gets the same refusal as a valid one.
    HResult importImageByPath(const void*, std::uint32_t, const void*, std::uint32_t, const char*, const char*,
                              std::uint32_t, const std::uint32_t*, std::uint32_t, std::uint8_t, bool, std::uint32_t,
                              std::uint32_t) override
    {
        return DEVCTRL_E_REFUSED;
    }
    // The refusal comes before the field is reached, so the caller's writable image stays as it
    // was.
    HResult importImageInPlace(void*, std::uint32_t, const void*, std::uint32_t, const char*, const std::uint32_t*,
                               const std::uint32_t*, std::uint32_t, std::uint8_t, bool, std::uint32_t,
                               std::uint32_t) override
    {
        return DEVCTRL_E_REFUSED;
    }
    HResult importImageInPlaceByPath(void*, std::uint32_t, const void*, std::uint32_t, const char*, const char*,
                                     std::uint32_t, const std::uint32_t*, std::uint32_t, std::uint8_t, bool,
                                     std::uint32_t, std::uint32_t) override
    {
        return DEVCTRL_E_REFUSED;
    }
    // Whole-field imports are virtual methods of their own and do not pass through importImage in
    // this layer, so they need their own refusal.
    HResult importFieldImageCopy(const void*, std::uint32_t, const void*, std::uint32_t, std::uint8_t, bool,
                                 std::uint32_t, std::uint32_t, std::uint32_t) override
    {
        return DEVCTRL_E_REFUSED;
    }
    HResult importFieldImage(void*, std::uint32_t, const void*, std::uint32_t, std::uint8_t, bool, std::uint32_t,
                             std::uint32_t, std::uint32_t) override
    {
        return DEVCTRL_E_REFUSED;
    }
    // Replaces the ReadwriteFacade version, so a write from a read-only client is not offered to
    // the interceptor either.
    HResult setValue(const HVariant&, const char*, const std::uint32_t*, const std::uint32_t*, std::uint32_t,
                     std::uint8_t, bool, std::uint32_t, std::uint32_t, MMS::ISetChecker*) override
    {
        return DEVCTRL_E_REFUSED;
    }
    HResult setValueByPath(const HVariant&, const char*, const char*, std::uint32_t, const std::uint32_t*,
                           std::uint32_t, std::uint8_t, bool, std::uint32_t, std::uint32_t,
                           MMS::ISetChecker*) override
    {
        return DEVCTRL_E_REFUSED;
    }
    // ReadwriteFacade has no version of this method; without this override FacadeForwarder would
    // send the array write to the field.
    HResult setValues(const HVariantArray&, const char*, const std::uint32_t*, const std::uint32_t*,
                      const std::uint32_t*, std::uint32_t, std::uint8_t, bool, bool, std::uint32_t, std::uint32_t,
                      MMS::ISetChecker*) override
    {
        return DEVCTRL_E_REFUSED;
    }
    HResult setValuesByPath(const HVariantArray&, const char*, const char*, std::uint32_t, const std::uint32_t*,
                            const std::uint32_t*, std::uint32_t, std::uint8_t, bool, bool, std::uint32_t,
                            std::uint32_t, MMS::ISetChecker*) override
    {
        return DEVCTRL_E_REFUSED;
    }
    HResult resetToDefaults(const char*, std::uint8_t, bool, std::uint32_t) override { return DEVCTRL_E_REFUSED; }
    // copyRootToField has no such override, because there this field is the source and the data
    // goes into target.
    HResult copyRoot(const char*, const char*, std::uint32_t, std::uint32_t) override { return DEVCTRL_E_REFUSED; }
};

}  // namespace DeviceControl
