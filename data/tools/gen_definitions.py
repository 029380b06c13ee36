#!/usr/bin/env python3
"""Generates the memory definition files of every console model.

One description below holds every collection and parameter of the nineteen
memory fields.  For each model it writes
    data/<model>/Descriptor/mms_<Field>.xml
(the folder that the product information calls the descriptor directory when
"SystemDataPath" points at data/<model>), and it writes data/addresses.txt,
the list of addresses (colon-and-index form) that the program binds and that
the data tests resolve in every model.

Run from anywhere:  python3 data/tools/gen_definitions.py
The generated files are checked in; rerun after changing this description.

Conventions (each kept in one place, the VALUE KINDS section):
  * levels and gains: signed 16-bit, 0.01 dB (scaling 100); -32768 is -inf
  * pans: signed 8-bit, -63 (left) .. 63 (right)
  * frequencies: unsigned 32-bit, 0.1 Hz (scaling 10), 20 Hz .. 20 kHz
  * delay times: unsigned 32-bit, microseconds, 0 .. 1 s
  * dynamics attack/hold/decay/release: the raw units of their value tables
  * switches: "bit" parameters (0/1)
  * channel references: unsigned 32-bit channel codes, 0x40000000 = none
  * "kind" is the id of the value expression the views use for a parameter
"""
import os
import re
import sys
from xml.sax.saxutils import escape

VERSION = "01.00.00"

# ---------------------------------------------------------------------------
# Models and the counts in which they differ.
# ---------------------------------------------------------------------------
MODELS = {
    # model name: input channels in the memory, built-in input ports
    "QZ6": {"inputs": 40, "builtin_inputs": 32},
    "QZ4": {"inputs": 40, "builtin_inputs": 24},
    "QZ2": {"inputs": 32, "builtin_inputs": 16},
    "QZ-RACK": {"inputs": 32, "builtin_inputs": 16},
}

# Counts shared by every model.
N_STIN = 4          # stereo inputs (two L/R pairs)
N_FXRTN = 4         # effect returns (two L/R pairs)
N_GROUP = 16        # groups (eight L/R pairs)
N_DCA = 8
N_MIX = 8
N_STMIX = 12        # stereo mixes (six L/R pairs)
N_MATRIX = 4
N_STEREO = 2        # stereo bus L/R
N_MONO = 1
N_FXBUS = 4         # effect sends (buses feeding the two racks, L/R)
N_MONITOR = 2
N_FX = 2            # effect racks
N_INSFX = 8         # insert effects
N_FX_VALUES = 64    # anonymous values of one effect
N_MUTE_MASTER = 6   # master 0 inputs, 1 effects, 2..5 mute groups 1..4
N_MUTE_GROUP = 4
N_GEQ_BANDS = 31
N_PEQ_MID = 2       # middle bands of the parametric equaliser
N_SLOT_INPUTS = 64
N_OUTPUTS = 16      # built-in output ports
N_OMNI_OUT = 16
N_SCENE_BANKS = 2
N_SCENES = 100
N_LIBRARY_BANKS = 2
N_USERS = 5
N_UDK_BANKS = 4
N_UDK_KEYS = 6
N_UDK_KNOBS = 4
N_FOOT_PORTS = 1
N_FADER_BANKS = 5   # input 1, input 2, output, group, custom
N_CUSTOM_STRIPS = 32
N_FADERS = 32       # physical faders of the largest surface
N_CLIENTS = 8       # console-link client slots
N_DIRSYNC = 4       # directory-sync rows: scenes A/B, libraries A/B
N_ITEM_CHANNELS = 8  # channel slots of a library or preset item
N_PLAYLIST = 150
N_DIAG_COMMANDS = 113  # diagnostic command ids 0 to 112 (the Measure page's are the last)
N_DIAG_CATEGORIES = 16
N_GUI_CATEGORIES = 16
N_BRIGHTNESS_BANKS = 2
N_CH_COLORS = 9
N_KEYIN_SOURCES = 14

NO_CHANNEL = 0x40000000

# ---------------------------------------------------------------------------
# Description primitives.
# ---------------------------------------------------------------------------


class P:
    """A parameter.  Value attributes may be int, float or str."""

    def __init__(self, name, type_, size=1, minimum=None, maximum=None, default=None, step=None,
                 nominal=None, unit=None, scaling=None, kind=None):
        self.name, self.type, self.size = name, type_, size
        self.minimum, self.maximum, self.default = minimum, maximum, default
        self.step, self.nominal, self.unit = step, nominal, unit
        self.scaling, self.kind = scaling, kind

    def sized(self, size):
        q = P(self.name, self.type, size, self.minimum, self.maximum, self.default, self.step,
              self.nominal, self.unit, self.scaling, self.kind)
        return q

    def renamed(self, name):
        q = self.sized(self.size)
        q.name = name
        return q


class C:
    """A collection."""

    def __init__(self, name, children, size=1):
        self.name, self.children, self.size = name, list(children), size


def kind_factory(type_, **attrs):
    def make(name, size=1, **over):
        a = dict(attrs)
        a.update(over)
        return P(name, type_, size, **a)
    return make


# ---------------------------------------------------------------------------
# VALUE KINDS: every range, default and display choice lives here.
# Expression ids: 0 default, 2 analog input gain, 4 channel colour,
# 5 channel gain, 6 delay time, 8 PM comp attack, 9 decay, 10 de-esser
# filter type, 11 frequency, 12 dynamics gain, 13 hold, 14 key-in source,
# 16 knee, 17 EQ Q, 18 range, 19 PM ratio, 20 PM release, 21 threshold,
# 22 dynamics type, 23 gate attack, 25 slope, 26 icon, 27 level, 31 on/off,
# 32 pan, 33 pan mode, 34 patch point, 36 EQ gain, 39 EQ type, 40 relation,
# 41 stereo input type, 42 signal type, 44 automixer weight, 45 fade time.
# ---------------------------------------------------------------------------
Switch = kind_factory("bit", minimum=0, maximum=1, default=0, step=1, kind=31)
SwitchOn = kind_factory("bit", minimum=0, maximum=1, default=1, step=1, kind=31)
Flag8 = kind_factory("uint8_t", minimum=0, maximum=1, default=0, step=1, kind=31)
Level = kind_factory("int16_t", minimum=-32768, maximum=1000, default=-32768, step=1, nominal=0,
                     unit="dB", scaling=100, kind=27)
LevelZero = kind_factory("int16_t", minimum=-32768, maximum=1000, default=0, step=1, nominal=0,
                         unit="dB", scaling=100, kind=27)
LevelOffset = kind_factory("int16_t", minimum=-14400, maximum=14400, default=0, step=1, unit="dB",
                           scaling=100)
Pan = kind_factory("int8_t", minimum=-63, maximum=63, default=0, step=1, nominal=0, kind=32)
Balance = kind_factory("int8_t", minimum=-63, maximum=63, default=0, step=1, nominal=0, kind=32)
HeadAmpGain = kind_factory("int16_t", minimum=-600, maximum=6600, default=0, step=100, unit="dB",
                           scaling=100, kind=2)
DigitalGain = kind_factory("int16_t", minimum=-9600, maximum=2400, default=0, step=100, nominal=0,
                           unit="dB", scaling=100, kind=5)
GainOffset = kind_factory("int16_t", minimum=-7200, maximum=7200, default=0, step=100, unit="dB",
                          scaling=100)
Frequency = kind_factory("uint32_t", minimum=200, maximum=200000, default=10000, step=1, unit="Hz",
                         scaling=10, kind=11)
EqGain = kind_factory("int16_t", minimum=-2400, maximum=2400, default=0, step=10, nominal=0,
                      unit="dB", scaling=100, kind=36)
EqQ = kind_factory("uint16_t", minimum=100, maximum=16000, default=1000, step=1, scaling=1000,
                   kind=17)
EqType = kind_factory("uint8_t", minimum=0, maximum=2, default=0, step=1, kind=39)
Slope = kind_factory("uint8_t", minimum=6, maximum=24, default=12, step=6, unit="dB/oct", kind=25)
GeqGain = kind_factory("int16_t", minimum=-1500, maximum=1500, default=0, step=50, nominal=0,
                       unit="dB", scaling=100, kind=36)
