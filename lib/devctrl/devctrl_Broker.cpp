/*
 * Keeps a tree of named memory fields and hands out counted access to them by path. Registration
 * creates a leaf, with composite items for the missing components above it; opening a facade or
 * getting the field adds a user to that leaf, and releasing takes one away. Unregistering removes
 * an item without users, or else marks it closing, so that new users are refused and the last
 * release tells the registrant. The public operations check that init has run, take the lock
 * through a section object and then resolve the path from the root, so tree, counts and
 * notifications change under one lock.
 */
#include "devctrl_Broker.h"

#include "hlib_debug.h"
#include "os_support.h"

#include <cstring>
#include <new>

namespace DeviceControl {

namespace {

// With its terminator a name of this length fills the 24 bytes of Child::name and of the prefix
// buffer in openFacade, so the three sizes must change together.
constexpr std::uint32_t kDevctrlMaxName = 23;

// Splits the first component off path[0..length): its length, and where the
// rest begins (after any run of "/"). A leading "/" gives an empty component.
struct DevctrlComponent {
    const char* name;
    std::uint32_t length;
    const char* rest;
    std::uint32_t restLength;
};

// For "motor//speed" (12 characters) the name has length 5 and the rest starts at index 7 with
// length 12 - 7 = 5. For "motor/" the rest has length 0, so a trailing "/" still makes "motor" the
// last component.
DevctrlComponent devctrlSplit(const char* path, std::uint32_t length)
{
    DevctrlComponent c{path, 0, path, 0};
    // A terminator ends the component as well, even when length reaches past it.
    while (c.length < length && path[c.length] != '/' && path[c.length] != '\0') {
        ++c.length;
    }
    std::uint32_t i = c.length;
    while (i < length && path[i] == '/') {
        ++i;
    }
    c.rest = path + i;
    c.restLength = (i < length && path[i] != '\0') ? length - i : 0;
    return c;
}

std::uint32_t devctrlLength(const char* path)
{
    return path != nullptr ? static_cast<std::uint32_t>(std::strlen(path)) : 0;
}

// An id of 0 counts as a failure, because 0 as ownerId or clientId means the calling task and
// cannot name a task itself.
HResult devctrlTaskId(std::uint16_t* id)
{
    *id = 0;
    const HResult r = os_getCurrentTaskId(id);
    return (hlib_failed(r) || *id == 0) ? DEVCTRL_E_NOTASKID : 0;
}

// Holds the memory lock's control level for one broker operation.
class DevctrlBrokerSection {
public:
    // Without a lock the result is 0, which counts as success: a broker initialised with a null
    // lock works unlocked.
    explicit DevctrlBrokerSection(MMS::IMutex* lock) : m_lock(lock)
    {
        m_result = m_lock != nullptr ? m_lock->lockControl() : 0;
    }
    ~DevctrlBrokerSection()
    {
        // Unlocks only what the constructor locked, so a failed lockControl is not followed by an
        // unmatched unlock.
        if (m_lock != nullptr && !hlib_failed(m_result)) {
            (void)m_lock->unlockControl();
        }
    }
    DevctrlBrokerSection(const DevctrlBrokerSection&) = delete;
    DevctrlBrokerSection& operator=(const DevctrlBrokerSection&) = delete;
    [[nodiscard]] bool failed() const { return hlib_failed(m_result); }

private:
    MMS::IMutex* m_lock;
    HResult m_result;
};

}  // namespace

// --- items -----------------------------------------------------------------

HResult BaseItem::create(const char*, std::uint32_t, std::uint32_t, BaseItem**)
{
    // The default for items without children, such as leaves: nothing can be created or removed
    // beneath them, and the lookups below find nothing.
    return DEVCTRL_E_REFUSED;
}

HResult BaseItem::remove(const char*, std::uint32_t)
{
    return DEVCTRL_E_REFUSED;
}

BaseItem* BaseItem::find(const char*, std::uint32_t)
{
    return nullptr;
}

BaseItem* BaseItem::findBelow(const char*, std::uint32_t)
{
    return nullptr;
}

// Deleting an item that is itself composite runs this destructor again, so the whole subtree goes.
// The fields the leaves point to are not deleted.
CompositeMmsItem::~CompositeMmsItem()
{
    Child* c = m_first;
    while (c != nullptr) {
        Child* next = c->next;
        delete c->item;
        delete c;
        c = next;
    }
}

BaseItem* CompositeMmsItem::child(const char* name, std::uint32_t length) const
{
    if (length == 0 || length > kDevctrlMaxName) {
        return nullptr;
    }
    for (Child* c = m_first; c != nullptr; c = c->next) {
        // The terminator check makes the match exact: "mot" agrees with the first three characters
        // of "motor", but name[3] is 't', so it is no match. The length limit above keeps this
        // index inside the array.
        if (std::strncmp(c->name, name, length) == 0 && c->name[length] == '\0') {
            return c->item;
        }
    }
    return nullptr;
}

// Works on one component and passes the rest to the child. With only "motor" present, creating
// "motor/axis/speed" descends into "motor", links a new composite "axis" and has that create
// "speed" with the requested kind.
HResult CompositeMmsItem::create(const char* path, std::uint32_t length, std::uint32_t kind, BaseItem** out)
{
    const DevctrlComponent c = devctrlSplit(path, length);
    if (c.length == 0 || c.length > kDevctrlMaxName) {
        return DEVCTRL_E_NOITEM;
    }
    BaseItem* existing = child(c.name, c.length);
    const bool last = c.restLength == 0;
    if (existing != nullptr) {
        if (last) {
            return DEVCTRL_E_EXISTS;
        }
        // A leaf cannot have children, so a path that leads through one is refused.
        if (!existing->isComposite()) {
            return DEVCTRL_E_NOITEM;
        }
        return existing->create(c.rest, c.restLength, kind, out);
    }
    // A name that is too long further down would otherwise be noticed only after the components
    // before it had been linked, leaving empty composites behind.
    if (!last) {
        // Check the rest before anything is linked in.
        std::uint32_t remaining = c.restLength;
        const char* p = c.rest;
        while (remaining > 0) {
            const DevctrlComponent r = devctrlSplit(p, remaining);
            if (r.length == 0 || r.length > kDevctrlMaxName) {
                return DEVCTRL_E_NOITEM;
            }
            p = r.rest;
            remaining = r.restLength;
        }
    }
    // An unknown kind also gives null here and is answered as DEVCTRL_E_NOMEMORY.
    BaseMmsItem* item = MmsItemFactory::create(last ? kind : 1);
    // The empty initialiser zeroes the whole name, so the copy below needs no terminator of its
    // own. The node is linked only once both allocations have succeeded; until then either pointer
    // can simply be deleted.
    auto* node = new (std::nothrow) Child{m_last, nullptr, {}, item};
    if (item == nullptr || node == nullptr) {
        delete item;
        delete node;
        return DEVCTRL_E_NOMEMORY;
    }
    std::memcpy(node->name, c.name, c.length);
    if (m_last != nullptr) {
        m_last->next = node;
    } else {
        m_first = node;
    }
    m_last = node;
    if (last) {
        if (out != nullptr) {
            *out = item;
        }
        return 0;
    }
    return item->create(c.rest, c.restLength, kind, out);
}

HResult CompositeMmsItem::remove(const char* path, std::uint32_t length)
{
    const DevctrlComponent c = devctrlSplit(path, length);
    if (c.length == 0 || c.length > kDevctrlMaxName) {
        return DEVCTRL_E_NOITEM;
    }
    if (c.restLength > 0) {
        BaseItem* inner = child(c.name, c.length);
        return inner != nullptr ? inner->remove(c.rest, c.restLength) : DEVCTRL_E_NOITEM;
    }
    // Unlinks the node before deleting it; at either end of the list m_first or m_last takes the
    // place of the missing neighbour. A composite is deleted with all its children, so the caller
    // has to check for them first, as unregisterField does.
    for (Child* n = m_first; n != nullptr; n = n->next) {
        if (std::strncmp(n->name, c.name, c.length) == 0 && n->name[c.length] == '\0') {
            (n->previous != nullptr ? n->previous->next : m_first) = n->next;
            (n->next != nullptr ? n->next->previous : m_last) = n->previous;
            delete n->item;
            delete n;
            return 0;
        }
    }
    return DEVCTRL_E_NOITEM;
}

// The last component may name a leaf or a composite. If more path follows, findBelow continues the
// search: a composite searches its children, a leaf answers null.
BaseItem* CompositeMmsItem::find(const char* path, std::uint32_t length)
{
    const DevctrlComponent c = devctrlSplit(path, length);
    BaseItem* item = child(c.name, c.length);
    if (item == nullptr || c.restLength == 0) {
        return item;
    }
    return item->findBelow(c.rest, c.restLength);
}

std::uint32_t CompositeMmsItem::getChildCount() const
{
    std::uint32_t n = 0;
    for (Child* c = m_first; c != nullptr; c = c->next) {
        ++n;
    }
    return n;
}

HResult CompositeMmsItem::setInterceptor(IInterceptor* interceptor)
{
    // To replace an interceptor, set null first and then the new one.
    if (m_interceptor != nullptr && interceptor != nullptr) {
        return DEVCTRL_E_NOTOPEN;
    }
    m_interceptor = interceptor;
    return 0;
}

HResult LeafMmsItem::setField(MMS::IField* field)
{
    m_field = field;
    return 0;
}

HResult LeafMmsItem::setState(std::uint32_t state)
{
    m_state = state;
    return 0;
}

HResult LeafMmsItem::setAccessMode(std::uint32_t mode)
{
    m_accessMode = mode;
    return 0;
}

HResult LeafMmsItem::setOwnerId(std::uint16_t owner)
{
    m_owner = owner;
    return 0;
}

HResult LeafMmsItem::setRegistrant(std::uint16_t task)
{
    m_registrant = task;
    return 0;
}

HResult LeafMmsItem::addUser()
{
    // Wrapping round to 0 would make a heavily used item look unused, and unregisterField would
    // then remove it.
    if (m_users == 0xFFFFFFFFu) {
        return DEVCTRL_E_LIMIT;
    }
    ++m_users;
    return 0;
}

HResult LeafMmsItem::removeUser()
{
    if (m_users == 0) {
        return DEVCTRL_E_LIMIT;
    }
    --m_users;
    return 0;
}

BaseMmsItem* MmsItemFactory::create(std::uint32_t kind)
{
    if (kind == 0) {
        return new (std::nothrow) LeafMmsItem();
    }
    if (kind == 1) {
        return new (std::nothrow) CompositeMmsItem();
    }
    return nullptr;
}

// --- broker ----------------------------------------------------------------

Broker& Broker::getInstance()
{
    static Broker broker;
    return broker;
}

Broker::Broker() : m_root(new (std::nothrow) CompositeMmsItem()) {}

Broker::~Broker()
{
    delete m_root;
}

HResult Broker::init(MMS::IMutex* lock, IBrokerNotifier* notifier)
{
    if (m_initialised) {
        return DEVCTRL_E_NOTOPEN;
    }
    m_lock = lock;
    m_notifier = notifier;
    m_initialised = true;
    return 0;
}

// Puts the broker back to its state before init, with a new empty root, so init can be called
// again. It does not take the lock itself.
void Broker::reset()
{
    delete m_root;
    m_root = new (std::nothrow) CompositeMmsItem();
    m_lock = nullptr;
    m_notifier = nullptr;
    m_initialised = false;
}

void Broker::notify(std::uint16_t task, std::uint32_t event)
{
    if (m_notifier != nullptr) {
        m_notifier->onBrokerEvent(task, event);
    }
}

// Despite its name it also answers composites, so callers that need a leaf must check. BaseItem
// and MmsItem are unrelated bases of the same object, which is why the conversion needs
// dynamic_cast; a null item stays null.
MmsItem* Broker::findLeaf(const char* path)
{
    if (m_root == nullptr) {
        return nullptr;
    }
    BaseItem* item = m_root->find(path, devctrlLength(path));
    return dynamic_cast<MmsItem*>(item);
}

HResult Broker::registerField(MMS::IField* field, const char* path, std::uint32_t accessMode, std::uint16_t ownerId)
{
    if (!m_initialised) {
        return DEVCTRL_E_NOTINIT;
    }
    DevctrlBrokerSection section(m_lock);
    if (section.failed()) {
        return DEVCTRL_E_FAIL;
    }
    if (m_root == nullptr) {
        return DEVCTRL_E_NOFIELD;
    }
    if (path == nullptr) {
        return DEVCTRL_E_ARGUMENT;
    }
    std::uint16_t task = 0;
    if (hlib_failed(devctrlTaskId(&task))) {
        return DEVCTRL_E_NOTASKID;
    }
    BaseItem* created = nullptr;
    const HResult r = m_root->create(path, devctrlLength(path), 0, &created);
    if (hlib_failed(r)) {
        return r;
    }
    // Kind 0 creates a leaf, which is also an MmsItem, so the cast gives a valid pointer after a
    // successful create.
    auto* item = dynamic_cast<MmsItem*>(created);
    (void)item->setRegistrant(task);
    (void)item->setField(field);
    (void)item->setState(ITEM_OPEN);
    (void)item->setAccessMode(accessMode);
    (void)item->setOwnerId(ownerId != 0 ? ownerId : task);
    // Comes last, so the item is open and complete when the notifier hears of it.
    notify(0, 0);
    return 0;
}

HResult Broker::openFacade(IFacade** out, const char* path, MMS::IEventFlagTrigger* trigger, std::uint32_t flags,
                           bool subscribe, std::uint32_t clientId)
{
    if (!m_initialised) {
        return DEVCTRL_E_NOTINIT;
    }
    DevctrlBrokerSection section(m_lock);
    if (section.failed()) {
        return DEVCTRL_E_FAIL;
    }
    if (out == nullptr || path == nullptr) {
        return DEVCTRL_E_ARGUMENT;
    }
    *out = nullptr;
    MmsItem* item = findLeaf(path);
    if (item == nullptr || dynamic_cast<BaseItem*>(item)->isComposite()) {
        return DEVCTRL_E_NOITEM;
    }
    // A closing item takes no new users, so its count can only fall until the registrant can
    // remove it.
    if (item->getState() != ITEM_OPEN) {
        return DEVCTRL_E_NOTOPEN;
    }
    std::uint16_t task = 0;
    if (hlib_failed(devctrlTaskId(&task))) {
        return DEVCTRL_E_NOTASKID;
    }
    if (clientId == 0) {
        clientId = task;
    }
    if (item->getItemField() == nullptr) {
        return DEVCTRL_E_NOFIELD;
    }
    bool readOnly = false;
    // The calling task decides, not clientId: with owner 5, task 5 gets a read-write facade and
    // task 7 a read-only one, even if task 7 passes 5 as clientId.
    if (item->getAccessMode() == 1) {
        readOnly = item->getOwnerId() != task;
    } else if (item->getAccessMode() != 0) {
        return DEVCTRL_E_NOFIELD;
    }
    // The interceptor and prefix come from the path's first component.
    const std::uint32_t length = devctrlLength(path);
    const DevctrlComponent first = devctrlSplit(path, length);
    char prefix[24] = {};
    IInterceptor* interceptor = m_root->getInterceptor();
    // For "motor/speed" the prefix is "motor" and the interceptor is the one set on that top item.
    // A path of one component keeps the root's interceptor and an empty prefix.
    if (first.restLength > 0) {
        std::memcpy(prefix, first.name, first.length);
        BaseItem* top = m_root->child(first.name, first.length);
        auto* topData = dynamic_cast<MmsItem*>(top);
        interceptor = topData != nullptr ? topData->getInterceptor() : nullptr;
    }
    ReadwriteFacade* facade = readOnly
                                  ? new (std::nothrow) ReadonlyFacade(item->getItemField(), clientId, interceptor, prefix)
                                  : new (std::nothrow) ReadwriteFacade(item->getItemField(), clientId, interceptor, prefix);
    if (facade == nullptr) {
        return DEVCTRL_E_NOMEMORY;
    }
    // Subscribing comes before the user is counted, so a failure here only has to delete the
    // facade.
    if (subscribe && hlib_failed(facade->subscribe(trigger, flags))) {
        delete facade;
        return DEVCTRL_E_EXISTS;
    }
    if (hlib_failed(item->addUser())) {
        delete facade;
        return DEVCTRL_E_LIMIT;
    }
    *out = facade;
    return 0;
}

HResult Broker::releaseFacade(IFacade*& facade, const char* path)
{
    if (!m_initialised) {
        return DEVCTRL_E_NOTINIT;
    }
    DevctrlBrokerSection section(m_lock);
    if (section.failed()) {
        return DEVCTRL_E_FAIL;
    }
    if (facade == nullptr || path == nullptr) {
        return DEVCTRL_E_ARGUMENT;
    }
    MmsItem* item = findLeaf(path);
    if (item == nullptr) {
        return DEVCTRL_E_NOITEM;
    }
    std::uint16_t task = 0;
    if (hlib_failed(devctrlTaskId(&task))) {
        return DEVCTRL_E_NOTASKID;
    }
    if (item->getAccessMode() > 1) {
        return DEVCTRL_E_NOFIELD;
    }
    // The facade goes before the count drops, so it no longer exists when the registrant is told
    // that the last user has left.
    delete facade;
    facade = nullptr;
    (void)item->removeUser();
    if (item->getState() == ITEM_CLOSING && item->getUserCount() == 0) {
        notify(item->getRegistrant(), 2);
    }
    return 0;
}

HResult Broker::getField(MMS::IField** out, const char* path)
{
    if (!m_initialised) {
        return DEVCTRL_E_NOTINIT;
    }
    DevctrlBrokerSection section(m_lock);
    if (section.failed()) {
        return DEVCTRL_E_FAIL;
    }
    if (out == nullptr || path == nullptr) {
        return DEVCTRL_E_ARGUMENT;
    }
    MmsItem* item = findLeaf(path);
    if (item == nullptr) {
        return DEVCTRL_E_NOITEM;
    }
    if (item->getState() != ITEM_OPEN) {
        return DEVCTRL_E_NOTOPEN;
    }
    if (item->getItemField() == nullptr) {
        return DEVCTRL_E_NOFIELD;
    }
    // Field references and facades share one count, so either kind keeps the item from being
    // removed.
    if (hlib_failed(item->addUser())) {
        return DEVCTRL_E_LIMIT;
    }
    *out = item->getItemField();
    return 0;
}

HResult Broker::releaseField(MMS::IField*& field, const char* path)
{
    if (!m_initialised) {
        return DEVCTRL_E_NOTINIT;
    }
    DevctrlBrokerSection section(m_lock);
    if (section.failed()) {
        return DEVCTRL_E_FAIL;
    }
    if (field == nullptr || path == nullptr) {
        return DEVCTRL_E_ARGUMENT;
    }
    MmsItem* item = findLeaf(path);
    if (item == nullptr) {
        return DEVCTRL_E_NOITEM;
    }
    // With no user left to remove, the error goes back and the caller's pointer stays as it was.
    const HResult r = item->removeUser();
    if (hlib_failed(r)) {
        return r;
    }
    if (item->getUserCount() == 0) {
        field = nullptr;
        if (item->getState() == ITEM_CLOSING) {
            notify(item->getRegistrant(), 2);
        }
    }
    return 0;
}

HResult Broker::unregisterField(MMS::IField** out, const char* path)
{
    if (!m_initialised) {
        return DEVCTRL_E_NOTINIT;
    }
    DevctrlBrokerSection section(m_lock);
    if (section.failed()) {
        return DEVCTRL_E_FAIL;
    }
    if (path == nullptr) {
        return DEVCTRL_E_ARGUMENT;
    }
    MmsItem* item = findLeaf(path);
    if (item == nullptr) {
        return DEVCTRL_E_NOITEM;
    }
    std::uint16_t task = 0;
    if (hlib_failed(devctrlTaskId(&task))) {
        return DEVCTRL_E_NOTASKID;
    }
    auto* node = dynamic_cast<BaseItem*>(item);
    // A composite can go only when it has no children, while a leaf can be unregistered only by
    // the task that registered it.
    if (node->isComposite()) {
        if (node->getChildCount() > 0) {
            return DEVCTRL_E_NOTOPEN;
        }
    } else if (item->getRegistrant() != task) {
        return DEVCTRL_E_REFUSED;
    }
    // The field is read before remove deletes the item. Only the item named by the path goes; the
    // composites above it stay, even when empty.
    if (item->getUserCount() == 0) {
        if (out != nullptr) {
            *out = item->getItemField();
        }
        (void)m_root->remove(path, devctrlLength(path));
        notify(0, 0);
        return 0;
    }
    (void)item->setState(ITEM_CLOSING);
    // After event 2 the registrant has to call unregisterField again, since the last release does
    // not remove the item.
    notify(0, 1);
    return DEVCTRL_E_NOTOPEN;
}

// A composite answers state 0, as it keeps no state of its own.
HResult Broker::getItemState(std::uint32_t* out, const char* path)
{
    if (!m_initialised) {
        return DEVCTRL_E_NOTINIT;
    }
    DevctrlBrokerSection section(m_lock);
    if (section.failed()) {
        return DEVCTRL_E_FAIL;
    }
    if (out == nullptr || path == nullptr) {
        return DEVCTRL_E_ARGUMENT;
    }
    MmsItem* item = findLeaf(path);
    if (item == nullptr) {
        return DEVCTRL_E_NOITEM;
    }
    *out = item->getState();
    return 0;
}

}  // namespace DeviceControl
