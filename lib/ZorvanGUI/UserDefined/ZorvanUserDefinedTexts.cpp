// Stored assignment texts to table positions and display texts.

#include "ZorvanUserDefinedTexts.h"
#include "ZorvanUserDefinedDetail.h"

#include "ZorvanBookmark.h"

#include <QVariantMap>

#include <algorithm>

namespace ZORVAN {

namespace {

// The description of (function, parameter 1), or null.
const UserDefinedParamInfo* zvUdTextsInfo(const Util_userDefinedCore& kind, int function, int parameter1)
{
    // Callers pass the result straight to zvUdFindParameter2, which takes null as "no options" and
    // gives -1, so they need no check of their own.
    return kind.parameter2Info(function, parameter1);
}

// The position of value among the options of info; -1 when none. With
// text, the option's shown text.
int zvUdFindParameter2(const UserDefinedParamInfo* info, const QString& value, QString* text)
{
    // Two kinds of description are searched here. With storesKey set, value is compared with the
    // entries' keys and text receives the matching entry's name; otherwise value is compared with
    // the provider's strings, where the compared string is also the shown text. text is written on
    // a match and keeps its old content on each path that gives -1.
    if (info == nullptr) {
        return -1;
    }
    if (info->storesKey != 0) {
        if (info->entries == nullptr || info->count <= 0) {
            return -1;
        }
        // toLatin1 is lossy: a character it can't represent is replaced, typically by '?', so a
        // wrong value could equal a key that contains '?'. Converting back and comparing with
        // value catches this before the search.
        const QByteArray key = value.toLatin1();
        // A value with a character outside Latin-1 matches no key.
        if (QString::fromLatin1(key) != value) {
            return -1;
        }
        for (int i = 0; i < info->count; ++i) {
            if (key == info->entries[i].key) {
                if (text != nullptr) {
                    *text = QString::fromLatin1(info->entries[i].name);
                }
                return i;
            }
        }
        return -1;
    }
    if (info->provider == nullptr) {
        return -1;
    }
    const QStringList list = info->provider(0);
    // The shorter of the two lengths bounds the loop, because count and the list come from
    // different places. With a count of 8 and a list of 5, positions 0 to 4 are compared and at(i)
    // stays in range; a count of 0 or less compares nothing.
    const int end = std::min(info->count, static_cast<int>(list.size()));
    for (int i = 0; i < end; ++i) {
        if (list.at(i) == value) {
            if (text != nullptr) {
                *text = list.at(i);
            }
            return i;
        }
    }
    return -1;
}

// Resolves the keys from left to right, since each step needs the position found before it: the
// function position selects the parameter-1 table, and both positions select the parameter-2
// options. Each output is written as soon as its part is known, so a false return can leave
// functionText and parameter1Text new while parameter2Text is still the caller's.
bool zvUdTexts(const Util_userDefinedCore& kind, bool withBookmarks, const QString& functionKey,
               const QString& parameter1Key, const QString& parameter2Value, const QString& optionValue,
               QString& functionText, QString& parameter1Text, QString& parameter2Text)
{
    const int function = udFunctionIndex(kind, functionKey);
    if (function < 0) {
        return false;
    }
    functionText = udFunctionName(kind, function);
    const int parameter1 = udParameter1Index(kind, function, parameter1Key);
    if (parameter1 < 0) {
        return false;
    }
    parameter1Text = udParameter1Name(kind, function, parameter1);
    if (withBookmarks) {
        // The two bookmark tests look for different parameter-1 keys, so at most one holds, and
        // withSel tells bookmarkAssignmentTexts which one it was. This has to come before the
        // option search, because a bookmark's parameter-2 text is read from optionValue and not
        // from a table.
        const bool withSel = isBookmarkWithSelAssignment(functionKey, parameter1Key);
        if (withSel || isBookmarkAssignment(functionKey, parameter1Key)) {
            return bookmarkAssignmentTexts(withSel, parameter2Value, optionValue, parameter1Text, parameter2Text);
        }
    }
    // The option search compares exactly, so a source name stored by another model must be brought
    // to this model's spelling first. For other assignments the value comes back as it was.
    const QString value = normalizeMonitorSource(functionKey, parameter1Key, parameter2Value);
    QString text;
    if (zvUdFindParameter2(zvUdTextsInfo(kind, function, parameter1), value, &text) < 0) {
        return false;
    }
    parameter2Text = text;
    return true;
}

}  // namespace

// ---- generic forms ----

int udFunctionIndex(const Util_userDefinedCore& kind, const QString& key)
{
    const UserDefinedTableSet& t = kind.tables();
    // With duplicate keys the lowest position wins, since the loop returns at the first match.
    for (int i = 0; i < t.functionCount; ++i) {
        if (key == QLatin1String(t.functions[i].key)) {
            return i;
        }
    }
    return -1;
}

QString udFunctionName(const Util_userDefinedCore& kind, int function)
{
    // The range check must come before the table is indexed; a position of -1 from udFunctionIndex
    // therefore ends as an empty name.
    return kind.isValidFunction(function) ? QString::fromLatin1(kind.tables().functions[function].name) : QString();
}

int udParameter1Index(const Util_userDefinedCore& kind, int function, const QString& key)
{
    // function indexes the parameter1 array below, so it has to be checked first. This lets the -1
    // of a failed udFunctionIndex be passed on directly.
    if (!kind.isValidFunction(function)) {
        return -1;
    }
    const UserDefinedParamInfo* info = kind.tables().parameter1[function];
    if (info->entries == nullptr) {
        return -1;
    }
    for (int i = 0; i < info->count; ++i) {
        if (key == QLatin1String(info->entries[i].key)) {
            return i;
        }
    }
    return -1;
}

QString udParameter1Name(const Util_userDefinedCore& kind, int function, int parameter1)
{
    if (!kind.isValidParameter1(function, parameter1)) {
        return QString();
    }
    const UserDefinedParamInfo* info = kind.tables().parameter1[function];
    // A position can pass the check above while the description has no entries; the name is then
    // empty.
    return info->entries != nullptr ? QString::fromLatin1(info->entries[parameter1].name) : QString();
}

int udParameter2Index(const Util_userDefinedCore& kind, int function, int parameter1, const QString& value)
{
    // Compares value as given: unlike zvUdTexts, this lookup does not pass it through
    // normalizeMonitorSource.
    return zvUdFindParameter2(zvUdTextsInfo(kind, function, parameter1), value, nullptr);
}

QString udParameter2Text(const Util_userDefinedCore& kind, int function, int parameter1, const QString& value)
{
    QString text;
    (void)zvUdFindParameter2(zvUdTextsInfo(kind, function, parameter1), value, &text);
    // Still empty when nothing matched, so an option with an empty text looks the same as no match
    // here; udParameter2Index tells them apart.
    return text;
}

bool udAssignmentTexts(const Util_userDefinedCore& kind, const QString& functionKey, const QString& parameter1Key,
                       const QString& parameter2Value, const QString& optionValue, QString& functionText,
                       QString& parameter1Text, QString& parameter2Text)
{
    // The knobs have no Page Change: their lookups never reach the bookmarks.
    return zvUdTexts(kind, true, functionKey, parameter1Key, parameter2Value, optionValue, functionText,
                     parameter1Text, parameter2Text);
}

// ---- per kind ----

#define ZV_UD_KIND_SET(prefix, object)                                                                            \
    int prefix##FunctionIndex(const QString& key) { return udFunctionIndex(object, key); }                        \
    QString prefix##FunctionName(int function) { return udFunctionName(object, function); }                       \
    int prefix##Parameter1Index(int function, const QString& key)                                                 \
    {                                                                                                             \
        return udParameter1Index(object, function, key);                                                          \
    }                                                                                                             \
    QString prefix##Parameter1Name(int function, int parameter1)                                                  \
    {                                                                                                             \
        return udParameter1Name(object, function, parameter1);                                                    \
    }                                                                                                             \
    int prefix##Parameter2Index(int function, int parameter1, const QString& value)                               \
    {                                                                                                             \
        return udParameter2Index(object, function, parameter1, value);                                            \
    }                                                                                                             \
    QString prefix##Parameter2Text(int function, int parameter1, const QString& value)                            \
    {                                                                                                             \
        return udParameter2Text(object, function, parameter1, value);                                             \
    }                                                                                                             \
    bool prefix##AssignmentTexts(const QString& functionKey, const QString& parameter1Key,                        \
                                 const QString& parameter2Value, const QString& optionValue,                      \
                                 QString& functionText, QString& parameter1Text, QString& parameter2Text)         \
    {                                                                                                             \
        return udAssignmentTexts(object, functionKey, parameter1Key, parameter2Value, optionValue, functionText,  \
                                 parameter1Text, parameter2Text);                                                 \
    }