DelayTime = kind_factory("uint32_t", minimum=0, maximum=1000000, default=0, step=10, unit="ms",
                         scaling=1000, kind=6)
Threshold = kind_factory("int16_t", minimum=-7200, maximum=0, default=0, step=10, unit="dB",
                         scaling=100, kind=21)
Range = kind_factory("int16_t", minimum=-32768, maximum=0, default=-32768, step=1, unit="dB",
                     scaling=100, kind=18)
DynGain = kind_factory("int16_t", minimum=0, maximum=1800, default=0, step=10, unit="dB",
                       scaling=100, kind=12)
PMRatio = kind_factory("uint16_t", minimum=10, maximum=255, default=25, step=1, scaling=10,
                       kind=19)
PMAttack = kind_factory("int16_t", minimum=0, maximum=120, default=25, step=1, unit="ms",
                        kind=8)
PMRelease = kind_factory("uint32_t", minimum=3340, maximum=42700000, default=296000, step=1,
                         unit="ms", scaling=1000, kind=20)
DynType = kind_factory("uint8_t", minimum=0, maximum=5, default=0, step=1, kind=22)
GateAttack = kind_factory("uint16_t", minimum=0, maximum=120, default=0, step=1, unit="ms",
                          kind=23)
Hold = kind_factory("uint32_t", minimum=20, maximum=1960000, default=20, step=1, unit="ms",
                    scaling=1000, kind=13)
Decay = kind_factory("uint32_t", minimum=3340, maximum=42700000, default=296000, step=1,
                     unit="ms", scaling=1000, kind=9)
DeEsserType = kind_factory("uint8_t", minimum=0, maximum=1, default=0, step=1, kind=10)
DeEsserQ = kind_factory("uint16_t", minimum=50, maximum=2500, default=200, step=1, scaling=100)
DeEsserFrequency = kind_factory("uint32_t", minimum=8000, maximum=160000, default=40000, step=1,
                                unit="Hz", scaling=10)
KeyInSource = kind_factory("uint8_t", minimum=0, maximum=N_KEYIN_SOURCES - 1, default=0, step=1,
                           kind=14)
# The stereo-input ducker's key-in source: class << 24 | tap << 16 | source byte.
# Only another channel after its EQ (class 1, tap 5) keys the ducker: bytes 0-39
# are CH1-CH40, byte 40 is AUX8; a class-0 value ("the channel itself") is out
# of range, so none can stand for another channel.
DUCKER_KEYIN_FIRST = 0x01050000
DuckerKeyInSource = kind_factory("uint32_t", minimum=DUCKER_KEYIN_FIRST,
                                 maximum=DUCKER_KEYIN_FIRST + 40, default=DUCKER_KEYIN_FIRST, step=1)
Depth = kind_factory("uint8_t", minimum=0, maximum=100, default=0, step=1, unit="%")
Relation = kind_factory("uint8_t", minimum=0, maximum=128, default=0, step=1, kind=40)
PatchPoint = kind_factory("uint8_t", minimum=10, maximum=140, default=10, step=10, kind=34)
AutoMixWeight = kind_factory("int16_t", minimum=-10000, maximum=1500, default=0, step=50,
                             unit="dB", scaling=100, kind=44)
ChannelCode = kind_factory("uint32_t", minimum=0, maximum=NO_CHANNEL, default=NO_CHANNEL)
Index8 = kind_factory("uint8_t", minimum=0, maximum=255, default=0, step=1)
Index16 = kind_factory("uint16_t", minimum=0, maximum=65535, default=0, step=1)
Int32 = kind_factory("int32_t", default=0, step=1)
UInt32 = kind_factory("uint32_t", default=0, step=1)
Counter = kind_factory("uint32_t", default=0, step=1)
FadeTimeMs = kind_factory("uint32_t", minimum=0, maximum=60000, default=0, step=100, unit="s",
                          scaling=1000, kind=45)
FadeTimeTenths = kind_factory("uint16_t", minimum=0, maximum=600, default=0, step=1, unit="s",
                              scaling=10, kind=45)
Year = kind_factory("uint16_t", minimum=2000, maximum=2099, default=2000, step=1)
Month = kind_factory("uint8_t", minimum=1, maximum=12, default=1, step=1)
Day = kind_factory("uint8_t", minimum=1, maximum=31, default=1, step=1)
Hour = kind_factory("uint8_t", minimum=0, maximum=23, default=0, step=1)
Minute = kind_factory("uint8_t", minimum=0, maximum=59, default=0, step=1)
Real = kind_factory("float", minimum=0.0, maximum=1.0, default=0.0, step=0.01)


def Text(name, length, default="", size=1, kind=None):
    return P(name, "string", size, maximum=length, default=default, kind=kind)


def Choice(name, count, default=0, size=1, kind=None):
    """An enumerated value 0 .. count - 1."""
    return P(name, "uint8_t", size, minimum=0, maximum=count - 1, default=default, step=1,
             kind=kind)


NAME_LEN = 16       # channel and group names
KNEE_LEN = 8        # dynamics knee texts ("HARD", "SOFT-1" .. "SOFT-5")
LABEL_LEN = 16      # colour, icon, category texts
TITLE_LEN = 24      # item titles, user names
COMMENT_LEN = 64
FILE_LEN = 40       # file names of scene and library slots
PATH_LEN = 256
FUNCTION_LEN = 32   # user-defined control texts
PASSWORD_LEN = 64   # Base64 text of a password digest
BOOKMARK_LEN = 256  # a bookmarked page: title ":" view name, then "&key=value" per view
                    # argument (reason, selected channel, the view's saved state)
FX_NAME_LEN = 32    # plug-in and library names of an effect
HELP_LANGUAGE_LEN = 32  # the help language: the name of its folder of help pages


def Knee(name):
    """The dynamics knee, held as the text of its table row in the console's
    upper-case style (the one-knob compressor writes "SOFT-2"); the views'
    knee table reads the text back into its row."""
    return Text(name, KNEE_LEN, "HARD", kind=16)

# ---------------------------------------------------------------------------
# Channel modules of the Mixing field.
# ---------------------------------------------------------------------------


def label():
    return C("Label", [Text("Name", NAME_LEN), Text("Color", LABEL_LEN, kind=4),
                       Text("Icon", LABEL_LEN, kind=26), Text("Category", LABEL_LEN)])


def library():
    return C("Library", [C("LastRecallPreset", [Text("Title", TITLE_LEN)])])


def fader(level=Level):
    return C("Fader", [level("Level"), SwitchOn("On")])


def signal(relation=True, panlink=False, stereo_type=False):
    kids = []
    if relation:
        kids.append(Relation("Relation"))
    if panlink:
        kids.append(Switch("PanLink"))
    kids.append(Choice("Type", 3, kind=42))
    if stereo_type:
        kids.append(Choice("StereoInputType", 5, kind=41))
    kids.append(Choice("PanMode", 2, kind=33))
    return C("Signal", kids)


def input_module():
    return C("Input", [DigitalGain("Gain"), Switch("Phase"), GainOffset("GainOffset")])


def output_module():
    return C("Output", [DigitalGain("Gain"), Switch("Phase"), Balance("Balance")])


def delay_module():
    return C("Delay", [Switch("On"), DelayTime("Time"), Switch("LRLink"),
                       P("TimeOffset", "int32_t", minimum=-1000000, maximum=1000000, default=0,
                         step=10, unit="ms", scaling=1000)])


def peq_bands():
    return [
        # The high-pass filter reaches 600 Hz: its handle runs over the
        # graph's axis from 20 Hz up to that point.
        C("HPF", [Switch("On"), Frequency("Frequency", default=800, maximum=6000), Slope("Slope")]),
        C("LPF", [Switch("On"), Frequency("Frequency", default=200000), Slope("Slope")]),
        C("BandL", [EqType("Type"), Frequency("Frequency", default=1250), EqGain("Gain"),
                    EqQ("Q"), Switch("HPFOn")]),
        C("Band", [EqType("Type"), Frequency("Frequency", default=10000), EqGain("Gain"),
                   EqQ("Q")], N_PEQ_MID),
        C("BandH", [EqType("Type"), Frequency("Frequency", default=100000), EqGain("Gain"),
                    EqQ("Q"), Switch("LPFOn")]),
    ]


