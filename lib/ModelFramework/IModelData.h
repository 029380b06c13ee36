#pragma once

#include "hlib_result.h"
#include "hlib_variant.h"

#include <cstdint>
#include <vector>

// The interfaces through which views and widgets bind to parameters.
//
// Index address: an array of 32-bit words. Word 0 is the level count n below
// the root, words 1..D the node identifiers of levels 1..D, words D+1..2D the
// element indices of levels 1..D (D = depth of the root; only the first n of
// each are meaningful). A model's getAddressLength tells how many words its
// addresses have.
//
// Every integer or variant query takes an optional err that receives 0 or a
// result code (ModelFrameworkResult.h). Threads: the GUI thread only.
namespace ModelFramework {

class IModelData;
class IModelDataCollection;

class IModelDataObserver {
public:
    // Reason 1: the value changed; 16: the handle was detached from its model.
    virtual HResult onChangeModelData(IModelData* sender, unsigned reason) = 0;
    virtual ~IModelDataObserver() = default;
};

class IModelNodeObserver {
public:
    // The full index address of the changed element as the sender knows it.
    virtual HResult onChangeModelNode(IModelDataCollection* sender, const std::uint32_t* indexAddress,
                                      std::uint32_t wordCount, unsigned reason) = 0;
    virtual ~IModelNodeObserver() = default;
};

// A handle on one parameter element or collection node. Every successful
// request (getModelData, getModelDataByPath) makes its caller a holder, who
// gives the handle back with exactly one release(); requests of one address
// answer one shared handle, which lives while any holder or observer has it.
// A handle that outlives its model is detached (status -1).
class IModelData {
public:
    virtual int getStatus() = 0;
    virtual bool isWritable(unsigned writer) = 0;
    virtual int getType(HResult* err = nullptr) = 0;
    // The absolute address text ("/Setup/MuteMaster:1/On:0").
    virtual const char* getAddress(HResult* err = nullptr) = 0;
    virtual unsigned getAddressSize(HResult* err = nullptr) = 0;
    // Appends the element indices of the address text.
    virtual HResult getIndices(std::vector<unsigned>& indices) = 0;
    // writer: the one-byte change source code the write carries.
    virtual HResult setValue(const HVariant& value, unsigned writer = 0) = 0;
    virtual HVariant getValue(bool clear = false, unsigned char* writerOut = nullptr, HResult* err = nullptr) = 0;
    virtual HVariant getDefault(HResult* err = nullptr) = 0;
    virtual HVariant getNominal(HResult* err = nullptr) = 0;
    virtual HVariant getMinimum(HResult* err = nullptr) = 0;
    virtual HVariant getMaximum(HResult* err = nullptr) = 0;
    virtual int getScaling(HResult* err = nullptr) = 0;
    virtual HVariant getStep(HResult* err = nullptr) = 0;
    virtual int getKind(HResult* err = nullptr) = 0;
    // 0, or 1 when the observer is already registered.
    virtual HResult addObserver(IModelDataObserver* observer) = 0;
    virtual HResult removeObserver(IModelDataObserver* observer) = 0;
    virtual HResult release() = 0;
    virtual ~IModelData() = default;
};

// A model: resolves addresses into handles and reads and writes by index
// address.
class IModelDataCollection {
public:
    virtual const char* getName() = 0;
    virtual bool isNodeAddress(const char* text, unsigned length) = 0;
    virtual HResult getModelData(IModelData** out, const std::uint32_t* indexAddress, std::uint32_t wordCount) = 0;
    virtual HResult getModelDataByPath(IModelData** out, const char* text, unsigned length) = 0;
    virtual HResult setValue(const std::uint32_t* indexAddress, std::uint32_t wordCount, const HVariant& value,
                             unsigned writer) = 0;
    virtual HVariant getValue(const std::uint32_t* indexAddress, std::uint32_t wordCount, bool clear,
                              unsigned char* writerOut, HResult* err) = 0;
    virtual std::uint32_t getLevelCount(const std::uint32_t* indexAddress, std::uint32_t wordCount) = 0;
    virtual std::uint32_t getIndexCount(const std::uint32_t* indexAddress, std::uint32_t wordCount,
                                        std::uint32_t level, HResult* err) = 0;
    virtual HResult setAddressIndex(std::uint32_t* indexAddress, std::uint32_t wordCount, std::uint32_t level,
                                    std::uint32_t index) = 0;
    virtual std::uint32_t getAddressIndex(const std::uint32_t* indexAddress, std::uint32_t wordCount,
                                          std::uint32_t level, HResult* err) = 0;
    virtual std::uint32_t getAddressLength(HResult* err) = 0;
    virtual HResult parseAddress(std::uint32_t* out, std::uint32_t capacity, const char* text,
                                 unsigned maxLength) = 0;
    virtual std::uint32_t getChildCount(const char* path, unsigned maxLength, HResult* err) = 0;
    virtual const char* getChildName(const char* path, unsigned length, std::uint32_t childIndex,
                                     unsigned* nameSize, HResult* err) = 0;
    virtual std::uint32_t getChildArraySize(const char* path, unsigned length, std::uint32_t childIndex,
                                            HResult* err) = 0;
    virtual bool isSameNode(const std::uint32_t* a, const std::uint32_t* b) = 0;
    virtual HResult addNodeObserver(IModelNodeObserver* observer, const std::uint32_t* indexAddress,
                                    std::uint32_t wordCount) = 0;
    virtual HResult removeNodeObserver(IModelNodeObserver* observer, const std::uint32_t* indexAddress,
                                       std::uint32_t wordCount) = 0;
    virtual ~IModelDataCollection() = default;
};

// What a handle calls on the model that made it, with its stored index
// address.
class IPrivate_ModelDataInterface {
public:
    virtual int getType(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) = 0;
    virtual HResult setValue(const std::uint32_t* indexAddress, std::uint32_t wordCount, const HVariant& value,
                             unsigned writer) = 0;
    virtual HVariant getValue(const std::uint32_t* indexAddress, std::uint32_t wordCount, bool clear,
                              unsigned char* writerOut, HResult* err) = 0;
    virtual HVariant getDefault(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) = 0;
    virtual HVariant getNominal(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) = 0;
    virtual HVariant getMinimum(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) = 0;
    virtual HVariant getMaximum(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) = 0;
    virtual int getScaling(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) = 0;
    virtual HVariant getStep(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) = 0;
    virtual int getKind(const std::uint32_t* indexAddress, std::uint32_t wordCount, HResult* err) = 0;
    virtual HResult releaseModelData(const std::uint32_t* indexAddress, std::uint32_t wordCount,
                                     IModelData* handle) = 0;
    virtual ~IPrivate_ModelDataInterface() = default;
};

// Stores code into err when err is given.
inline void setError(HResult* err, HResult code)
{
    if (err != nullptr) {
        *err = code;
    }
}

}  // namespace ModelFramework
