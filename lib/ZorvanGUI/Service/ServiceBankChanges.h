#pragma once

#include <cstdint>

namespace ZORVAN {

// Which bank lists a change notice is about.
enum class ServiceBankKind : std::int32_t { Scene, Library };

// Told right after an operation of the scene or library list models
// (SceneItemCacheList, LibraryItemCacheList: a store, a clear or delete, a
// new title) changed a bank, in the thread of that operation, before it
// answers. The device-control thread reports every change of the lists to
// the screens as well, but only at its next housekeeping tick, about a
// second later: a screen that shows the bank reads it again as soon as the
// events in hand have run (before it paints), so a place stored over never
// shows what it held before.
class IServiceBankListener {
public:
    virtual ~IServiceBankListener() = default;
    virtual void onServiceBankChanged(ServiceBankKind kind, std::int32_t bank) = 0;
};

// Qt main thread only. A listener is told once per change however often it
// was added; it removes itself before it goes (a listener removed while
// listeners are told is not told afterwards).
void addServiceBankListener(IServiceBankListener* listener);
void removeServiceBankListener(IServiceBankListener* listener);
// Tells every listener of a change of the bank (0 A, 1 B) of kind.
void tellServiceBankChanged(ServiceBankKind kind, std::int32_t bank);

}  // namespace ZORVAN
