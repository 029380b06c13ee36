#pragma once

#include "ZorvanKeyServices.h"
#include "ZorvanUserDefinedKey.h"

#include "mmsf_MMSAddress.h"

#include <cstdint>

// The key functions for pages, scenes and the recorder: bookmark, close
// pop-up, help, recorder transport and the scene functions. They reach the
// console GUI system, the scene banks, the rights and the recorder through
// the key services (ZorvanKeyServices.h). Qt main thread only.
namespace ZORVAN {

class ZorvanUDKeyBookmark : public ZorvanUDKey {
public:
    ZorvanUDKeyBookmark(const ZORVAN::KeyPanelId& id, std::int32_t variant);
    HResult attach() override;
    HResult press() override;
    HResult hold() override;
    HResult release() override;
    HResult updateLamp() override;

private:
    bool m_withChannel;
    bool m_held = false;
    MMSFUNC::MMSAddress m_selectedChannel;
    MMSFUNC::MMSAddress m_module;
};

class ZorvanUDKeyClosePopup : public ZorvanUDKey {
public:
    using ZorvanUDKey::ZorvanUDKey;
    HResult attach() override;
    HResult press() override;
};

class ZorvanUDKeyHelp : public ZorvanUDKey {
public:
    using ZorvanUDKey::ZorvanUDKey;
    HResult attach() override;
    HResult release() override;
};

class ZorvanUDKeyRecorder : public ZorvanUDKey, public IKeyRecorderCallback {
public:
    ZorvanUDKeyRecorder(const ZORVAN::KeyPanelId& id, std::int32_t variant);
    ~ZorvanUDKeyRecorder() override;
    HResult attach() override;
    HResult press() override;
    HResult onRecPlayEvent(std::int32_t event) override;

    [[nodiscard]] std::int32_t getOperation() const { return m_operation; }

private:
    [[nodiscard]] bool isReady() const;
    void applyLampRule();

    IKeyRecorder* m_recorder = nullptr;
    IKeyRecorderStatus* m_status = nullptr;
    std::int32_t m_operation = -1;
};

class ZorvanUDKeyScene : public ZorvanUDKey, public IKeySceneCallback {
public:
    enum Variant : std::int32_t {
        kInc = 0,
        kDec = 1,
        kStore = 2,
        kRecall = 3,
        kIncRecall = 4,
        kDecRecall = 5,
        kDirectRecallStore = 6,
    };

    ZorvanUDKeyScene(const ZORVAN::KeyPanelId& id, std::int32_t variant);
    ~ZorvanUDKeyScene() override;
    HResult press() override;
    HResult hold() override;
    HResult release() override;
    void onSceneListChanged() override;

private:
    // False when neither the selected nor the last scene text parses.
    bool selectedScene(std::int32_t* bank, std::int32_t* number) const;
    void selectScene(std::int32_t bank, std::int32_t number);
    bool permitted(std::int32_t item, std::int32_t bank);
    HResult recallProcedure(bool direct);
    HResult recallNext(bool up);
    HResult storeToSelected();
    HResult directStore();
    void directLamp();

    MMSFUNC::MMSAddress m_lastScene;
    MMSFUNC::MMSAddress m_selectedScene;
    MMSFUNC::MMSAddress m_recallConfirmation;
    MMSFUNC::MMSAddress m_storeConfirmation;
    bool m_held = false;
    bool m_registered = false;
};

}  // namespace ZORVAN