def peq():
    bank = C("Bank", [Choice("Type", 3, kind=39),
                      C("OneKnob", [Switch("On"), Text("Mode", LABEL_LEN, "Vocal"),
                                    Depth("Depth")])] + peq_bands())
    return C("PEQ", [Switch("On"), PEQInputLevel("InputLevel"), bank,
                     C("OneKnobBackup", peq_bands())])


PEQInputLevel = kind_factory("int16_t", minimum=-9600, maximum=2400, default=0, step=100, unit="dB",
                             scaling=100, kind=37)


def comp():
    bank = C("Bank", [DynType("Type"),
                      C("OneKnob", [Switch("On"), Depth("Depth")]),
                      C("Compressor", [Threshold("Threshold"), PMRatio("Ratio"), PMAttack("Attack"),
                                       PMRelease("Release"), DynGain("Gain"), Knee("Knee")]),
                      C("DeEsser", [DeEsserType("Type"), Threshold("Threshold"), DeEsserQ("Q"),
                                    DeEsserFrequency("Frequency")]),
                      C("KeyIn", [KeyInSource("Source")])])
    return C("Comp", [Switch("On"), bank])


def gate():
    bank = C("Bank", [DynType("Type", default=3),
                      C("Gate", [Threshold("Threshold", default=-7200), Range("Range"),
                                 GateAttack("Attack"), Hold("Hold"), Decay("Decay")]),
                      C("KeyIn", [KeyInSource("Source")])])
    return C("Gate", [Switch("On"), bank])


def geq():
    return C("GEQ", [Switch("On"), Switch("LRLink"), C("Band", [GeqGain("Gain")], N_GEQ_BANDS)])


def send(name, count, pan=True, pre=True, level=Level):
    kids = [level("Level"), SwitchOn("On")]
    if pan:
        kids.append(Pan("Pan"))
    if pre:
        kids.append(Switch("Pre"))
    return C(name, kids, count)


def to_stereo():
    return C("ToStereo", [Switch("Assign"), Pan("Pan")])


def to_mono():
    return C("ToMono", [Switch("On"), Level("Level"), Pan("Pan")])


def dca_assign():
    return C("DCAGroup", [Switch("Assign")], N_DCA)


def mute_assign():
    return C("MuteGroup", [Switch("Assign")], N_MUTE_GROUP)


def input_side_channel(name, count, stereo_input=False, fx_return=False):
    kids = [
        signal(relation=not (stereo_input or fx_return), stereo_type=stereo_input),
        label(),
        C("Patch", [Choice("Select", 3)]),
        input_module(),
        C("BuiltIn", [C("InputPort", [GainOffset("GainOffset")])]),
        C("Slot", [C("InputPort", [GainOffset("GainOffset")])]),
        C("Insert", [Switch("On"), PatchPoint("Point")]),
        C("DirectOut", [Switch("On"), PatchPoint("Point"), Level("Level")]),
        delay_module(),
        peq(),
    ]
    if not fx_return:
        kids += [gate(), comp()]
    if stereo_input:
        kids += [
            C("Leveler", [Switch("On"), Threshold("Threshold"), DynGain("Gain")]),
            C("Ducker", [Switch("On"), Threshold("Threshold"), Range("Range", default=-2000),
                         PMRelease("Release"), DynGain("Gain"), C("KeyIn_QZ", [DuckerKeyInSource("Source")])]),
        ]
    if not stereo_input and not fx_return:
        kids.append(C("AutoMixer", [Switch("On"), Choice("Group", 2), AutoMixWeight("Weight")]))
        kids.append(C("SubGroup", [Switch("Assign")], N_GROUP))
    kids += [
        fader(),
        send("ToMix", N_MIX),
        send("ToStMix", N_STMIX),
        send("ToFX", N_FX, pan=False),
        to_mono(),
        to_stereo(),
        dca_assign(),
        mute_assign(),
        library(),
    ]
    return C(name, kids, count)


def group_channel():
    return C("Group", [
        label(), peq(), comp(), delay_module(),
        C("Insert", [Switch("On"), PatchPoint("Point")]),
        fader(), send("ToMix", N_MIX), send("ToStMix", N_STMIX), send("ToFX", N_FX, pan=False),
        to_mono(), to_stereo(), dca_assign(), mute_assign(), library(),
    ], N_GROUP)


def send_point_pre():
    """Where an AUX bus takes its sends: 50 pre EQ, 100 pre fader (the default)."""
    return P("Pre", "uint8_t", minimum=50, maximum=100, default=100, step=50)


def output_channel(name, count, relation=False, panlink=False, sends=(), with_geq=True,
                   stereo_assign=False, mono_extra=False, fader_level=LevelZero):
    pre = send_point_pre() if name in ("Mix", "StMix") else Switch("Pre")
    kids = [signal(relation=relation, panlink=panlink), label(),
            C("SendPoint", [pre]), peq(), comp(), delay_module(),
            C("Insert", [Switch("On"), PatchPoint("Point")])]
    if with_geq:
        kids.append(geq())
    f = fader(fader_level)
    if mono_extra:
        f.children += [Switch("LevelLinkWithSt"), LevelOffset("LevelOffset")]
    kids += [f, output_module()]
    for s in sends:
        kids.append(s)
    if stereo_assign:
        kids.append(to_stereo())
    kids += [dca_assign(), library()]
    return C(name, kids, count)


def mixing(m):
    return [
        input_side_channel("InputChannel", m["inputs"]),
        input_side_channel("StInChannel", N_STIN, stereo_input=True),
        input_side_channel("FxRtnChannel", N_FXRTN, fx_return=True),
        group_channel(),
        C("DCA", [label(), fader(LevelZero), send("ToMix", N_MIX, pan=False, pre=False),
                  send("ToStMix", N_STMIX, pan=False, pre=False), library()], N_DCA),
        output_channel("Mix", N_MIX, relation=True, panlink=True,
                       sends=[send("ToMatrix", N_MATRIX, pre=False), to_mono()]),
        output_channel("StMix", N_STMIX, panlink=True, stereo_assign=True,
                       sends=[send("ToMatrix", N_MATRIX, pre=False), to_mono()]),
        output_channel("Matrix", N_MATRIX, relation=True, panlink=True, with_geq=True),
        output_channel("Stereo", N_STEREO, sends=[send("ToMatrix", N_MATRIX, pre=False)]),
        output_channel("Mono", N_MONO, mono_extra=True, sends=[send("ToMatrix", N_MATRIX, pre=False)]),
        C("FxBus", [label(), fader(LevelZero)], N_FXBUS),
    ]


# ---------------------------------------------------------------------------
# Processing: input and output ports.
# ---------------------------------------------------------------------------


def head_amp():
    return C("HeadAmp", [HeadAmpGain("Gain"), Switch("48V")])


def processing(m):
    port_in = lambda count: C("InputPort", [head_amp(), GainOffset("GainOffset")], count)
    out = C("OutputPort", [C("Patch", [ChannelCode("Source")]), DigitalGain("Gain"),
                           Switch("Phase"), DelayTime("Delay")], N_OUTPUTS)
    return [
        C("BuiltIn", [port_in(m["builtin_inputs"]), out]),
        C("Slot", [port_in(N_SLOT_INPUTS), C("OutputPort", [C("Patch", [ChannelCode("Source")])],
                                             N_SLOT_INPUTS)]),
        C("USB", [C("InputPort", [GainOffset("GainOffset")], N_SLOT_INPUTS)]),
    ]


# ---------------------------------------------------------------------------
# FX: racks and insert effects.
# ---------------------------------------------------------------------------


def effect(name, count, plugin):
    param = C("Param", [Text("PluginName", FX_NAME_LEN, plugin), Text("LibraryName", FX_NAME_LEN),
                        C("Bank", [P("Value", "int32_t", N_FX_VALUES, default=0, step=1)])])
    return C(name, [Switch("Bypass"), Index8("MixBalance", maximum=100, default=100), param], count)


