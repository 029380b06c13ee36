// Benchmarks of the user-defined control vocabulary on a QZ6: building every
// option list (the channel lists, then every function, parameter-1 and
// parameter-2 list the setting screens show, copied as they copy them), and
// the three texts of every assignment the tables offer, against a plain
// table lookup of the same texts. Each first checks a known result.

#include "UserDefined/ZorvanUserDefined.h"
#include "UserDefined/ZorvanUserDefinedTexts.h"

#include "ZorvanProductInfo.h"

#include <QHash>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using ZORVAN::Util_userDefinedCore;

// One assignment in its stored form: the three keys plus the core whose tables they came from. The
// pointer is borrowed from kKinds, never owned.
struct Stored {
    const Util_userDefinedCore* kind;
    QString function, parameter1, parameter2;
};

// The display texts for one Stored, filled by udAssignmentTexts; also the value type of the
// baseline's hash table.
struct Shown {
    QString function, parameter1, parameter2;
};

// The order matters: the baseline's check takes index 1 as the key kind.
const Util_userDefinedCore* const kKinds[3] = {&ZORVAN::Util_userDefinedFootSwitch::instance(),
                                                &ZORVAN::Util_userDefinedKey::instance(),
                                                &ZORVAN::Util_userDefinedKnob::instance()};

// Selects the model first, then builds the channel lists, then the knob lists. Zero means success
// in each call, and the first failure skips the rest.
bool prepareQZ6()
{
    if (ZORVAN::ZorvanProductInfo::getInstance().setModel(ZORVAN::ZorvanProductInfo::kModelQZ6) != 0) {
        return false;
    }
    return ZORVAN::buildUserDefinedChannelLists() == 0 && ZORVAN::buildUserDefinedKnobLists() == 0;
}

// Looks up one key assignment whose first two stored keys differ from their display texts while
// the third, A05, comes through unchanged, so both cases are covered.
bool knownTextOk()
{
    QString f;
    QString p1;
    QString p2;
    return ZORVAN::keyAssignmentTexts(QStringLiteral("SCENE"), QStringLiteral("D RECALL STORE"),
                                      QStringLiteral("A05"), QString(), f, p1, p2) &&
           f == QStringLiteral("Scene") && p1 == QStringLiteral("Direct Recall/Store") && p2 == QStringLiteral("A05");
}

// Every stored triple the tables offer on the three kinds.
std::vector<Stored> everyAssignment()
{
    std::vector<Stored> out;
    for (const Util_userDefinedCore* kind : kKinds) {
        // Indices run from 0 and the first invalid one ends each loop. A parameter 1 with no valid
        // parameter 2 adds no triple.
        for (int f = 0; kind->isValidFunction(f); ++f) {
            for (int p1 = 0; kind->isValidParameter1(f, p1); ++p1) {
                for (int p2 = 0; kind->isValidParameter2(f, p1, p2); ++p2) {
                    out.push_back({kind, kind->functionKey(f), kind->parameter1Key(f, p1),
                                   kind->parameter2Key(f, p1, p2)});
                }
            }
        }
    }
    return out;
}

// The 0x1f separators keep field borders distinct: without them "AB" + "C" and "A" + "BC" would
// give the same key. The core's address separates equal triples of different kinds, so a key holds
// only within this process.
QString tableKey(const Stored& s)
{
    return QString::number(reinterpret_cast<quintptr>(s.kind)) + QChar(0x1f) + s.function + QChar(0x1f) +
           s.parameter1 + QChar(0x1f) + s.parameter2;
}

