#include "ZorvanRecPlayFacade.h"

#include <mutex>
#include <utility>

namespace ZORVAN {

namespace {

struct ZvRecPlaySlot {
    std::mutex mutex;
    std::shared_ptr<IZorvanRecPlay> recorder;
};

ZvRecPlaySlot& zvRecPlaySlot()
{
    static ZvRecPlaySlot slot;
    return slot;
}

}  // namespace

IZorvanRecPlay* ZorvanRecPlayFacade::getRecPlay() const
{
    return holdRecPlay().get();
}

std::shared_ptr<IZorvanRecPlay> ZorvanRecPlayFacade::holdRecPlay() const
{
    ZvRecPlaySlot& slot = zvRecPlaySlot();
    const std::lock_guard<std::mutex> lock(slot.mutex);
    return slot.recorder;
}

HResult ZorvanRecPlayFacade::install(std::shared_ptr<IZorvanRecPlay> recorder)
{
    if (recorder == nullptr) {
        return 0x80000000u;
    }
    ZvRecPlaySlot& slot = zvRecPlaySlot();
    const std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.recorder != nullptr) {
        return 0x80000000u;
    }
    slot.recorder = std::move(recorder);
    return 0;
}

void ZorvanRecPlayFacade::uninstall()
{
    // The slot's reference leaves the lock before it is let go: when it is
    // the last one, the object's destructor may call into the facade.
    std::shared_ptr<IZorvanRecPlay> leaving;
    ZvRecPlaySlot& slot = zvRecPlaySlot();
    const std::lock_guard<std::mutex> lock(slot.mutex);
    leaving.swap(slot.recorder);
}

}  // namespace ZORVAN
