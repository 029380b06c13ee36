#include "ZorvanClientSyncThread.h"

#include "ThreadMessage.h"

#include <cstring>

namespace ZORVAN {

ZorvanClientSyncThread::ZorvanClientSyncThread() : ZorvanAppThread(16) {}

ZorvanClientSyncThread::~ZorvanClientSyncThread()
{
    if (getTaskId() != -1) {
        (void)release();
    }
}

std::string ZorvanClientSyncThread::interfaceName() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_interface;
}

HResult ZorvanClientSyncThread::setEditorState(std::int32_t state)
{
    if (m_editorState.exchange(state) == state) {
        return 0;
    }
    HResult r = setSystemInfo("EditorState", 0, HVariant(static_cast<std::uint32_t>(state)));
    r |= commitSystemInfo();
    return r;
}

HResult ZorvanClientSyncThread::onReceiveMessage(const TMS::AbstractMessage& message)
{
    if (message.getCommandId() != 0) {
        return ZorvanAppThread::onReceiveMessage(message);
    }
    const char* command = message.getParameter("CommandName").toString();
    if (command == nullptr) {
        return 0;
    }
    if (std::strcmp(command, "SetInterface") == 0) {
        const char* name = message.getParameter("Interface").toString();
        std::lock_guard<std::mutex> guard(m_lock);
        m_interface = name != nullptr ? name : "";
        return 0;
    }
    if (std::strcmp(command, "Disconnect") == 0) {
        return setEditorState(0);
    }
    return 0;
}

HResult ZorvanClientSyncThread::onFinalize() { return ZorvanAppThread::onFinalize(); }

}  // namespace ZORVAN
