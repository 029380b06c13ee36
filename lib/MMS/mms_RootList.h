#pragma once

#include "mms_memory.h"
#include "mms_types.h"

#include <cstdint>

// The ordered list of the roots of one field, each under a unique name. Owns
// the three memory providers of its roots: nodes/lists/strings/tags, data
// images, task lists and last-writer bytes.
namespace MMS {

class Root;

class RootList {
public:
    // result: 0, or 0x80000001 when a provider cannot be made.
    RootList(HResult* result, IAllocator* nodeAllocator, IAllocator* dataAllocator, IAllocator* taskAllocator);
    virtual ~RootList();
    RootList(const RootList&) = delete;
    RootList& operator=(const RootList&) = delete;

    [[nodiscard]] HResult defineRoot(const char* rootName, const char* functionName, std::uint32_t collections,
                                     std::uint32_t parameters, std::uint32_t stringSize);
    [[nodiscard]] HResult attachRoot(const char* rootName, const RootMemoryInfo& info);
    [[nodiscard]] HResult adoptRoot(const char* rootName, const RootMemoryInfo& info, std::uint32_t adoptFlags,
                                    bool owningLists);
    // A name not in the list answers 0.
    HResult deleteRoot(const char* rootName);
    void clear();
    [[nodiscard]] Root* getFirstRoot() const;
    [[nodiscard]] Root* getRoot(std::uint32_t index) const;
    [[nodiscard]] Root* findRoot(const char* rootName) const;
    [[nodiscard]] HResult getRootName(char* out24, std::uint32_t index) const;
    [[nodiscard]] std::uint32_t getRootCount() const;

private:
    struct Entry {
        Entry* previous;
        Entry* next;
        Root* root;
        char name[NAME_SIZE];
    };
    [[nodiscard]] HResult checkNewName(const char* rootName) const;
    [[nodiscard]] HResult append(const char* rootName, Root* root);
    // Makes a root for a new name, lets setUp(root) build it and appends it;
    // a root whose set-up fails is destroyed again.
    template <typename SetUp>
    [[nodiscard]] HResult addRoot(const char* rootName, SetUp setUp);
    [[nodiscard]] Entry* findEntry(const char* rootName) const;
    void destroyRoot(Root* root);

    Entry* m_first = nullptr;
    SharedMemWrapper* m_nodeMemory = nullptr;
    SharedMemWrapper* m_dataMemory = nullptr;
    SharedMemWrapper* m_taskMemory = nullptr;
};

}  // namespace MMS
