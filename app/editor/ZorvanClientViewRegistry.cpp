/*
 * Supplies the tables from which the editor's screens are registered, built early and given their
 * first pictures. A registry row ties a layer name and a view name to a function pointer that
 * creates the matching holder, so code that walks the rows can make a screen without including its
 * class. Two small templates produce those functions: one wraps a view class in the default
 * holder, the other creates a holder class that the view brings along. Callers reach the tables
 * through three functions, which hand out the row array itself but fresh string lists. The tables
 * are constant, so no order of calls is needed.
 */
#include "ZorvanClientViewRegistry.h"

#include "Connect/View_EditorConnect.h"
#include "Connect/View_EditorPopupConnect.h"
#include "Connect/View_EditorPopupDisconnect.h"

#include "Confirmation/View_ConfirmChangePatchSelect.h"
#include "Confirmation/View_ConfirmCompOneKnob.h"
#include "Confirmation/View_ConfirmCustomFaderBank.h"
#include "Confirmation/View_ConfirmEQOneKnob.h"
#include "Confirmation/View_ConfirmGEQLinkOn.h"
#include "Confirmation/View_ConfirmInput.h"
#include "Confirmation/View_ConfirmLibrary.h"
#include "Confirmation/View_ConfirmMaintenance.h"
#include "Confirmation/View_ConfirmPhantomMaster.h"
#include "Confirmation/View_ConfirmProgressBarSaveLoad.h"
#include "Confirmation/View_ConfirmReturnDefaultChSetting.h"
#include "Confirmation/View_ConfirmScene.h"
#include "Confirmation/View_ConfirmWarning.h"
#include "FX/View_FxSelectType.h"
#include "Keyboard/View_KeyboardAddressValue.h"
#include "Keyboard/View_KeyboardAuthorization.h"
#include "Keyboard/View_KeyboardChAttribute.h"
#include "Keyboard/View_KeyboardDelayTime.h"
#include "Keyboard/View_KeyboardGain.h"
#include "Keyboard/View_KeyboardLibrary.h"
#include "Keyboard/View_KeyboardMuteGroupName.h"
#include "Keyboard/View_KeyboardScene.h"
#include "Keyboard/View_KeyboardUnitname.h"
#include "Main/View_ChView.h"
#include "Main/View_OpeningSplash.h"
#include "Main/View_Overview.h"
#include "Main/View_SelChAssign.h"
#include "Main/View_SelChComp.h"
#include "Main/View_SelChDelay.h"
#include "Main/View_SelChDucker.h"
#include "Main/View_SelChEQ.h"
#include "Main/View_SelChEmpty.h"
#include "Main/View_SelChFx.h"
#include "Main/View_SelChGEQ.h"
#include "Main/View_SelChGate.h"
#include "Main/View_SelChInput.h"
#include "Main/View_SelChLeveler.h"
#include "Main/View_SelChMember.h"
#include "Main/View_SelChNavigation.h"
#include "Main/View_SelChOutput.h"
#include "Main/View_SelChSendFrom.h"
#include "Main/View_SelChToAUX.h"
#include "Main/View_SelChView.h"
#include "Main/View_ToolBar.h"
#include "Service/View_ServiceAutoMixer.h"
#include "Service/View_ServiceFadeTime.h"
#include "Service/View_ServiceLibrary.h"
#include "Service/View_ServiceMeter.h"
#include "Service/View_ServiceMonitor.h"
#include "Service/View_ServiceScene.h"
#include "Setting/View_SettingAbout.h"
#include "Setting/View_SettingBus.h"
#include "Setting/View_SettingDCA.h"
#include "Setting/View_SettingDateTime.h"
#include "Setting/View_SettingFaderBank.h"
#include "Setting/View_SettingLog.h"
#include "Setting/View_SettingMenu.h"
#include "Setting/View_SettingMuteGroupAssign.h"
#include "Setting/View_SettingOmniOut.h"
#include "Setting/View_SettingRecallSafe.h"
#include "Setting/View_SettingUserDefined.h"
#include "Setting/View_SettingUserDefinedCore.h"
#include "View_SystemMessage.h"
#include "Views/view_EditorChStrip.h"
#include "Views/view_EditorMasterStrip.h"
#include "Views/view_EditorPanels.h"

