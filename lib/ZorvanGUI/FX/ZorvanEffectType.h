#pragma once

#include "ZorvanWidgetDescriptor.h"

#include "hlib_result.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

// The vocabulary of the effect editor: the twenty effect types with their
// plug-in names, display and short names, icons, page backgrounds and
// layouts, the four fx kinds and the address of an effect's plug-in name.
// Constant after start-up; the lookups may be called from any thread, the
// descriptor lists are read by the Qt main thread.
namespace ZORVAN {

namespace EffectType {

// 0..19; any other value means no effect.
enum TypeEnum : std::int32_t {
    kReverbHall = 0,
    kReverbRoom = 1,
    kReverbStage = 2,
    kReverbPlate = 3,
    kEarlyRef = 4,
    kGateReverb = 5,
    kReverseGate = 6,
    kMonoDelay = 7,
    kStereoDelay = 8,
    kSingleDelay = 9,
    kDelayLCR = 10,
    kEcho = 11,
    kPingPongDelay = 12,
    kChorus = 13,
    kFlange = 14,
    kSymphonic = 15,
    kPhaser = 16,
    kMultiBandComp = 17,
    kDelayReverb = 18,
    kDualPitch = 19,
    kTypeCount = 20,
    kNoEffect = 21,  // what kindFromName answers for an unknown name
};

// Which effect of the console a page edits, together with the fx id.
enum KindEnum : std::int32_t {
    kRackFx1 = 0,   // "FX:0"
    kRackFx2 = 1,   // "FX:1"
    kInsertFx = 2,  // "InsFX:<id>"
    kRackFx = 3,    // "FX:<id>"
};

// Icon path (the ":/FX/" folder, "FX_icon_" and the type's icon name), its "_handled" form when handled; empty
// for a type not in the table.
QString iconPath(unsigned type, bool handled);
QString displayName(unsigned type);
QString shortName(unsigned type);
// The plug-in name from the effect-type expression; null above 19.
QString pluginName(unsigned type);
// The type whose plug-in name equals name ignoring case, else kNoEffect.
int kindFromName(const QString& name);

// Page background image of the type's family: the "_on" image when the
// effect is not bypassed; null for a type not in the table.
const char* backgroundImage(unsigned type, bool bypassed);
// Width of the type's content (500 pixels a page), 0 above 19.
int contentWidth(unsigned type);

// The page list of the effect type: the header records, the header group
// (the multiband compressor's meters for type 17), the scrolling content
// with the type's layout; ended by a type-0 record. A type of 20 or more
// gets the header only and a page count of 0. Static storage.
const ZorvanWidgetDescriptor* pageDescriptors(int type, int* pageCount);
// The type's layout list (content background first), null above 19.
const ZorvanWidgetDescriptor* layoutDescriptors(int type);

}  // namespace EffectType

// "/FX/<element>/Param:0/PluginName:0" of the effect; 0x80000000 and the
// result untouched for a kind above 3.
HResult fxPluginNameAddress(unsigned kind, int fxId, QString& result);

}  // namespace ZORVAN

Q_DECLARE_METATYPE(ZORVAN::EffectType::KindEnum)
Q_DECLARE_METATYPE(ZORVAN::EffectType::TypeEnum)
