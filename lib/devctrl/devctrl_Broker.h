#pragma once

#include "devctrl_Facade.h"
#include "devctrl_result.h"

#include "mms_IField.h"

#include <cstdint>

namespace DeviceControl {

class IInterceptor;

// Told about registrations: (0, 0) a field registered or removed, (0, 1) an
// unregistration found users (the item is closing), (registrant, 2) the last
// user of a closing item is gone. Called under the broker lock.
class IBrokerNotifier {
public:
    virtual ~IBrokerNotifier() = default;
    virtual void onBrokerEvent(std::uint16_t ownerTask, std::uint32_t event) = 0;
};

// Item states.
constexpr std::uint32_t ITEM_OPEN = 1;
constexpr std::uint32_t ITEM_CLOSING = 2;

// Nodes of the broker's item tree.
class BaseItem {
public:
    virtual ~BaseItem() = default;
    virtual HResult create(const char* path, std::uint32_t length, std::uint32_t kind, BaseItem** out);
    virtual HResult remove(const char* path, std::uint32_t length);
    virtual BaseItem* find(const char* path, std::uint32_t length);
    virtual BaseItem* findBelow(const char* path, std::uint32_t length);
    [[nodiscard]] virtual std::uint32_t getChildCount() const { return 0; }
    [[nodiscard]] virtual bool isComposite() const { return false; }
};

// The data of an item; the base answers setters with 0x8000000a.
class MmsItem {
public:
    virtual ~MmsItem() = default;
    virtual HResult setField(MMS::IField*) { return DEVCTRL_E_REFUSED; }
    virtual HResult setState(std::uint32_t) { return DEVCTRL_E_REFUSED; }
    virtual HResult setAccessMode(std::uint32_t) { return DEVCTRL_E_REFUSED; }
    virtual HResult setOwnerId(std::uint16_t) { return DEVCTRL_E_REFUSED; }
    virtual HResult setRegistrant(std::uint16_t) { return DEVCTRL_E_REFUSED; }
    virtual HResult addUser() { return DEVCTRL_E_REFUSED; }
    virtual HResult removeUser() { return DEVCTRL_E_REFUSED; }
    virtual HResult setInterceptor(IInterceptor*) { return DEVCTRL_E_REFUSED; }
    [[nodiscard]] virtual MMS::IField* getItemField() const { return nullptr; }
    [[nodiscard]] virtual std::uint32_t getState() const { return 0; }
    [[nodiscard]] virtual std::uint32_t getUserCount() const { return 0; }
    [[nodiscard]] virtual std::uint32_t getAccessMode() const { return 0; }
    [[nodiscard]] virtual std::uint16_t getOwnerId() const { return 0; }
    [[nodiscard]] virtual std::uint16_t getRegistrant() const { return 0; }
    [[nodiscard]] virtual IInterceptor* getInterceptor() const { return nullptr; }
};

class BaseMmsItem : public BaseItem, public MmsItem {};

// An inner node: named children (1 to 23 characters) in insertion order.
class CompositeMmsItem : public BaseMmsItem {
public:
    CompositeMmsItem() = default;
    ~CompositeMmsItem() override;
    CompositeMmsItem(const CompositeMmsItem&) = delete;
    CompositeMmsItem& operator=(const CompositeMmsItem&) = delete;

