/*
 * Declares a model core that serves a flat parameter source through the framework's collection and
 * handle interfaces. Requests come in as a one-word index address or as a name, and the core works
 * on an ISimpleModelAccess, which holds the values and their limits. Changes travel the other way:
 * the access reports an index through ISimpleModelAccessCallback, which the core implements. The
 * core keeps raw pointers to the access and to its handles, so attach has to come before use, and
 * detach before the access is destroyed.
 */
#pragma once

#include "IModelData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ModelFramework {

// A forward declaration is enough here, because this header only stores pointers to the handles.
class Private_ModelData;

class ISimpleModelAccessCallback {
public:
    // Called by the access (in the model's thread) after a value changed.
    virtual HResult onChangeValue(std::uint32_t index) = 0;
    // Virtual, so that deleting through a pointer to this interface runs the destructor of the
    // implementing class.
    virtual ~ISimpleModelAccessCallback() = default;
};

// A flat, numbered parameter source.
class ISimpleModelAccess {
public:
    // Takes a raw pointer and has no matching remove call. The callback object must therefore stay
    // alive for as long as the access may still call it.
    virtual void setCallback(ISimpleModelAccessCallback* callback) = 0;
    virtual const char* getName() = 0;
    // Negative when the name is unknown.
    virtual HResult findIndex(int* out, const char* name) = 0;
    virtual std::uint32_t getCount() = 0;
    virtual const char* getParameterName(std::uint32_t index) = 0;
    // Memory type code (0x101 uint8 ...), 0 when unknown.
    virtual std::uint32_t getType(std::uint32_t index) = 0;
    // The value goes out through the pointer and the outcome through the return code, so a limit
    // that really is zero can be told from a failed query.
    virtual HResult getMinimum(std::uint32_t index, HVariant* out) = 0;
    virtual HResult getMaximum(std::uint32_t index, HVariant* out) = 0;
    virtual HResult getDefault(std::uint32_t index, HVariant* out) = 0;
    virtual HResult getNominal(std::uint32_t index, HVariant* out) = 0;
    virtual HResult getScaling(std::uint32_t index, int* out) = 0;
    virtual HResult getStep(std::uint32_t index, HVariant* out) = 0;
    virtual const char* getUnit(std::uint32_t index) = 0;
    virtual HResult getKind(std::uint32_t index, int* out) = 0;
    // check: run the access's own acceptance test (write hooks) first.
    virtual HResult setValue(std::uint32_t index, const HVariant& value, unsigned writer, bool check) = 0;
    virtual HResult getValue(std::uint32_t index, HVariant* out, unsigned option) = 0;
    virtual ~ISimpleModelAccess() = default;
};

// A model over an ISimpleModelAccess: one-word index addresses (the
// parameter index); handles like those of ModelCore. The access is not
// owned. Threads: the GUI thread only.
class SimpleModelCore : public IModelDataCollection,
                        public IPrivate_ModelDataInterface,
                        public ISimpleModelAccessCallback {
public:
    // A new core starts with a null access, an empty name and no handles; attach gives it a
    // source.
    SimpleModelCore() = default;
    ~SimpleModelCore() override;
    // Not copyable: a copy would hold the same raw access and handle pointers, while the access
    // and the handles would still know only the first core.
    SimpleModelCore(const SimpleModelCore&) = delete;
    SimpleModelCore& operator=(const SimpleModelCore&) = delete;

    // The pointer is borrowed, so the caller keeps the access alive until detach.
    HResult attach(ISimpleModelAccess* access);
    // Detaches every handle (status -1, observers told reason 16) and forgets
    // the access.
    HResult detach();

    const char* getName() override;
    // Answers false without looking at the text, since a flat list has no inner nodes that an
    // address could name.
    bool isNodeAddress(const char*, unsigned) override { return false; }
    // For example, the single word 5 with wordCount 1 addresses parameter 5.
    HResult getModelData(IModelData** out, const std::uint32_t* indexAddress, std::uint32_t wordCount) override;
    HResult getModelDataByPath(IModelData** out, const char* text, unsigned length) override;
    HResult setValue(const std::uint32_t* indexAddress, std::uint32_t wordCount, const HVariant& value,
                     unsigned writer) override;
    HVariant getValue(const std::uint32_t* indexAddress, std::uint32_t wordCount, bool clear,
                      unsigned char* writerOut, HResult* err) override;
    std::uint32_t getLevelCount(const std::uint32_t* indexAddress, std::uint32_t wordCount) override;
    std::uint32_t getIndexCount(const std::uint32_t* indexAddress, std::uint32_t wordCount, std::uint32_t level,
                                HResult* err) override;
    // Changes the caller's address in place, hence the non-const pointer.
    HResult setAddressIndex(std::uint32_t* indexAddress, std::uint32_t wordCount, std::uint32_t level,
                            std::uint32_t index) override;
    std::uint32_t getAddressIndex(const std::uint32_t* indexAddress, std::uint32_t wordCount, std::uint32_t level,
                                  HResult* err) override;
    std::uint32_t getAddressLength(HResult* err) override;
    // capacity is the room in out, counted in words and not in bytes.
    HResult parseAddress(std::uint32_t* out, std::uint32_t capacity, const char* text, unsigned maxLength) override;
    std::uint32_t getChildCount(const char* path, unsigned maxLength, HResult* err) override;
    const char* getChildName(const char* path, unsigned length, std::uint32_t childIndex, unsigned* nameSize,
                             HResult* err) override;
    std::uint32_t getChildArraySize(const char* path, unsigned length, std::uint32_t childIndex,
                                    HResult* err) override;
    bool isSameNode(const std::uint32_t* a, const std::uint32_t* b) override;
    HResult addNodeObserver(IModelNodeObserver* observer, const std::uint32_t* indexAddress,
                            std::uint32_t wordCount) override;
    HResult removeNodeObserver(IModelNodeObserver* observer, const std::uint32_t* indexAddress,
                               std::uint32_t wordCount) override;

    int getType(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) override;
    HVariant getDefault(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) override;
    HVariant getNominal(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) override;
    HVariant getMinimum(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) override;
    HVariant getMaximum(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) override;
    int getScaling(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) override;
    HVariant getStep(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) override;
    int getKind(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) override;
    HResult releaseModelData(const std::uint32_t* indexAddress, std::uint32_t wordCount,
                             IModelData* handle) override;

    HResult onChangeValue(std::uint32_t index) override;

private:
    // Const, so checking an address leaves the core's members as they are; [[nodiscard]] makes the
    // compiler warn a caller that drops the result.
    [[nodiscard]] HResult indexCheck(const std::uint32_t* indexAddress, std::uint32_t wordCount) const;
    // The index of a known name, or the code of the lookup's failure.
    HResult lookup(const char* text, unsigned length, std::uint32_t* index) const;

    // Null while no access is attached. Not owned, so it must not be deleted here.
    ISimpleModelAccess* m_access = nullptr;
    std::string m_name;
    // Raw pointers to the handles, through which detach can reach each of them.
    std::vector<Private_ModelData*> m_handles;
};

}  // namespace ModelFramework