def fx(m):
    return [effect("FX", N_FX, "ReverbHall"), effect("InsFX", N_INSFX, "MultiBandComp")]


# ---------------------------------------------------------------------------
# Setup and the other fields.
# ---------------------------------------------------------------------------


def per_channel(params, counts=None, model=None, with_dca=True, with_outputs=True,
                extra_kinds=()):
    """One collection per channel kind, each an array over its channels holding params()."""
    kinds = [("InputChannel", model["inputs"]), ("StInChannel", N_STIN),
             ("FxRtnChannel", N_FXRTN), ("Group", N_GROUP)]
    if with_dca:
        kinds.append(("DCA", N_DCA))
    if with_outputs:
        kinds += [("Mix", N_MIX), ("StMix", N_STMIX), ("Matrix", N_MATRIX),
                  ("Stereo", N_STEREO), ("Mono", N_MONO)]
    kinds += list(extra_kinds)
    return [C(k, params(k), n) for k, n in kinds]


def recall_safe(m):
    def rs(kind):
        # Every item safe, in today's encoding: bit 0x040 is the older
        # encoding's, which the console's converter turns into 0x300 at every
        # load, so a default carrying it would not come back from a saved
        # project as it went in.
        kids = [Switch("SafeOn"), P("Target", "uint32_t", default=0xFFFFFFBF, step=1)]
        if kind in ("FxRtnChannel", "Mix", "StMix", "Matrix", "Mono"):
            kids.append(Switch("WithSend"))
        return kids
    qz = per_channel(rs, model=m, extra_kinds=[("Monitor", N_MONITOR), ("FX", N_FX),
                                                ("InsFX", N_INSFX)])
    qz += [C("OutputPort", [C("Patch", [Switch("SafeOn")])], N_OUTPUTS),
           C("InputPort", [Switch("SafeOn")], N_SLOT_INPUTS)]
    return C("RecallSafe", [Text("DataFormat", 8, "QZ"), C("QZ", qz)])


def setup(m):
    channels_on = lambda kind: [Switch("On")]
    return [
        C("Scene", [Text("LastScene", 8, "A00"), Switch("EditFlag")]),
        C("MixerConfiguration", [Int32("Mode", minimum=0, maximum=15)]),
        C("MuteMaster", [Switch("On"), Text("Name", NAME_LEN)], N_MUTE_MASTER),
        C("MuteSafe", per_channel(channels_on, model=m, with_dca=False, with_outputs=False)),
        recall_safe(m),
        C("Library", [C("QZ", [C("Filter", [Switch("Name"), Switch("HA"), Switch("InputSelect"),
                                            Switch("FX"), Switch("InsFX"), Switch("GEQ")])])]),
        C("HAControl", [SwitchOn("On")]),
        C("PhantomMaster", [SwitchOn("On")]),
        C("QuickConfig", [Switch("On")]),
        C("QuickConfigWzOutput", [Switch("On")]),
        C("Automixer", [C("Master", [Switch("Bypass"), LevelZero("Level")], 2)]),
        C("Cue", [Choice("Mode", 2), C("Input", [PatchPoint("Point"), LevelZero("Trim")]),
                  # The cue output point is the monitor screen's PFL/AFL choice.
                  C("Output", [Choice("Point", 2), LevelZero("Trim")])]),
        C("Meter", [C("Input", [Choice("Point", 3)]), C("Output", [Choice("Point", 3)]),
                    C("PeakHold", [Switch("On")])]),
        C("Monitor", [C("Source", [Choice("Select", 8)]), C("Level", [LevelZero("Level")]),
                      C("Mode", [Switch("Mono")]), C("Out", [SwitchOn("On")]),
                      C("Delay", [Switch("On"), DelayTime("Time")]),
                      label(), fader(LevelZero)], N_MONITOR),
        # The oscillator mode is the text of its kind: "SINE 1CH", "PINK" or "BURST".
        C("Oscillator", [Text("Mode", LABEL_LEN, "SINE 1CH"), Level("Level", default=-2000),
                         C("SineWave", [Frequency("Frequency", default=10000)]),
                         C("BurstNoise", [P("Width", "uint32_t", minimum=50, maximum=30000,
                                            default=1000, step=50, unit="ms"),
                                          P("Interval", "uint32_t", minimum=50, maximum=30000,
                                            default=1000, step=50, unit="ms")]),
                         C("SendAssign", [Switch("Mix", N_MIX), Switch("StMix", N_STMIX),
                                          Switch("Stereo", N_STEREO), Switch("Mono", N_MONO),
                                          Switch("Matrix", N_MATRIX)])]),
        C("Recorder", [C("Playback", [Choice("Mode", 4), LevelZero("Level"),
                                      SwitchOn("AutoScroll")]),
                       C("Record", [LevelZero("Level"), C("Source", [Choice("Select", 4)])])]),
        C("Usb_1_2_Output", [Choice("Select", 8)]),
    ]


def static_setup(m):
    return [
        C("Brightness", [Choice("Select", N_BRIGHTNESS_BANKS),
                         C("Bank", [Index8("ScreenBrightness", maximum=15, default=10),
                                    Index8("PanelBrightness", maximum=15, default=10),
                                    Index8("NameBrightness", maximum=15, default=10),
                                    Index8("ChColorBrightness", maximum=15, default=10),
                                    Index16("PowerSavingSecond", maximum=3600, default=0)],
                           N_BRIGHTNESS_BANKS)]),
        C("DateTime", [Text("CityName", 32, "Tokyo"), Choice("DateFormat", 3),
                       Choice("TimeFormat", 2), Switch("SummerTime")]),
        C("Network", [Text("DeviceName", 32, "QZ"), Switch("DHCP"),
                      Text("IPAddress", 16, "192.168.0.128"), Text("SubnetMask", 16, "255.255.255.0"),
                      Text("Gateway", 16, "192.168.0.1")]),
        C("Preference", [C("Help", [Text("Language", HELP_LANGUAGE_LEN), SwitchOn("ShowAtStartup")]),
                         C("HomeKey", [Choice("Mode", 7)]),
                         C("TouchPanel", [Index8("EyesightLevel", maximum=4, default=0)])]),
        C("UserAccount", [Index8("CurrentUserIndex", maximum=N_USERS - 1)]),
        C("Editor", [C("Synchronize", [Choice("Direction", 2), Text("EthernetAdapter", 64),
                                       Text("LastDeviceMAC", 18),
                                       C("SyncSelectedCH", [Switch("ConsoleToEditor"),
                                                            Switch("EditorToConsole")])])]),
    ]


USER_LEVEL_GENERAL = ["48V", "AutomixerGroupBypass", "Brightness", "BusSetup", "CustomFaderBank",
                      "FileLoad", "MonitorDelay", "MuteGroupMaster", "MuteGroupName", "MuteSafe",
                      "Network", "OmniOut", "Oscillator", "Preference", "RecallSafe", "SlotSetup",
                      "StereoLink", "Time", "UserDefinedControls"]


def security(m):
    def level_kind(kind):
        kids = [P("Target", "uint32_t", default=0xFFFFFFFF, step=1)]
        if kind in ("FxRtnChannel", "Mix", "StMix", "Matrix", "Mono"):
            kids.append(SwitchOn("WithSend"))
        return kids
    user_level = C("UserLevel",
                   [C("General", [SwitchOn(n) for n in USER_LEVEL_GENERAL]),
                    C("SceneList", [SwitchOn("Recall"), SwitchOn("Edit")], N_SCENE_BANKS),
                    C("Library", [SwitchOn("Recall"), SwitchOn("Edit")], N_LIBRARY_BANKS)]
                   + per_channel(level_kind, model=m), N_USERS)
    account = C("Account", [Text("UserName", TITLE_LEN), Text("UserType", TITLE_LEN, "User"),
                            Text("Password", PASSWORD_LEN), Text("Comment", COMMENT_LEN)], N_USERS)
    return [C("UserAccount", [Text("DataFormat", 8, "QZ"), C("QZ", [account, user_level])])]


