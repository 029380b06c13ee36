/*
 * Answers questions about an effect type from constant tables: its texts, icons, background and
 * layout. The lookups by number go through findRow, which turns an unknown type into a null row
 * and so into an empty string or a null pointer. Plug-in names come instead from the text table of
 * one shared expression object, read forwards by pluginName and searched by kindFromName. Layout
 * questions are passed on to FxLayouts, and the content width is read from the first record of a
 * layout. The address builder at the end stands apart and works from the fx kind, not the effect
 * type.
 */
#include "ZorvanEffectType.h"

#include "ZorvanFxLayouts.h"

#include "expr_TextTableKinds.h"

#include <array>

namespace ZORVAN {

namespace EffectType {

namespace {

// The values index the rows of kBackgrounds, so the order here and there must stay the same.
enum Family { kRev, kEr, kDelay, kMod, kMbc };

// One effect type. The family picks only the page background, so types of different kinds may
// share one: 18, delay into reverb, uses the reverb background.
struct TypeRow {
    int type;
    const char* displayName;
    const char* shortName;
    const char* icon;
    const char* iconHandled;
    Family family;
};

const TypeRow kTypes[kTypeCount] = {
    {0, "REVERB HALL", "REV", ":/FX/FX_icon_reverbhall", ":/FX/FX_icon_reverbhall_handled", kRev},
    {1, "REVERB ROOM", "REV", ":/FX/FX_icon_reverbroom", ":/FX/FX_icon_reverbroom_handled", kRev},
    {2, "REVERB STAGE", "REV", ":/FX/FX_icon_reverbstage", ":/FX/FX_icon_reverbstage_handled", kRev},
    {3, "REVERB PLATE", "REV", ":/FX/FX_icon_reverbplate", ":/FX/FX_icon_reverbplate_handled", kRev},
    {4, "EARLY REF", "ER", ":/FX/FX_icon_ref", ":/FX/FX_icon_ref_handled", kEr},
    {5, "GATE REVERB", "ER", ":/FX/FX_icon_gaterev", ":/FX/FX_icon_gaterev_handled", kEr},
    {6, "REVERSE GATE", "ER", ":/FX/FX_icon_reversegate", ":/FX/FX_icon_reversegate_handled", kEr},
    {7, "MONO DELAY", "DLY", ":/FX/FX_icon_monodelay", ":/FX/FX_icon_monodelay_handled", kDelay},
    {8, "STEREO DELAY", "DLY", ":/FX/FX_icon_stereodelay", ":/FX/FX_icon_stereodelay_handled", kDelay},
    {9, "OUTPUT DELAY", "DLY", ":/FX/FX_icon_outputdelay", ":/FX/FX_icon_outputdelay_handled", kDelay},
    {10, "DELAY LCR", "DLY", ":/FX/FX_icon_delaylcr", ":/FX/FX_icon_delaylcr_handled", kDelay},
    {11, "ECHO", "DLY", ":/FX/FX_icon_echo", ":/FX/FX_icon_echo_handled", kDelay},
    {12, "PING PONG DELAY", "DLY", ":/FX/FX_icon_pingpongdelay", ":/FX/FX_icon_pingpongdelay_handled", kDelay},
    {13, "CHORUS", "CHO", ":/FX/FX_icon_chorus", ":/FX/FX_icon_chorus_handled", kMod},
    {14, "FLANGE", "FLG", ":/FX/FX_icon_franger", ":/FX/FX_icon_franger_handled", kMod},
    {15, "SYMPHONIC", "SYM", ":/FX/FX_icon_symphonic", ":/FX/FX_icon_symphonic_handled", kMod},
    {16, "PHASER", "PHA", ":/FX/FX_icon_phaser", ":/FX/FX_icon_phaser_handled", kMod},
    {17, "M BAND COMP", "M.B.COMP", ":/FX/FX_icon_mbandcomp", ":/FX/FX_icon_mbandcomp_handled", kMbc},
    {18, "DELAY->REVERB", "DLY->REV", ":/FX/FX_icon_delay_rev", ":/FX/FX_icon_delay_rev_handled", kRev},
    {19, "DUAL PITCH", "PITCH", ":/FX/FX_icon_dualpitch", ":/FX/FX_icon_dualpitch_handled", kMod},
};

// Bypass off ("_on") and on ("_off") images by family.
const char* const kBackgrounds[5][2] = {
    {":/FX/FX_bg_rev_on", ":/FX/FX_bg_rev_off"},     {":/FX/FX_bg_er_on", ":/FX/FX_bg_er_off"},
    {":/FX/FX_bg_delay_on", ":/FX/FX_bg_delay_off"}, {":/FX/FX_bg_mod_on", ":/FX/FX_bg_mod_off"},
    {":/FX/FX_bg_mbc_on", ":/FX/FX_bg_mbc_off"},
};

// Taking the type as unsigned turns a negative number into a huge one, so the single upper check
// refuses both ends. The search goes by the type field, so the rows need not be in order.
const TypeRow* findRow(unsigned type)
{
    if (type >= static_cast<unsigned>(kTypeCount)) {
        return nullptr;
    }
    for (const TypeRow& row : kTypes) {
        if (row.type == static_cast<int>(type)) {
            return &row;
        }
    }
    return nullptr;
}

// Built on first use and shared by pluginName and kindFromName, so both read the same names.
const Expression::EffectTypeExpression& effectTypeExpression()
{
    static const Expression::EffectTypeExpression expression;
    return expression;
}

// Room for 32 characters and a terminator. Both readers give up when the table's longest text
// would not fit, rather than cut a name short.
constexpr unsigned kNameBuffer = 33;
constexpr unsigned kTextKind = 1;

}  // namespace

QString iconPath(unsigned type, bool handled)
{
    const TypeRow* row = findRow(type);
    if (row == nullptr) {
        return QString(QLatin1String(""));
    }
    return QString::fromLatin1(handled ? row->iconHandled : row->icon);
}

QString displayName(unsigned type)
{
    const TypeRow* row = findRow(type);
    return row != nullptr ? QString::fromLatin1(row->displayName) : QString(QLatin1String(""));
}

QString shortName(unsigned type)
{
    const TypeRow* row = findRow(type);
    return row != nullptr ? QString::fromLatin1(row->shortName) : QString(QLatin1String(""));
}

// Asks the expression for the table's size first, to be sure the name fits the buffer, and then
// fetches the entry numbered type. A failed call or an empty entry gives a null string.
QString pluginName(unsigned type)
{
    if (type >= static_cast<unsigned>(kTypeCount)) {
        return QString();
    }
    const Expression::EffectTypeExpression& expression = effectTypeExpression();
    unsigned entries = 0;
    unsigned longest = 0;
    if (hlib_failed(expression.getTableSize(&entries, &longest, kTextKind)) || longest > kNameBuffer - 1) {
        return QString();
    }
    char buffer[kNameBuffer] = {};
    unsigned length = 0;
    if (hlib_failed(expression.getTableText(buffer, &length, kNameBuffer, type, kTextKind)) || length == 0) {
        return QString();
    }
    return QString::fromLatin1(buffer, static_cast<int>(length));
}

// Walks the entries in order and returns the index of the first match. Unreadable and empty
// entries are skipped, so an empty name matches nothing and gives kNoEffect, as does a failure to
// read the table size.
int kindFromName(const QString& name)
{
    const Expression::EffectTypeExpression& expression = effectTypeExpression();
    unsigned entries = 0;
    unsigned longest = 0;
    if (hlib_failed(expression.getTableSize(&entries, &longest, kTextKind)) || longest >= kNameBuffer) {
        return kNoEffect;
    }
    for (unsigned i = 0; i < entries; ++i) {
        char buffer[kNameBuffer] = {};
        unsigned length = 0;
        if (hlib_failed(expression.getTableText(buffer, &length, kNameBuffer, i, kTextKind)) || length == 0) {
            continue;
        }
        if (name.compare(QString::fromLatin1(buffer, static_cast<int>(length)), Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    return kNoEffect;
}

const char* backgroundImage(unsigned type, bool bypassed)
{
    const TypeRow* row = findRow(type);
    return row != nullptr ? kBackgrounds[row->family][bypassed ? 1 : 0] : nullptr;
}

// The first record of a layout is its background, as wide as all its pages together: 3000 for type
// 17, which is six pages of 500.
int contentWidth(unsigned type)
{
    const ZorvanWidgetDescriptor* list = layoutDescriptors(static_cast<int>(type));
    return list != nullptr ? list->width : 0;
}

const ZorvanWidgetDescriptor* layoutDescriptors(int type)
{
    return FxLayouts::layout(type);
}

const ZorvanWidgetDescriptor* pageDescriptors(int type, int* pageCount)
{
    return FxLayouts::page(type, pageCount);
}

}  // namespace EffectType

// Kinds 0 and 1 name a fixed rack effect and ignore fxId; kinds 2 and 3 put fxId into the element.
// Kind 1 gives "/FX/FX:1/Param:0/PluginName:0", and kind 2 with id 5 gives
// "/FX/InsFX:5/Param:0/PluginName:0".
HResult fxPluginNameAddress(unsigned kind, int fxId, QString& result)
{
    if (kind > 3) {
        return 0x80000000u;
    }
    const QString pattern = kind == EffectType::kInsertFx ? QStringLiteral("InsFX:%1") : QStringLiteral("FX:%1");
    const QString element = kind <= 1 ? pattern.arg(kind) : pattern.arg(fxId);
    QString address = QStringLiteral("/FX/#FX/Param:0/PluginName:0");
    // Only the part with the hash sign is replaced; the leading "/FX/" does not match and stays.
    address.replace(QStringLiteral("#FX"), element, Qt::CaseSensitive);
    result = address;
    return 0;
}

}  // namespace ZORVAN
