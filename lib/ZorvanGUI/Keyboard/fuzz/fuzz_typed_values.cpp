// libFuzzer target over what the keyboard views make of typed text: arbitrary
// bytes, read as UTF-8 as a line edit would hold them, go through the value
// expressions of the parameters the numeric keyboards edit (with the
// parameters' own ranges and steps) and through the scene keyboard's fade
// time. A conversion either fails (nothing would be written) or gives a value
// within the parameter's range; the fade time always lies in its range on
// its step. Anything else aborts.
#include "ZorvanTypedValues.h"

#include "expr_StandardSet.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

struct TypedParameter {
    std::uint32_t kind;  // standard expression id
    std::int32_t minimum;
    std::int32_t maximum;
    std::int32_t step;
    std::uint32_t scaling;
};

// Input and output gain, PFL trim, automixer weight, RTA offset, as the
// model data define them.
const TypedParameter kParameters[] = {
    {5, -9600, 2400, 100, 100},
    {27, -32768, 1000, 1, 100},
    {44, -10000, 1500, 50, 100},
    {0, 0, 30, 1, 1},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    for (const TypedParameter& p : kParameters) {
        const Expression::IExpression* expression = Expression::getStandardExpression(p.kind);
        if (expression == nullptr) {
            continue;
        }
        Expression::ParameterAttributes attrs;
        attrs.minimum = HVariant(p.minimum);
        attrs.maximum = HVariant(p.maximum);
        attrs.nominal = HVariant(std::int32_t(0));
        attrs.defaultValue = HVariant(p.minimum < 0 && p.maximum > 0 ? 0 : p.minimum);
        attrs.step = HVariant(p.step);
        attrs.scaling = p.scaling;
        HVariant value(std::int32_t(123456789));
        const HResult r = ZORVAN::typedNumericValue(*expression, attrs, text, value);
        if (hlib_failed(r) && r != Expression::EXPR_E_RANGE) {
            if (value.toInt() != 123456789) {
                std::abort();  // a refused text touched the value
            }
            continue;
        }
        const std::int32_t v = value.toInt();
        if (v < p.minimum || v > p.maximum) {
            std::abort();
        }
    }
    const std::uint32_t ms = ZORVAN::typedFadeTimeMs(text, 0, 60000, 100);
    if (ms > 60000 || ms % 100 != 0) {
        std::abort();
    }
    return 0;
}
