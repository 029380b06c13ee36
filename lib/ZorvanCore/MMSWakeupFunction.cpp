/*
 * Steps through the notice's task keys one by one, looks up a thread for each and sets its event.
 */
#include "MMSWakeupFunction.h"

#include "AbstractThread.h"
#include "ThreadRepository.h"

namespace ZORVAN {

MMSWakeupFunction& MMSWakeupFunction::instance()
{
    static MMSWakeupFunction trigger;
    return trigger;
}

HResult MMSWakeupFunction::raise(bool /*includeOrigin*/, std::uint32_t /*originKey*/, const MMS::NotifyInfo& notice)
{
    // nextTaskKey advances the notice it is given, so a copy is walked.
    MMS::NotifyInfo walk = notice;
    for (const MMS::TaskKeyRecord* record = MMS::nextTaskKey(&walk); record != nullptr;
         record = MMS::nextTaskKey(&walk)) {
        // Tested first: the GUI key's low 16 bits are 0 and would look up task id 0.
        TMS::AbstractThread* thread = record->key == GUI_TASK_KEY
                                          ? TMS::findThread("GUIBridge")
                                          : TMS::findThreadByTaskId(static_cast<std::uint16_t>(record->key & 0xFFFFu));
        if (thread != nullptr) {
            (void)thread->setUserEvent(0);
        }
    }
    return 0;
}

}  // namespace ZORVAN
