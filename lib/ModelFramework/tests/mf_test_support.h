/*
 * Supplies the model tests with small fields built from definition text, and with stubs that
 * record notifications or refuse writes. A field is made by loading the text and then adding a
 * task; the tests put a core on top of it, so the field has to outlive the core. The recording
 * stubs keep what they received for later checks, and the permission stub is in force for as long
 * as it exists.
 */
#pragma once

#include "IModelData.h"
#include "WritePermission.h"

#include "mms_Field.h"
#include "mms_loader.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace MfTest {

// The same key goes to addTask() here and to the ModelCore constructor in the tests.
constexpr std::uint32_t kGuiKey = 0x80000000u;

// A Setup root: MuteMaster[8] {On uint8 0..1, Level int16 -100..10}, Gain
// (real) and Name (string) at the top.
inline const char* setupDefinition()
{
    // The tests depend on these numbers: eight elements set the index limit, and the default of
    // -10 is the first value read from Level.
    return "<function name=\"Setup\" stringsize=\"512\"><collections>"
           "<collection name=\"MuteMaster\" arraysize=\"8\">"
           "<parameter name=\"On\" type=\"uint8_t\"><minimum>0</minimum><maximum>1</maximum></parameter>"
           "<parameter name=\"Level\" type=\"int16_t\"><minimum>-100</minimum><maximum>10</maximum>"
           "<default>-10</default></parameter>"
           "</collection>"
           "<parameter name=\"Gain\" type=\"double\"><minimum>-10</minimum><maximum>10</maximum></parameter>"
           "</collections></function>";
}

// The field is returned even when loading failed, so callers have to check the result before using
// it.
inline std::unique_ptr<MMS::Field> makeSetupField(HResult* result)
{
    std::unique_ptr<MMS::Field> field(new MMS::Field(nullptr, nullptr));
    const char* text = setupDefinition();
    *result = MMS::loadDefinitionText(field.get(), "Setup", 24, "Setup", 24, text,
                                      static_cast<std::uint32_t>(std::strlen(text)), MMS::LOAD_START);
    // A task is added only after a successful load; otherwise the load error would be overwritten.
    if (hlib_succeeded(*result)) {
        *result = field->addTask(0, kGuiKey, 1, false);
    }
    return field;
}

// A Mixing root: Mix[2] {GEQ[1] {Band[31] {Gain int16 -180..180}}}.
inline const char* mixingDefinition()
{
    // The path has four steps, and the sizes multiply to 2 x 1 x 31 = 62 Gain elements.
    return "<function name=\"Mixing\" stringsize=\"64\"><collections>"
           "<collection name=\"Mix\" arraysize=\"2\"><collection name=\"GEQ\" arraysize=\"1\">"
           "<collection name=\"Band\" arraysize=\"31\">"
           "<parameter name=\"Gain\" type=\"int16_t\"><minimum>-180</minimum><maximum>180</maximum>"
           "<default>0</default></parameter>"
           "</collection></collection></collection>"
           "</collections></function>";
}

inline std::unique_ptr<MMS::Field> makeMixingField(HResult* result)
{
    std::unique_ptr<MMS::Field> field(new MMS::Field(nullptr, nullptr));
    const char* text = mixingDefinition();
    *result = MMS::loadDefinitionText(field.get(), "Mixing", 24, "Mixing", 24, text,
                                      static_cast<std::uint32_t>(std::strlen(text)), MMS::LOAD_START);
    if (hlib_succeeded(*result)) {
        *result = field->addTask(0, kGuiKey, 1, false);
    }
    return field;
}

// Records the notifications of a handle.
class RecordingObserver : public ModelFramework::IModelDataObserver {
public:
    HResult onChangeModelData(ModelFramework::IModelData* sender, unsigned reason) override
    {
        // Recorded before the optional release, which gives up a hold on the handle. The stored
        // pointers hold nothing themselves.
        senders.push_back(sender);
        reasons.push_back(reason);
        if (releaseInside) {
            (void)sender->release();
        }
        return 0;
    }
    std::vector<ModelFramework::IModelData*> senders;
    std::vector<unsigned> reasons;
    bool releaseInside = false;
};

class RecordingNodeObserver : public ModelFramework::IModelNodeObserver {
public:
    HResult onChangeModelNode(ModelFramework::IModelDataCollection* sender, const std::uint32_t* address,
                              std::uint32_t words, unsigned reason) override
    {
        senders.push_back(sender);
        // The words are copied so that a test can read them after the call has returned.
        addresses.emplace_back(address, address + words);
        reasons.push_back(reason);
        return 0;
    }
    std::vector<ModelFramework::IModelDataCollection*> senders;
    std::vector<std::vector<std::uint32_t>> addresses;
    std::vector<unsigned> reasons;
};

// A user level that refuses every write to one root and counts denials.
class RefusingPermission : public ModelFramework::IWritePermission {
public:
    // Installing replaces whatever permission was set before, and the destructor sets none instead
    // of restoring it. Of two overlapping objects, the one created last decides.
    explicit RefusingPermission(const char* root) : m_root(root) { ModelFramework::setWritePermission(this); }
    ~RefusingPermission() override { ModelFramework::setWritePermission(nullptr); }
    bool isPermitted(const char* accessName, const std::uint32_t*, const std::uint32_t*, std::uint32_t,
                     std::uint32_t) override
    {
        // Compares the text, not the pointers: an object made for "Setup" refuses "Setup" and
        // permits "Mixing".
        return m_root != accessName;
    }
    // Counts notices, not refusals: a refused write of the value already held leaves it unchanged.
    void notifyPermissionDenied() override { ++denied; }
    int denied = 0;

private:
    std::string m_root;
};

}  // namespace MfTest