def volatile(m):
    cue_kinds = lambda kind: ([Switch("On"), C("KeyIn", [Switch("On")])]
                              if kind == "InputChannel" else [Switch("On")])
    # ActiveCategory: 0 nothing cued, 1 key-in .. 9 output buses (the cue classes).
    cue = C("Cue", [Choice("ActiveCategory", 10)]
            + per_channel(cue_kinds, model=m, extra_kinds=[("Monitor", N_MONITOR)])
            + [C("FX", [Switch("On")], N_FX), C("InsFX", [Switch("On")], N_INSFX),
               C("Recorder", [C("Playback", [Switch("On")]), C("Record", [Switch("On")])])])
    return [
        cue,
        C("MuteTemporaryOff", per_channel(lambda k: [Switch("On")], model=m, with_dca=False,
                                          with_outputs=False)),
        C("InputChannel", [Switch("GainUnlink")], m["inputs"]),
        C("StInChannel", [Switch("GainUnlink")], N_STIN),
        C("Mono", [Switch("LevelUnlink")], N_MONO),
        C("ConsoleLock", [Switch("Lock")]),
        C("Oscillator", [Switch("On")]),
        C("Meter", [C("RTA", [ChannelCode("Target")])]),
        C("FaderCalib", [Index8("DriveDutyForIQC", maximum=100), Index8("Progress", maximum=255),
                         C("Fader", [Switch("isNG")], N_FADERS)]),
    ]


def status(m):
    return [
        # The load in tenths of a percent (the tool bar writes load x 10).
        C("CPULoad", [Index16("Total", maximum=1000)]),
        C("QuickConfig", [Switch("Patching")]),
        C("Slot", [Index8("CardType"), C("InputPort", [C("HeadAmp", [Switch("Enable")]),
                                                       Switch("Virtual")], N_SLOT_INPUTS)]),
        C("USBStorage", [Choice("ConnectStatus", 3)]),
        C("BatteryStatus", [Switch("LowVoltage")]),
        C("WordClock", [P("LockFs", "uint32_t", minimum=0, maximum=192000, default=48000, step=1,
                          unit="Hz")]),
        C("Recorder", [C("Transport", [Choice("State", 5), Choice("RecState", 4),
                                       Switch("PlayContinue")]),
                       C("PlayList", [Choice("DeviceKind", 3), Choice("State", 4),
                                      UInt32("TotalSongs"), Text("DirPath", PATH_LEN),
                                      C("Sort", [Choice("Mode", 5), Choice("Direction", 2)]),
                                      C("Current", [Int32("SongNo", default=-1),
                                                    Text("FileName", PATH_LEN),
                                                    UInt32("PlayTime"), UInt32("PlayPosition")]),
                                      C("Song", [Text("FileName", 64), Text("ArtistName", 64),
                                                 UInt32("PlayTime"), Index8("Attribute"),
                                                 Switch("CheckMark")], N_PLAYLIST)])]),
    ]


def calibration(m):
    # The calibration pages select the stereo fader beside the 32 channel
    # faders: 33 rows. The channel-colour lights have a row for each of the
    # same 33 strips (strip 0 the stereo strip), in each of the eight
    # channel colours the console shows.
    calib_faders = N_FADERS + 1
    colour_strips = N_FADERS + 1
    return [
        C("FaderCalib", [C("Fader", [Switch("Selected"), Index16("Bottom"), Index16("Top", default=1023)],
                           calib_faders)]),
        C("PortTrim", [C("InputPort", [P("Trim", "int16_t", minimum=-300, maximum=300, default=0,
                                         step=1, unit="dB", scaling=100)], m["builtin_inputs"]),
                       C("OmniOut", [P("Trim", "int16_t", minimum=-300, maximum=300, default=0,
                                       step=1, unit="dB", scaling=100)], N_OMNI_OUT)]),
        C("CHColorCalib", [C("CHStrip", [C(color, [Index8("RLight", default=128),
                                                    Index8("GLight", default=128),
                                                    Index8("BLight", default=128)])
                                         for color in ("Purple", "Magenta", "Red", "Orange",
                                                       "Yellow", "Blue", "Cyan", "Green")],
                                      colour_strips)]),
    ]


def property_field(m):
    return [
        C("Specification", [C("Unit", [Text("ProtocolVersion", 8, "1.0"),
                                       Text("ModelName", 16)])]),
        C("Status", [C("CommSession", [Text("ClientType", 16, size=N_CLIENTS),
                                       Choice("SyncDirection", 3)])]),
        C("UserAccount", [C("Unit", [Text("Password", PASSWORD_LEN)])]),
        C("CommSession", [C("MobileMix", [Text("Password", PASSWORD_LEN)])]),
    ]


def bank_info(with_file=False, summary=True):
    kids = []
    if with_file:
        kids.append(Text("FileName", FILE_LEN))
    if summary:
        kids += [Choice("DataType", 2), Switch("Protect"), Text("Title", TITLE_LEN),
                 Text("Comment", COMMENT_LEN),
                 C("TimeStamp", [Year("Year"), Month("Month"), Day("Day"), Hour("Hour"),
                                 Minute("Minute"), Minute("Second")]),
                 C("Fading", [FadeTimeTenths("FadeTime"), Switch("On")])]
    return C("Info", kids, N_SCENES)


def scene_list(m):
    return [C("Bank", [bank_info(with_file=True, summary=False)], N_SCENE_BANKS)]


def scene_status(m):
    return [C("Bank", [bank_info()], N_SCENE_BANKS)]


def item_info(channel_slots=N_ITEM_CHANNELS):
    return C("Info", [
        Text("ProductName", 8, "QZ"), Text("ProductSubName", 16), Choice("DataType", 4),
        Index8("IncludedChNum", maximum=channel_slots),
        Index8("ChType", channel_slots, maximum=11), Index8("Ch", channel_slots),
        Switch("Protect"), Text("Title", TITLE_LEN), Text("Comment", COMMENT_LEN),
        Text("OwnerName", TITLE_LEN), Text("Category", LABEL_LEN), Text("Name", NAME_LEN),
        Text("Color", LABEL_LEN, kind=4), Text("Icon", LABEL_LEN, kind=26), Index8("Rating", maximum=5),
        C("TimeStamp", [Year("Year"), Month("Month"), Day("Day"), Hour("Hour"), Minute("Minute"),
                        Minute("Second")]),
    ])


def fading_tree(level_fields=("On", "Level", "Target"), counts=None, m=None):
    """The per-kind fade rows shared by the Fading, ConsoleStatus and SceneInfo fields."""
    rows = [("InputChannel", 40), ("StInChannel", N_STIN), ("FxRtnChannel", N_FXRTN),
            ("Group", N_GROUP), ("Mix", N_MIX), ("StMix", N_STMIX), ("Matrix", N_MATRIX),
            ("FxBus", N_FXBUS), ("Stereo", N_STEREO), ("Mono", N_MONO), ("DCA", N_DCA)]
    kids = []
    for kind, count in rows:
        params = []
        for f in level_fields:
            if f == "On":
                params.append(Flag8("On"))
            else:
                params.append(Level(f))
        kids.append(C(kind, params, count))
    return kids


def scene_info(m):
    return [
        item_info(),
        C("Focus", [Text("DataFormat", 8, "QZ"),
                    C("QZ", [P("Target", "uint32_t", default=0xFFFFFFFF, step=1),
                             P("WithSend", "uint32_t", default=0, step=1)])]),
        C("QZ", [Int32("MixerConfiguration")]),
        C("Fading", [Flag8("On"), FadeTimeTenths("FadeTime")] + fading_tree(("On",))),
    ]


def preset_info(m):
    return [item_info(), C("QZ", [Int32("MixerConfiguration")])]


def project_info(m):
    return [item_info()]


def user_defined(name, bank_count, item, count, with_file, with_polarity=False,
                 option_len=FUNCTION_LEN):
    kids = [Text("Function", FUNCTION_LEN), Text("Parameter1", FUNCTION_LEN),
            Text("Parameter2", FUNCTION_LEN), Text("Option", option_len)]
    if with_file:
        kids += [Text("FileName", PATH_LEN), UInt32("FileHash")]
    if with_polarity:
        kids.insert(0, Switch("Polarity"))
    return C(name, [Index8("BankSelect", maximum=bank_count - 1),
                    C("Bank", [C(item, kids, count)], bank_count)])