// Each line defines the seven functions of one kind by pasting the prefix, for example footSwitch
// and FunctionIndex into footSwitchFunctionIndex. The second argument is pasted as an expression,
// so instance() is called anew in each function call and not during static initialisation. A new
// kind also needs its declarations in the header.
ZV_UD_KIND_SET(footSwitch, Util_userDefinedFootSwitch::instance())
ZV_UD_KIND_SET(key, Util_userDefinedKey::instance())
ZV_UD_KIND_SET(knob, Util_userDefinedKnob::instance())

#undef ZV_UD_KIND_SET

// ---- special assignments ----

bool isBookmarkAssignment(const QString& functionKey, const QString& parameter1Key)
{
    return functionKey == QLatin1String("PAGE CHANGE") && parameter1Key == QLatin1String("BOOKMARK");
}

bool isBookmarkWithSelAssignment(const QString& functionKey, const QString& parameter1Key)
{
    return functionKey == QLatin1String("PAGE CHANGE") && parameter1Key == QLatin1String("BOOKMARK SEL");
}

bool isMonitorSourceSelectAssignment(const QString& functionKey, const QString& parameter1Key)
{
    return functionKey == QLatin1String("MONITOR") && parameter1Key == QLatin1String("SOURCE SELECT");
}

QString normalizeMonitorSource(const QString& functionKey, const QString& parameter1Key, const QString& value)
{
    // The rewriting is limited to this one assignment, so an "ST IN" stored under another function
    // keeps its spelling.
    if (!isMonitorSourceSelectAssignment(functionKey, parameter1Key)) {
        return value;
    }
    if (UserDefinedDetail::isRackModel()) {
        return value == QLatin1String("ST IN 1") ? QStringLiteral("ST IN") : value;
    }
    // Applying the function twice changes nothing more: "ST IN" becomes "ST IN 1", which no longer
    // equals "ST IN".
    return value == QLatin1String("ST IN") ? QStringLiteral("ST IN 1") : value;
}

