#pragma once

#include "ZorvanChInfo.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

// The vocabulary of the user-assignable controls: user-defined keys,
// user-defined knobs and the foot switch. Each control is given a function
// and up to two parameters; the memory keeps the choice as the texts
// Function, Parameter1 and Parameter2 of the control's node
// ("/ConsoleSetup/UserDefinedKeys:0/Bank:b/Key:k", ".../UserDefinedKnobs:0/
// Bank:b/Knob:k", ".../FootSwitch:0/Bank:b/Port:p"). The three table
// objects list the functions and options, validate index triples and turn a
// triple into the texts that are stored; the key manager of ZorvanMMS acts on
// the same texts.
//
// Threads: the Qt main thread only. The lists that providers and
// functionNames return are shared static lists without a lock: a returned
// reference stays valid only until the next call that fills the same list,
// so callers copy a list before asking for another one.
namespace ZORVAN {

// One option or function: the stored key and the shown name, both
// zero-terminated.
struct UserDefinedNameEntry {
    char key[17];
    char name[21];
};

// Fills one shared static list and returns it.
using UserDefinedListProvider = const QStringList& (*)(int);

// The options of parameter 1 of one function, or of parameter 2 of one
// function and parameter-1 option.
struct UserDefinedParamInfo {
    UserDefinedListProvider provider;
    // Options 0..count-1 (for a listed description no more than the
    // provider's list holds; see isValidParameter2).
    int count;
    // Keys and names of the options; null while a channel list is not built.
    const UserDefinedNameEntry* entries;
    // Parameter 2 only: 1 = option i stores entries[i].key and shows
    // entries[i].name (channel lists); 0 = option i stores and shows element
    // i of the provider's list.
    std::uint8_t storesKey;
};

// The tables of one control kind.
struct UserDefinedTableSet {
    const UserDefinedNameEntry* functions;
    int functionCount;
    // One per function.
    UserDefinedParamInfo* const* parameter1;
    // Per function, one description per parameter-1 option.
    UserDefinedParamInfo* const* parameter2;
    // The kind's shared function-name list.
    QStringList& (*functionNameList)();
};

class Util_userDefinedCore {
public:
    virtual ~Util_userDefinedCore() = default;

    // The kind's function names in table order (a shared static list).
    virtual const QStringList& functionNames() const;
    // Null for an invalid function; called with the function index, the
    // provider lists the names of its parameter-1 options.
    virtual UserDefinedListProvider parameter1Provider(int function) const;
    // Null for an invalid (function, parameter 1).
    virtual UserDefinedListProvider parameter2Provider(int function, int parameter1) const;
    // 0 <= function < the kind's function count (18, 16 or 7).
    virtual bool isValidFunction(int function) const;
    virtual bool isValidParameter1(int function, int parameter1) const;
    // 0 <= parameter 2 < the description's count, and for a listed
    // description below the length of its list too: an option without a
    // text is never valid.
    virtual bool isValidParameter2(int function, int parameter1, int parameter2) const;
    // The texts to store; empty for invalid indices.
    virtual QString functionKey(int function) const;
    virtual QString parameter1Key(int function, int parameter1) const;
    virtual QString parameter2Key(int function, int parameter1, int parameter2) const;
    // Page Change / "BOOKMARK SEL" (exact case): Parameter2 holds a channel
    // code rather than an option text. Always false on the knobs.
    virtual bool isBookmarkWithSel(const QString& functionKey, const QString& parameter1Key) const = 0;

    // The kind's tables, for the assignment texts and the tests.
    [[nodiscard]] virtual const UserDefinedTableSet& tables() const = 0;
    // The description of parameter 2 of (function, parameter 1); null when
    // the pair is invalid.
    [[nodiscard]] const UserDefinedParamInfo* parameter2Info(int function, int parameter1) const;
    [[nodiscard]] int parameter1Count(int function) const;
};

class Util_userDefinedFootSwitch : public Util_userDefinedCore {
public:
    static constexpr int kFunctionCount = 18;
    static const Util_userDefinedFootSwitch& instance();
    bool isBookmarkWithSel(const QString& functionKey, const QString& parameter1Key) const override;
    [[nodiscard]] const UserDefinedTableSet& tables() const override;
};

class Util_userDefinedKey : public Util_userDefinedCore {
public:
    static constexpr int kFunctionCount = 16;
    static const Util_userDefinedKey& instance();
    bool isBookmarkWithSel(const QString& functionKey, const QString& parameter1Key) const override;
    [[nodiscard]] const UserDefinedTableSet& tables() const override;
};

class Util_userDefinedKnob : public Util_userDefinedCore {
public:
    static constexpr int kFunctionCount = 7;
    static const Util_userDefinedKnob& instance();
    bool isBookmarkWithSel(const QString& functionKey, const QString& parameter1Key) const override;
    [[nodiscard]] const UserDefinedTableSet& tables() const override;
};

// ---- channel option lists ----
//
// The channel lists of the current model that some parameter-2 options use
// (automixer channels, channel pairs, channel select, oscillator channels,
// send levels). Built when the setting screen for user-defined controls is
// made and released when it goes; until built (and after release) their
// options are empty.

// Builds the automixer, channel select, channel pair and oscillator lists
// and hangs them into the tables; sets the Monitor/Source Select count (5 on
// the QZ-RACK, else 6). OR of the builds: 0 or 0x80000000 (a list whose
// array could not be had offers no options).
std::uint32_t buildUserDefinedChannelLists();
// Knob Brightness parameter-1 count (2 on the QZ-RACK, else 4) and the send-
// level list. 0 or 0x80000000.
std::uint32_t buildUserDefinedKnobLists();
// Frees the five lists and clears every description that referred to them;
// the monitor-source and knob-brightness counts go back to those of the
// tables (as on every model but the QZ-RACK).
std::uint32_t releaseUserDefinedChannelLists();

// One list builder: replaces *entries/*count with a new list of the current
// model. 0, or 0x80000000 with *entries null and *count 0 when the array
// could not be had or an argument is null.
std::uint32_t buildAutomixerChannelList(UserDefinedNameEntry** entries, int* count);
std::uint32_t buildChannelPairList(UserDefinedNameEntry** entries, int* count);
std::uint32_t buildChannelSelectList(UserDefinedNameEntry** entries, int* count);
std::uint32_t buildOscillatorChannelList(UserDefinedNameEntry** entries, int* count);
std::uint32_t buildSendLevelList(UserDefinedNameEntry** entries, int* count);
// Frees a list made by a builder; *entries null, *count 0.
void freeUserDefinedList(UserDefinedNameEntry** entries, int* count);

// Channel names of the lists: "CH 1", "CH 33" (second input block), "ST IN
// 1L", "AUX 9" (first stereo mix after eight mixes), "STEREO R", "SUB".
QString udChannelName(ZorvanChInfo channel);
// Pair names: "ST IN 2", "AUX 9/10", "STEREO"; single channels as above.
QString udChannelPairName(ZorvanChInfo channel);

// Where the builders get their arrays: a zero-filled array of n entries or
// null. The default uses non-throwing new[]; the fault-injection tests put
// in one that fails. Arrays are freed with delete[]. Null restores the
// default.
using UserDefinedEntryAllocator = UserDefinedNameEntry* (*)(std::size_t count);
void setUserDefinedEntryAllocator(UserDefinedEntryAllocator allocator);

}  // namespace ZORVAN