def console_setup(m):
    custom = [C("CustomBank" + model, [C("ChStrip", [ChannelCode("Source")], N_CUSTOM_STRIPS)])
              for model in ("QZ6", "QZ4", "QZ2", "QZ-RACK")]
    return [
        C("Common", [ChannelCode("SelectedCH", default=0x0C000000),
                     C("SendsOnFader", [Switch("On"), Index8("TargetBus", maximum=16)]),
                     # One start band per GEQ of each kind.
                     C("GEQOnFader", [Switch("On"),
                                      C("Mix", [Index8("StartBand", maximum=N_GEQ_BANDS - 1)], N_MIX),
                                      C("Matrix", [Index8("StartBand", maximum=N_GEQ_BANDS - 1)], N_MATRIX),
                                      C("StMix", [Index8("StartBand", maximum=N_GEQ_BANDS - 1)], N_STMIX),
                                      C("Stereo", [Index8("StartBand", maximum=N_GEQ_BANDS - 1)], N_STEREO),
                                      C("Mono", [Index8("StartBand", maximum=N_GEQ_BANDS - 1)], N_MONO)])]),
        C("FaderBank", [Index8("SelectedBank", maximum=N_FADER_BANKS - 1),
                        C("Bank", [ChannelCode("SelectedCH")], N_FADER_BANKS)] + custom),
        C("Preference", [C("AutoSelect", [SwitchOn("Cue"), SwitchOn("Input"), SwitchOn("Output"),
                                          Switch("SelCueLink")]),
                         C("Confirmation", [SwitchOn("Patch"), SwitchOn("Recall"), SwitchOn("Store")]),
                         C("Delay", [Choice("Scale", 4), Choice("Frame", 6)]),
                         C("FaderBank", [Switch("MemorizeSel")]),
                         C("RTA", [Index8("Offset", maximum=30)]),
                         C("TapBlink", [SwitchOn("On")])]),
        C("Scene", [Text("SelectedScene", 8, "A00")]),
        C("Library", [Text("LastFileName", PATH_LEN)]),
        C("Tap", [P("Interval", "uint32_t", minimum=200, maximum=3000, default=500, step=1,
                    unit="ms")]),
        # Keys and the foot switch keep a bookmark text in their Option.
        user_defined("UserDefinedKeys", N_UDK_BANKS, "Key", N_UDK_KEYS, True,
                     option_len=BOOKMARK_LEN),
        user_defined("UserDefinedKnobs", N_UDK_BANKS, "Knob", N_UDK_KNOBS, False),
        user_defined("FootSwitch", N_UDK_BANKS, "Port", N_FOOT_PORTS, True, with_polarity=True,
                     option_len=BOOKMARK_LEN),
    ]


def diagnostics(m):
    return [
        C("Control", [Index8("TargetCategory", N_DIAG_CATEGORIES), Choice("Transport", 4)]),
        C("Command", [Index16("Target"), Int32("Result")], N_DIAG_COMMANDS),
    ]


def gui_tree(m):
    tab = lambda: C("Tab", [Index8("Page"), Index8("Services")])
    view = lambda name, kids: C(name, kids)
    return C("GUI", [
        Int32("MainView"),
        Int32("Module", 2),
        C("GEQ", [Index8("BandSelect", maximum=N_GEQ_BANDS - 1), Index8("KnobAssign", maximum=1)]),
        C("PEQ", [Index8("EQBandSelect", N_GUI_CATEGORIES, maximum=5)]),
        view("View_Diag", [Index8("CurrentCategory"), Index16("CurrentCommand")]),
        view("View_FxSelectType", [Text("PluginName", FX_NAME_LEN)]),
        view("View_Maintenance", [tab(), C("ChColorCaribration",
                                           [Index8("SelectedColor", maximum=N_CH_COLORS - 1),
                                            Index8("SelectedStrip", maximum=N_FADERS)])]),
        view("View_SelChEQ", [Index8("KnobAssign", maximum=4)]),
        view("View_ServiceMeter", [tab()]),
        view("View_ServiceMonitor", [tab()]),
        view("View_ServiceRecorder", [tab()]),
        view("View_ServiceScene", [C("Fading", [Flag8("On"), FadeTimeMs("FadeTime")]
                                     + fading_tree(("On",)))]),
        view("View_SettingAbout", [tab()]),
        view("View_SettingDCA", [Index8("SelectedDCA", maximum=N_DCA - 1)]),
        view("View_SettingFaderBank", [C("Bank", [Index8("SelectedFader", maximum=N_CUSTOM_STRIPS - 1)])]),
        view("View_SettingLoadFilter", [
            C("On", [SwitchOn("CustomFaderBank"), SwitchOn("Library", N_LIBRARY_BANKS),
                     SwitchOn("RecallSafe"), SwitchOn("Scene", N_SCENE_BANKS), SwitchOn("UserAccount"),
                     SwitchOn("UserDefinedControl")]),
            Switch("OverrideSceneLibraryes"), Choice("SelectMode", 2)]),
        # Entries 0-5 are the masters, 6 the mute-safe list.
        view("View_SettingMuteGroup", [Index8("CurrentGroupID", maximum=N_MUTE_MASTER)]),
        view("View_SettingNetwork", [Choice("Mode", 2)]),
        view("View_SettingOmniOut", [Index8("SelectedOmniOut", maximum=N_OMNI_OUT - 1)]),
        view("View_SettingRecallSafe", [tab()]),
        view("View_SettingUserDefined", [tab()]),
        view("View_SettingUserLevel", [tab()]),
        view("View_ToolBar", [tab()]),
    ])


def console_status(m):
    dirsync = lambda name: C(name, [C("SceneList", [Counter("InitSyncNum"), Counter("RequestedNum")],
                                      N_SCENE_BANKS),
                                    C("LibraryList", [Counter("InitSyncNum"), Counter("RequestedNum")],
                                      N_LIBRARY_BANKS)], N_CLIENTS)
    return [
        C("Common", [C("GEQOnFader", [ChannelCode("TargetGEQ")])]),
        C("Scene", [Switch("RecallStatus"), Counter("RecallCount")]),
        C("CommSession", [dirsync("DirSyncFrom"), dirsync("DirSyncTo")]),
        C("Fading", [Flag8("On")] + fading_tree(("On", "Level"))),
        C("PanelLEDState", [Int32("Shift", N_UDK_BANKS),
                            C("Bank", [Int32("UserDefinedKey", N_UDK_KEYS)], N_UDK_BANKS)]),
        gui_tree(m),
    ]


def fading_field(m):
    return [C("Fading", [Flag8("On"), FadeTimeMs("Time")] + fading_tree(("On", "Level", "Target")))]


# Field table: index, name, builder.
FIELDS = [
    ("Mixing", mixing), ("Processing", processing), ("FX", fx), ("Setup", setup),
    ("StaticSetup", static_setup), ("Security", security), ("Volatile", volatile),
    ("Status", status), ("Calibration", calibration), ("Property", property_field),
    ("SceneList", scene_list), ("SceneStatus", scene_status), ("SceneInfo", scene_info),
    ("PresetInfo", preset_info), ("ProjectInfo", project_info), ("ConsoleSetup", console_setup),
    ("Diagnostics", diagnostics), ("ConsoleStatus", console_status), ("Fading", fading_field),
]

# ---------------------------------------------------------------------------
# Writing.
# ---------------------------------------------------------------------------

TYPE_SIZE = {"int8_t": 1, "int16_t": 2, "int32_t": 4, "uint8_t": 1, "uint16_t": 2, "uint32_t": 4,
             "bit": 0, "float": 4, "double": 4}


def fmt_value(v, type_):
    if isinstance(v, float):
        return repr(v)
    if isinstance(v, bool):
        return "1" if v else "0"
    return str(v)


class Stats:
    def __init__(self):
        self.collections = 0
        self.parameters = 0
        self.strings = 0


