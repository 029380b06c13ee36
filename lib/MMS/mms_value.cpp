/*
 * Carries a write or read of one parameter element, or of a box of elements, between value objects
 * and the raw bytes of a root. A write is located through ids and indices, adjusted to the
 * parameter's limits and step, compared with the stored bytes and stored only if it differs. A
 * real change then sets dirty flags for the tasks, records the writer and may call the link
 * plug-ins found along the path. Reads and searches work on the same flag numbering, in which each
 * collection element owns one flag followed by the flags of its contents. Most public calls need
 * the state ROOT_RUNNING, and no lock is taken in this code.
 */
#include "mms_Root.h"

#include "mms_path.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

// Value access of a root: adjusting, storing and reading parameter elements,
// dirty flags, last-writer bytes and the link pass.
namespace MMS {

namespace {

bool mmsValueSigned(std::uint32_t type)
{
    return type == TYPE_INT8 || type == TYPE_INT16 || type == TYPE_INT32;
}

// Gives the limits that apply where a parameter has no minimum or maximum of its own. They are
// 64-bit so that the signed ranges and the full unsigned 32-bit range fit one type. A type without
// a case of its own gets 0 to 4294967295.
void mmsTypeRange(std::uint32_t type, std::int64_t* lo, std::int64_t* hi)
{
    switch (type) {
    case TYPE_INT8: *lo = -128; *hi = 127; break;
    case TYPE_INT16: *lo = -32768; *hi = 32767; break;
    case TYPE_INT32: *lo = INT32_MIN; *hi = INT32_MAX; break;
    case TYPE_UINT8: *lo = 0; *hi = 255; break;
    case TYPE_UINT16: *lo = 0; *hi = 65535; break;
    case TYPE_BIT: *lo = 0; *hi = 1; break;
    default: *lo = 0; *hi = UINT32_MAX; break;
    }
}

// Widens a node's 32-bit attribute to the number it means. Signed types keep their limits
// sign-extended to 32 bits, so 0xFFFFFF80 in an INT8 parameter gives -128, while the same bits in
// a UINT32 parameter give 4294967168.
std::int64_t mmsRawToInt(std::uint32_t type, std::uint32_t raw)
{
    return mmsValueSigned(type) ? std::int64_t(static_cast<std::int32_t>(raw)) : std::int64_t(raw);
}

// Reinterprets the bits as a float instead of converting the number; memcpy does this without
// breaking the aliasing rules.
float mmsRawToFloat(std::uint32_t raw)
{
    float f;
    std::memcpy(&f, &raw, 4);
    return f;
}

// An element written and read as a whole number: an integer of at most
// four bytes (not a byte array) or a bit.
bool mmsWholeElement(const ParameterNode* p)
{
    return Root::isWholeElement(p);
}

// The value of a whole-number element as a read gives it: signed types
// widened with their sign, the others without, a bit as 0 or 1.
std::int64_t mmsWholeAt(const ParameterNode* p, const std::uint8_t* bytes, std::uint32_t bit)
{
    // The multi-byte cases copy through memcpy because the element may start at any byte address.
    // The 64-bit result holds every signed and unsigned case without loss, so callers can compare
    // values of all types in one way.
    switch (p->type) {
    case TYPE_INT8:
        return static_cast<std::int8_t>(bytes[0]);
    case TYPE_INT16: {
        std::int16_t v;
        std::memcpy(&v, bytes, 2);
        return v;
    }
    case TYPE_INT32: {
        std::int32_t v;
        std::memcpy(&v, bytes, 4);
        return v;
    }
    case TYPE_UINT8:
        return bytes[0];
    case TYPE_UINT16: {
        std::uint16_t v;
        std::memcpy(&v, bytes, 2);
        return v;
    }
    case TYPE_UINT32: {
        std::uint32_t v;
        std::memcpy(&v, bytes, 4);
        return v;
    }
    default:
        // Only the position within the byte is taken from bit, so bytes must already point at the
        // byte that holds it.
        return (bytes[0] & (1u << (bit & 7))) != 0 ? 1 : 0;
    }
}

// Stores the word fresh holds over the one at bytes where they differ;
// whether they did.
template <typename Word>
bool mmsStoreWordIfChanged(std::uint8_t* bytes, const std::uint8_t* fresh)
{
    // Both sides go through local words, so neither pointer has to be aligned for Word. Equal
    // words are not written again, and the false result is what keeps an unchanged write from
    // setting flags or calling plug-ins.
    Word now;
    Word next;
    std::memcpy(&now, bytes, sizeof(Word));
    std::memcpy(&next, fresh, sizeof(Word));
    if (now == next) {
        return false;
    }
    std::memcpy(bytes, &next, sizeof(Word));
    return true;
}

// The bytes of a whole-number element holding raw (its low bits, in the
// type's width; the rest of the four zero), as a value object's are written.
void mmsWholeBytes(const ParameterNode* p, std::uint32_t raw, std::uint8_t* fresh)
{
    // The unused bytes are cleared first, so that callers can compare or copy by elementSize
    // without meeting leftovers.
    std::memset(fresh, 0, 4);
    switch (p->type) {
    case TYPE_INT8:
    case TYPE_UINT8:
        fresh[0] = static_cast<std::uint8_t>(raw);
        break;
    case TYPE_INT16:
    case TYPE_UINT16: {
        // Narrowing before the copy picks the low 16 bits whatever the byte order of the machine;
        // copying two bytes straight from raw would depend on it.
        const auto v = static_cast<std::uint16_t>(raw);
        std::memcpy(fresh, &v, 2);
        break;
    }
    default:
        std::memcpy(fresh, &raw, 4);
        break;
    }
}

// The value object a read of a whole-number element answers with.
HVariant mmsWholeVariant(const ParameterNode* p, std::int64_t x)
{
    // The casts keep the low 32 bits, which is enough because the number came from an element of
    // at most four bytes. A UINT32 element holding 4000000000 therefore travels as a UInt32 object
    // and not as a negative Int32.
    if (mmsValueSigned(p->type)) {
        return HVariant(static_cast<std::int32_t>(x));
    }
    return HVariant(static_cast<std::uint32_t>(x));
}

// The range step of an adjustment: x above mx or below mn is refused
// (MMS_E_RANGE) where flags ask for it, else limited (MMS_R_ADJUSTED).
// MMS_OK when x lies within range.
template <typename T>
HResult mmsLimitToRange(T* x, T mn, T mx, std::uint32_t flags)
{
    // On refusal the caller's number is left as it was at that point, and the caller must pass the
    // failure on without storing. With limits 0 and 100, 130 becomes 100 with MMS_R_ADJUSTED, or
    // gives MMS_E_RANGE if ADJUST_REFUSE_ABOVE_MAX is set. The two refusal flags work separately,
    // so one side can be refused while the other is limited.
    HResult result = MMS_OK;
    if (*x > mx) {
        if (flags & ADJUST_REFUSE_ABOVE_MAX) {
            return MMS_E_RANGE;
        }
        *x = mx;
        result = MMS_R_ADJUSTED;
    }
    if (*x < mn) {
        if (flags & ADJUST_REFUSE_BELOW_MIN) {
            return MMS_E_RANGE;
        }
        *x = mn;
        result = MMS_R_ADJUSTED;
    }
    return result;
}

// The adjustment of a whole-number write (integers and bits): x is the
// value written, widened from its Int32 or UInt32 form, and is left as the
// value to store.
HResult mmsAdjustWhole(const ParameterNode* p, std::int64_t* value, std::uint32_t flags)
{
    const bool hasMin = (p->attributes & ATTR_MIN) != 0;
    const bool hasMax = (p->attributes & ATTR_MAX) != 0;
    const bool hasStep = (p->attributes & ATTR_STEP) != 0;
    const bool hasBase = (p->attributes & (ATTR_NOMINAL | ATTR_DEFAULT)) != 0;
    // The base is the value from which steps are counted. A nominal value wins over a default when
    // the node has both; with neither, hasBase is false and no snapping takes place.
    const std::uint32_t baseRaw = (p->attributes & ATTR_NOMINAL) ? p->nominal : p->defaultValue;
    std::int64_t x = *value;
    if (p->type == TYPE_BIT && x != 0 && x != 1 && x > 0) {
        x = 1;  // any non-zero value sets a bit
    }
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    // The type's range is needed only to stand in for a missing limit.
    if (!hasMax || !hasMin) {
        mmsTypeRange(p->type, &lo, &hi);
    }
    const std::int64_t mx = hasMax ? mmsRawToInt(p->type, p->maximum) : hi;
    const std::int64_t mn = hasMin ? mmsRawToInt(p->type, p->minimum) : lo;
    HResult result = mmsLimitToRange(&x, mn, mx, flags);
    // The write-back to *value comes at the very end, so a refusal here or at the step test leaves
    // the caller's number untouched.
    if (hlib_failed(result)) {
        return result;
    }
    // A value on a limit is kept even if it lies off the step grid, so that minimum and maximum
    // can be reached. With minimum 0, maximum 10, base 0 and step 4, a write of 10 stays 10 while
    // 9 becomes 8.
    const bool atBound = result == MMS_R_ADJUSTED || (hasMin && x == mn) || (hasMax && x == mx);
    if (!atBound && hasStep && hasBase && p->type != TYPE_BIT) {
        const std::int64_t step = mmsRawToInt(p->type, p->step);
        const std::int64_t base = mmsRawToInt(p->type, baseRaw);
        std::int64_t snapped = x;
        if (step > 1) {  // every whole value lies on a step of 1
            // Above the base the surplus over the last full step is dropped. With base 10 and step
            // 4, 17 is 7 above the base, 7 % 4 is 3, and the result is 14.
            if (x > base) {
                snapped = x - (x - base) % step;
            } else if (x < base) {
                // Below the base the value also moves down, to the next grid point away from the
                // base. With base 10 and step 4, 7 gives a remainder of 3 and becomes 7 - (4 - 3)
                // = 6.
                const std::int64_t rem = (base - x) % step;
                // A value already on the grid must be left alone. With base 10 and step 4, 6 has
                // remainder 0, and without this test it would move a whole step down to 2.
                if (rem != 0) {
                    snapped = x - (step - rem);
                }
            }
        }
        if (snapped != x) {
            // A step refusal is reported with the same code as a range refusal, so a caller cannot
            // tell the two apart from the result.
            if (flags & ADJUST_REFUSE_OFF_STEP) {
                return MMS_E_RANGE;
            }
            x = snapped;
            result = MMS_R_ADJUSTED;
            // Snapping goes down: clamp again so that the value stays in range.
            if (x < mn) {
                x = mn;
            }
            if (x > mx) {
                x = mx;
            }
        }
    }
    *value = x;
    return result;
}

// The adjustment of a write (and of adjustValue): range, then step, then the
// range again so that a snapped value never leaves [minimum, maximum].
// checkOnly: range test of a read (no step, no refusal).
HResult mmsAdjust(const ParameterNode* p, HVariant* value, std::uint32_t flags)
{
    // The value object is changed in place, so callers that must keep the original pass a copy.
    // The accepted object types depend on the parameter: String for strings, Int32, UInt32 or
    // Float for reals, and only Int32 or UInt32 for everything else. Another type gives
    // MMS_E_ARGUMENT before any limit is looked at.
    const HVariant::Type vt = value->getType();
    if (p->type == TYPE_STRING) {
        return vt == HVariant::String ? MMS_OK : MMS_E_ARGUMENT;
    }
    const bool hasMin = (p->attributes & ATTR_MIN) != 0;
    const bool hasMax = (p->attributes & ATTR_MAX) != 0;
    const bool hasStep = (p->attributes & ATTR_STEP) != 0;
    const bool hasBase = (p->attributes & (ATTR_NOMINAL | ATTR_DEFAULT)) != 0;
    const std::uint32_t baseRaw = (p->attributes & ATTR_NOMINAL) ? p->nominal : p->defaultValue;
    if (p->type == TYPE_REAL) {
        if (vt != HVariant::Int32 && vt != HVariant::UInt32 && vt != HVariant::Float) {
            return MMS_E_ARGUMENT;
        }
        double x = vt == HVariant::Float ? double(value->toFloat()) : value->toDouble();
        // Every comparison with NaN is false, so it would pass both limit tests and be stored; it
        // has to be turned away before them.
        if (std::isnan(x)) {
            return MMS_E_ARGUMENT;
        }
        // Without limits of its own a real is held within the finite floats. Infinity is above
        // FLT_MAX and so is limited to it, or refused if the flags say so.
        const double mx = hasMax ? double(mmsRawToFloat(p->maximum)) : double(FLT_MAX);
        const double mn = hasMin ? double(mmsRawToFloat(p->minimum)) : -double(FLT_MAX);
        HResult result = mmsLimitToRange(&x, mn, mx, flags);
        if (hlib_failed(result)) {
            return result;
        }
        // As for whole numbers, a value on a limit is exempt from snapping even when it lies
        // between two steps.
        const bool atBound = result == MMS_R_ADJUSTED || (hasMin && x == mn) || (hasMax && x == mx);
        if (!atBound && hasStep && hasBase) {
            const double step = double(mmsRawToFloat(p->step));
            const double base = double(mmsRawToFloat(baseRaw));
            double snapped = x;
            // The same downward snapping as in mmsAdjustWhole, done in double but with the
            // remainder taken in float. With base 1, step 0.5 and a remainder of 0.25 for x =
            // 1.75, the result is 1.5.
            if (x > base) {
                snapped = x - double(floatRemainder(float(x - base), float(step)));
            } else if (x < base) {
                const double rem = double(floatRemainder(float(base - x), float(step)));
                // A remainder of zero means x already sits on the grid; subtracting step - rem
                // would then push it one whole step down.
                if (rem != 0.0) {
                    snapped = x - (step - rem);
                }
            }
            if (snapped != x) {
                if (flags & ADJUST_REFUSE_OFF_STEP) {
                    return MMS_E_RANGE;
                }
                x = snapped;
                result = MMS_R_ADJUSTED;
                // Below the base, snapping may pass the minimum. With base 5, step 2 and minimum
                // 0, 0.5 leaves a remainder of 0.5 and snaps to -1, which is brought back to 0.
                if (x < mn) {
                    x = mn;
                }
                if (x > mx) {
                    x = mx;
                }
            }
        }
        // A Float that needed no adjustment is left as it is. An Int32 or UInt32 is always turned
        // into a Float, so that what follows sees one object type for a real.
        if (result != MMS_OK || vt != HVariant::Float) {
            (void)value->setFloat(static_cast<float>(x));
        }
        return result;
    }
    if (vt != HVariant::Int32 && vt != HVariant::UInt32) {
        return MMS_E_ARGUMENT;
    }
    // A UInt32 is widened through uint32_t so that its top bit counts as value and not as sign.
    // The bits 0xFFFFFFFF become 4294967295, which an INT32 parameter limits to its maximum,
    // instead of -1, which would lie within range.
    std::int64_t x = vt == HVariant::Int32 ? std::int64_t(value->toInt())
                                           : std::int64_t(static_cast<std::uint32_t>(value->toInt()));
    const HResult result = mmsAdjustWhole(p, &x, flags);
    if (hlib_failed(result)) {
        return result;
    }
    // The object takes the signedness of the parameter and not of the value written, so an Int32
    // written to an unsigned parameter comes back as UInt32.
    if (mmsValueSigned(p->type)) {
        (void)value->setInt32(static_cast<std::int32_t>(x));
    } else {
        (void)value->setUInt32(static_cast<std::uint32_t>(x));
    }
    return result;
}

// True when a stored value lies outside the parameter's range.
bool mmsOutOfRange(const ParameterNode* p, const HVariant& v)
{
    if (p->type == TYPE_STRING) {
        return false;
    }
    // The test runs the ordinary adjustment with both refusals on, using copies because mmsAdjust
    // writes to its value and the node must keep its step. Clearing ATTR_STEP keeps a stored value
    // that is merely off the grid from counting as out of range. Only MMS_E_RANGE counts; any
    // other failure gives false.
    HVariant copy(v);
    const std::uint32_t refuse = ADJUST_REFUSE_ABOVE_MAX | ADJUST_REFUSE_BELOW_MIN;
    ParameterNode rangeOnly = *p;
    rangeOnly.attributes = static_cast<std::uint8_t>(rangeOnly.attributes & ~ATTR_STEP);
    return mmsAdjust(&rangeOnly, &copy, refuse) == MMS_E_RANGE;
}

// Writes the default of one element to out, which must hold elementSize bytes for strings and at
// least the element's width for other types. A parameter without a default gives zeros, or an
// empty text. A bit gives 0 or 1 in the first byte, which the caller has to place at the right bit
// itself.
void mmsRawDefault(const ParameterNode* p, const char* strings, std::uint32_t stringCapacity, std::uint8_t* out)
{
    if (p->type == TYPE_STRING) {
        std::memset(out, 0, p->elementSize);
        // The offset is checked against the area before use, and the copy length is bounded by
        // both the slot and the rest of the area. With capacity 100, offset 90 and a slot of 32
        // bytes, at most 10 bytes are searched for the NUL and copied.
        if ((p->attributes & ATTR_DEFAULT) && strings != nullptr && p->defaultValue < stringCapacity) {
            const std::uint32_t room = stringCapacity - p->defaultValue;
            const std::uint32_t max = p->elementSize < room ? p->elementSize : room;
            std::memcpy(out, strings + p->defaultValue, strnlen(strings + p->defaultValue, max));
        }
        return;
    }
    const std::uint32_t raw = (p->attributes & ATTR_DEFAULT) ? p->defaultValue : 0;
    if (p->type == TYPE_BIT) {
        out[0] = raw != 0 ? 1 : 0;
        return;
    }
    std::memcpy(out, &raw, p->elementSize < 4 ? p->elementSize : 4);
}

// Counts the elements of an index box whose bounds are both inclusive. Lower {0, 2} and upper {1,
// 4} give 2 * 3 = 6. A reversed bound or more than 0xFFFFFFFF elements sets bad and returns 0, so
// callers must look at bad before using the size.
std::uint64_t mmsBoxSize(const std::uint32_t* lower, const std::uint32_t* upper, std::uint32_t count, bool* bad)
{
    std::uint64_t size = 1;
    *bad = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (upper[i] < lower[i]) {
            *bad = true;
            return 0;
        }
        size *= std::uint64_t(upper[i]) - lower[i] + 1;
        // Tested after each factor, not once at the end: a size below 2^32 times a factor of at
        // most 2^32 cannot overflow 64 bits, but several unchecked factors could.
        if (size > 0xFFFFFFFFu) {
            *bad = true;
            return 0;
        }
    }
    return size;
}

// The parameter element ids and indices name from the root (a bad index:
// MMS_E_ARGUMENT); MMS_E_NOTFOUND where they name a collection.
HResult mmsLocateParameter(const Root& root, ElementPosition* pos, const std::uint32_t* ids,
                           const std::uint32_t* indices, std::uint32_t count)
{
    // The position is always built from the root down, so it ends up holding the running data,
    // flag and ordinal positions of every collection on the way. Later steps use these instead of
    // walking the tree again.
    initRootPosition(pos, root.rootCollection());
    const HResult r = root.locateFrom(pos, ids, indices, count, MMS_E_ARGUMENT);
    if (hlib_failed(r)) {
        return r;
    }
    return pos->parameter == nullptr ? MMS_E_NOTFOUND : MMS_OK;
}

// Both link passes hand a pointer to one of these to each plug-in; it adds nothing to its base.
class MmsLinkReason : public ILinkReason {
};

// Whether kept was made for this origin with the task list's counts as now
// (every flag it stands for is then still set); the counts are handed out.
bool mmsStillMarked(const KeptMarking& kept, const TaskItemList& tasks, bool includeOrigin, std::uint32_t originKey,
                    std::int64_t* changes, std::int64_t* handOuts)
{
    // The counts are read first because the caller receives them even when the kept marking does
    // not match. If they cannot be read the answer is false, which leads to a full marking and so
    // never loses a flag.
    if (!tasks.readCounts(changes, handOuts)) {
        return false;
    }
    // The origin belongs to the comparison because it decides which tasks get flags: a marking
    // that left out one origin does not stand for a marking that left out another.
    return kept.valid && kept.changes == *changes && kept.handOuts == *handOuts && kept.originKey == originKey &&
           kept.includeOrigin == includeOrigin;
}

// The flag holder of a link pass: marks as DirtyFlagHolder does, but a
// marking of positions it marked lately in its change class is skipped
// while the task list's counts stay the same (every flag of them is still
// set; partners written again and again mark nothing again).
class MmsKeptLinkHolder final : public IDirtyFlagHolder {
public:
    MmsKeptLinkHolder(TaskItemList* list, std::uint32_t changeClass, bool includeOrigin, std::uint32_t originKey,
                      KeptLinkMarks* kept)
        : m_inner(list, changeClass, includeOrigin, originKey),
          m_list(list),
          m_kept(kept),
          m_changeClass(changeClass),
          m_includeOrigin(includeOrigin),
          m_originKey(originKey)
    {
    }
    HResult setDirtyFlag(std::uint64_t position) override { return m_inner.setDirtyFlag(position); }
    HResult setDirtyFlags(const std::uint64_t* positions, std::uint32_t count) override
    {
        // A set without positions or too large for a memory entry is passed straight on and is not
        // remembered.
        if (count == 0 || count > KeptPositions::kPositions) {
            return m_inner.setDirtyFlags(positions, count);
        }
        std::int64_t changes = 0;
        std::int64_t handOuts = 0;
        if (m_list->readCounts(&changes, &handOuts)) {
            // Looks for a remembered set with equal positions, class, origin and counts. The first
            // position is compared in the head of the test, since it is the element's own flag and
            // differs for most other sets; the loop below therefore starts at 1. Entry order
            // matters, so the same flags in another order are treated as a new set.
            for (const KeptPositions& kept : m_kept->sets) {
                const KeptMarking& m = kept.marking;
                if (kept.positions[0] != positions[0] || !m.valid || m.changes != changes ||
                    m.handOuts != handOuts || kept.count != count || kept.changeClass != m_changeClass ||
                    m.originKey != m_originKey || m.includeOrigin != m_includeOrigin) {
                    continue;
                }
                // A handful of positions: compared one by one.
                bool same = true;
                for (std::uint32_t i = 1; i < count && same; ++i) {
                    same = positions[i] == kept.positions[i];
                }
                if (same) {
                    // The flags are still set, so neither the tasks' bitmaps nor the remembered
                    // sets are touched.
                    return MMS_OK;
                }
            }
        }
        const HResult r = m_inner.setDirtyFlags(positions, count);
        // The oldest entry is overwritten in turn, whether or not it is still valid. With kSets
        // entries the index runs 0, 1, up to kSets - 1 and then back to 0.
        KeptPositions& kept = m_kept->sets[m_kept->next];
        m_kept->next = (m_kept->next + 1) % KeptLinkMarks::kSets;
        // The counts are read again after the marking, so that any change it caused in them is
        // included. The values from before could differ at once and make the entry useless. If
        // they cannot be read, the entry is kept as invalid and will not match.
        kept.marking.valid = m_list->readCounts(&changes, &handOuts);
        kept.marking.changes = changes;
        kept.marking.handOuts = handOuts;
        kept.marking.originKey = m_originKey;
        kept.marking.includeOrigin = m_includeOrigin;
        kept.changeClass = m_changeClass;
        kept.count = count;
        for (std::uint32_t i = 0; i < count; ++i) {
            kept.positions[i] = positions[i];
        }
        return r;
    }
    HResult setDirtyFlagRange(std::uint64_t first, std::uint64_t count) override
    {
        // Ranges, single flags and import flags are not remembered; they go to the inner holder
        // each time.
        return m_inner.setDirtyFlagRange(first, count);
    }
    HResult setImportFlag(std::uint64_t position) override { return m_inner.setImportFlag(position); }
    HResult setImportSearcherFlag(std::uint64_t position) override { return m_inner.setImportSearcherFlag(position); }

private:
    DirtyFlagHolder m_inner;
    TaskItemList* m_list;
    KeptLinkMarks* m_kept;
    std::uint32_t m_changeClass;
    bool m_includeOrigin;
    std::uint32_t m_originKey;
};

// What the plug-in of level l of a changed element's path is handed: the
// start of its collection in the data, flag, import-flag and ordinal areas,
// the flags of the levels above it, and the change itself.
void fillLinkContext(MMS_PLUGIN_STRUCT* ctx, const ElementPosition& pos, std::uint32_t l, IDirtyFlagHolder* holder,
                     std::uint8_t writer, std::uint32_t changeClass, std::uint32_t adjustFlags, ISetChecker* checker)
{
    // The context borrows pos, holder and checker by pointer, so all three must outlive the
    // plug-in call it is made for.
    const CollectionNode* c = pos.collections[l];
    const std::uint32_t idx = pos.collectionIndex[l];
    ctx->changeClass = changeClass;
    ctx->setChecker = checker;
    ctx->flagHolder = holder;
    ctx->writerId = writer;
    ctx->adjustFlags = adjustFlags;
    // pos holds the start of the changed element; taking off index times stride gives the start of
    // element 0 of the collection. With elements of 16 bytes, index 3 and data position 148, the
    // collection starts at 100. The three lines after it do the same with their own strides.
    ctx->dataPosition = pos.collectionData[l] - std::uint64_t(idx) * c->elementSize;
    ctx->flagPosition = pos.collectionFlags[l] - std::uint64_t(idx) * c->flagsPerElement;
    ctx->importFlagPosition = pos.collectionImportFlags[l] - std::uint64_t(idx) * c->importFlagsPerElement;
    ctx->ordinalPosition = pos.collectionOrdinals[l] - std::uint64_t(idx) * c->ordinalsPerElement;
    // The flags of the levels above are copied so that a write made through the context can mark
    // those collections too. Level 0 has none above it and gets a count of 0.
    for (std::uint32_t a = 0; a < l; ++a) {
        ctx->ancestorFlags[a] = pos.collectionFlags[a];
    }
    ctx->ancestorCount = l;
    // Leaves the context without an order notifier; the order notice of the original write is
    // raised in noteChange, before the link pass starts.
    ctx->orderNotifier = nullptr;
    ctx->changed = &pos;
    ctx->changedLevel = l;
}

}  // namespace

