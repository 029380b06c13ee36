#pragma once

// The console's two scene banks over a temporary folder the test made, with
// the product set up as the editor (whose scene stores run in the calling
// thread), and a stand-in for the thread "DeviceControl" that recalls as
// the device-control thread does. Everything is undone when it goes.

#include "editor_product_folder.h"

#include "ZorvanSceneListFacade.h"

#include "AbstractThread.h"
#include "ThreadMessage.h"
#include "mmsf_SceneList.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace SceneTest {

// "DeviceControl" as far as scene recalls go: a posted recall is done in
// this thread through the bank's list, as the device-control thread does.
class RecallingDeviceControl : public TMS::AbstractThread {
public:
    RecallingDeviceControl() : TMS::AbstractThread(8) {}
    ~RecallingDeviceControl() override
    {
        if (getTaskId() != -1) {
            (void)release();
        }
    }
    // Waits until n recalls have been done (bounded).
    bool waitRecalls(int n)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_done.wait_for(lock, std::chrono::seconds(10), [&] { return m_recalls >= n; });
    }
    int recalls()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_recalls;
    }
    HResult lastResult()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_lastResult;
    }

protected:
    HResult onReceiveMessage(const TMS::AbstractMessage& m) override
    {
        const HVariant operation = m.getParameter("Operation");
        if (operation.toString() == nullptr || std::string(operation.toString()) != "Recall") {
            return 0;
        }
        const HVariant file = m.getParameter("FileName");
        const MMSFUNC::ListItemHandle handle(m.getParameter("ListIndex").toInt(),
                                             file.toString() != nullptr ? file.toString() : "");
        ZORVAN::ZorvanSceneListFacade facade;
        ZORVAN::ZorvanSceneList* list =
            facade.getSceneList(static_cast<std::uint32_t>(m.getParameter("Category").toInt()));
        const HResult r = list != nullptr ? list->recall(handle, 0, 0, 0) : 0x80000000u;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_recalls;
            m_lastResult = r;
        }
        m_done.notify_all();
        return 0;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    int m_recalls = 0;
    HResult m_lastResult = 0;
};

// The open scene lists; construct after the memory, destroy before it.
class SceneLists : public ServiceTest::EditorProductFolder {
public:
    // model and modelCode as for EditorProductFolder.
    explicit SceneLists(const char* model = "QZ6", std::uint32_t modelCode = ZORVAN::ZorvanProductInfo::kModelQZ6)
        : EditorProductFolder("SceneList", model, modelCode)
    {
        if (prepared()) {
            ready = !hlib_failed(ZORVAN::openSceneLists(folder().toUtf8().constData(), nullptr));
        }
    }
    ~SceneLists() { (void)ZORVAN::closeSceneLists(); }

    // The scene files of a bank's folder.
    QStringList files(const char* bank) const
    {
        return QDir(folder() + QLatin1Char('/') + QLatin1String(bank))
            .entryList(QStringList{QStringLiteral("*.qzs")}, QDir::Files);
    }
    MMSFUNC::ISceneList* list(std::uint32_t bank) const
    {
        ZORVAN::ZorvanSceneListFacade facade;
        return facade.getSceneList(bank);
    }
    // Starts the stand-in "DeviceControl"; false when it cannot run.
    bool startDeviceControl()
    {
        deviceControl = std::make_unique<RecallingDeviceControl>();
        return deviceControl->initialize("DeviceControl", 0, 1, TMS::DEFAULT_STACK_SIZE, TMS::DEFAULT_HEAP_SIZE,
                                         TMS::DEFAULT_LOG_LINES, 0, TMS::AbstractMessage::getEmptyParameterMap()) ==
                   0 &&
               deviceControl->start(TMS::AbstractMessage::getEmptyParameterMap()) == 0;
    }

    bool ready = false;
    std::unique_ptr<RecallingDeviceControl> deviceControl;

};

}  // namespace SceneTest
