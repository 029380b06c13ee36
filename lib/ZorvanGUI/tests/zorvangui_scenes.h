#pragma once
// The screenshot scenes of the console GUI, drawn by the one program
// zorvangui_scenes (tests/zorvangui_scenes.cpp holds the table of names).
// Each takes the arguments after the scene's name: argv[0] is the name,
// argv[argc - 1] the PNG path to write; it answers the program's exit code.
// A scene lives beside the code it shows (<folder>/tests/zorvan_*_scene.cpp).

#include <cstdint>

namespace ZgScenes {

// The console model whose memory the console-screen scenes are built on:
// QZ6 unless the program picked another from the scene's name (a scene of
// the table kZgModelScenes with "-qz4", "-qz2", "-qzrack" or "-qz6" added).
struct SceneModel {
    const char* name;
    std::uint32_t code;
};
const SceneModel& sceneModel();

int drawWidgets(int argc, char** argv);
int drawBars(int argc, char** argv);
int drawLists(int argc, char** argv);
int drawFx(int argc, char** argv);
int drawGEQ(int argc, char** argv);
int drawPopup(int argc, char** argv);
int drawSelChDynamics(int argc, char** argv);
int drawSelChPEQ(int argc, char** argv);
int drawSelChInputGEQ(int argc, char** argv);
int drawThumbsInputEQFx(int argc, char** argv);
int drawThumbsDynamicsFaderSends(int argc, char** argv);
int drawOverviewModules(int argc, char** argv);
// The overview in module mode scrolled to the foot of its bars (the last
// module thumbnails).
int drawOverviewModulesScrolled(int argc, char** argv);
int drawOverviewFaders(int argc, char** argv);
int drawOverviewGroupBank(int argc, char** argv);
int drawToolBar(int argc, char** argv);
int drawChViewInput(int argc, char** argv);
int drawChViewMixPair(int argc, char** argv);
int drawConfirmInput(int argc, char** argv);
int drawSelChEmpty(int argc, char** argv);
int drawSelChEQInput(int argc, char** argv);
int drawSelChEQLowOverHpf(int argc, char** argv);
int drawSelChEQMono(int argc, char** argv);
int drawSelChEQOneKnob(int argc, char** argv);
int drawSelChCompPair(int argc, char** argv);
int drawSelChGatePair(int argc, char** argv);
int drawSelChViewInput(int argc, char** argv);
int drawSelChViewMix(int argc, char** argv);
int drawSelChInputMono(int argc, char** argv);
int drawSelChInputPairUnlink(int argc, char** argv);
int drawSelChInputUSB(int argc, char** argv);
int drawConfirmPatch(int argc, char** argv);
int drawKeyboardScene(int argc, char** argv);
int drawKeyboardInputGain(int argc, char** argv);
int drawSelChFxInput(int argc, char** argv);
int drawSelChFxDelayHeader(int argc, char** argv);
int drawSelChFxInsert(int argc, char** argv);
int drawSelChGEQMix(int argc, char** argv);
int drawKeyboardChAttributeDrums(int argc, char** argv);
int drawKeyboardMuteGroupName(int argc, char** argv);
int drawKeyboardAuthorization(int argc, char** argv);
int drawKeyboardLibrary(int argc, char** argv);
int drawKeyboardLibraryEditComment(int argc, char** argv);
int drawConfirmGEQLink(int argc, char** argv);
int drawConfirmCustomBank(int argc, char** argv);
int drawConfirmLibrary(int argc, char** argv);

int drawSelChSendFromMix(int argc, char** argv);
int drawSelChSendFromMatrix(int argc, char** argv);
int drawSelChToAuxInput(int argc, char** argv);
int drawSelChDcaQZ6(int argc, char** argv);
int drawSelChDcaQZ2(int argc, char** argv);
int drawSelChOutputStMix(int argc, char** argv);
int drawSelChAssignInput(int argc, char** argv);
int drawSelChDucker(int argc, char** argv);
int drawSelChLeveler(int argc, char** argv);
int drawSelChDelayKeyboardFeet(int argc, char** argv);
int drawServiceMonitorCue(int argc, char** argv);
int drawServiceMonitorOscillator(int argc, char** argv);
int drawServiceAutoMixer(int argc, char** argv);
int drawServiceFadeTime(int argc, char** argv);
int drawSceneBankA(int argc, char** argv);
int drawSceneSortedFade(int argc, char** argv);
int drawSceneDamaged(int argc, char** argv);
int drawLibraryInput(int argc, char** argv);
int drawLibraryCategory(int argc, char** argv);
int drawLibraryEQ(int argc, char** argv);
int drawLibraryComment(int argc, char** argv);
int drawLibraryDamagedSelected(int argc, char** argv);
int drawLibraryStoredOverDamaged(int argc, char** argv);

int drawDebugConsole(int argc, char** argv);

int drawSettingAboutVersion(int argc, char** argv);
int drawSettingAboutLicence(int argc, char** argv);
int drawSettingBus(int argc, char** argv);
int drawSettingDateTime(int argc, char** argv);
int drawSettingDCA(int argc, char** argv);
int drawSettingFaderBank(int argc, char** argv);
int drawSettingMenu(int argc, char** argv);
int drawSettingUserDefinedKeys(int argc, char** argv);
int drawSettingUserDefinedPicker(int argc, char** argv);

int drawMeterX1(int argc, char** argv);
int drawMeterX3(int argc, char** argv);
int drawMeterX9(int argc, char** argv);
int drawSettingLog(int argc, char** argv);
int drawSettingLogFailures(int argc, char** argv);
int drawSettingLogSceneFailures(int argc, char** argv);
int drawSettingLogSceneStoredOverDamaged(int argc, char** argv);
// The time screen's clock and the slot set-up screen's rack pane and loudspeaker rows.
int drawSettingTimeClock(int argc, char** argv);
int drawSettingSlotRackAlert(int argc, char** argv);
int drawSettingSlotLoudspeakers(int argc, char** argv);

// The preference screen's key function page and its others page with the
// frame-rate list open.
int drawSettingPreferenceKeyFunction(int argc, char** argv);
int drawSettingPreferenceFrameRate(int argc, char** argv);
// The recall-safe, OMNI OUT and mute-group assign screens.
int drawSettingRecallSafeCH(int argc, char** argv);
int drawSettingRecallSafeOutput(int argc, char** argv);
int drawSettingOmniOut(int argc, char** argv);
int drawSettingMuteGroup(int argc, char** argv);

// The diagnostic screen: the Start page of the console and rack tables, the
// Main page after TOTAL and the fader calibration page in state 4.
int drawDiagStart(int argc, char** argv);
int drawDiagStartRack(int argc, char** argv);
int drawDiagMainTotal(int argc, char** argv);
int drawDiagFaderCalib(int argc, char** argv);

// The touch check with three dots; the maintenance screen on its
// channel-colour and input port-trim pages.
int drawDiagTouchThreeDots(int argc, char** argv);
int drawMaintenanceChannelColour(int argc, char** argv);
int drawMaintenanceInputPortTrim(int argc, char** argv);
}  // namespace ZgScenes