HResult Root::readAt(const ElementPosition& pos, HVariant* out) const
{
    const ParameterNode* p = pos.parameter;
    HResult r = readValue(out, m_data + pos.dataPosition, pos.bit, p->type, p->elementSize);
    if (hlib_failed(r)) {
        return r;
    }
    // Brings a bit to a UInt32 of 0 or 1 whatever form readValue gave it, so that two reads of the
    // same state compare as equal.
    if (p->type == TYPE_BIT) {
        (void)out->setUInt32(out->toInt() != 0 ? 1u : 0u);
    }
    return MMS_OK;
}

// Stores one value at a located element and reports MMS_R_CHANGED only if bytes differ. Whole
// numbers take the shorter way through storeWholeAt; the rest follows the same order of steps
// here: adjust, read the previous value, ask the checker, compare, store, note the change.
// previous may be null, and on the whole-number way it is written only on success.
HResult Root::storeAt(const ElementPosition& pos, const HVariant& value, std::uint8_t writer,
                      std::uint32_t adjustFlags, ISetChecker* checker, IDirtyFlagHolder* holder, bool notifyOrder,
                      HVariant* previous)
{
    const ParameterNode* p = pos.parameter;
    if (p == nullptr) {
        return MMS_E_NOTFOUND;
    }
    const HVariant::Type vt = value.getType();
    // Only Int32 and UInt32 objects can take the whole-number way; a Float or String for an
    // integer goes on to mmsAdjust, which refuses it.
    if ((vt == HVariant::Int32 || vt == HVariant::UInt32) && mmsWholeElement(p)) {
        const std::int64_t x = vt == HVariant::Int32 ? std::int64_t(value.toInt())
                                                     : std::int64_t(static_cast<std::uint32_t>(value.toInt()));
        std::int64_t before = 0;
        const HResult r = storeWholeAt(pos, x, writer, adjustFlags, checker, holder, notifyOrder,
                                       previous != nullptr ? &before : nullptr);
        if (previous != nullptr && hlib_succeeded(r)) {
            *previous = mmsWholeVariant(p, before);
        }
        return r;
    }
    // The caller's value is const and adjusting works in place, hence the copy.
    HVariant v(value);
    const HResult adjusted = mmsAdjust(p, &v, adjustFlags);
    if (hlib_failed(adjusted)) {
        return adjusted;
    }
    std::uint8_t* bytes = m_data + pos.dataPosition;
    // Has to come before any byte is written; after the store the old value is gone, and the link
    // pass needs it.
    if (previous != nullptr) {
        (void)readAt(pos, previous);
    }
    // The checker sees the writer recorded by the last change of this element. When it answers
    // true the write still succeeds, without MMS_R_CHANGED, so the caller starts no link pass.
    if (checker != nullptr && checker->check(m_writers[pos.flagPosition], writer)) {
        return adjusted;
    }
    bool changed = false;
    if (p->type == TYPE_BIT) {
        const std::uint8_t before = *bytes;
        if (hlib_failed(writeValue(bytes, pos.bit, v, p->type, 0, 0))) {
            return MMS_E_ARGUMENT;
        }
        changed = before != *bytes;
    } else if (p->type == TYPE_STRING) {
        const char* text = v.toString();
        const std::uint32_t n = text != nullptr ? static_cast<std::uint32_t>(std::strlen(text)) : 0;
        // A text of exactly elementSize bytes is accepted and fills the slot with no zero after
        // it, so readers of the slot must be bounded by its size.
        if (n > p->elementSize) {
            return MMS_E_ARGUMENT;
        }
        // Compare with the slot as it would be: the text, then zeros.
        changed = std::memcmp(bytes, text, n) != 0;
        for (std::uint32_t i = n; i < p->elementSize && !changed; ++i) {
            changed = bytes[i] != 0;
        }
        if (changed) {
            // The whole slot is cleared before the text goes in. Otherwise storing "ab" over
            // "wxyz" would leave "abyz", and the comparison above relies on zeros after the text.
            std::memset(bytes, 0, p->elementSize);
            std::memcpy(bytes, text, n);
        }
    } else {
        // The value is first written to a scratch buffer so that a failing conversion leaves the
        // element untouched and the comparison works on stored bytes, not on value objects.
        std::uint8_t fresh[4] = {};
        if (hlib_failed(writeValue(fresh, 0, v, p->type, p->elementSize, 0))) {
            return MMS_E_ARGUMENT;
        }
        // At most four bytes: compared and copied in place.
        for (std::uint32_t b = 0; b < p->elementSize && b < 4; ++b) {
            changed = changed || bytes[b] != fresh[b];
        }
        if (changed) {
            for (std::uint32_t b = 0; b < p->elementSize && b < 4; ++b) {
                bytes[b] = fresh[b];
            }
        }
    }
    if (!changed) {
        return adjusted;
    }
    noteChange(pos, writer, holder, notifyOrder);
    // The result bits are combined, so a limited value that also changed the element reports both
    // MMS_R_ADJUSTED and MMS_R_CHANGED.
    return adjusted | MMS_R_CHANGED;
}