void BM_BuildAllOptionListsQZ6(benchmark::State& state)
{
    if (!prepareQZ6() || !knownTextOk()) {
        state.SkipWithError("the vocabulary does not give Scene / Direct Recall/Store / A05");
        return;
    }
    std::size_t lists = 0;
    for (auto _ : state) {
        (void)ZORVAN::buildUserDefinedChannelLists();
        (void)ZORVAN::buildUserDefinedKnobLists();
        // Reset on every pass, so the counter reports the lists of one build and not a sum over
        // the iterations.
        lists = 0;
        for (const Util_userDefinedCore* kind : kKinds) {
            QStringList copy = kind->functionNames();
            benchmark::DoNotOptimize(copy);
            for (int f = 0; kind->isValidFunction(f); ++f) {
                // The provider is fetched first and then called to produce the list. A function
                // with three valid parameter 1 entries adds 1 + 3 = 4 to the count; the list of
                // function names is not counted.
                copy = kind->parameter1Provider(f)(f);
                ++lists;
                for (int p1 = 0; kind->isValidParameter1(f, p1); ++p1) {
                    copy = kind->parameter2Provider(f, p1)(0);
                    benchmark::DoNotOptimize(copy);
                    ++lists;
                }
            }
        }
    }
    state.counters["lists"] = static_cast<double>(lists);
    (void)ZORVAN::releaseUserDefinedChannelLists();
}
BENCHMARK(BM_BuildAllOptionListsQZ6)->Unit(benchmark::kMicrosecond);

void BM_TextsOfEveryAssignmentQZ6(benchmark::State& state)
{
    if (!prepareQZ6() || !knownTextOk()) {
        state.SkipWithError("the vocabulary does not give Scene / Direct Recall/Store / A05");
        return;
    }
    // Gathered before the timed loop, so walking the tables is not part of the measured time.
    const std::vector<Stored> all = everyAssignment();
    for (auto _ : state) {
        for (const Stored& s : all) {
            Shown shown;
            const bool ok = ZORVAN::udAssignmentTexts(*s.kind, s.function, s.parameter1, s.parameter2, QString(),
                                                      shown.function, shown.parameter1, shown.parameter2);
            benchmark::DoNotOptimize(ok);
            benchmark::DoNotOptimize(shown);
        }
    }
    state.counters["assignments"] = static_cast<double>(all.size());
    // Makes the reported rate one of assignments: 10 iterations over 500 assignments count as 5000
    // items.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * all.size()));
    (void)ZORVAN::releaseUserDefinedChannelLists();
}
BENCHMARK(BM_TextsOfEveryAssignmentQZ6)->Unit(benchmark::kMicrosecond);

// The baseline: the same texts looked up in a hash table made beforehand.
void BM_TextsByPlainTableLookupQZ6(benchmark::State& state)
{
    if (!prepareQZ6() || !knownTextOk()) {
        state.SkipWithError("the vocabulary does not give Scene / Direct Recall/Store / A05");
        return;
    }
    const std::vector<Stored> all = everyAssignment();
    QHash<QString, Shown> table;
    std::vector<QString> keys;
    keys.reserve(all.size());
    for (const Stored& s : all) {
        Shown shown;
        (void)ZORVAN::udAssignmentTexts(*s.kind, s.function, s.parameter1, s.parameter2, QString(), shown.function,
                                        shown.parameter1, shown.parameter2);
        // Keys are made beforehand, so the timed loop pays for hashing, comparing and copying, not
        // for joining strings.
        keys.push_back(tableKey(s));
        // An equal key replaces the earlier entry, while keys keeps both, so each pass still does
        // all.size() lookups.
        table.insert(keys.back(), shown);
    }
    // A missing key yields a default Shown with empty texts, which the comparison below rejects.
    const Shown known = table.value(tableKey({kKinds[1], QStringLiteral("SCENE"), QStringLiteral("D RECALL STORE"),
                                              QStringLiteral("A05")}));
    if (known.parameter2 != QStringLiteral("A05")) {
        state.SkipWithError("the table lacks A05");
        return;
    }
    for (auto _ : state) {
        for (const QString& key : keys) {
            // Returns a copy of the entry; QString shares its data implicitly, so no characters
            // are copied.
            Shown shown = table.value(key);
            benchmark::DoNotOptimize(shown);
        }
    }
    state.counters["assignments"] = static_cast<double>(all.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * all.size()));
    (void)ZORVAN::releaseUserDefinedChannelLists();
}
BENCHMARK(BM_TextsByPlainTableLookupQZ6)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