    // Creates the missing inner components and the last one of the kind
    // (0 leaf, 1 composite): 0x80000008 when it exists, 0x80000006 for a bad
    // component.
    HResult create(const char* path, std::uint32_t length, std::uint32_t kind, BaseItem** out) override;
    HResult remove(const char* path, std::uint32_t length) override;
    BaseItem* find(const char* path, std::uint32_t length) override;
    BaseItem* findBelow(const char* path, std::uint32_t length) override { return find(path, length); }
    [[nodiscard]] std::uint32_t getChildCount() const override;
    [[nodiscard]] bool isComposite() const override { return true; }
    // 0x80000004 when one is present and another non-null one is given.
    HResult setInterceptor(IInterceptor* interceptor) override;
    [[nodiscard]] IInterceptor* getInterceptor() const override { return m_interceptor; }
    // The child named by exactly name[0..length), or null.
    [[nodiscard]] BaseItem* child(const char* name, std::uint32_t length) const;

private:
    struct Child {
        Child* previous;
        Child* next;
        char name[24];
        BaseItem* item;
    };
    Child* m_first = nullptr;
    Child* m_last = nullptr;
    IInterceptor* m_interceptor = nullptr;
};

// A registered memory field.
class LeafMmsItem : public BaseMmsItem {
public:
    HResult setField(MMS::IField* field) override;
    HResult setState(std::uint32_t state) override;
    HResult setAccessMode(std::uint32_t mode) override;
    HResult setOwnerId(std::uint16_t owner) override;
    HResult setRegistrant(std::uint16_t task) override;
    // 0x80000007 at the limits (0xFFFFFFFF users, or none to remove).
    HResult addUser() override;
    HResult removeUser() override;
    [[nodiscard]] MMS::IField* getItemField() const override { return m_field; }
    [[nodiscard]] std::uint32_t getState() const override { return m_state; }
    [[nodiscard]] std::uint32_t getUserCount() const override { return m_users; }
    [[nodiscard]] std::uint32_t getAccessMode() const override { return m_accessMode; }
    [[nodiscard]] std::uint16_t getOwnerId() const override { return m_owner; }
    [[nodiscard]] std::uint16_t getRegistrant() const override { return m_registrant; }

private:
    std::uint16_t m_registrant = 0;
    MMS::IField* m_field = nullptr;
    std::uint32_t m_state = 0;
    std::uint32_t m_users = 0;
    std::uint32_t m_accessMode = 0;
    std::uint16_t m_owner = 0;
};

class MmsItemFactory {
public:
    // Kind 0 a leaf, 1 a composite item, null otherwise.
    static BaseMmsItem* create(std::uint32_t kind);
};

// The process-wide registry of memory fields ("MMS Broker"). Every operation
// holds the memory lock's control level (recursive per thread) for its whole
// duration and answers 0x80000009 before init. Any thread may call it.
class Broker {
public:
    static Broker& getInstance();

    // 0x80000004 when already initialised. The lock and the notifier are not
    // owned and must outlive the broker's use.
    [[nodiscard]] HResult init(MMS::IMutex* lock, IBrokerNotifier* notifier);
    // Test and shutdown aid: forgets every item, the lock and the notifier
    // (no facade or field reference may be outstanding).
    void reset();

    // accessMode 0: read-write for every thread; 1: read-write for the owner
    // task, read-only for the others. ownerId 0: the calling task.
    [[nodiscard]] HResult registerField(MMS::IField* field, const char* path, std::uint32_t accessMode,
                                        std::uint16_t ownerId);
    // clientId 0: the calling task's id. With subscribe the facade subscribes
    // at once (0x80000008 when that fails).
    [[nodiscard]] HResult openFacade(IFacade** out, const char* path, MMS::IEventFlagTrigger* trigger,
                                     std::uint32_t flags, bool subscribe, std::uint32_t clientId);
    // Deletes the facade and sets the pointer to null.
    [[nodiscard]] HResult releaseFacade(IFacade*& facade, const char* path);
    [[nodiscard]] HResult getField(MMS::IField** out, const char* path);
    // The pointer becomes null when the item's last user has gone.
    [[nodiscard]] HResult releaseField(MMS::IField*& field, const char* path);
    // Only the registrant task. With users: the item becomes closing and the
    // answer is 0x80000004; without: the item is removed and its field given.
    [[nodiscard]] HResult unregisterField(MMS::IField** out, const char* path);
    [[nodiscard]] HResult getItemState(std::uint32_t* out, const char* path);

private:
    Broker();
    ~Broker();
    Broker(const Broker&) = delete;
    Broker& operator=(const Broker&) = delete;

    MmsItem* findLeaf(const char* path);
    void notify(std::uint16_t task, std::uint32_t event);

    CompositeMmsItem* m_root;
    MMS::IMutex* m_lock = nullptr;
    IBrokerNotifier* m_notifier = nullptr;
    bool m_initialised = false;
};

}  // namespace DeviceControl