// Inline: every write that changes an element ends here.
[[gnu::always_inline]] inline void Root::noteChange(const ElementPosition& pos, std::uint8_t writer,
                                                    IDirtyFlagHolder* holder, bool notifyOrder)
{
    if (holder != nullptr) {
        // The element, its collection elements and those above the linked
        // collection, marked in one pass over the tasks.
        std::uint64_t positions[1 + 2 * (MAX_LEVELS + 1)];
        // The array has room for the element, MAX_LEVELS + 1 collections and as many extra flags;
        // the loop bounds below keep n within that.
        std::uint32_t n = 0;
        positions[n++] = pos.flagPosition;
        for (std::uint32_t i = 0; i < pos.collectionCount && i <= MAX_LEVELS; ++i) {
            positions[n++] = pos.collectionFlags[i];
        }
        for (std::uint32_t i = 0; i < pos.extraCount && i <= MAX_LEVELS; ++i) {
            positions[n++] = pos.extraFlags[i];
        }
        (void)holder->setDirtyFlags(positions, n);
    }
    if (notifyOrder) {
        (void)m_orderNotifier.notify(static_cast<std::uint32_t>(pos.ordinal));
    }
    // Writer bytes share their numbering with the dirty flags, so a flag position serves as the
    // index. The extra flags lie above the linked collection and get a dirty flag but no writer
    // byte.
    m_writers[pos.flagPosition] = writer;
    for (std::uint32_t i = 0; i < pos.collectionCount; ++i) {
        m_writers[pos.collectionFlags[i]] = writer;
    }
}

// Inline, as storeWholeBytes: the partner of every paired write goes
// through both.
[[gnu::always_inline]] inline void Root::noteChangeMoved(const ElementPosition& pos, std::uint32_t first,
                                                         std::uint32_t moved, std::int64_t element,
                                                         std::uint64_t flagsMoved, const std::uint64_t* extras,
                                                         std::uint32_t extraCount, std::uint8_t writer,
                                                         IDirtyFlagHolder* holder, bool notifyOrder)
{
    // Called with moved a collection level of pos below first.
    const std::uint64_t flagPosition = pos.flagPosition + flagsMoved;
    const std::uint32_t count = pos.collectionCount <= MAX_LEVELS + 1 ? pos.collectionCount : MAX_LEVELS + 1;
    // The levels from first to moved keep their flags, those below move.
    std::uint64_t positions[1 + 2 * (MAX_LEVELS + 1)];
    std::uint32_t n = 0;
    // With first 1, moved 2 and four collections, the list becomes the shifted element, level 1 as
    // it is, and levels 2 and 3 shifted.
    positions[n++] = flagPosition;
    for (std::uint32_t i = first; i < moved; ++i) {
        positions[n++] = pos.collectionFlags[i];
    }
    for (std::uint32_t i = moved; i < count; ++i) {
        positions[n++] = pos.collectionFlags[i] + flagsMoved;
    }
    // The writer bytes are set while the list still holds only the element and its own
    // collections; the extras appended afterwards are meant for flags alone.
    for (std::uint32_t i = 1; i < n; ++i) {
        m_writers[positions[i]] = writer;
    }
    m_writers[flagPosition] = writer;
    if (holder != nullptr) {
        for (std::uint32_t i = 0; i < extraCount && i <= MAX_LEVELS; ++i) {
            positions[n++] = extras[i];
        }
        (void)holder->setDirtyFlags(positions, n);
    }
    if (notifyOrder) {
        // element may be negative. The product is then cast to a large unsigned number, and the
        // 64-bit addition wraps round to the right position: a move of -3 elements with 4 ordinals
        // each takes 12 off.
        const auto ordinalsMoved =
            static_cast<std::uint64_t>(element * std::int64_t(pos.collections[moved]->ordinalsPerElement));
        (void)m_orderNotifier.notify(static_cast<std::uint32_t>(pos.ordinal + ordinalsMoved));
    }
}