bool udParseChannelCode(const QString& text, std::uint32_t* code)
{
    // Ten digits are enough for 4294967295. The limit counts characters, not value, so leading
    // zeros use it up: "0000000012" gives 12, but one more zero in front is refused.
    if (text.isEmpty() || text.size() > 10) {
        return false;
    }
    // Wider than the result on purpose: ten digits reach at most 9999999999, which fits in 64
    // bits, so the sum can't wrap before the range check below. "4294967296" passes the length
    // test and is refused there.
    std::uint64_t number = 0;
    for (const QChar c : text) {
        // Compares with the ASCII digits directly, so digits of other scripts are refused too, and
        // the subtraction below stays within 0 to 9.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
        number = number * 10 + static_cast<std::uint64_t>(c.unicode() - u'0');
    }
    if (number > 0xFFFFFFFFull) {
        return false;
    }
    // A null code turns the call into a pure format check. On failure *code is left alone.
    if (code != nullptr) {
        *code = static_cast<std::uint32_t>(number);
    }
    return true;
}

bool bookmarkAssignmentTexts(bool withSel, const QString& parameter2Value, const QString& optionValue,
                             QString& parameter1Text, QString& parameter2Text)
{
    if (withSel) {
        // The dash stands until a code has parsed and names a valid channel of an accepted kind;
        // failing one of these tests is no error and gives "Bookmark w/-".
        QString channelText = QStringLiteral("-");
        std::uint32_t code = 0;
        if (udParseChannelCode(parameter2Value, &code)) {
            const ZorvanChInfo channel(code);
            // Kinds below the input channels (none, unknown, roll-out) name no
            // channel either.
            if (channel.isValid() && channel.getKind() >= ZorvanChInfo::kInput) {
                channelText = QString::fromLatin1(channel.getText(ZorvanChInfo::kStyleNumber).c_str());
            }
        }
        // Replaces the table name that zvUdTexts has already put in parameter1Text. Without
        // withSel that name stays.
        parameter1Text = QStringLiteral("Bookmark w/%1").arg(channelText);
    }
    QString title;
    QString viewName;
    QVariantMap arguments;
    // parseBookmark must run before title is read, which the conditional operator guarantees. On
    // failure an empty string is used whatever title holds by then; viewName and arguments are
    // needed for the call but not used afterwards.
    parameter2Text = hlib_failed(parseBookmark(title, viewName, arguments, optionValue)) ? QString() : title;
    return true;
}

}  // namespace ZORVAN
