// The screenshot scenes of the console GUI in one program:
//   zorvangui_scenes <scene> <output.png>
// scripts/scenes/<scene>.sh names the scene in scene_args; scripts/
// screenshots.sh appends the output path. A new scene adds its function to
// zorvangui_scenes.h, its row here and its source to the scene program in
// its folder's CMakeLists.txt. The scenes of kZgModelScenes are also drawn
// on the memory of another model: "<scene>-qz4" (or -qz2, -qzrack, -qz6).
#include "zorvangui_scenes.h"

#include "ZorvanProductInfo.h"

#include <cstdio>
#include <cstring>

namespace {

// Picks one screenshot scene by its name on the command line and runs the function that draws it.
// main first tries the name as a scene plus a model ending; on a match it drops the ending for the
// lookup and stores the model here. It then searches the scene table and hands the rest of the
// command line to the draw function, whose result becomes the exit code. The model is the one
// piece of state shared with the scenes: main writes it before drawing and they read it through
// sceneModel(). It starts as QZ6, so a plain name and the same name with "-qz6" draw on the same
// model.
ZgScenes::SceneModel g_zgSceneModel{"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6};

// The scenes whose screen differs by model, and the models' name endings.
const char* const kZgModelScenes[] = {"zorvan-selch-eq-low-over-hpf", "zorvan-selch-fx-delay-header",
                                      "zorvan-selch-input-mono", "zorvan-overview-modules-scrolled",
                                      "zorvan-setting-log-scene-failures"};
// Each ending carries its own leading hyphen and is compared with the whole remainder of the typed
// name, so "-qz" or "-qz66" selects nothing. The endings must stay distinct, because the scan in
// main does not stop at a match and a later duplicate would overwrite the model.
const struct {
    const char* ending;
    ZgScenes::SceneModel model;
} kZgModels[] = {{"-qz6", {"QZ6", ZORVAN::ZorvanProductInfo::kModelQZ6}},
                 {"-qz4", {"QZ4", ZORVAN::ZorvanProductInfo::kModelQZ4}},
                 {"-qz2", {"QZ2", ZORVAN::ZorvanProductInfo::kModelQZ2}},
                 {"-qzrack", {"QZ-RACK", ZORVAN::ZorvanProductInfo::kModelQZRack}}};

// Ties a command-line name to its draw function. The function gets the arguments shifted by one:
// argv[0] is the scene name as typed and argv[1] the output path. What it returns is the program's
// exit code; drawDebugConsole, for example, gives 0 when the picture was written, 1 on a failure
// and 2 for a missing path.
struct SceneRow {
    const char* name;
    int (*draw)(int argc, char** argv);
};

// Searched from the top by exact name, so a second row with the same name would never be drawn.
// The usage text prints the names in this order. Every name in kZgModelScenes needs a row here
// too: its ending is stripped before this table is searched, and without a row the call ends in
// the usage text.
const SceneRow kZgScenes[] = {
    {"zorvan-widgets", &ZgScenes::drawWidgets},
    {"zorvan-bars", &ZgScenes::drawBars},
    {"zorvan-lists", &ZgScenes::drawLists},
    {"zorvan-fx", &ZgScenes::drawFx},
    {"zorvan-geq", &ZgScenes::drawGEQ},
    {"zorvan-popup", &ZgScenes::drawPopup},
    {"zorvan-selch-dynamics", &ZgScenes::drawSelChDynamics},
    {"zorvan-selch-peq", &ZgScenes::drawSelChPEQ},
    {"zorvan-selch-input-geq", &ZgScenes::drawSelChInputGEQ},
    {"zorvan-thumbs-input-eq-fx", &ZgScenes::drawThumbsInputEQFx},
    {"zorvan-thumbs-dynamics-fader-sends", &ZgScenes::drawThumbsDynamicsFaderSends},
    {"zorvan-overview-modules", &ZgScenes::drawOverviewModules},
    {"zorvan-overview-modules-scrolled", &ZgScenes::drawOverviewModulesScrolled},
    {"zorvan-overview-faders", &ZgScenes::drawOverviewFaders},
    {"zorvan-overview-group-bank", &ZgScenes::drawOverviewGroupBank},
    {"zorvan-toolbar", &ZgScenes::drawToolBar},
    {"zorvan-chview-input", &ZgScenes::drawChViewInput},
    {"zorvan-chview-mix-pair", &ZgScenes::drawChViewMixPair},
    {"zorvan-confirm-input", &ZgScenes::drawConfirmInput},
    {"zorvan-selch-empty", &ZgScenes::drawSelChEmpty},
    {"zorvan-selch-eq-input", &ZgScenes::drawSelChEQInput},
    {"zorvan-selch-eq-low-over-hpf", &ZgScenes::drawSelChEQLowOverHpf},
    {"zorvan-selch-eq-mono", &ZgScenes::drawSelChEQMono},
    {"zorvan-selch-eq-oneknob", &ZgScenes::drawSelChEQOneKnob},
    {"zorvan-selch-comp-pair", &ZgScenes::drawSelChCompPair},
    {"zorvan-selch-gate-pair", &ZgScenes::drawSelChGatePair},
    {"zorvan-selchview-input", &ZgScenes::drawSelChViewInput},
    {"zorvan-selchview-mix", &ZgScenes::drawSelChViewMix},
    {"zorvan-selch-input-mono", &ZgScenes::drawSelChInputMono},
    {"zorvan-selch-input-pair-unlink", &ZgScenes::drawSelChInputPairUnlink},
    {"zorvan-selch-input-usb", &ZgScenes::drawSelChInputUSB},
    {"zorvan-confirm-patch", &ZgScenes::drawConfirmPatch},
    {"zorvan-keyboard-scene", &ZgScenes::drawKeyboardScene},
    {"zorvan-keyboard-input-gain", &ZgScenes::drawKeyboardInputGain},
    {"zorvan-selch-fx-input", &ZgScenes::drawSelChFxInput},
    {"zorvan-selch-fx-delay-header", &ZgScenes::drawSelChFxDelayHeader},
    {"zorvan-selch-fx-insert", &ZgScenes::drawSelChFxInsert},
    {"zorvan-selch-geq-mix", &ZgScenes::drawSelChGEQMix},
    {"zorvan-keyboard-chattribute-drums", &ZgScenes::drawKeyboardChAttributeDrums},
    {"zorvan-keyboard-mutegroup-name", &ZgScenes::drawKeyboardMuteGroupName},
    {"zorvan-keyboard-authorization", &ZgScenes::drawKeyboardAuthorization},
    {"zorvan-keyboard-library", &ZgScenes::drawKeyboardLibrary},
    {"zorvan-keyboard-library-edit-comment", &ZgScenes::drawKeyboardLibraryEditComment},
    {"zorvan-confirm-geq-link", &ZgScenes::drawConfirmGEQLink},
    {"zorvan-confirm-custom-bank", &ZgScenes::drawConfirmCustomBank},
    {"zorvan-confirm-library", &ZgScenes::drawConfirmLibrary},
    {"zorvan-selch-sendfrom-mix", &ZgScenes::drawSelChSendFromMix},
    {"zorvan-selch-sendfrom-matrix", &ZgScenes::drawSelChSendFromMatrix},
    {"zorvan-selch-toaux-input", &ZgScenes::drawSelChToAuxInput},
    {"zorvan-selch-dca-qz6", &ZgScenes::drawSelChDcaQZ6},
    {"zorvan-selch-dca-qz2", &ZgScenes::drawSelChDcaQZ2},
    {"zorvan-selch-output-stmix", &ZgScenes::drawSelChOutputStMix},
    {"zorvan-selch-assign-input", &ZgScenes::drawSelChAssignInput},
    {"zorvan-selch-ducker", &ZgScenes::drawSelChDucker},
    {"zorvan-selch-leveler", &ZgScenes::drawSelChLeveler},
    {"zorvan-selch-delay-keyboard-feet", &ZgScenes::drawSelChDelayKeyboardFeet},
    {"zorvan-service-monitor-cue", &ZgScenes::drawServiceMonitorCue},
    {"zorvan-service-monitor-oscillator", &ZgScenes::drawServiceMonitorOscillator},
    {"zorvan-service-automixer", &ZgScenes::drawServiceAutoMixer},
    {"zorvan-service-fadetime", &ZgScenes::drawServiceFadeTime},
    {"zorvan-setting-about-version", &ZgScenes::drawSettingAboutVersion},
    {"zorvan-setting-about-licence", &ZgScenes::drawSettingAboutLicence},
    {"zorvan-setting-bus", &ZgScenes::drawSettingBus},
    {"zorvan-setting-date-time", &ZgScenes::drawSettingDateTime},
    {"zorvan-setting-dca", &ZgScenes::drawSettingDCA},
    {"zorvan-setting-fader-bank", &ZgScenes::drawSettingFaderBank},
    {"zorvan-setting-menu", &ZgScenes::drawSettingMenu},
    {"zorvan-setting-user-defined-keys", &ZgScenes::drawSettingUserDefinedKeys},
    {"zorvan-setting-user-defined-picker", &ZgScenes::drawSettingUserDefinedPicker},
    {"zorvan-meter-x1", &ZgScenes::drawMeterX1},
    {"zorvan-meter-x3", &ZgScenes::drawMeterX3},
    {"zorvan-meter-x9", &ZgScenes::drawMeterX9},
    {"zorvan-setting-log", &ZgScenes::drawSettingLog},
    {"zorvan-setting-log-failures", &ZgScenes::drawSettingLogFailures},
    {"zorvan-setting-log-scene-failures", &ZgScenes::drawSettingLogSceneFailures},
    {"zorvan-setting-log-scene-stored-over-damaged", &ZgScenes::drawSettingLogSceneStoredOverDamaged},
    {"zorvan-setting-time-clock", &ZgScenes::drawSettingTimeClock},
    {"zorvan-setting-slot-rack-alert", &ZgScenes::drawSettingSlotRackAlert},
    {"zorvan-setting-slot-loudspeakers", &ZgScenes::drawSettingSlotLoudspeakers},
    {"zorvan-setting-preference-key-function", &ZgScenes::drawSettingPreferenceKeyFunction},
    {"zorvan-setting-preference-frame-rate", &ZgScenes::drawSettingPreferenceFrameRate},
    {"zorvan-setting-recall-safe-ch", &ZgScenes::drawSettingRecallSafeCH},
    {"zorvan-setting-recall-safe-output", &ZgScenes::drawSettingRecallSafeOutput},
    {"zorvan-setting-omni-out", &ZgScenes::drawSettingOmniOut},
    {"zorvan-setting-mute-group", &ZgScenes::drawSettingMuteGroup},
    {"zorvan-scene-bank-a", &ZgScenes::drawSceneBankA},
    {"zorvan-scene-sorted-fade", &ZgScenes::drawSceneSortedFade},
    {"zorvan-scene-damaged", &ZgScenes::drawSceneDamaged},
    {"zorvan-library-input", &ZgScenes::drawLibraryInput},
    {"zorvan-library-category", &ZgScenes::drawLibraryCategory},
    {"zorvan-library-eq", &ZgScenes::drawLibraryEQ},
    {"zorvan-library-comment", &ZgScenes::drawLibraryComment},
    {"zorvan-library-damaged-selected", &ZgScenes::drawLibraryDamagedSelected},
    {"zorvan-library-stored-over-damaged", &ZgScenes::drawLibraryStoredOverDamaged},
    {"zorvan-debug-console", &ZgScenes::drawDebugConsole},
    // The diagnostic screen.
    {"zorvan-diag-start", &ZgScenes::drawDiagStart},
    {"zorvan-diag-start-rack", &ZgScenes::drawDiagStartRack},
    {"zorvan-diag-main-total", &ZgScenes::drawDiagMainTotal},
    {"zorvan-diag-fader-calib", &ZgScenes::drawDiagFaderCalib},
    // The touch check and the maintenance screen.
    {"zorvan-diag-touch-three-dots", &ZgScenes::drawDiagTouchThreeDots},
    {"zorvan-maintenance-channel-colour", &ZgScenes::drawMaintenanceChannelColour},
    {"zorvan-maintenance-input-port-trim", &ZgScenes::drawMaintenanceInputPortTrim},
};

}  // namespace

// Returns a reference to the variable main sets, not a copy. A scene should call it from its draw
// function or later; a value copied during static initialisation would still be the QZ6 default.
const ZgScenes::SceneModel& ZgScenes::sceneModel() { return g_zgSceneModel; }

int main(int argc, char** argv)
{
    // With no scene name the lookup is skipped and control falls through to the usage text, as it
    // does for an unknown name.
    if (argc >= 2) {
        // "<scene>-<model>": the scene on that model's memory.
        const char* name = argv[1];
        // Only the listed scenes accept an ending. "zorvan-toolbar-qz4" matches nothing here,
        // keeps its full name, finds no row below and ends in the usage text.
        for (const char* scene : kZgModelScenes) {
            const std::size_t length = std::strlen(scene);
            for (const auto& m : kZgModels) {
                // The order of the two tests matters: only after the first length characters have
                // matched is argv[1] known to be long enough for argv[1] + length to lie inside
                // it. For "zorvan-selch-input-mono-qz2" the scene has 23 characters, the remainder
                // is "-qz2" and the QZ2 model is taken. A plain scene name leaves an empty
                // remainder, which equals no ending, so the default model stays.
                if (std::strncmp(argv[1], scene, length) == 0 && std::strcmp(argv[1] + length, m.ending) == 0) {
                    // Points at the table's name without the ending, which is what the row search
                    // needs. argv[1] itself is untouched, so the draw function still sees the
                    // ending in its argv[0].
                    name = scene;
                    // Has to happen before row.draw runs, since the scene asks for the model while
                    // it builds its memory.
                    g_zgSceneModel = m.model;
                }
            }
        }
        for (const SceneRow& row : kZgScenes) {
            if (std::strcmp(name, row.name) == 0) {
                // Drops the program name, so the scene sees the command line of a program of its
                // own: three arguments here become two there. With the output path left out it
                // receives argc 1, which ZgScene::start answers with its own usage line and exit
                // code 2.
                return row.draw(argc - 1, argv + 1);
            }
        }
    }
    // argc may be 0, and argv[0] is then a null pointer that must not reach %s, hence the fixed
    // name.
    std::fprintf(stderr, "usage: %s <scene> <output.png>\nscenes:", argc > 0 ? argv[0] : "zorvangui_scenes");
    // Lists the plain names only; the model endings are not shown.
    for (const SceneRow& row : kZgScenes) {
        std::fprintf(stderr, " %s", row.name);
    }
    std::fprintf(stderr, "\n");
    // The same code ZgScene::start gives for a missing argument, so a script can tell a wrong call
    // from a scene that failed to draw with 1.
    return 2;
}