// Adjusts, compares and stores a whole number, and touches nothing but the data bytes. Flags,
// writer bytes and notices are left to the caller, which must follow up whenever the result
// carries MMS_R_CHANGED. This split lets storeWholeAt, storeWholeMovedAt and the write with a kept
// marking share the store and differ in the marking.
[[gnu::always_inline]] inline HResult Root::storeWholeBytes(const ParameterNode* p, std::uint64_t dataPosition,
                                                            std::uint32_t bit, std::uint64_t flagPosition,
                                                            std::int64_t value, std::uint8_t writer,
                                                            std::uint32_t adjustFlags, ISetChecker* checker,
                                                            std::int64_t* previous)
{
    std::int64_t x = value;
    const HResult adjusted = mmsAdjustWhole(p, &x, adjustFlags);
    if (hlib_failed(adjusted)) {
        return adjusted;
    }
    std::uint8_t* bytes = m_data + dataPosition;
    // Read before the checker is asked, so previous is filled even when the checker then keeps the
    // element as it is.
    if (previous != nullptr) {
        *previous = mmsWholeAt(p, bytes, bit);
    }
    if (checker != nullptr && checker->check(m_writers[flagPosition], writer)) {
        return adjusted;
    }
    // Stored as the value object of the adjusted value would be: its low
    // bits, in the type's width; a bit is set by any non-zero value. Whole
    // words are compared and stored at once, so that a read of the element
    // right after finds the word in one store.
    const auto raw = static_cast<std::uint32_t>(x);
    bool changed = false;
    if (p->type == TYPE_BIT) {
        const auto mask = static_cast<std::uint8_t>(1u << (bit & 7));
        const std::uint8_t before = *bytes;
        // Only the addressed bit changes; its neighbours in the byte belong to other elements. For
        // bit 2 the mask is 0x04, so setting it in 0x11 gives 0x15.
        const auto after =
            raw != 0 ? static_cast<std::uint8_t>(before | mask) : static_cast<std::uint8_t>(before & ~mask);
        changed = before != after;
        if (changed) {
            *bytes = after;
        }
    } else {
        std::uint8_t fresh[4];
        mmsWholeBytes(p, raw, fresh);
        switch (p->elementSize) {
        case 4:
            changed = mmsStoreWordIfChanged<std::uint32_t>(bytes, fresh);
            break;
        case 2:
            changed = mmsStoreWordIfChanged<std::uint16_t>(bytes, fresh);
            break;
        // Single-byte elements come here. The limit of 4 keeps the loop inside fresh.
        default:
            for (std::uint32_t b = 0; b < p->elementSize && b < 4; ++b) {
                changed = changed || bytes[b] != fresh[b];
            }
            if (changed) {
                for (std::uint32_t b = 0; b < p->elementSize && b < 4; ++b) {
                    bytes[b] = fresh[b];
                }
            }
            break;
        }
    }
    return changed ? adjusted | MMS_R_CHANGED : adjusted;
}

HResult Root::storeWholeAt(const ElementPosition& pos, std::int64_t value, std::uint8_t writer,
                           std::uint32_t adjustFlags, ISetChecker* checker, IDirtyFlagHolder* holder,
                           bool notifyOrder, std::int64_t* previous)
{
    const HResult r = storeWholeBytes(pos.parameter, pos.dataPosition, pos.bit, pos.flagPosition, value, writer,
                                      adjustFlags, checker, previous);
    // Adjusted and refused results skip this step; a refusal has stored nothing and an unchanged
    // element must raise no notice.
    if ((r & MMS_R_CHANGED) != 0 && hlib_succeeded(r)) {
        noteChange(pos, writer, holder, notifyOrder);
    }
    return r;
}

// Writes the same parameter as from, but in element index of the collection at level, without
// locating it again. Elements of a collection have a fixed stride, so one difference in index
// moves the data and flag positions of everything below. The other indices stay as they are in
// from. The index is checked against the collection's size, but first must not lie above level in
// number.
HResult Root::storeWholeMovedAt(const ElementPosition& from, std::uint32_t first, std::uint32_t level,
                                std::uint32_t index, const std::uint64_t* extras, std::uint32_t extraCount,
                                std::int64_t value, std::uint8_t writer, std::uint32_t adjustFlags,
                                ISetChecker* checker, IDirtyFlagHolder* holder, bool notifyOrder)
{
    const ParameterNode* p = from.parameter;
    if (p == nullptr || level >= from.collectionCount || level > MAX_LEVELS) {
        return MMS_E_NOTFOUND;
    }
    const CollectionNode* c = from.collections[level];
    if (index >= c->arraySize) {
        return MMS_E_ARGUMENT;
    }
    // Signed, because the target may lie before the source. From index 5 to index 2 with 8-byte
    // elements the data moves by -24; cast to unsigned and added, a position of 140 wraps round to
    // 116.
    const std::int64_t element = std::int64_t(index) - std::int64_t(from.collectionIndex[level]);
    const std::uint64_t dataPosition = from.dataPosition + static_cast<std::uint64_t>(element * c->elementSize);
    const auto flagsMoved = static_cast<std::uint64_t>(element * std::int64_t(c->flagsPerElement));
    const HResult r = storeWholeBytes(p, dataPosition, from.bit, from.flagPosition + flagsMoved, value, writer,
                                      adjustFlags, checker, nullptr);
    if ((r & MMS_R_CHANGED) != 0 && hlib_succeeded(r)) {
        noteChangeMoved(from, first, level, element, flagsMoved, extras, extraCount, writer, holder, notifyOrder);
    }
    return r;
}

// Offers a change to the plug-in of each collection on the path, from the root down, and stops at
// the first that answers non-zero. A failing answer of any kind becomes MMS_E_INTERNAL. If all
// answer 0, the new value is put back should a plug-in have overwritten it. Used where values
// travel as objects; runLinkPassWhole does the same for whole numbers.
HResult Root::runLinkPass(const ElementPosition& pos, const HVariant& newValue, const HVariant& previous,
                          const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                          std::uint8_t writer, std::uint32_t changeClass, bool includeOrigin, std::uint32_t originKey,
                          std::uint32_t adjustFlags, ISetChecker* checker)
{
    DirtyFlagHolder holder(&m_tasks, changeClass, includeOrigin, originKey);
    MmsLinkReason reason;
    // Level l of the path: collections[l] is reached by ids[l - 1]; the
    // remaining path below it starts at ids[l].
    for (std::uint32_t l = 0; l < pos.collectionCount; ++l) {
        const CollectionNode* c = pos.collections[l];
        ILinkPlugin* plugin = m_links[c->linkSlot];
        if (plugin == nullptr) {
            continue;
        }
        const std::uint32_t idx = pos.collectionIndex[l];
        MMS_PLUGIN_STRUCT ctx;
        fillLinkContext(&ctx, pos, l, &holder, writer, changeClass, adjustFlags, checker);
        // ids and indices are advanced by l so that a plug-in sees only the path below its own
        // collection. For ids {2, 0, 5}, the plug-in at level 1 gets {0, 5} and a count of 2, and
        // idx tells it which element of its own collection was hit.
        const HResult answer = plugin->onChangeLinkedValue(newValue, previous, idx, ids + l, indices + l, count - l,
                                                           &reason, &ctx);
        if (hlib_failed(answer)) {
            return MMS_E_INTERNAL;
        }
        if (answer != 0) {
            return MMS_R_LINKED;
        }
    }
    // No plug-in took the change over: store again in the link class. When
    // the element still holds the new value (no plug-in wrote it), that
    // store would change nothing.
    const ParameterNode* p = pos.parameter;
    if (p != nullptr && p->type != TYPE_BIT && p->type != TYPE_STRING && p->elementSize <= 4) {
        std::uint8_t fresh[4] = {};
        const HVariant::Type vt = newValue.getType();
        // A whole number is turned into bytes directly; writeValue is needed only for the other
        // types, and the || below calls it just for those.
        const bool whole = (vt == HVariant::Int32 || vt == HVariant::UInt32) && mmsWholeElement(p);
        if (whole) {
            mmsWholeBytes(p, static_cast<std::uint32_t>(newValue.toInt()), fresh);
        }
        if (whole || hlib_succeeded(writeValue(fresh, 0, newValue, p->type, p->elementSize, 0))) {
            const std::uint8_t* bytes = m_data + pos.dataPosition;
            bool same = true;
            for (std::uint32_t b = 0; b < p->elementSize; ++b) {
                same = same && bytes[b] == fresh[b];
            }
            // Bits and strings do not get this short cut and always go through storeAt, which
            // finds out for itself that nothing differs.
            if (same) {
                return MMS_OK;
            }
        }
    }
    // No checker is asked and no order notice raised, since both have already been dealt with by
    // the write that led here. Changes are marked in the holder's change class.
    const HResult r = storeAt(pos, newValue, writer, adjustFlags, nullptr, &holder, false, nullptr);
    // A failure of this second store is not passed on, because the original write has already
    // succeeded. Of the result only the changed bit is kept.
    return hlib_failed(r) ? MMS_OK : (r & MMS_R_CHANGED);
}

// Inline: called from one place, on every linked write of a whole number.
[[gnu::always_inline]] inline HResult Root::runLinkPassWhole(const ElementPosition& pos, const LinkedLevels& links,
                                                             std::int64_t newValue, std::int64_t previous,
                                                             const std::uint32_t* ids, const std::uint32_t* indices,
                                                             std::uint32_t count, std::uint8_t writer,
                                                             std::uint32_t changeClass, bool includeOrigin,
                                                             std::uint32_t originKey, std::uint32_t adjustFlags,
                                                             ISetChecker* checker)
{
    const ParameterNode* p = pos.parameter;
    const bool isSigned = mmsValueSigned(p->type);
    // Made once, for the first plug-in that takes value objects.
    std::optional<HVariant> newObject;
    std::optional<HVariant> previousObject;
    // Unlike runLinkPass this holder remembers earlier sets in m_keptLinkMarks, which belongs to
    // the root. Repeated writes to the same linked pair can then skip the marking of the partner.
    MmsKeptLinkHolder holder(&m_tasks, changeClass, includeOrigin, originKey, &m_keptLinkMarks);
    MmsLinkReason reason;
    // Only the levels that hold a plug-in, from the root down.
    for (std::uint32_t levels = links.levels; levels != 0; levels &= levels - 1) {
        const auto l = static_cast<std::uint32_t>(__builtin_ctz(levels));
        if (l >= pos.collectionCount || l > MAX_LEVELS) {
            break;
        }
        ILinkPlugin* plugin = links.plugins[l];
        if (plugin == nullptr) {
            continue;
        }
        const std::uint32_t idx = pos.collectionIndex[l];
        MMS_PLUGIN_STRUCT ctx;
        fillLinkContext(&ctx, pos, l, &holder, writer, changeClass, adjustFlags, checker);
        HResult answer = 0;
        // The plug-in is first offered plain numbers. If it returns false it has not handled them,
        // and the change is offered again as value objects; answer is then taken from that second
        // call.
        if (!plugin->onChangeLinkedWhole(newValue, previous, isSigned, idx, ids + l, indices + l, count - l, &reason,
                                         &ctx, &answer)) {
            // Both objects are made together, so one test covers both, and later plug-ins on the
            // same path use them again.
            if (!newObject) {
                newObject.emplace(mmsWholeVariant(p, newValue));
                previousObject.emplace(mmsWholeVariant(p, previous));
            }
            answer = plugin->onChangeLinkedValue(*newObject, *previousObject, idx, ids + l, indices + l, count - l,
                                                 &reason, &ctx);
        }
        if (hlib_failed(answer)) {
            return MMS_E_INTERNAL;
        }
        if (answer != 0) {
            return MMS_R_LINKED;
        }
    }
    // No plug-in took the change over: store again in the link class, which
    // changes nothing while the element still holds the new value.
    std::uint8_t fresh[4] = {};
    // Bits skip the comparison because fresh would hold a whole word, not the one bit inside its
    // byte; storeWholeAt compares them properly.
    if (p->type != TYPE_BIT) {
        mmsWholeBytes(p, static_cast<std::uint32_t>(newValue), fresh);
        const std::uint8_t* bytes = m_data + pos.dataPosition;
        bool same = true;
        for (std::uint32_t b = 0; b < p->elementSize; ++b) {
            same = same && bytes[b] == fresh[b];
        }
        if (same) {
            return MMS_OK;
        }
    }
    // Brings the number back to the 32-bit range of its signedness, the same form an Int32 or
    // UInt32 object would have given to storeAt.
    const std::int64_t x = isSigned ? std::int64_t(static_cast<std::int32_t>(newValue))
                                    : std::int64_t(static_cast<std::uint32_t>(newValue));
    const HResult r = storeWholeAt(pos, x, writer, adjustFlags, nullptr, &holder, false, nullptr);
    return hlib_failed(r) ? MMS_OK : (r & MMS_R_CHANGED);
}