def element_bits(node):
    """Data size of one element of a collection, in bits (bits packed, bytes closed)."""
    total_bytes, bits = 0, 0
    for ch in node.children:
        if isinstance(ch, P):
            if ch.type == "bit":
                bits += ch.size
                continue
            if bits:
                total_bytes += (bits + 7) // 8
                bits = 0
            if ch.type == "string":
                total_bytes += ch.size * ch.maximum
            else:
                total_bytes += ch.size * TYPE_SIZE[ch.type]
    if bits:
        total_bytes += (bits + 7) // 8
    for ch in node.children:
        if isinstance(ch, C):
            total_bytes += ch.size * element_bits(ch)
    return total_bytes


def string_area(node):
    total = 0
    for ch in node.children:
        if isinstance(ch, P):
            if ch.unit:
                total += len(ch.unit) + 1
            if ch.type == "string":
                for t in (ch.default, ch.nominal):
                    if t is not None:
                        total += min(len(t) + 1, max(ch.maximum, 1)) if len(t) < ch.maximum else ch.maximum
        else:
            total += string_area(ch)
    return total


def count_nodes(node, stats):
    for ch in node.children:
        if isinstance(ch, P):
            stats.parameters += 1
        else:
            stats.collections += 1
            count_nodes(ch, stats)


def check_names(node, path):
    seen = set()
    for ch in node.children:
        if not (1 <= len(ch.name) <= 23) or "/" in ch.name or " " in ch.name:
            raise SystemExit("bad name %r under %s" % (ch.name, path))
        if ch.name in seen:
            raise SystemExit("duplicate name %r under %s" % (ch.name, path))
        seen.add(ch.name)
        if not (1 <= ch.size <= 65535):
            raise SystemExit("bad array size for %s/%s" % (path, ch.name))
        if isinstance(ch, C):
            check_names(ch, path + "/" + ch.name)


TYPE_RANGE = {"int8_t": (-128, 127), "int16_t": (-32768, 32767), "int32_t": (-2 ** 31, 2 ** 31 - 1),
              "uint8_t": (0, 255), "uint16_t": (0, 65535), "uint32_t": (0, 2 ** 32 - 1), "bit": (0, 1)}


def check_attributes(node, path):
    """The rules by which the memory leaves a value attribute unset: none may apply here."""
    for ch in node.children:
        where = "%s/%s" % (path, ch.name)
        if isinstance(ch, C):
            check_attributes(ch, where)
            continue
        if ch.default is None:
            raise SystemExit("%s has no default" % where)
        if ch.type == "string":
            if not isinstance(ch.maximum, int) or ch.maximum < 1:
                raise SystemExit("%s needs a maximum length" % where)
            if len(ch.default.encode("utf-8")) >= ch.maximum:
                raise SystemExit("%s default longer than its field" % where)
            continue
        vals = {k: getattr(ch, k) for k in ("minimum", "maximum", "default", "step", "nominal")}
        for k, v in vals.items():
            if v is None:
                continue
            if ch.type in ("float", "double"):
                if abs(float(v)) > 3.4028235e38:
                    raise SystemExit("%s %s out of range" % (where, k))
                continue
            lo, hi = TYPE_RANGE[ch.type]
            if not isinstance(v, int) or not lo <= v <= hi:
                raise SystemExit("%s %s %r does not suit %s" % (where, k, v, ch.type))
        lo, hi, d = vals["minimum"], vals["maximum"], vals["default"]
        if lo is not None and hi is not None and lo > hi:
            raise SystemExit("%s minimum above maximum" % where)
        if lo is not None and d < lo or hi is not None and d > hi:
            raise SystemExit("%s default outside its range" % where)
        if vals["step"] is not None and vals["step"] <= 0:
            raise SystemExit("%s step must be positive" % where)


def depth(node):
    sub = [depth(c) for c in node.children if isinstance(c, C)]
    return 1 + (max(sub) if sub else 0)


def write_node(out, node, indent):
    pad = "  " * indent
    for ch in node.children:
        if isinstance(ch, P):
            attrs = ' name="%s" type="%s"' % (ch.name, ch.type)
            if ch.size != 1:
                attrs += ' arraysize="%d"' % ch.size
            body = []
            for tag in ("minimum", "maximum", "default", "step", "nominal"):
                v = getattr(ch, tag)
                if v is None:
                    continue
                if ch.type == "string" and tag in ("minimum", "step"):
                    continue
                body.append("<%s>%s</%s>" % (tag, escape(fmt_value(v, ch.type)) if not isinstance(v, str)
                                             else escape(v), tag))
            if ch.unit:
                body.append("<unit>%s</unit>" % escape(ch.unit))
            if ch.scaling is not None and ch.scaling != 1:
                body.append("<scaling>%d</scaling>" % ch.scaling)
            if ch.kind:
                body.append("<kind>%d</kind>" % ch.kind)
            out.append('%s<parameter%s>%s</parameter>' % (pad, attrs, "".join(body)))
    for ch in node.children:
        if isinstance(ch, C):
            attrs = ' name="%s"' % ch.name
            if ch.size != 1:
                attrs += ' arraysize="%d"' % ch.size
            out.append("%s<collection%s>" % (pad, attrs))
            write_node(out, ch, indent + 1)
            out.append("%s</collection>" % pad)


def build_field(name, builder, model):
    root = C(name, builder(model))
    check_names(root, "/" + name)
    check_attributes(root, "/" + name)
    if depth(root) > 5:
        raise SystemExit("field %s nests deeper than four collections below its root" % name)
    return root


def render(root):
    stats = Stats()
    count_nodes(root, stats)
    size = element_bits(root)
    strings = string_area(root)
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<function name="%s" collections="%d" parameters="%d" datasize="%d" stringsize="%d" '
           'version="%s">' % (root.name, stats.collections + 1, stats.parameters, size,
                              strings + STRING_AREA_SPARE, VERSION),
           "  <collections>"]
    write_node(out, root, 2)
    out.append("  </collections>")
    out.append("</function>")
    return "\n".join(out) + "\n", stats, size


# Bytes added to the computed string area (units and string defaults) so that
# a hand edit of one text does not make the root refuse parameters.
STRING_AREA_SPARE = 64

# Factory-preset folders of the system data (filled by later work; kept with a
# marker file so the layout exists in the repository).
FACTORY_FOLDERS = ["Current", "CurrentList", "SceneList/BankA", "SceneList/BankB", "Library/BankA",
                   "Library/BankB", "UserAccount"]


def factory_root(model_name):
    return "FactoryPresetForQZRack" if model_name == "QZ-RACK" else "FactoryPreset"


def walk_addresses(node, prefix, out):
    """Every parameter of a tree in colon-and-index form, element 0 of every level."""
    for ch in node.children:
        if isinstance(ch, P):
            out.append("%s/%s:0" % (prefix, ch.name))
        else:
            walk_addresses(ch, "%s/%s:0" % (prefix, ch.name), out)


# ---------------------------------------------------------------------------
# Address list.
# ---------------------------------------------------------------------------

# Placeholders of the views' address templates and the texts they stand for
# in a bound address (the first that resolves is kept).
CHANNEL_KINDS = ["InputChannel", "StInChannel", "FxRtnChannel", "Group", "DCA", "Mix", "StMix",
                 "Matrix", "Stereo", "Mono", "FxBus", "Monitor", "FX", "InsFX"]
