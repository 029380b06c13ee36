#pragma once

#include "ZorvanKeyServices.h"

#include "IModelData.h"
#include "hlib_variant.h"

#include <memory>
#include <vector>

namespace ZORVAN {

// The GUI-side meeting point for scene-state changes: watches the scene
// edit flag, the last scene and the selected scene in the GUI model and,
// when any changes or the GUI system reports a scene-list event, tells every
// listener (the tool bar, the scene keys), which read what they need. One
// per process; Qt main thread only (the watchers fire from the GUI system's
// delivery of memory changes).
class ZorvanSceneFacade {
public:
    using ICallback = IKeySceneCallback;

    class Cache : public ModelFramework::IModelDataObserver {
    public:
        Cache(ZorvanSceneFacade* facade, ModelFramework::IModelDataCollection* model, const char* address);
        ~Cache() override;
        Cache(const Cache&) = delete;
        Cache& operator=(const Cache&) = delete;
        HResult onChangeModelData(ModelFramework::IModelData* data, unsigned reason) override;
        bool isBound() const { return m_data != nullptr; }
        const HVariant& value() const { return m_value; }

    private:
        ZorvanSceneFacade* m_facade;
        ModelFramework::IModelData* m_data = nullptr;
        HVariant m_value;
    };

    static ZorvanSceneFacade& instance();

    // (Re)creates the three watchers on the model. Answers 0.
    HResult initialize(ModelFramework::IModelDataCollection* model);
    // Deletes the watchers; the model pointer stays. Answers 0.
    HResult release();
    HResult notifyCallbacks();
    // 0x80000000 when registered already (or null).
    [[nodiscard]] HResult addCallback(ICallback* callback);
    HResult removeCallback(ICallback* callback);
    // How many listeners are registered (tests and tools).
    std::size_t callbackCount() const { return m_callbacks.size(); }
    // Whether the bank named by the first letter ("A" or "B", either case)
    // holds a scene of that name.
    bool hasScene(const char* sceneName);
    IKeySceneList* sceneListOfName(const char* sceneName);

    ModelFramework::IModelDataCollection* model() const { return m_model; }
    const Cache* editFlagCache() const { return m_editFlag.get(); }
    const Cache* lastSceneCache() const { return m_lastScene.get(); }
    const Cache* selectedSceneCache() const { return m_selectedScene.get(); }

private:
    ZorvanSceneFacade() = default;

    std::vector<ICallback*> m_callbacks;
    ModelFramework::IModelDataCollection* m_model = nullptr;
    std::unique_ptr<Cache> m_editFlag;
    std::unique_ptr<Cache> m_lastScene;
    std::unique_ptr<Cache> m_selectedScene;
};

}  // namespace ZORVAN