// Writes one element named by ids and indices; the root collection itself is not part of the path,
// so count is at least 1. The position found is used for the whole write, including its links.
HResult Root::setValue(const HVariant& value, const std::uint32_t* ids, const std::uint32_t* indices,
                       std::uint32_t count, std::uint8_t writer, bool includeOrigin, std::uint32_t adjustFlags,
                       std::uint32_t originKey, ISetChecker* checker)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (ids == nullptr || count == 0) {
        return MMS_E_NOTFOUND;
    }
    ElementPosition pos;
    const HResult r = mmsLocateParameter(*this, &pos, ids, indices, count);
    if (hlib_failed(r)) {
        return r;
    }
    return setValueLocated(pos, value, ids, indices, count, writer, includeOrigin, adjustFlags, originKey, checker);
}

// Gives a caller a position to keep for the located calls, which then skip the walk through the
// tree. The position refers to the nodes of this root and is of no use once they are replaced.
HResult Root::locateParameter(ElementPosition* pos, const std::uint32_t* ids, const std::uint32_t* indices,
                              std::uint32_t count) const
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (ids == nullptr || count == 0) {
        return MMS_E_NOTFOUND;
    }
    return mmsLocateParameter(*this, pos, ids, indices, count);
}

void Root::linkedLevels(const ElementPosition& pos, LinkedLevels* out) const
{
    // With no links registered only levels is set and the plugins array stays untouched, so
    // readers must go by the bits of levels and not look for null entries.
    out->levels = 0;
    if (m_linkCount == 0 || m_links == nullptr) {
        return;
    }
    for (std::uint32_t l = 0; l < pos.collectionCount && l <= MAX_LEVELS; ++l) {
        ILinkPlugin* plugin = m_links[pos.collections[l]->linkSlot];
        out->plugins[l] = plugin;
        // Bit l stands for collection level l, with the root at 0. Plug-ins at levels 0 and 2 give
        // 0b101.
        if (plugin != nullptr) {
            out->levels |= 1u << l;
        }
    }
}

HResult Root::setValueLocated(const ElementPosition& pos, const HVariant& value, const std::uint32_t* ids,
                              const std::uint32_t* indices, std::uint32_t count, std::uint8_t writer,
                              bool includeOrigin, std::uint32_t adjustFlags, std::uint32_t originKey,
                              ISetChecker* checker)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    // Looks the plug-ins up anew for this write and keeps no marking between calls; a caller that
    // holds both uses the overload below.
    LinkedLevels links;
    linkedLevels(pos, &links);
    return setValueLocated(pos, links, nullptr, value, ids, indices, count, writer, includeOrigin, adjustFlags,
                           originKey, checker);
}

// The core of a single write: store, mark the change, then run the links if a level has a plug-in.
// ids and indices must describe the same element as pos, because the plug-ins receive them. kept
// may be null; otherwise it must belong to this same position, since the test of it compares
// counts and origin but not positions.
HResult Root::setValueLocated(const ElementPosition& pos, const LinkedLevels& links, KeptMarking* kept,
                              const HVariant& value, const std::uint32_t* ids, const std::uint32_t* indices,
                              std::uint32_t count, std::uint8_t writer, bool includeOrigin, std::uint32_t adjustFlags,
                              std::uint32_t originKey, ISetChecker* checker)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    DirtyFlagHolder holder(&m_tasks, CHANGE_WRITE, includeOrigin, originKey);
    holder.setAlsoGlobal(true);
    const ParameterNode* p = pos.parameter;
    const HVariant::Type vt = value.getType();
    if (p != nullptr && (vt == HVariant::Int32 || vt == HVariant::UInt32) && mmsWholeElement(p)) {
        // A whole number: adjusted, compared and stored as one; value
        // objects are made only for the links.
        const std::int64_t x = vt == HVariant::Int32 ? std::int64_t(value.toInt())
                                                     : std::int64_t(static_cast<std::uint32_t>(value.toInt()));
        std::int64_t before = 0;
        HResult r = MMS_OK;
        if (kept == nullptr) {
            r = storeWholeAt(pos, x, writer, adjustFlags, checker, &holder, true, &before);
        } else {
            r = storeWholeBytes(p, pos.dataPosition, pos.bit, pos.flagPosition, x, writer, adjustFlags, checker,
                                &before);
            if (hlib_succeeded(r) && (r & MMS_R_CHANGED) != 0) {
                // Marked again only where a task may have lost a flag since
                // the handle's last marking.
                std::int64_t changes = 0;
                std::int64_t handOuts = 0;
                const bool still = mmsStillMarked(*kept, m_tasks, includeOrigin, originKey, &changes, &handOuts);
                // When the flags are known to be set still, only the marking is left out. The
                // order notice and the writer bytes are due for every change.
                noteChange(pos, writer, still ? nullptr : &holder, true);
                if (!still) {
                    // Read after noteChange so that the counts include this marking. The old entry
                    // is replaced only when it no longer held, because otherwise it is still
                    // correct.
                    kept->valid = m_tasks.readCounts(&kept->changes, &kept->handOuts);
                    kept->originKey = originKey;
                    kept->includeOrigin = includeOrigin;
                }
            }
        }
        // Without a change there is nothing to tell a plug-in. This also ends chains of linked
        // writes once a partner already holds the value.
        if (hlib_failed(r) || (r & MMS_R_CHANGED) == 0 || links.levels == 0) {
            return r;
        }
        // The value is read back from memory instead of passing x, because the store may have
        // limited or snapped it. A write of 130 to a parameter with maximum 100 reaches the
        // plug-ins as 100.
        const HResult link = runLinkPassWhole(pos, links, mmsWholeAt(p, m_data + pos.dataPosition, pos.bit),
                                              before, ids, indices, count, writer, CHANGE_LINK, includeOrigin,
                                              originKey, adjustFlags, checker);
        // The link failure replaces the result of the write, but the element has been stored and
        // marked by then and stays so.
        if (hlib_failed(link)) {
            return link;
        }
        // Only the linked bit is taken over; a change made in the link pass is not reported as one
        // of this write, which already carries MMS_R_CHANGED.
        return r | (link & MMS_R_LINKED);
    }
    HVariant previous;
    HResult r = storeAt(pos, value, writer, adjustFlags, checker, &holder, true, &previous);
    if (hlib_failed(r) || (r & MMS_R_CHANGED) == 0 || links.levels == 0) {
        return r;
    }
    HVariant stored;
    (void)readAt(pos, &stored);
    const HResult link = runLinkPass(pos, stored, previous, ids, indices, count, writer, CHANGE_LINK, includeOrigin,
                                     originKey, adjustFlags, checker);
    if (hlib_failed(link)) {
        return link;
    }
    return r | (link & MMS_R_LINKED);
}

HResult Root::setValueByPath(const HVariant& value, const char* path, std::uint32_t pathLen,
                             const std::uint32_t* indices, std::uint32_t indexCount, std::uint8_t writer,
                             bool includeOrigin, std::uint32_t adjustFlags, std::uint32_t originKey,
                             ISetChecker* checker)
{
    // As for reads, the indices given must cover every level of the path; no
    // index array counts as none given (0x80000006).
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen, true, indices != nullptr ? indexCount : 0);
    if (hlib_failed(r)) {
        return r;
    }
    return setValue(value, resolved.ids, indices, resolved.count, writer, includeOrigin, adjustFlags, originKey,
                    checker);
}

// Writes a box of elements with inclusive bounds, one value each, or the first value everywhere
// when fill is set. All elements are stored before any link runs. A failure on the way returns at
// once, leaves the elements stored before it in place and runs no links.
HResult Root::setValues(const HVariantArray& values, const std::uint32_t* ids, const std::uint32_t* lower,
                        const std::uint32_t* upper, std::uint32_t count, std::uint8_t writer, bool fill,
                        bool includeOrigin, std::uint32_t adjustFlags, std::uint32_t originKey, ISetChecker* checker)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    // current has MAX_LEVELS entries, so a longer path has to be refused before the copy below.
    if (ids == nullptr || lower == nullptr || upper == nullptr || count == 0 || count > MAX_LEVELS) {
        return MMS_E_NOTFOUND;
    }
    bool bad = false;
    const std::uint64_t box = mmsBoxSize(lower, upper, count, &bad);
    if (bad) {
        return MMS_E_NOTFOUND;
    }
    // Without fill the number of values must match the box exactly; with fill one is enough and
    // further ones are ignored.
    if (fill ? values.getCount() == 0 : values.getCount() != box) {
        return MMS_E_ARGUMENT;
    }
    std::uint32_t current[MAX_LEVELS];
    std::memcpy(current, lower, count * sizeof(std::uint32_t));
    DirtyFlagHolder holder(&m_tasks, CHANGE_WRITE, includeOrigin, originKey);
    holder.setAlsoGlobal(true);
    HResult result = MMS_OK;
    bool anyLink = false;
    std::vector<HVariant> previous;
    HVariant first;
    if (fill && hlib_failed(values.getAt(&first, 0))) {
        return MMS_E_ARGUMENT;
    }
    for (std::uint64_t n = 0; n < box; ++n) {
        ElementPosition pos;
        // Positions are located anew for each element, so an index beyond an array's size is found
        // only when the walk reaches it.
        HResult r = mmsLocateParameter(*this, &pos, ids, current, count);
        if (hlib_failed(r)) {
            return r;
        }
        HVariant v;
        if (fill) {
            v = first;
        } else if (hlib_failed(values.getAt(&v, static_cast<std::uint32_t>(n)))) {
            return MMS_E_ARGUMENT;
        }
        HVariant prev;
        r = storeAt(pos, v, writer, adjustFlags, checker, &holder, true, &prev);
        if (hlib_failed(r)) {
            return r;
        }
        result |= r;
        // The elements of a box differ only in their indices and lie on the same nodes, so the
        // first one answers for all. The test comes before the push_back so that previous[n]
        // always belongs to element n.
        if (n == 0) {
            anyLink = pathHasLink(pos);
        }
        if (anyLink) {
            previous.push_back(prev);
        }
        (void)nextIndexInRange(current, lower, upper, count);
    }
    if ((result & MMS_R_CHANGED) == 0 || !anyLink) {
        return result;
    }
    // The second pass goes through the box in the same order as the first, which is what lets n
    // index previous. Because everything is stored by now, a plug-in that reads neighbouring
    // elements finds their new values.
    std::memcpy(current, lower, count * sizeof(std::uint32_t));
    for (std::uint64_t n = 0; n < box; ++n) {
        ElementPosition pos;
        initRootPosition(&pos, m_rootNode);
        if (hlib_succeeded(locateFrom(&pos, ids, current, count, MMS_E_ARGUMENT))) {
            HVariant stored;
            (void)readAt(pos, &stored);
            // The value is read now and not remembered from the first pass, since the plug-in run
            // for an earlier element may have written this one. An element that equals its
            // previous value gets no link call.
            if (!stored.isEqual(previous[n]) || !previous[n].isEqual(stored)) {
                const HResult link = runLinkPass(pos, stored, previous[n], ids, current, count, writer, CHANGE_LINK,
                                                 includeOrigin, originKey, adjustFlags, checker);
                if (hlib_failed(link)) {
                    return link;
                }
                result |= link & MMS_R_LINKED;
            }
        }
        (void)nextIndexInRange(current, lower, upper, count);
    }
    return result;
}

HResult Root::setValuesByPath(const HVariantArray& values, const char* path, std::uint32_t pathLen,
                              const std::uint32_t* lower, const std::uint32_t* upper, std::uint32_t indexCount,
                              std::uint8_t writer, bool fill, bool includeOrigin, std::uint32_t adjustFlags,
                              std::uint32_t originKey, ISetChecker* checker)
{
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen, true, indexCount);
    if (hlib_failed(r)) {
        return r;
    }
    return setValues(values, resolved.ids, lower, upper, resolved.count, writer, fill, includeOrigin, adjustFlags,
                     originKey, checker);
}