PLACEHOLDERS = [
    (r"#SEL_CH\b", ["/Mixing/InputChannel:0", "/Mixing/StInChannel:0", "/Mixing/Mix:0",
                    "/Mixing/Stereo:0", "/Mixing/Group:0", "/Mixing/StMix:0"]),
    (r"#SEL_STINCH\b", ["/Mixing/StInChannel:0"]),
    (r"#SEL_BANK\b", ["/StaticSetup/Brightness:0/Bank:0"]),
    (r"#SEL_RECALL_SAFE\b", ["/Setup/RecallSafe:0/QZ:0/InputChannel:0"]),
    (r"#SENDFROM_CH/#SENDFROM_SELCH\b", ["/Mixing/InputChannel:0/ToMix:0"]),
    (r"#SENDTO_CH/#SENDTO_SELCH\b", ["/Mixing/InputChannel:0/ToMix:0"]),
    (r"#SEL_USERDEFINED_BANK_KEY\b", ["/ConsoleSetup/UserDefinedKeys:0/Bank:0/Key:0"]),
    (r"#SEL_USERDEFINED_BANK_KNOB\b", ["/ConsoleSetup/UserDefinedKnobs:0/Bank:0/Knob:0"]),
    (r"#SEL_USERDEFINED_BANK_FOOTSWITCH\b", ["/ConsoleSetup/FootSwitch:0/Bank:0/Port:0"]),
    (r"^#FADER\b", ["/Mixing/InputChannel:0/Fader:0"]),
    (r"#GAIN_BAND_SEL_CH\b", ["/Mixing/Mix:0", "/Mixing/Stereo:0"]),
    (r"^#SEL\b", ["/Mixing/StInChannel:0"]),
    (r"#FX_CH\b", ["/Mixing/FxRtnChannel:0"]),
    (r"#FADER_SEL_CH\b", ["InputChannel:0"]),
    (r"#TYPE:#CH\b", ["InputChannel:0", "Mix:0", "Matrix:0", "Stereo:0"]),
    (r"#FXCAT:#FXID\b", ["FX:0", "InsFX:0"]),
    (r"#SEL_FX\b|#FX\b", ["FX:0", "InsFX:0"]),
    (r"#SEL_ELEMENT\b|#CH_ELM\b|#TARGET_CH\b|#SEL_CAT_CH\b|#SEL_MUTE_SAFE\b",
     ["InputChannel:0", "StInChannel:0", "FxRtnChannel:0", "Mix:0"]),
    (r"#SEND_CH_ELM\b", ["Mix:0", "StMix:0"]),
    (r"#SEL_MSAFE_FXTYPE\b|#SEL_RSAFE_FXTYPE\b", ["FxRtnChannel:0", "FX:0"]),
    (r"#SEL_DCA\b", ["DCAGroup:0"]),
    (r"#SEL_OUTPUTPORT\b", ["OutputPort:0"]),
    (r"#SEL_COMMAND\b", ["Command:0"]),
    (r"#INPUTPORT\b", ["InputPort:0"]),
    (r"#ACCOUNT\b", ["Account:0"]),
    (r"#GEQ\b", ["Mix:0", "Stereo:0"]),
    (r"#DEST\b", ["BuiltIn", "Slot"]),
    (r"To#SEND:#SNDCH\b", ["ToMix:0", "ToStMix:0", "ToMatrix:0", "ToMono:0", "ToFX:0"]),
    (r"#SEL_GRP|#PORT|#CATEGORY|#CH\b|%\d|%d|\*", ["0"]),
]
NAME_SLOT = re.compile(r"(^|/)(%\d|%d)(:%\d|:\d+)?(?=/|$)")
SLOT_NAMES = CHANNEL_KINDS + ["Purple", "Magenta", "Red", "Orange", "Yellow", "Blue", "Cyan",
                              "Green"]
# Bases below which relative paths of the lists, links and filters are read.
RELATIVE_BASES = ["/Security/UserAccount:0/QZ:0/UserLevel:0", "/ConsoleStatus/CommSession:0/DirSyncFrom:0",
                  "/Status/Slot:0/InputPort:0", "/Setup/RecallSafe:0/QZ:0/OutputPort:0",
                  "/FX/FX:0", "/Mixing/InputChannel:0/Gate:0", "/Mixing/InputChannel:0/PEQ:0/Bank:0",
                  "/Setup/Monitor:0"]


def expand(text):
    """All concrete texts a template stands for."""
    outs = [text]
    if NAME_SLOT.search(text):
        outs = [NAME_SLOT.sub(lambda m: m.group(1) + k + ":0", text, count=1) for k in SLOT_NAMES]
    for pattern, subs in PLACEHOLDERS:
        nxt = []
        for t in outs:
            if re.search(pattern, t):
                nxt += [re.sub(pattern, s, t, count=1) for s in subs]
                # a pattern may occur twice (indices of two levels)
                nxt = [re.sub(pattern, subs[0], n) if re.search(pattern, n) else n for n in nxt]
            else:
                nxt.append(t)
        outs = nxt
    return outs


def resolve(trees, text):
    """Resolves an absolute colon-and-index address; returns its normal form or None."""
    parts = [p for p in text.split("/") if p]
    if not parts:
        return None
    root_part = parts[0].split(":")[0]
    node = trees.get(root_part)
    if node is None:
        return None
    norm = ["", root_part]
    for part in parts[1:]:
        if ":" in part:
            name, idx = part.split(":", 1)
            if not idx.isdigit():
                return None
            idx = int(idx)
        else:
            name, idx = part, 0
        if not isinstance(node, C):
            return None
        nxt = [c for c in node.children if c.name == name]
        if not nxt or idx >= nxt[0].size:
            return None
        node = nxt[0]
        norm.append("%s:%d" % (name, idx))
    return "/".join(norm)


def collect_addresses(gathered, trees):
    resolved, seen, unresolved, seen_bad = [], set(), [], set()
    rows = []
    with open(gathered, encoding="utf-8") as f:
        for line in f:
            # "# " starts a comment; "#SEL_CH/..." and the like are templates.
            if line.startswith("# "):
                continue
            text = line.rstrip("\n")
            if text:
                rows.append(text)
    for text in rows:
        candidates = []
        for t in expand(text.rstrip("/")):
            if t.startswith("/"):
                candidates.append(t)
            else:
                # Relative: below a field root, or below a channel of the Mixing field.
                candidates += ["/%s/%s" % (f, t) for f in trees]
                candidates += ["/Mixing/%s:0/%s" % (k, t) for k in CHANNEL_KINDS]
                candidates += ["%s/%s" % (b, t) for b in RELATIVE_BASES]
                candidates.append("/" + t)
        hit = None
        for c in candidates:
            hit = resolve(trees, c)
            if hit:
                break
        if hit:
            if hit not in seen:
                seen.add(hit)
                resolved.append(hit)
        elif text not in seen_bad:
            seen_bad.add(text)
            unresolved.append(text)
    return sorted(resolved), unresolved


def main():
    data_dir = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    report = []
    for model_name, counts in MODELS.items():
        desc_dir = os.path.join(data_dir, model_name, "Descriptor")
        os.makedirs(desc_dir, exist_ok=True)
        for sub in FACTORY_FOLDERS:
            folder = os.path.join(data_dir, model_name, factory_root(model_name), sub)
            os.makedirs(folder, exist_ok=True)
            open(os.path.join(folder, ".keep"), "w").close()
        total_params = 0
        for field_name, builder in FIELDS:
            root = build_field(field_name, builder, counts)
            text, stats, size = render(root)
            with open(os.path.join(desc_dir, "mms_%s.xml" % field_name), "w", encoding="utf-8") as f:
                f.write(text)
            total_params += stats.parameters
            report.append("%-8s %-14s collections %4d parameters %5d data %8d bytes"
                          % (model_name, field_name, stats.collections + 1, stats.parameters, size))
        report.append("%-8s total parameters %d" % (model_name, total_params))
    # Addresses the program binds: every address text of bound_address_texts.txt,
    # placeholders expanded, that resolves in the description.
    trees = {name: build_field(name, builder, MODELS["QZ6"]) for name, builder in FIELDS}
    small = {name: build_field(name, builder, MODELS["QZ2"]) for name, builder in FIELDS}
    gathered = os.path.join(data_dir, "tools", "bound_address_texts.txt")
    resolved, unresolved = collect_addresses(gathered, trees)
    with open(os.path.join(data_dir, "addresses.txt"), "w", encoding="utf-8") as f:
        for line in resolved:
            f.write(line + "\n")
    with open(os.path.join(data_dir, "tools", "unresolved_addresses.txt"), "w", encoding="utf-8") as f:
        f.write("# bound address texts that name no node of the description (generated)\n")
        for text in unresolved:
            f.write(text + "\n")
    # Every bound address must exist on every model (channel indices are 0).
    for addr in resolved:
        if resolve(small, addr) is None:
            raise SystemExit("address %s does not resolve on the small models" % addr)
    report.append("addresses: %d resolved, %d gathered texts left unresolved"
                  % (len(resolved), len(unresolved)))
    if "-v" in sys.argv:
        print("\n".join(report))


if __name__ == "__main__":
    main()
