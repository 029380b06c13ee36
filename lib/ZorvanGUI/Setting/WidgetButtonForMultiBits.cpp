/*
 * Presents bits spread over several model values as one button with the states off (0), on (1) and
 * partial (2). addBits binds a slot to an address and remembers its mask; state() reads all bound
 * slots and merges them into one state, and setState writes the chosen state back through the same
 * masks. The faces are fixed by the style given at construction, and each carries its state number
 * as its value, which setState reads again.
 */
#include "WidgetButtonForMultiBits.h"

#include "IModelData.h"

namespace ZORVAN {

namespace {

struct WbmFace {
    const char* textColor;
    std::int32_t backgroundType;
    const char* background;
    const char* backgroundHandled;
};

// Off, on and partial face of each style.
struct WbmStyle {
    WbmFace faces[WidgetButtonForMultiBits::kFaceCount];
};

// The path must be a string literal, because the "_handled" name is formed by joining adjacent
// literals.
#define WBM_PIC(colour, path) {colour, 2, path, path "_handled"}

// The position in this table is the style number passed to the constructor, so new styles belong
// at the end. Styles 0, 2, 4 and 6 use the off pictures for the partial face too, so partial and
// off look alike there.
const WbmStyle kWbmStyles[] = {
    {{{"#dadada", 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"},
      {"#1c1c1c", 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"},
      {"#dadada", 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"}}},
    {{WBM_PIC("#ffffff", ":/Setting/UserLevel/bt_arw_right_off"),
      WBM_PIC("#ffffff", ":/Setting/UserLevel/bt_arw_right_on"),
      WBM_PIC("#ffffff", ":/Setting/UserLevel/bt_arw_right_partial")}},
    {{WBM_PIC("#ffffff", ":/Setting/RecallSafe/bt_sf_off"), WBM_PIC("#ffffff", ":/Setting/RecallSafe/bt_sf_on"),
      WBM_PIC("#ffffff", ":/Setting/RecallSafe/bt_sf_off")}},
    {{WBM_PIC("#ffffff", ":/Setting/RecallSafe/bt_arw_off"), WBM_PIC("#ffffff", ":/Setting/RecallSafe/bt_arw_on"),
      WBM_PIC("#ffffff", ":/Setting/RecallSafe/bt_arw_partial")}},
    {{WBM_PIC("#ffffff", ":/Setting/RecallSafe/bt_rnd_off"), WBM_PIC("#ffffff", ":/Setting/RecallSafe/bt_rnd_on"),
      WBM_PIC("#ffffff", ":/Setting/RecallSafe/bt_rnd_off")}},
    {{WBM_PIC("#ffffff", ":/Setting/UserLevel/bt_arw_off"), WBM_PIC("#ffffff", ":/Setting/UserLevel/bt_arw_on"),
      WBM_PIC("#ffffff", ":/Setting/UserLevel/bt_arw_partial")}},
    {{WBM_PIC("#ffffff", ":/Setting/UserLevel/bt_rnd_off"), WBM_PIC("#ffffff", ":/Setting/UserLevel/bt_rnd_on"),
      WBM_PIC("#ffffff", ":/Setting/UserLevel/bt_rnd_off")}},
};

#undef WBM_PIC

constexpr int kWbmStyleCount = static_cast<int>(sizeof(kWbmStyles) / sizeof(kWbmStyles[0]));
constexpr std::uint32_t kWbmSlotLimit = 40;

// The state of one entry: 1 all bits of mask set, 2 some, 0 none; mask 0
// is on when the value is 0.
int wbmEntryState(std::int32_t value, std::int32_t mask)
{
    // Mask 0 needs its own rule, because value & 0 always equals the mask and would read as on for
    // any value. For other masks, value 5 with mask 6 leaves 4, which is neither 0 nor 6, so the
    // entry is partial.
    if (mask == 0) {
        return value == 0 ? 1 : 0;
    }
    const std::int32_t set = value & mask;
    return set == mask ? 1 : (set != 0 ? 2 : 0);
}

}  // namespace

// A style outside the table falls back to style 2, so the table is never read past its ends.
WidgetButtonForMultiBits::WidgetButtonForMultiBits(QWidget* parent, int style, int holdTime)
    : UIWidgets::PAButton(parent, 0, QString(), holdTime),
      m_style(style >= 0 && style < kWbmStyleCount ? style : 2)
{
    const WbmStyle& s = kWbmStyles[m_style];
    for (int i = 0; i < kFaceCount; ++i) {
        const WbmFace& f = s.faces[i];
        (void)addState(HVariant(std::int32_t(i)), 12, f.textColor, nullptr, nullptr, f.backgroundType, f.background,
                       f.backgroundHandled);
    }
    (void)setOpaque(false);
}

WidgetButtonForMultiBits::~WidgetButtonForMultiBits() { m_bits.clear(); }

HResult WidgetButtonForMultiBits::addBits(const QString& address, std::int32_t mask, std::uint32_t slot, bool update)
{
    // Slots 0 to 39 are accepted; a higher one is refused before anything is bound or stored.
    if (slot >= kWbmSlotLimit) {
        return 0x80000000u;
    }
    const HResult r = setParameterName(address, slot, update);
    // One mask is kept per slot, so a second call for the same slot replaces the first. The mask
    // is stored even when the binding reports a failure, which the caller learns from the result.
    m_bits[slot] = mask;
    return r;
}

int WidgetButtonForMultiBits::state() const
{
    // -1 means that no bound entry has been seen yet. Slots without model data do not count, and
    // if none has data the result is partial.
    int result = -1;
    for (const auto& entry : m_bits) {
        if (modelData(entry.first) == nullptr) {
            continue;
        }
        const int s = wbmEntryState(intValue(entry.first), entry.second);
        if (result < 0) {
            result = s;
        } else if (s != result) {
            // Two entries that differ settle the result, so the rest need not be read: one entry
            // on and one off give partial.
            return 2;
        }
    }
    return result < 0 ? 2 : result;
}

bool WidgetButtonForMultiBits::isOn() const { return state() == 1; }

HResult WidgetButtonForMultiBits::setState(int index, bool /*confirm*/)
{
    if (index < 0 || index >= kFaceCount || index >= stateCount()) {
        return 0x80000000u;
    }
    // Partial cannot be written as such, so index 2 uses the face of index 1 and switches all
    // masked bits on.
    const UIWidgets::StateFace* face = stateFaceAt(index < 1 ? index : 1);
    const bool setBits = face != nullptr && face->value.toInt() != 0;
    for (const auto& entry : m_bits) {
        ModelFramework::IModelData* data = modelData(entry.first);
        if (data == nullptr) {
            continue;
        }
        std::int32_t next = 0;
        if (entry.second != 0) {
            const std::int32_t v = intValue(entry.first);
            // Bits outside the mask keep their value: 0x0A with mask 0x06 becomes 0x0E when
            // switched on and 0x08 when switched off.
            next = setBits ? (v | entry.second) : (v & ~entry.second);
        }
        (void)data->setValue(HVariant(next), changeTag());
    }
    Q_EMIT stateChanged(this);
    update();
    return 0;
}

// The type and linking setters always refuse, and the faces set up by the constructor stay as they
// are.
HResult WidgetButtonForMultiBits::setButtonType(std::uint32_t /*type*/) { return 0x80000000u; }

HResult WidgetButtonForMultiBits::setStateLinked(bool /*linked*/) { return 0x80000000u; }

}  // namespace ZORVAN
