#pragma once

#include "ZorvanKeyServices.h"

#include <map>
#include <memory>

namespace ZORVAN {

class ZorvanGUISystem;

// What the user-defined keys call of the console GUI: views, bookmarks,
// module pages and the GUI-side scene facade, over the console GUI system.
// The GUI system publishes one (setKeyServices) while it lives. Qt main
// thread only.
class ZorvanKeyGUIServices : public IConsoleGUISystem {
public:
    explicit ZorvanKeyGUIServices(ZorvanGUISystem* gui);
    ~ZorvanKeyGUIServices() override;
    ZorvanKeyGUIServices(const ZorvanKeyGUIServices&) = delete;
    ZorvanKeyGUIServices& operator=(const ZorvanKeyGUIServices&) = delete;

    HResult openView(const QString& viewName, const KeyViewArguments& arguments, bool posted) override;
    HResult closeView(const QString& name, const QString& reason, bool posted) override;
    HResult notifyView(const KeyViewArguments& arguments, const QString& layerName, const QString& viewName,
                       bool posted) override;
    IConsoleViewHolder* viewHolder(const QString& viewName) override;
    std::int32_t closeTopPopup() override;
    bool getTopmostViewName(QString& viewName) override;
    HResult makeBookmark(QString& bookmark, const QString& viewName, const KeyViewArguments& arguments) override;
    HResult parseBookmark(QString& title, QString& viewName, KeyViewArguments& arguments,
                          const QString& bookmark) override;
    std::int32_t moduleIdFromViewName(const QString& viewName, const KeyViewArguments& arguments) override;
    bool hasChModule(const ZorvanChInfo& channel, std::int32_t moduleId) override;
    bool isSceneStored(const QString& sceneText) override;
    void addSceneCallback(IKeySceneCallback* callback) override;
    void removeSceneCallback(IKeySceneCallback* callback) override;

private:
    class Holder;
    ZorvanGUISystem* m_gui;
    std::map<QString, std::unique_ptr<Holder>> m_holders;
};

}  // namespace ZORVAN