// Writes the default of every parameter element in the tree and marks those that change. With a
// null holder the bytes are written without flags or writer bytes, and the result then never
// reports a change. Parameters without a default are set to zero, and the walk still goes to its
// end before MMS_E_NOTSET is returned.
HResult Root::writeDefaults(IDirtyFlagHolder* holder, std::uint8_t writer)
{
    bool missing = false;
    // Walk every collection element depth-first with an explicit stack.
    struct Frame {
        const CollectionNode* node;
        std::uint64_t data;
        std::uint64_t flag;
        std::uint32_t element;
        std::uint32_t nextSub;
    };
    Frame stack[MAX_LEVELS + 2];
    std::uint32_t depth = 0;
    stack[0] = Frame{m_rootNode, 0, 0, 0, 0};
    std::vector<std::uint8_t> raw;
    bool changedAny = false;
    while (true) {
        Frame& f = stack[depth];
        // nextSub is 0 only on arrival at an element. Coming back from a sub-collection it is at
        // least 1, so the parameters are not written a second time.
        if (f.nextSub == 0) {
            // Entering element f.element: write its parameters.
            for (std::uint32_t i = 0; i < f.node->parameters.count; ++i) {
                const ParameterNode* p = parameterAt(f.node, i);
                if ((p->attributes & ATTR_DEFAULT) == 0) {
                    missing = true;
                }
                // At least four bytes, because mmsRawDefault writes a byte even for a bit and the
                // comparison below reads up to elementSize.
                raw.assign(p->elementSize < 4 ? 4 : p->elementSize, 0);
                mmsRawDefault(p, m_strings.area(), m_strings.capacity(), raw.data());
                for (std::uint32_t k = 0; k < p->arraySize; ++k) {
                    bool changed = false;
                    if (p->type == TYPE_BIT) {
                        // Bits of an array run on across bytes. With firstBit 6, element 3 is bit
                        // 9, which is the second byte with mask 0x02.
                        const std::uint32_t bit = p->firstBit + k;
                        std::uint8_t& byte = m_data[f.data + p->dataOffset + bit / 8];
                        const std::uint8_t mask = static_cast<std::uint8_t>(1u << (bit % 8));
                        const std::uint8_t want = raw[0] != 0 ? static_cast<std::uint8_t>(byte | mask)
                                                              : static_cast<std::uint8_t>(byte & ~mask);
                        changed = want != byte;
                        byte = want;
                    } else {
                        std::uint8_t* at = m_data + f.data + p->dataOffset + std::uint64_t(k) * p->elementSize;
                        changed = std::memcmp(at, raw.data(), p->elementSize) != 0;
                        if (changed) {
                            std::memcpy(at, raw.data(), p->elementSize);
                        }
                    }
                    if (changed && holder != nullptr) {
                        const std::uint64_t flag = f.flag + p->firstFlag + k;
                        (void)holder->setDirtyFlag(flag);
                        m_writers[flag] = writer;
                        // Each open frame is a collection element above the parameter, so its flag
                        // is set too. clearAncestors and the searches rely on a set flag being
                        // visible at every level above it.
                        for (std::uint32_t a = 0; a <= depth; ++a) {
                            (void)holder->setDirtyFlag(stack[a].flag);
                            m_writers[stack[a].flag] = writer;
                        }
                        changedAny = true;
                    }
                }
            }
        }
        if (f.nextSub < f.node->subCollections.count) {
            // nextSub is advanced before the new frame is pushed, so that the walk goes on with
            // the following sub-collection when it returns here.
            const CollectionNode* s = subCollectionAt(f.node, f.nextSub++);
            stack[++depth] = Frame{s, f.data + s->dataOffset, f.flag + s->firstFlag, 0, 0};
            continue;
        }
        // Element done: the next element of this collection, or back up.
        if (f.element + 1 < f.node->arraySize && depth > 0) {
            ++f.element;
            f.data += f.node->elementSize;
            f.flag += f.node->flagsPerElement;
            f.nextSub = 0;
            continue;
        }
        if (depth == 0) {
            break;
        }
        --depth;
    }
    // This result takes precedence over MMS_R_CHANGED, so with MMS_E_NOTSET elements may still
    // have been changed and marked.
    if (missing) {
        return MMS_E_NOTSET;
    }
    return changedAny ? MMS_R_CHANGED : MMS_OK;
}

// Marks the changes like ordinary writes, but asks no checker, raises no order notice and runs no
// link pass. A failure with MMS_E_NOTSET does not mean that nothing was written.
HResult Root::resetToDefaults(std::uint8_t writer, bool includeOrigin, std::uint32_t originKey)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    DirtyFlagHolder holder(&m_tasks, CHANGE_WRITE, includeOrigin, originKey);
    holder.setAlsoGlobal(true);
    const HResult r = writeDefaults(&holder, writer);
    return r;
}

// Shows what a write would make of a value without storing it. No indices are needed, because
// limits and step belong to the node and hold for all its elements.
HResult Root::adjustValue(HVariant* value, const std::uint32_t* ids, std::uint32_t count, std::uint32_t flags) const
{
    if (value == nullptr) {
        return MMS_E_ARGUMENT;
    }
    ParameterNode* p = nullptr;
    const HResult r = parameterNodeAt(ids, count, &p, ROOT_RUNNING);
    if (hlib_failed(r)) {
        return r;
    }
    return mmsAdjust(p, value, flags);
}

HResult Root::adjustValueByPath(HVariant* value, const char* path, std::uint32_t pathLen, std::uint32_t flags) const
{
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen);
    if (hlib_failed(r)) {
        return r;
    }
    return adjustValue(value, resolved.ids, resolved.count, flags);
}

// Called after a flag was cleared, to clear the flags of the collection elements above that no
// longer have a set flag below them. levels tells how many levels of pos to go through, starting
// with the deepest.
void Root::clearAncestors(std::uint8_t* bitmap, const ElementPosition& pos, std::uint32_t levels) const
{
    for (std::uint32_t i = levels; i-- > 0;) {
        const std::uint64_t own = pos.collectionFlags[i];
        const std::uint32_t per = pos.collections[i]->flagsPerElement;
        // An element's own flag is followed by the flags of its contents. With own 20 and 6 flags
        // per element, flags 21 to 25 are tested; if one is set this level stays marked, and so
        // must all levels above, which ends the loop. An element with a single flag has no
        // contents to test.
        if (per > 1 && testFlagRange(bitmap, own + 1, per - 1)) {
            return;
        }
        (void)setFlagBit(bitmap, own, false);
    }
}

// Reads one element with its last writer. Here the indices are required, and a missing array gives
// MMS_E_NOTFOUND like a missing path.
HResult Root::getValue(HVariant* out, std::uint8_t* outWriter, const std::uint32_t* ids,
                       const std::uint32_t* indices, std::uint32_t count, bool clear, std::uint32_t key)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (ids == nullptr || indices == nullptr || count == 0) {
        return MMS_E_NOTFOUND;
    }
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    ElementPosition pos;
    const HResult r = mmsLocateParameter(*this, &pos, ids, indices, count);
    if (hlib_failed(r)) {
        return r;
    }
    return getValueLocated(pos, out, outWriter, clear, key);
}

// Reads a located element and can clear its dirty flag for the task named by key. MMS_R_CHANGED
// means here that the flag was set and has been cleared, not that the value was altered.
HResult Root::getValueLocated(const ElementPosition& pos, HVariant* out, std::uint8_t* outWriter, bool clear,
                              std::uint32_t key)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    const HResult r = readAt(pos, out);
    if (hlib_failed(r)) {
        return r;
    }
    // A value outside the limits is replaced in the answer only; the stored bytes stay as they
    // are. The default is preferred, then the nominal value, and without either the value is
    // limited by the ordinary adjustment.
    if (mmsOutOfRange(pos.parameter, *out)) {
        const ParameterNode* p = pos.parameter;
        if (p->attributes & ATTR_DEFAULT) {
            (void)attributeOf(out, p, ATTR_DEFAULT);
        } else if (p->attributes & ATTR_NOMINAL) {
            (void)attributeOf(out, p, ATTR_NOMINAL);
        } else {
            (void)mmsAdjust(p, out, 0);
        }
    }
    if (outWriter != nullptr) {
        *outWriter = m_writers[pos.flagPosition];
    }
    if (clear) {
        // A key without a bitmap is no error in a read: the value is returned and nothing is
        // cleared.
        std::uint8_t* bitmap = m_tasks.getTaskDirtyMem(key);
        if (bitmap != nullptr && testFlagBit(bitmap, pos.flagPosition)) {
            (void)setFlagBit(bitmap, pos.flagPosition, false);
            clearAncestors(bitmap, pos, pos.collectionCount);
            return MMS_R_CHANGED;
        }
    }
    return MMS_OK;
}

HResult Root::getValueByPath(HVariant* out, std::uint8_t* outWriter, const char* path, std::uint32_t pathLen,
                             const std::uint32_t* indices, std::uint32_t indexCount, bool clear, std::uint32_t key)
{
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen, true, indexCount);
    if (hlib_failed(r)) {
        return r;
    }
    return getValue(out, outWriter, resolved.ids, indices, resolved.count, clear, key);
}

// Reads a box of elements into an array the caller has already sized and typed. values must hold
// exactly as many entries as the box, and outWriters, if given, must have room for as many bytes.
// An expectedCount of 0 means that the caller does not ask for that extra check.
HResult Root::getValues(HVariantArray* values, std::uint8_t* outWriters, std::uint32_t expectedCount,
                        const std::uint32_t* ids, const std::uint32_t* lower, const std::uint32_t* upper,
                        std::uint32_t count, bool clear, std::uint32_t key)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (ids == nullptr || lower == nullptr || upper == nullptr || count == 0 || count > MAX_LEVELS) {
        return MMS_E_NOTFOUND;
    }
    if (values == nullptr) {
        return MMS_E_ARGUMENT;
    }
    bool bad = false;
    const std::uint64_t box = mmsBoxSize(lower, upper, count, &bad);
    if (bad) {
        return MMS_E_NOTFOUND;
    }
    if (values->getCount() != box || (expectedCount != 0 && expectedCount != box)) {
        return MMS_E_ARGUMENT;
    }
    ParameterNode* p = nullptr;
    HResult r = parameterNodeAt(ids, count, &p, ROOT_RUNNING);
    if (hlib_failed(r)) {
        return r;
    }
    const std::int32_t at = values->getType();
    const std::uint32_t width = values->getElementSize();
    // The low byte of a type code is its element size, so UINT16 (0x102) needs 2 bytes; a bit is
    // read as a number and needs 1.
    const std::uint32_t need = p->type == TYPE_BIT ? 1 : (p->type & 0xFF);
    bool suits = false;
    if (mmsValueSigned(p->type)) {
        // Wider entries are accepted and narrower ones refused: a UINT16 parameter may be read
        // into 4-byte unsigned entries but not into 1-byte ones. Signedness must match exactly.
        suits = at == HVariant::Int32 && width >= need;
    } else if (p->type == TYPE_STRING) {
        suits = at == HVariant::String;
    } else if (p->type == TYPE_REAL) {
        suits = at == HVariant::Float && width == 4;
    } else {
        suits = at == HVariant::UInt32 && width >= need;
    }
    if (!suits) {
        return MMS_E_ARGUMENT;
    }
    std::uint32_t current[MAX_LEVELS];
    std::memcpy(current, lower, count * sizeof(std::uint32_t));
    HResult result = MMS_OK;
    for (std::uint64_t n = 0; n < box; ++n) {
        HVariant v;
        std::uint8_t writer = 0;
        // Each element goes through getValue, so out-of-range values are replaced and flags
        // cleared one by one. If a later element fails, the earlier ones are already filled in
        // and, with clear, no longer dirty.
        r = getValue(&v, &writer, ids, current, count, clear, key);
        if (hlib_failed(r)) {
            return r;
        }
        result |= r;
        if (hlib_failed(values->setAt(static_cast<std::uint32_t>(n), v))) {
            return MMS_E_ARGUMENT;
        }
        if (outWriters != nullptr) {
            outWriters[n] = writer;
        }
        (void)nextIndexInRange(current, lower, upper, count);
    }
    return result;
}

