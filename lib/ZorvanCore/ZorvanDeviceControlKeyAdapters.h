#pragma once

#include "ZorvanKeyServices.h"

#include <mutex>
#include <vector>

// What the device-control side gives the user-defined keys: the two scene
// banks (over the scene-list facade) and the recorder. Published once at the
// core's start-up; the other key services (GUI system, rights, recorder list)
// stay as their owners published them.
//
// Threads: the keys call these from the Qt main thread; the scene operations
// route themselves to the device-control thread.
namespace ZORVAN {

// One scene bank for the keys, over the scene list of that bank.
class ZorvanKeySceneList : public IKeySceneList {
public:
    explicit ZorvanKeySceneList(std::uint32_t bank) : m_bank(bank) {}
    KeySceneHandle findItem(const char* sceneText) override;
    HResult recall(const KeySceneHandle& handle) override;
    HResult store(const char* sceneText, const QString& title, const QString& comment) override;
    HResult getValue(const KeySceneHandle& handle, const char* path, HVariant* out) override;

private:
    std::uint32_t m_bank;
};

class ZorvanKeySceneBanks : public IKeySceneBanks {
public:
    // Null for another bank or while the scene lists are closed.
    IKeySceneList* getSceneList(std::int32_t bank) override;

private:
    ZorvanKeySceneList m_banks[2] = {ZorvanKeySceneList(0), ZorvanKeySceneList(1)};
};

// The recorder behind the recorder key. The recorder core of this program
// carries requests only and reports no transport status: getStatus answers
// null (the key then treats the recorder as absent), and events reach the
// registered callbacks through notify.
class ZorvanKeyRecorder : public IKeyRecorder {
public:
    void addCallback(IKeyRecorderCallback* callback) override;
    void removeCallback(IKeyRecorderCallback* callback) override;
    IKeyRecorderStatus* getStatus() override { return nullptr; }
    // Tells every callback; 0.
    HResult notify(std::int32_t event);

private:
    std::mutex m_lock;
    std::vector<IKeyRecorderCallback*> m_callbacks;
};

ZorvanKeySceneBanks& getKeySceneBanks();
ZorvanKeyRecorder& getKeyRecorder();
// Puts the scene banks and the recorder into the key services, keeping the
// services others published.
void installDeviceControlKeyServices();

}  // namespace ZORVAN
