#pragma once

#include "ZorvanUserDefined.h"

// What the table and the channel-list sources of the user-defined control
// vocabulary share: the descriptions that change at run time and the
// providers of the channel lists. Not for other users.
namespace ZORVAN {
namespace UserDefinedDetail {

// Parameter-2 rows that take a channel list (the knob CH Level uses the row
// of CH ON) or whose count follows the model, and the knob parameter-1 row.
extern UserDefinedParamInfo g_automixerP2[2];        // [1] automixer channel list
extern UserDefinedParamInfo g_chOnP2[1];             // channel pair list
extern UserDefinedParamInfo g_cueP2[1];              // channel pair list
extern UserDefinedParamInfo g_chSelectP2[3];         // [2] channel select list
extern UserDefinedParamInfo g_oscillatorP2[2];       // [1] oscillator channel list
extern UserDefinedParamInfo g_monitorP2[2];          // [1] monitor sources: 5 or 6
extern UserDefinedParamInfo g_knobSelectedChP2[13];  // [10] send-level list
extern UserDefinedParamInfo g_knobP1[7];             // [1] brightness: 2 or 4

// The names of a built list, or an empty list (the shared parameter-2 list).
const QStringList& automixerChannelNames(int);
const QStringList& channelPairNames(int);
const QStringList& channelSelectNames(int);
const QStringList& oscillatorChannelNames(int);
const QStringList& sendLevelNames(int);

// The shared parameter-2 list that every parameter-2 provider but the
// knobs' no-option one fills.
QStringList& parameter2List();

// True for the QZ-RACK (model code 4) as the product information has it now.
bool isRackModel();

}  // namespace UserDefinedDetail
}  // namespace ZORVAN