HResult Root::getValuesByPath(HVariantArray* values, std::uint8_t* outWriters, std::uint32_t expectedCount,
                              const char* path, std::uint32_t pathLen, const std::uint32_t* lower,
                              const std::uint32_t* upper, std::uint32_t indexCount, bool clear, std::uint32_t key)
{
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen, true, indexCount);
    if (hlib_failed(r)) {
        return r;
    }
    return getValues(values, outWriters, expectedCount, resolved.ids, lower, upper, resolved.count, clear, key);
}

// Tests, and on request clears, the flag of one element in the bitmap given, which must be of the
// kind importBits says. Import flags exist only for collection elements, so a parameter is refused
// there. MMS_R_CHANGED tells the caller that something was cleared; the flags of the levels above
// are not touched here.
static HResult mmsTestFlags(Root* root, std::uint8_t* bitmap, bool* out, const std::uint32_t* ids,
                            const std::uint32_t* indices, std::uint32_t count, bool clear, bool importBits)
{
    ElementPosition pos;
    initRootPosition(&pos, root->rootCollection());
    HResult r = root->locateFrom(&pos, ids, indices, count, MMS_E_ARGUMENT);
    if (hlib_failed(r)) {
        return r;
    }
    if (importBits) {
        if (pos.parameter != nullptr) {
            return MMS_E_NOTFOUND;
        }
        const std::uint32_t last = pos.collectionCount - 1;
        const std::uint64_t own = pos.collectionImportFlags[last];
        *out = testFlagBit(bitmap, own);
        // Clearing covers the element's own import flag and those of all collections inside it,
        // but happens only if its own flag is set.
        if (clear && *out) {
            (void)setFlagBits(bitmap, own, pos.collections[last]->importFlagsPerElement, false);
            return MMS_R_CHANGED;
        }
        return MMS_OK;
    }
    if (pos.parameter != nullptr) {
        *out = testFlagBit(bitmap, pos.flagPosition);
        if (clear && *out) {
            (void)setFlagBit(bitmap, pos.flagPosition, false);
            // Ancestors: the caller clears them (needs the root's helper).
            return MMS_R_CHANGED;
        }
        return MMS_OK;
    }
    const std::uint32_t last = pos.collectionCount - 1;
    const std::uint64_t own = pos.collectionFlags[last];
    *out = testFlagBit(bitmap, own);
    // The whole range is tested, not just the element's own flag, so flags inside are cleared and
    // reported even when the own flag is not set and *out is false.
    if (clear && testFlagRange(bitmap, own, pos.collections[last]->flagsPerElement)) {
        (void)setFlagBits(bitmap, own, pos.collections[last]->flagsPerElement, false);
        return MMS_R_CHANGED;
    }
    return MMS_OK;
}

HResult Root::testDirty(bool* out, const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                        bool clear, std::uint32_t key)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    std::uint8_t* bitmap = m_tasks.getTaskDirtyMem(key);
    if (bitmap == nullptr) {
        return MMS_E_NOTHING;
    }
    // The ancestors are cleared only after a flag was really removed, and for that the element is
    // located a second time, because mmsTestFlags keeps its position to itself.
    const HResult r = mmsTestFlags(this, bitmap, out, ids, indices, count, clear, false);
    if (r == MMS_R_CHANGED) {
        ElementPosition pos;
        initRootPosition(&pos, m_rootNode);
        (void)locateFrom(&pos, ids, indices, count, MMS_E_ARGUMENT);
        // For a parameter every collection on the path may have become clean. For a collection the
        // last level is the element itself, whose flags are already cleared, so the count is one
        // less.
        clearAncestors(bitmap, pos, pos.parameter != nullptr ? pos.collectionCount : pos.collectionCount - 1);
    }
    return r;
}

HResult Root::testDirtyByPath(bool* out, const char* path, std::uint32_t pathLen, const std::uint32_t* indices,
                              std::uint32_t indexCount, bool clear, std::uint32_t key)
{
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen, indices != nullptr, indexCount);
    if (hlib_failed(r)) {
        return r;
    }
    return testDirty(out, resolved.ids, indices, resolved.count, clear, key);
}

// A collection element counts as imported if either the import bitmap or the searcher bitmap of
// the task has its flag. One of the two may be missing; only without both is the answer
// MMS_E_NOTHING. With clear set both are cleared, which is why the second is tested even when the
// first was already set.
HResult Root::testImportFlags(bool* out, const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                              bool clear, std::uint32_t key)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (out == nullptr) {
        return MMS_E_ARGUMENT;
    }
    std::uint8_t* flags = m_tasks.getImportFlagMem(key);
    std::uint8_t* searcher = m_tasks.getImportSearcherMem(key);
    if (flags == nullptr && searcher == nullptr) {
        return MMS_E_NOTHING;
    }
    bool a = false;
    bool b = false;
    HResult r1 = flags != nullptr ? mmsTestFlags(this, flags, &a, ids, indices, count, clear, true) : MMS_OK;
    if (hlib_failed(r1)) {
        return r1;
    }
    HResult r2 = searcher != nullptr ? mmsTestFlags(this, searcher, &b, ids, indices, count, clear, true) : MMS_OK;
    if (hlib_failed(r2)) {
        return r2;
    }
    *out = a || b;
    return r1 | r2;
}

HResult Root::testImportFlagsByPath(bool* out, const char* path, std::uint32_t pathLen, const std::uint32_t* indices,
                                    std::uint32_t indexCount, bool clear, std::uint32_t key)
{
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen, indices != nullptr, indexCount);
    if (hlib_failed(r)) {
        return r;
    }
    return testImportFlags(out, resolved.ids, indices, resolved.count, clear, key);
}

// Translates a flag number back into ids and indices by going down the tree. At each level the
// flag is either the element's own, in a parameter's range, or in a sub-collection's range, where
// the descent goes on. A count of 0 stands for the root element. On failure outCount is not set,
// though some ids may have been written.
HResult Root::positionOfFlag(std::uint64_t flag, std::uint32_t* outIds, std::uint32_t* outIndices,
                             std::uint32_t* outCount, std::uint32_t maxCount, bool* isParameter) const
{
    const CollectionNode* c = m_rootNode;
    std::uint64_t base = 0;
    std::uint32_t levels = 0;
    *isParameter = false;
    while (true) {
        if (flag == base) {
            *outCount = levels;
            return MMS_OK;
        }
        // Reached when the flag lies deeper than the caller's arrays, or a path, can hold.
        if (levels >= maxCount || levels >= MAX_LEVELS) {
            return MMS_E_NOTFOUND;
        }
        const std::uint64_t rel = flag - base;
        std::uint32_t lo = 0;
        std::uint32_t hi = c->parameters.count;
        // A binary search, which needs the parameters in ascending order of firstFlag without
        // overlap. With firstFlag 1 and array size 4, a relative flag of 3 falls in the range 1 to
        // 4 and gives index 2.
        while (lo < hi) {
            const std::uint32_t mid = (lo + hi) / 2;
            const ParameterNode* p = parameterAt(c, mid);
            if (rel < p->firstFlag) {
                hi = mid;
            } else if (rel >= std::uint64_t(p->firstFlag) + p->arraySize) {
                lo = mid + 1;
            } else {
                outIds[levels] = mid;
                outIndices[levels] = static_cast<std::uint32_t>(rel - p->firstFlag);
                *outCount = levels + 1;
                *isParameter = true;
                return MMS_OK;
            }
        }
        lo = 0;
        hi = c->subCollections.count;
        const CollectionNode* next = nullptr;
        // The same search over the sub-collections, whose ranges cover all their array elements.
        while (lo < hi) {
            const std::uint32_t mid = (lo + hi) / 2;
            const CollectionNode* s = subCollectionAt(c, mid);
            if (rel < s->firstFlag) {
                hi = mid;
            } else if (rel >= s->firstFlag + std::uint64_t(s->flagsPerElement) * s->arraySize) {
                lo = mid + 1;
            } else {
                // The quotient picks the array element, and base moves to its own flag. With
                // firstFlag 5, 10 flags per element and flag 27 from base 0, the index is 2 and
                // the new base 25, so the next round looks for relative flag 2.
                const std::uint64_t idx = (rel - s->firstFlag) / s->flagsPerElement;
                // Ids number the parameters first and the sub-collections after them, so the
                // parameter count is added.
                outIds[levels] = c->parameters.count + mid;
                outIndices[levels] = static_cast<std::uint32_t>(idx);
                ++levels;
                base += s->firstFlag + idx * s->flagsPerElement;
                next = s;
                break;
            }
        }
        if (next == nullptr) {
            // The flag lies in no child's range at this level, so it belongs to no element.
            return MMS_E_NOTHING;
        }
        c = next;
    }
}

HResult Root::findNextIn(const std::uint8_t* bitmap, std::uint32_t* outIds, std::uint32_t* outIndices,
                         std::uint32_t* outCount, std::uint32_t maxCount, const std::uint32_t* startIds,
                         const std::uint32_t* startIndices, std::uint32_t startCount, bool parametersOnly) const
{
    if (outIds == nullptr || outIndices == nullptr || outCount == nullptr) {
        return MMS_E_ARGUMENT;
    }
    // No start: from the beginning. A start of 0 levels is the root element.
    std::uint64_t from = 0;
    if (startIds != nullptr) {
        ElementPosition pos;
        initRootPosition(&pos, m_rootNode);
        const HResult r = locateFrom(&pos, startIds, startIndices, startCount, MMS_E_NOTFOUND);
        if (hlib_failed(r)) {
            return r;
        }
        // The search starts after the given element, so passing the last result back in continues
        // it. After a collection element the next flags are those of its contents.
        from = (pos.parameter != nullptr ? pos.flagPosition : pos.collectionFlags[pos.collectionCount - 1]) + 1;
    }
    const std::uint64_t end = m_flagBits;
    while (from < end) {
        const std::uint64_t found = findNextFlag(bitmap, from, end);
        if (found >= end) {
            break;
        }
        bool isParameter = false;
        const HResult r = positionOfFlag(found, outIds, outIndices, outCount, maxCount, &isParameter);
        // Flags too deep for maxCount and, with parametersOnly, collection flags are passed over,
        // and the search goes on with the next one.
        if (hlib_succeeded(r) && (isParameter || !parametersOnly)) {
            return MMS_R_FOUND;
        }
        from = found + 1;
    }
    return MMS_E_NOTHING;
}

HResult Root::findNextDirty(std::uint32_t* outIds, std::uint32_t* outIndices, std::uint32_t* outCount,
                            std::uint32_t maxCount, const std::uint32_t* startIds, const std::uint32_t* startIndices,
                            std::uint32_t startCount, bool clear, std::uint32_t key)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    std::uint8_t* bitmap = m_tasks.getTaskDirtyMem(key);
    if (bitmap == nullptr) {
        return MMS_E_NOTHING;
    }
    const HResult r =
        findNextIn(bitmap, outIds, outIndices, outCount, maxCount, startIds, startIndices, startCount, true);
    // Clearing goes through testDirty so that the flags of the collections above are updated as
    // well. Only parameters are reported, so a collection flag alone does not count as a find.
    if (r == MMS_R_FOUND && clear) {
        bool was = false;
        (void)testDirty(&was, outIds, outIndices, *outCount, true, key);
    }
    return r;
}

