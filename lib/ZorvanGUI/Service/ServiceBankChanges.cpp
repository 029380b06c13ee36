#include "ServiceBankChanges.h"

#include <algorithm>
#include <vector>

namespace ZORVAN {

namespace {

// The screens that listen (a handful at most). Qt main thread only.
std::vector<IServiceBankListener*>& sbcListeners()
{
    static std::vector<IServiceBankListener*> listeners;
    return listeners;
}

}  // namespace

void addServiceBankListener(IServiceBankListener* listener)
{
    std::vector<IServiceBankListener*>& listeners = sbcListeners();
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) {
        listeners.push_back(listener);
    }
}

void removeServiceBankListener(IServiceBankListener* listener)
{
    std::vector<IServiceBankListener*>& listeners = sbcListeners();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void tellServiceBankChanged(ServiceBankKind kind, std::int32_t bank)
{
    // A listener may remove itself (or another) while it is told: a copy
    // is walked, and each is looked up again before it is told.
    const std::vector<IServiceBankListener*> told = sbcListeners();
    for (IServiceBankListener* listener : told) {
        const std::vector<IServiceBankListener*>& now = sbcListeners();
        if (std::find(now.begin(), now.end(), listener) != now.end()) {
            listener->onServiceBankChanged(kind, bank);
        }
    }
}

}  // namespace ZORVAN