#include "gui_View.h"

namespace ZORVAN {

namespace {

// Gives a view class that needs no holder of its own a maker function. Taking the address, as in
// &zvrMake<View_SelChEQ>, instantiates one plain function for that class, and these functions
// share one signature, the one ZorvanHolderMaker names. That is what lets makers for different
// classes stand in one table column. T has to be declared at this point, which is why a new row
// also needs its view's header among the includes above.
template <class T>
UIWidgets::ViewHolder* zvrMake(QObject* parent, const char* layer, const char* view, bool persistent)
{
    // The four arguments go on unchanged, so what the registry row says about layer, name and
    // persistence reaches the holder as written. The two names travel as bare pointers; those in
    // the table are string literals, which last as long as the program, and a caller that passes
    // other text has to consider how long it lasts. Plain new reports a lack of memory by an
    // exception, so no null check follows. The maker keeps no record of the holder it returns.
    return new UIWidgets::DefaultViewHolder<T>(parent, layer, view, persistent);
}

// Views with a holder of their own.
template <class H>
UIWidgets::ViewHolder* zvrMakeHolder(QObject* parent, const char* layer, const char* view, bool persistent)
{
    // Here the holder class itself is the template argument, so H must offer a constructor with
    // these four parameters and convert to UIWidgets::ViewHolder*, or the row does not compile.
    // The overview, the selected-channel view and the library screen take this way, with holder
    // classes nested in their view classes, for example View_Overview::ViewHolder_Overview. A view
    // moves from the default holder to its own by a change of the maker in its row; the layer, the
    // name and the two flags can stay.
    return new H(parent, layer, view, persistent);
}

// The registry. A view class that joins the program later gets its maker
// in its row; rows without one are left out of the GUI system.
const ZorvanViewRow kZvrRows[] = {
    {"LayerToolBar", "View_ToolBar", true, false, &zvrMake<View_ToolBar>},
    {"LayerMain", "View_Overview", true, false, &zvrMakeHolder<View_Overview::ViewHolder_Overview>},
    {"LayerMain", "View_SelChView", true, false, &zvrMakeHolder<View_SelChView::ViewHolder_SelChView>},
    {"LayerMain", "View_SelChInput", true, false, &zvrMake<View_SelChInput>},
    {"LayerMain", "View_SelChEQ", true, false, &zvrMake<View_SelChEQ>},
    {"LayerMain", "View_SelChGate", true, false, &zvrMake<View_SelChGate>},
    {"LayerMain", "View_SelChComp", true, false, &zvrMake<View_SelChComp>},
    {"LayerMain", "View_SelChAssign", true, false, &zvrMake<View_SelChAssign>},
    {"LayerMain", "View_SelChDucker", true, false, &zvrMake<View_SelChDucker>},
    {"LayerMain", "View_SelChGEQ", true, false, &zvrMake<View_SelChGEQ>},
    {"LayerMain", "View_SelChLeveler", true, false, &zvrMake<View_SelChLeveler>},
    {"LayerMain", "View_SelChSendFrom", true, false, &zvrMake<View_SelChSendFrom>},
    {"LayerMain", "View_SelChToAUX", true, false, &zvrMake<View_SelChToAUX>},
    {"LayerMain", "View_SelChOutput", true, false, &zvrMake<View_SelChOutput>},
    {"LayerMain", "View_SelChMember", true, false, &zvrMake<View_SelChMember>},
    {"LayerMain", "View_SelChFx", true, false, &zvrMake<View_SelChFx>},
    {"LayerMain", "View_SelChEmpty", true, false, &zvrMake<View_SelChEmpty>},
    {"LayerMain", "View_SelChDelay", true, false, &zvrMake<View_SelChDelay>},
    {"LayerChView", "View_ChView", true, false, &zvrMake<View_ChView>},
    {"LayerNavigation", "View_SelChNavigation", true, false, &zvrMake<View_SelChNavigation>},
    {"LayerService", "View_ServiceMeter", true, false, &zvrMake<View_ServiceMeter>},
    {"LayerService", "View_ServiceScene", true, false, &zvrMake<View_ServiceScene>},
    {"LayerService", "View_ServiceMonitor", true, false, &zvrMake<View_ServiceMonitor>},
    {"LayerService", "View_SettingMenu", true, false, &zvrMake<View_SettingMenu>},
    {"LayerService", "View_SettingUserDefined", true, false, &zvrMake<View_SettingUserDefined>},
    {"LayerService", "View_SettingBus", true, false, &zvrMake<View_SettingBus>},
    {"LayerService", "View_SettingFaderBank", true, false, &zvrMake<View_SettingFaderBank>},
    {"LayerService", "View_SettingOmniOut", true, false, &zvrMake<View_SettingOmniOut>},
    {"LayerService", "View_SettingDCA", true, false, &zvrMake<View_SettingDCA>},
    {"LayerService", "View_SettingRecallSafe", true, false, &zvrMake<View_SettingRecallSafe>},
    {"LayerService", "View_SettingMuteGroupAssign", true, false,
     &zvrMake<View_SettingMuteGroupAssign>},
    {"LayerService", "View_SettingAbout", true, false, &zvrMake<View_SettingAbout>},
    {"LayerService", "View_SettingLog", true, false, &zvrMake<View_SettingLog>},
    {"LayerLibrary", "View_ServiceFadeTime", true, false, &zvrMake<View_ServiceFadeTime>},
    {"LayerLibrary", "View_ServiceLibrary", true, false,
     &zvrMakeHolder<View_ServiceLibrary::ViewHolder_ServiceLibrary>},
    {"LayerLibrary", "View_ServiceAutoMixer", true, false, &zvrMake<View_ServiceAutoMixer>},
    {"LayerIncoming", "View_SettingUserDefinedKey", true, false, &zvrMake<View_SettingUserDefinedKey>},
    {"LayerIncoming", "View_SettingUserDefinedKnob", true, false, &zvrMake<View_SettingUserDefinedKnob>},
    {"LayerIncoming", "View_SettingUserDefinedFootSwitch", true, false,
     &zvrMake<View_SettingUserDefinedFootSwitch>},
    {"LayerIncoming", "View_SettingDateTime", true, false, &zvrMake<View_SettingDateTime>},
    {"LayerIncoming", "View_FxSelectType", true, false, zvrMake<View_FxSelectType>},
    {"LayerIncoming", "View_KeyboardScene", true, false, &zvrMake<View_KeyboardScene>},
    {"LayerIncoming", "View_KeyboardInputGain", true, false, &zvrMake<View_KeyboardInputGain>},
    {"LayerIncoming", "View_KeyboardOutGain", true, false, &zvrMake<View_KeyboardOutGain>},
    {"LayerIncoming", "View_KeyboardDelayTime", true, false, &zvrMake<View_KeyboardDelayTime>},
    {"LayerIncoming", "View_KeyboardChAttribute", true, false, &zvrMake<View_KeyboardChAttribute>},
    {"LayerIncoming", "View_KeyboardUnitname", true, false, &zvrMake<View_KeyboardUnitname>},
    {"LayerIncoming", "View_KeyboardAuthorization", true, false, &zvrMake<View_KeyboardAuthorization>},
    {"LayerIncoming", "View_KeyboardPFLTrim", true, false, &zvrMake<View_KeyboardPFLTrim>},
    {"LayerIncoming", "View_KeyboardRTAOffset", true, false, &zvrMake<View_KeyboardRTAOffset>},
    {"LayerIncoming", "View_KeyboardMuteGroupName", true, false, &zvrMake<View_KeyboardMuteGroupName>},
    {"LayerLibrarySub", "View_KeyboardLibrary", true, false, &zvrMake<View_KeyboardLibrary>},
    {"LayerLibrarySub", "View_KeyboardAutoMixerWeight", true, false,
     &zvrMake<View_KeyboardAutoMixerWeight>},
    {"LayerSysMessage", "View_SystemMessage", true, false, &zvrMake<View_SystemMessage>},
    {"LayerConfirmation", "View_ConfirmWarning", true, false, &zvrMake<View_ConfirmWarning>},
    {"LayerConfirmation", "View_ConfirmPhantomMaster", false, false, &zvrMake<View_ConfirmPhantomMaster>},
    {"LayerConfirmation", "View_ConfirmCustomFaderBank", false, false, &zvrMake<View_ConfirmCustomFaderBank>},
    {"LayerConfirmation", "View_ConfirmCompOneKnob", false, false, &zvrMake<View_ConfirmCompOneKnob>},
    {"LayerConfirmation", "View_ConfirmGEQLinkOn", false, false, &zvrMake<View_ConfirmGEQLinkOn>},
    {"LayerConfirmation", "View_ConfirmEQOneKnob", false, false, &zvrMake<View_ConfirmEQOneKnob>},
    {"LayerConfirmation", "View_ConfrimStartupHelp", false, false, &zvrMake<View_ConfirmStartupHelp>},
    {"LayerConfirmation", "View_ConfirmReturnDefaultChSetting", false, false,
     &zvrMake<View_ConfirmReturnDefaultChSetting>},
    {"LayerConfirmation", "View_ConfirmLibrary", false, false, &zvrMake<View_ConfirmLibrary>},
    {"LayerConfirmation", "View_ConfirmScene", false, false, &zvrMake<View_ConfirmScene>},
    {"LayerConfirmation", "View_ConfirmChangePatchSelect", false, false,
     &zvrMake<View_ConfirmChangePatchSelect>},
    {"LayerConfirmation", "View_ConfirmInput", false, false, &zvrMake<View_ConfirmInput>},
    {"LayerConfirmation", "View_ConfirmProgressBarSaveLoad", false, false, &zvrMake<View_ConfirmProgressBarSaveLoad>},
    {"LayerDiagUpper", "View_ConfirmInitializeMemory", false, false, &zvrMake<View_ConfirmInitializeMemory>},
    {"LayerDiagUpper", "View_ConfirmResetAllPortTrim", false, false, &zvrMake<View_ConfirmResetAllPortTrim>},
    {"LayerDiagUpper", "View_ConfirmFaderCalibration", false, false, &zvrMake<View_ConfirmFaderCalibration>},
    {"LayerLogin", "View_OpeningSplash", false, false, &zvrMake<View_OpeningSplash>},
    {"LayerEditorConnect", "View_EditorConnect", true, true, &zvrMake<View_EditorConnect>},
    {"LayerEditorLibraryHome", "View_EditorLibraryHome", true, true, &zvrMake<View_EditorLibraryHome>},
    {"LayerEditorFaderBank", "View_EditorFaderBank", true, true, &zvrMake<View_EditorFaderBank>},
    {"LayerEditorMute", "View_EditorMute", true, true, &zvrMake<View_EditorMute>},
    {"LayerEditorMenu", "View_EditorMenu", true, true, &zvrMake<View_EditorMenu>},
    {"LayerEditorChStrip", "View_EditorChStrip", true, true, &zvrMake<View_EditorChStrip>},
    {"LayerEditorMasterStrip", "View_EditorMasterStrip", true, true, &zvrMake<View_EditorMasterStrip>},
    {"LayerEditorSendsOnFader", "View_EditorSendsOnFader", true, true, &zvrMake<View_EditorSendsOnFader>},
    {"LayerEditorPopup", "View_EditorPopupConnect", true, true, &zvrMake<View_EditorPopupConnect>},
    {"LayerEditorPopup", "View_EditorPopupDisconnect", true, true, &zvrMake<View_EditorPopupDisconnect>},
};

}  // namespace

// Hands out the registry as a pointer to its first row, with the length through the out parameter.
// The array has no closing row to stop at, so a caller must loop from 0 up to the count, and it
// should test the maker before calling it, because the row type allows an empty one. The rows with
// editorCourse false come first: the 71 console rows have indexes 0 to 70, the 10 editor rows 71
// to 80. A new row belongs at the end of its own group to keep that order.
const ZorvanViewRow* editorViewRows(std::size_t* count)
{
    // A null count is allowed and only means that the length is not reported. Otherwise the
    // compiler works the length out from the array itself, so adding or removing a row needs no
    // second edit here. On a usual 64-bit build a row takes 32 bytes (two name pointers, two flags
    // padded to 8 bytes, one function pointer), so 81 rows make 2592 bytes and 2592 / 32 gives 81.
    // The division works only where the array is visible as an array; on the returned pointer it
    // would give a wrong number.
    if (count != nullptr) {
        *count = sizeof(kZvrRows) / sizeof(kZvrRows[0]);
    }
    // The array decays to a pointer to its first row, here the tool bar's. It has static storage
    // and holds addresses and constants, so the pointer stays valid for the whole run, the caller
    // must not free it, and repeated calls return the same address. The rows are const: a caller
    // that needs a changed row has to copy it.
    return kZvrRows;
}

namespace {

// The pictures the screens built ahead paint when they first open, in
// their first look (what a fresh editor shows), screen by screen in the
// order a user opens them: decoded ahead, these are the very pictures the
// screens then paint from the cache, held once. Those given first wait laid
// out as their pixmaps hold them, the others in less memory (the picture
// cache's budget). Then the other screens' costliest pictures, which wait
// in less memory.
const char* const kZvrPicturesShownFirst[] = {
    // The selected-channel view: its input, EQ, gate and compressor panels
    // and the automixer and library thumbnails of an input channel.
    ":/SelChView/selch_bg",
    ":/SelChView/Input/ipt_bg",
    ":/SelChView/Input/input_meter_bg",
    ":/SelChView/Input/input_meter_fg",
    ":/SelChView/Input/input_meter_over_bg",
    ":/SelChView/Input/ipt_meter_bg",
    ":/SelChView/Input/ind_D_out_off",
    ":/SelChView/Input/input_phase_off",
    ":/SelChView/Input/input_48V_off",
    ":/SelChView/Input/ipt_ind_virtual_b",
    ":/SelChView/EQ/EQ_graph_off",
    ":/SelChView/EQ/EQ_bg_base_graph",
    ":/SelChView/EQ/EQ_bg_graph",
    ":/SelChView/EQ/EQ_bg_tools",
    ":/SelChView/EQ/1knob_btn_off_default",
    ":/SelChView/EQ/EQ_handle_HPF_handled",
    ":/SelChView/EQ/EQ_handle_L_handled",
    ":/SelChView/EQ/EQ_handle_LM_handled",
    ":/SelChView/EQ/EQ_handle_HM_handled",
    ":/SelChView/EQ/EQ_handle_H_handled",
    ":/SelChView/GateComp/gatecomp_bg",
    ":/SelChView/GateComp/gatecomp_graph_bg",
    ":/SelChView/GateComp/gatecomp_handle_thres",
    ":/SelChView/GateComp/meter_selch_standard_text_scale",
    ":/SelChView/Library/selch_lib_bg",
    ":/SelChView/Library/preset_icon_text",
    ":/SelChView/Automixer/automixer_bg_gray",
    ":/Common/Button/bt_off",
    ":/Common/Button/bt_jump_off",
    ":/Common/Meter/meter_selch_gr_bg",
    ":/Common/Meter/meter_selch_gr_fg",
    ":/ModuleThumb/AutoMixer/automixer_logo_gray",
    ":/ModuleThumb/AutoMixer/automixer_weight_base",
    ":/ModuleThumb/AutoMixer/automixer_gain_lvlmtr_base",
    ":/ModuleThumb/AutoMixer/automixer_gain_lvlmtr_value_dis",
    ":/ModuleThumb/AutoMixer/automixer_led_level_base",
    // The EQ page: its graph, tools, band handles (as they are painted, a
    // disc for each band and the focus mark) and meters.
    ":/EQ/EQ_graph_off",
    ":/EQ/EQ_bg_graph",
    ":/EQ/EQ_bg_tools",
    ":/EQ/EQ_bt_EQ_off",
    ":/EQ/EQ_bt_HPF_off",
    ":/EQ/EQ_handle_HPF_handled",
    ":/EQ/EQ_handle_L_handled",
    ":/EQ/EQ_handle_LM_handled",
    ":/EQ/EQ_handle_HM_handled",
    ":/EQ/EQ_handle_H_handled",
    ":/EQ/EQ_handle_focus",
    ":/Common/Button/bt_1knob_off",
    ":/Common/Meter/meter_text_over",
    ":/Common/Meter/meter_selch_standard_bg",
    ":/Common/Meter/meter_selch_standard_fg",
    ":/Common/Meter/meter_selch_standard_over_bg",
    ":/Common/Meter/meter_selch_standard_text_scale",
    // The meter screen: its first page (the smallest meters of every
    // channel), its tabs and titles.
    ":/Service/svc_bg",
    ":/Service/svc_bg_nozzle",
    ":/Service/Meter/meter_x9_input_aux_bg",
    ":/Service/Meter/meter_x9_stinfx_bg",
    ":/Service/Meter/meter_x9_auxext_bg",
    ":/Service/Meter/meter_x9_stsubmon_bg",
    ":/Service/Meter/meter_x9_mtrx_bg",
    ":/Service/Meter/meter_x9_lvlmtr_mono_value",
    ":/Service/Meter/meter_x9_lvlmtr_st_value",
    ":/Service/Meter/meter_x9_over_on",
    ":/Service/Meter/meter_x9_sigma_on",
    ":/Service/Meter/meter_x9_icon_bt_on",
    ":/Service/Meter/meter_x3_icon_bt_off",
    ":/Service/Meter/meter_x1_icon_bt_off",
    ":/Service/Meter/meter_scale",
    ":/Service/Meter/meter_title_input1_8",
    ":/Service/Meter/meter_title_input9_16",
    ":/Service/Meter/meter_title_input17_24",
    ":/Service/Meter/meter_title_input25_32",
    ":/Service/Meter/meter_title_input33_40",
    ":/Service/Meter/meter_title_stin",
    ":/Service/Meter/meter_title_fx",
    ":/Service/Meter/meter_title_aux",
    ":/Service/Meter/meter_title_auxExt",
    ":/Service/Meter/meter_title_stsubmon",
    ":/Service/Meter/meter_title_mtrx1_4",
    ":/Common/PullDown/pulldown_bt",
    ":/Common/Button/bt_tab_l_on",
    ":/Common/Button/bt_tab_c_off",
    ":/Common/Button/bt_tab_r_off",
    ":/Setting/Background/stt_btn_close",
    // The sends page.
    ":/Send/send_shade_l",
    ":/Send/send_shade_r",
    ":/Send/sendfrom_ttl",
    // The scene screen (besides those above).
    ":/Service/Scene/scn_title_bg",
    ":/Service/Scene/scn_bt_bankA_on",
    ":/Service/Scene/scn_bt_bankB_off",
    ":/Service/Scene/scn_title_sort_up",
    ":/Service/Scene/scn_title_fadeTime",
    ":/Service/Scene/scn_title_lock",
    ":/Service/Scene/scn_cell_selected",
    ":/Service/Scene/scn_cell",
    ":/Service/Scene/scn_list_shade_top",
    ":/Service/Scene/scn_title_shade_top",
    ":/Service/Scene/scn_title_shade_btm",
    // The library screen (besides those above).
    ":/Service/Library/lib_title_bg",
    ":/Service/Library/lib_bt_bankA_on",
    ":/Service/Library/lib_bt_bankB_off",
    ":/Service/Library/lib_pulldown_bt",
    ":/Service/Library/lib_cell",
    ":/Service/Library/lib_rate_none",
    ":/Service/Library/lib_bg_recallsafe",
    ":/Service/Library/lib_title_shade_top",
    ":/Service/Library/lib_list_shade_btm",
    ":/Service/Library/lib_list_shade_left",
    ":/Common/Button/bt_checkbox_on",
    ":/Common/ChNamePlate/cnp_normal_main_on",
    ":/Common/ChNamePlate/cnp_normal_color_gray",
    // The meter screen's other pages (the larger meters), painted when a
    // user first turns to them.
    ":/Service/Meter/meter_x1_auxext_bg",
    ":/Service/Meter/meter_x1_input_aux_bg",
    ":/Service/Meter/meter_x1_input_mtrx_bg",
    ":/Service/Meter/meter_x1_lvlmtr_mono_value",
    ":/Service/Meter/meter_x1_lvlmtr_st_value",
    ":/Service/Meter/meter_x1_over_on",
    ":/Service/Meter/meter_x1_sigma_on",
    ":/Service/Meter/meter_x1_stinfx_bg",
    ":/Service/Meter/meter_x1_stsubmon_bg",
    ":/Service/Meter/meter_x3_auxext_bg",
    ":/Service/Meter/meter_x3_input_aux_bg",
    ":/Service/Meter/meter_x3_input_mtrx_bg",
    ":/Service/Meter/meter_x3_lvlmtr_mono_value",
    ":/Service/Meter/meter_x3_lvlmtr_st_value",
    ":/Service/Meter/meter_x3_over_mono_on",
    ":/Service/Meter/meter_x3_over_st_on",
    ":/Service/Meter/meter_x3_sigma_mono_on",
    ":/Service/Meter/meter_x3_sigma_st_on",
    ":/Service/Meter/meter_x3_stinfx_bg",
    ":/Service/Meter/meter_x3_stsubmon_bg",
    // The other screens' pictures that cost most in their first opening
    // (backgrounds, titles, keyboards, pickers, and the sliders and name
    // plates most screens show).
    ":/GateComp/gate_bg",
    ":/GateComp/comp_bg",
    ":/GateComp/gate_bt_off",
    ":/GateComp/comp_bt_off",
    ":/GateComp/gatecomp_graph_bg",
    ":/GateComp/gatecomp_graph_off",
    ":/Common/Slider/sld_bar_v_bg",
    ":/Common/Slider/sld_bar_v_fg",
    ":/Common/Slider/sld_bar_h_bg",
    ":/Common/Slider/sld_bar_h_fg",
    ":/Common/Slider/sld_knob_dot",
    ":/Send/send_bg",
    ":/Send/sendtoaux_ttl",
    ":/Common/ChNamePlate/cnp_small_main_on",
    ":/Common/ChNamePlate/cnp_small_main_off",
    ":/Common/ChNamePlate/cnp_small_main_frame_round",
    ":/Common/ChNamePlate/cnp_expansion_main_on",
    ":/Common/ChNamePlate/cnp_expansion_main_on_frame_round",
    ":/Common/ChNamePlate/cnp_expansion_main_off",
    ":/Common/ChNamePlate/cnp_expansion_main_off_frame_round",
    ":/Common/ChNamePlate/cnp_normal_main_frame_round",
    ":/Common/ChNamePlate/cnp_normal_popup_on",
    ":/Common/Pan/pan_bg",
    ":/FX/Fx_bg_ttl_FX1",
    ":/FX/FX_bg_rev_on",
    ":/FX/Fx_bg_top",
    ":/Delay/Delay_bt_off",
    ":/Input/ipt_meter_bg",
    ":/Input/ipt_title",
    ":/Input/ipt_icon_input_on",
    ":/Common/Button/bt_small_off",
    ":/Assign/assign_title",
    ":/Assign/assign_safe_frame",
    ":/Assign/assign_name_bg",
    ":/ChView/ChView_btn_RecallSafe_bg",
    ":/ChView/stt_ttl_chview_title",
    ":/ChView/ChView_DirectOut_bg",
    ":/ChView/ChView_thumbnail_l_bg",
    ":/ChView/ChView_thumbnail_r_bg",
    ":/ChView/Attribute/chname_common_area_bg",
    ":/ModuleThumb/AutoMixer/automixer_bg_gray",
    ":/ModuleThumb/ToAux/aux_bg_base",
    ":/Setting/Background/stt_bg_systemsetup",
    ":/Setting/Background/stt_ttl_setup",
    ":/Setting/Background/stt_ttl_customfaderbank",
    ":/Setting/Background/stt_ttl_omniout",
    ":/Setting/Background/stt_ttl_recallsafe",
    ":/Setting/Background/stt_ttl_userdefinedcontrols",
    ":/Setting/Background/stt_ttl_bussetup",
    ":/Setting/Background/stt_ttl_mute_assign",
    ":/Setting/Background/stt_ttl_time",
    ":/Setting/Background/stt_ttl_ud_picker_blank",
    ":/Setting/Background/stt_ttl_about",
    ":/Setting/Background/stt_ttl_network",
    ":/Setting/Background/stt_btn_cancel",
    ":/Setting/Background/stt_btn_ok",
    ":/Setting/Background/stt_btn_return",
    ":/Setting/CustomFaderBank/stt_shade_btm",
    ":/Setting/CustomFaderBank/stt_shade_top",
    ":/Setting/RecallSafe/rcs_bg_textbase",
    ":/Setting/RecallSafe/rcs_bg_cell1",
    ":/Setting/RecallSafe/rcs_list_shade_bottom",
    ":/Setting/RecallSafe/rcs_list_shade_top",
    ":/Setting/RecallSafe/bt_rnd_on",
    ":/Setting/UserDefined/ud_picker_bg",
    ":/Setting/UserDefined/ud_keys_title_bg",
    ":/Setting/Time/time_picker_bg_x3",
    ":/Setting/Time/time_picker_bg_x2",
    ":/Common/Picker/picker_cell_selected",
    ":/Common/Picker/picker_shadow_top",
    ":/Common/Picker/picker_shadow_btm",
    ":/Common/Keyboard/key_bg",
    ":/Service/Monitor/mon_key_ttl_delay",
    ":/Service/Library/lib_ttl_keyboard",
    ":/Common/TextBox/textbox_bg_selected",
    ":/Service/Monitor/moni_ttl_cue",
    ":/Service/Scene/scn_ttl_fadetime",
    ":/Setting/Log/log_ttl_shade_top",
};

}  // namespace

// Names the screens by the view column of the registry, not by class, so a renamed row has to be
// renamed here too; the compiler does not compare the two. The six names belong to rows marked
// persistent and of the console course. Two of them, the selected-channel view and the library
// screen, come with holders of their own, the other four use the default holder. The picture table
// above leads with what these screens paint, so a screen added here also wants its first pictures
// added there.
QStringList editorViewsToBuildAhead()
{
    // The caller sees the names in this order: the selected-channel view first, then the EQ and
    // sends pages, then meter, scene and library. QStringLiteral lays the text out at compile
    // time, so making the list copies no characters; only the list itself is allocated on each
    // call.
    return {QStringLiteral("View_SelChView"),    QStringLiteral("View_SelChEQ"),
            QStringLiteral("View_SelChSendFrom"), QStringLiteral("View_ServiceMeter"),
            QStringLiteral("View_ServiceScene"),  QStringLiteral("View_ServiceLibrary")};
}

// Turns the table of resource paths into a list, entry by entry, without sorting, filtering or
// checking that a path exists. The position in the table is therefore the position in the result:
// ":/SelChView/selch_bg" comes first and ":/Setting/Log/log_ttl_shade_top" last. Since the table's
// order carries a meaning, the place where a path is inserted matters, and a path entered twice
// would also be returned twice.
QStringList editorPicturesToDecodeAhead()
{
    // A new list on each call, so the caller may change or use up its copy without touching the
    // table. The cost is one string for each path, paid when the function is called and not at
    // program start.
    QStringList pictures;
    // The loop takes its bound from the array type, so a path added to the table or removed from
    // it is picked up without a count to maintain. The table has no null entry as an end mark and
    // must not get one: it would be treated as one more path.
    for (const char* path : kZvrPicturesShownFirst) {
        // Widens each byte to one UTF-16 character, which is right for the plain ASCII paths in
        // the table. A letter outside ASCII, saved as two UTF-8 bytes, would become two
        // characters, and the path would no longer name its picture. The leading ":/" sends Qt to
        // its resource system instead of the disk.
        pictures.append(QLatin1String(path));
    }
    // The list is built in place or moved out, so its strings are not copied again on the way to
    // the caller.
    return pictures;
}

}  // namespace ZORVAN