bool Root::anyParameterFlag(const std::uint8_t* bitmap, std::uint64_t first, std::uint64_t end) const
{
    // Steps from one set flag to the next and stops at the first that belongs to a parameter;
    // flags of collection elements alone do not count. end is exclusive, and a result at or beyond
    // it means that none is left.
    for (std::uint64_t flag = findNextFlag(bitmap, first, end); flag < end; flag = findNextFlag(bitmap, flag + 1, end)) {
        std::uint32_t ids[MAX_LEVELS + 1];
        std::uint32_t indices[MAX_LEVELS + 1];
        std::uint32_t count = 0;
        bool isParameter = false;
        if (hlib_succeeded(positionOfFlag(flag, ids, indices, &count, MAX_LEVELS + 1, &isParameter)) && isParameter) {
            return true;
        }
    }
    return false;
}

// Answers whether a parameter flag is set anywhere below the path ids, in any array element of the
// collections on it. base is the own flag of the element of c being looked at. An empty path, or
// one that continues below a parameter, matches nothing.
bool Root::anyParameterFlagBelow(const std::uint8_t* bitmap, const CollectionNode* c, std::uint64_t base,
                                 const std::uint32_t* ids, std::uint32_t depth, std::uint32_t level) const
{
    if (level >= depth) {
        return false;
    }
    const std::uint32_t id = ids[level];
    if (id < c->parameters.count) {
        const ParameterNode* p = parameterAt(c, id);
        return level + 1 == depth && p != nullptr && testFlagRange(bitmap, base + p->firstFlag, p->arraySize);
    }
    const CollectionNode* s = subCollectionAt(c, id - c->parameters.count);
    if (s == nullptr) {
        return false;
    }
    const std::uint64_t first = base + s->firstFlag;
    if (level + 1 == depth) {
        // At the end of the path the flags of all array elements lie side by side, so one search
        // covers them.
        return anyParameterFlag(bitmap, first, first + std::uint64_t(s->flagsPerElement) * s->arraySize);
    }
    // Before the end of the path each array element has to be followed separately, since the next
    // id covers a separate range in each of them. With 3 elements of 10 flags the bases are first,
    // first + 10 and first + 20.
    for (std::uint32_t e = 0; e < s->arraySize; ++e) {
        if (anyParameterFlagBelow(bitmap, s, first + std::uint64_t(e) * s->flagsPerElement, ids, depth, level + 1)) {
            return true;
        }
    }
    return false;
}

// Reports in one pass which of several paths have changed parameters, then clears all the task's
// flags at once. hits and any are only ever set to true, so the caller prepares them, and results
// of several calls can be collected.
HResult Root::drainDirty(DirtyDrain* drain, std::uint32_t key)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (drain == nullptr || (drain->pathCount > 0 && (drain->paths == nullptr || drain->depths == nullptr ||
                                                      drain->hits == nullptr))) {
        return MMS_E_ARGUMENT;
    }
    std::uint8_t* bitmap = m_tasks.getTaskDirtyMem(key);
    if (bitmap == nullptr) {
        return MMS_E_NOTHING;
    }
    // The common case of a clean bitmap ends here without touching the tree.
    if (findNextFlag(bitmap, 0, m_flagBits) >= m_flagBits) {
        return MMS_OK;
    }
    if (anyParameterFlag(bitmap, 0, m_flagBits)) {
        drain->any = true;
        for (std::uint32_t i = 0; i < drain->pathCount; ++i) {
            // Paths already hit are skipped, as they can gain nothing from another search.
            if (!drain->hits[i] && drain->paths[i] != nullptr &&
                anyParameterFlagBelow(bitmap, m_rootNode, 0, drain->paths[i], drain->depths[i], 0)) {
                drain->hits[i] = true;
            }
        }
    }
    // Must come after all paths have been tested, because the tests read this bitmap. It also
    // removes flags of collection elements that had no changed parameter below them.
    std::memset(bitmap, 0, m_tasks.bitmapSize());
    return MMS_OK;
}

HResult Root::findNextDirtyText(char* buffer, std::uint32_t size, std::uint32_t* outIndices, std::uint32_t* outCount,
                                std::uint32_t maxCount, const std::uint32_t* startIds,
                                const std::uint32_t* startIndices, std::uint32_t startCount, bool clear,
                                std::uint32_t key, bool withRoot)
{
    // Large enough for any result, since positionOfFlag stops at MAX_LEVELS whatever maxCount
    // says.
    std::uint32_t ids[MAX_LEVELS];
    const HResult r =
        findNextDirty(ids, outIndices, outCount, maxCount, startIds, startIndices, startCount, clear, key);
    if (hlib_failed(r)) {
        return r;
    }
    const HResult t = buildPathText(buffer, size, ids, *outCount, withRoot);
    return hlib_failed(t) ? t : r;
}

// Finds the next dirty element of one node, with ids fixed and only the indices moving. Unlike
// findNextDirty it begins with the given indices themselves, so a caller that does not clear has
// to advance them before asking again. A collection element is judged by its own flag.
HResult Root::findNextDirtyElement(std::uint32_t* outIndices, std::uint32_t* outCount, std::uint32_t maxCount,
                                   const std::uint32_t* ids, const std::uint32_t* indices, std::uint32_t count,
                                   bool clear, std::uint32_t key)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (outIndices == nullptr || outCount == nullptr || ids == nullptr || count == 0 || count > MAX_LEVELS ||
        maxCount < count) {
        return MMS_E_ARGUMENT;
    }
    std::uint8_t* bitmap = m_tasks.getTaskDirtyMem(key);
    if (bitmap == nullptr) {
        return MMS_E_NOTHING;
    }
    // The box of every element of the node, searched from the given indices on.
    std::uint32_t lower[MAX_LEVELS] = {};
    std::uint32_t upper[MAX_LEVELS] = {};
    std::uint32_t current[MAX_LEVELS] = {};
    const CollectionNode* c = m_rootNode;
    for (std::uint32_t l = 0; l < count; ++l) {
        const std::uint32_t pc = c->parameters.count;
        if (ids[l] < pc) {
            // Bounds are inclusive, hence arraySize - 1. The id selects a parameter when below the
            // parameter count, else a sub-collection, which becomes the node for the next level.
            upper[l] = parameterAt(c, ids[l])->arraySize - 1;
        } else if (ids[l] - pc < c->subCollections.count) {
            c = subCollectionAt(c, ids[l] - pc);
            upper[l] = c->arraySize - 1;
        } else {
            return MMS_E_NOTFOUND;
        }
        current[l] = indices != nullptr ? indices[l] : 0;
        if (current[l] > upper[l]) {
            return MMS_E_NOTFOUND;
        }
    }
    while (true) {
        ElementPosition pos;
        initRootPosition(&pos, m_rootNode);
        const HResult r = locateFrom(&pos, ids, current, count, MMS_E_NOTFOUND);
        if (hlib_failed(r)) {
            return r;
        }
        const std::uint64_t flag =
            pos.parameter != nullptr ? pos.flagPosition : pos.collectionFlags[pos.collectionCount - 1];
        if (testFlagBit(bitmap, flag)) {
            std::memcpy(outIndices, current, count * sizeof(std::uint32_t));
            *outCount = count;
            if (clear) {
                bool was = false;
                (void)testDirty(&was, ids, current, count, true, key);
            }
            return MMS_R_FOUND;
        }
        // Any result other than MMS_OK means that the last index combination has been tested.
        if (nextIndexInRange(current, lower, upper, count) != MMS_OK) {
            return MMS_E_NOTHING;
        }
    }
}

HResult Root::findNextDirtyElementByPath(std::uint32_t* outIndices, std::uint32_t* outCount, std::uint32_t maxCount,
                                         const char* path, std::uint32_t pathLen, const std::uint32_t* indices,
                                         std::uint32_t indexCount, bool clear, std::uint32_t key)
{
    ResolvedPath resolved;
    const HResult r = resolveByPath(&resolved, path, pathLen, indices != nullptr, indexCount);
    if (hlib_failed(r)) {
        return r;
    }
    return findNextDirtyElement(outIndices, outCount, maxCount, resolved.ids, indices, resolved.count, clear, key);
}

// Finds the next collection element with an import flag, in tree order after the start. Import
// flags have a numbering of their own, without parameters. Only the import bitmap is searched, not
// the searcher's.
HResult Root::findNextImport(std::uint32_t* outIds, std::uint32_t* outIndices, std::uint32_t* outCount,
                             std::uint32_t maxCount, const std::uint32_t* startIds, const std::uint32_t* startIndices,
                             std::uint32_t startCount, bool clear, std::uint32_t key)
{
    if (m_state != ROOT_RUNNING) {
        return MMS_E_STATE;
    }
    if (outIds == nullptr || outIndices == nullptr || outCount == nullptr) {
        return MMS_E_ARGUMENT;
    }
    std::uint8_t* bitmap = m_tasks.getImportFlagMem(key);
    if (bitmap == nullptr) {
        return MMS_E_NOTHING;
    }
    // Import flags: one per collection element, walked in tree order.
    std::uint64_t from = 0;
    if (startIds != nullptr) {
        ElementPosition pos;
        initRootPosition(&pos, m_rootNode);
        const HResult r = locateFrom(&pos, startIds, startIndices, startCount, MMS_E_NOTFOUND);
        if (hlib_failed(r)) {
            return r;
        }
        // If the start names a parameter, the search continues after the collection element that
        // holds it.
        from = pos.collectionImportFlags[pos.collectionCount - 1] + 1;
    }
    const std::uint64_t found = findNextFlag(bitmap, from, m_importBits);
    if (found >= m_importBits) {
        return MMS_E_NOTHING;
    }
    const CollectionNode* c = m_rootNode;
    std::uint64_t base = 0;
    std::uint32_t levels = 0;
    // Goes down from the root until the element's own flag is reached, as positionOfFlag does for
    // dirty flags but with a linear search. Flag 0 is the root itself and ends the loop at once
    // with 0 levels.
    while (found != base) {
        if (levels >= maxCount || levels >= MAX_LEVELS) {
            return MMS_E_NOTFOUND;
        }
        const std::uint64_t rel = found - base;
        const CollectionNode* next = nullptr;
        for (std::uint32_t i = 0; i < c->subCollections.count; ++i) {
            const CollectionNode* s = subCollectionAt(c, i);
            if (rel >= s->firstImportFlag &&
                rel < s->firstImportFlag + std::uint64_t(s->importFlagsPerElement) * s->arraySize) {
                // With firstImportFlag 1, 3 flags per element and found 8 from base 0, the index
                // is 2 and the new base 7, so one more level is needed for the remaining relative
                // flag 1.
                const std::uint64_t idx = (rel - s->firstImportFlag) / s->importFlagsPerElement;
                outIds[levels] = c->parameters.count + i;
                outIndices[levels] = static_cast<std::uint32_t>(idx);
                ++levels;
                base += s->firstImportFlag + idx * s->importFlagsPerElement;
                next = s;
                break;
            }
        }
        if (next == nullptr) {
            return MMS_E_NOTHING;
        }
        c = next;
    }
    *outCount = levels;
    if (clear) {
        // This call clears the element together with the collections inside it, and does so in
        // both the import and the searcher bitmap, although only the first was searched.
        bool was = false;
        (void)testImportFlags(&was, outIds, outIndices, levels, true, key);
    }
    return MMS_R_FOUND;
}

HResult Root::findNextImportText(char* buffer, std::uint32_t size, std::uint32_t* outIndices,
                                 std::uint32_t* outCount, std::uint32_t maxCount, const std::uint32_t* startIds,
                                 const std::uint32_t* startIndices, std::uint32_t startCount, bool clear,
                                 std::uint32_t key, bool withRoot)
{
    // The descent in findNextImport ends at MAX_LEVELS, so the ids always fit.
    std::uint32_t ids[MAX_LEVELS];
    const HResult r =
        findNextImport(ids, outIndices, outCount, maxCount, startIds, startIndices, startCount, clear, key);
    if (hlib_failed(r)) {
        return r;
    }
    const HResult t = buildPathText(buffer, size, ids, *outCount, withRoot);
    return hlib_failed(t) ? t : r;
}

}  // namespace MMS
