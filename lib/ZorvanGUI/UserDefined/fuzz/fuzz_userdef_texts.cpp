// libFuzzer target: stored assignment texts of the user-defined controls as
// they come from the memory and from files. Input: one byte choosing the
// model (low two bits) and whether the channel lists are built, then the
// Function, Parameter1, Parameter2 and Option texts separated by newlines.
// Every kind's texts are looked up without fault; an assignment that reads
// as valid gives back positions whose stored texts are the ones read, and
// index lookups with arbitrary numbers taken from the texts stay in bounds.

#include "ZorvanUserDefined.h"
#include "ZorvanUserDefinedTexts.h"

#include "ZorvanProductInfo.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void lookUp(const ZORVAN::Util_userDefinedCore& kind, const QString& f, const QString& p1, const QString& p2,
            const QString& option)
{
    QString ft;
    QString p1t;
    QString p2t;
    const bool ok = ZORVAN::udAssignmentTexts(kind, f, p1, p2, option, ft, p1t, p2t);
    const int fi = ZORVAN::udFunctionIndex(kind, f);
    check(ok ? fi >= 0 : true);
    if (fi < 0) {
        return;
    }
    check(kind.functionKey(fi) == f);
    check(!ft.isEmpty());
    const int p1i = ZORVAN::udParameter1Index(kind, fi, p1);
    if (p1i < 0) {
        check(!ok);
        return;
    }
    check(kind.parameter1Key(fi, p1i) == p1);
    if (kind.isBookmarkWithSel(f, p1) || ZORVAN::isBookmarkAssignment(f, p1)) {
        check(ok);
        return;
    }
    const QString value = ZORVAN::normalizeMonitorSource(f, p1, p2);
    const int p2i = ZORVAN::udParameter2Index(kind, fi, p1i, value);
    check(ok == (p2i >= 0));
    if (p2i >= 0) {
        check(kind.isValidParameter2(fi, p1i, p2i));
        check(kind.parameter2Key(fi, p1i, p2i) == value);
        check(ZORVAN::udParameter2Text(kind, fi, p1i, value) == p2t);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::uint32_t models[4] = {1, 2, 3, 4};
    (void)ZORVAN::ZorvanProductInfo::getInstance().setModel(models[data[0] & 3u]);
    const bool built = (data[0] & 4u) != 0;
    if (built) {
        (void)ZORVAN::buildUserDefinedChannelLists();
        (void)ZORVAN::buildUserDefinedKnobLists();
    }
    const QStringList parts =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1)).split(QLatin1Char('\n'));
    const QString f = parts.value(0);
    const QString p1 = parts.value(1);
    const QString p2 = parts.value(2);
    const QString option = parts.value(3);
    const ZORVAN::Util_userDefinedCore* kinds[3] = {&ZORVAN::Util_userDefinedFootSwitch::instance(),
                                                     &ZORVAN::Util_userDefinedKey::instance(),
                                                     &ZORVAN::Util_userDefinedKnob::instance()};
    // Numbers from the texts drive the index lookups of the tables.
    const int a = f.toInt();
    const int b = p1.toInt();
    const int c = static_cast<int>(p2.toLongLong());
    for (const ZORVAN::Util_userDefinedCore* kind : kinds) {
        lookUp(*kind, f, p1, p2, option);
        const QString key = kind->parameter2Key(a, b, c);
        if (!kind->isValidParameter2(a, b, c)) {
            check(key.isEmpty());
        }
        (void)kind->parameter1Key(a, b);
        (void)kind->functionKey(a);
        if (const ZORVAN::UserDefinedListProvider provider = kind->parameter2Provider(a, b)) {
            (void)provider(c);
        }
    }
    if (built) {
        (void)ZORVAN::releaseUserDefinedChannelLists();
    }
    return 0;
}
