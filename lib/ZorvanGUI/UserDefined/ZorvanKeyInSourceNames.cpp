// Key-in source texts and dynamics type names.

#include "ZorvanKeyInSourceNames.h"

#include <QStringList>

namespace ZORVAN {

namespace {

// Turns a key-in source value into display text in two steps: the kind and index of the owning
// channel pick a table, then the value's class, tap and byte pick an entry in it. sourceText runs
// both steps, sending tables 1 to 3 through the input functions and 4 to 8 through the output
// functions. The index functions answer -1 for a value they do not accept, and entry turns an
// index outside the table into an empty text. DynamicsTypeNames stands apart and maps type numbers
// to names and back.
constexpr int kZvKeyInTableCount = 7;
// The second input block holds input channels 33 to 40.
constexpr int kZvKeyInFirstBlock = 32;
constexpr int kZvKeyInDuckerAux8 = 40;

// A one-digit number keeps the column with a second space.
QString zvKeyInGap(int number)
{
    return number < 10 ? QStringLiteral("  ") : QStringLiteral(" ");
}

// Tables 1 to 7 at positions 0 to 6, built on first use.
const QStringList* zvKeyInTables()
{
    static const QStringList* tables = [] {
        // Static, so the array outlives the lambda and the returned pointer stays valid.
        static QStringList built[kZvKeyInTableCount];
        const QStringList self = {QStringLiteral("SELF PRE EQ"), QStringLiteral("SELF POST EQ")};
        built[0] = self;
        for (int n = 1; n <= 16; ++n) {
            // "CH5  POST EQ" and "CH12 POST EQ" come out equally long.
            built[0].append(QStringLiteral("CH%1%2POST EQ").arg(QString::number(n), zvKeyInGap(n)));
        }
        built[1] = self;
        for (int n = 17; n <= 32; ++n) {
            built[1].append(QStringLiteral("CH%1 POST EQ").arg(n));
        }
        for (int n = 1; n <= 40; ++n) {
            built[2].append(QStringLiteral("CH%1").arg(n));
        }
        // Must follow the forty channels directly: byte 40 is used unchanged as the index of this
        // entry.
        built[2].append(QStringLiteral("AUX8"));
        built[3] = self;
        for (int n = 1; n <= 8; ++n) {
            built[3].append(QStringLiteral("GROUP%1L POST EQ").arg(n));
            built[3].append(QStringLiteral("GROUP%1R POST EQ").arg(n));
        }
        built[4] = self;
        for (int n = 1; n <= 8; ++n) {
            built[4].append(QStringLiteral("AUX%1 POST EQ").arg(n));
        }
        built[5] = self;
        for (int n = 9; n <= 20; ++n) {
            built[5].append(QStringLiteral("AUX%1%2POST EQ").arg(QString::number(n), zvKeyInGap(n)));
        }
        // Table 5 must be complete before this copy. Its ten entries come first, so bytes 8, 9 and
        // 10 reach STEREO L, STEREO R and SUB at 10, 11 and 12.
        built[6] = built[4];
        built[6] << QStringLiteral("STEREO L") << QStringLiteral("STEREO R") << QStringLiteral("SUB");
        return built;
    }();
    return tables;
}

// Example for the three helpers: 0x01050003 splits into class 1, tap 5 and byte 3.
std::uint32_t zvKeyInClass(std::uint32_t value) { return value >> 24; }
std::uint32_t zvKeyInTap(std::uint32_t value) { return (value >> 16) & 0xFFu; }
std::uint32_t zvKeyInByte(std::uint32_t value) { return value & 0xFFu; }

// Class 0: 0 before the EQ, 1 after it; anything else -1.
int zvKeyInSelfIndex(std::uint32_t value)
{
    if (zvKeyInByte(value) != 0) {
        return -1;
    }
    return zvKeyInTap(value) == KeyInSourceNames::kTapPreEQ    ? 0
           : zvKeyInTap(value) == KeyInSourceNames::kTapPostEQ ? 1
                                                               : -1;
}

bool zvKeyInIsOtherPostEQ(std::uint32_t value)
{
    return zvKeyInClass(value) == KeyInSourceNames::kClassOther && zvKeyInTap(value) == KeyInSourceNames::kTapPostEQ;
}

}  // namespace

int KeyInSourceNames::sourceTable(const ZorvanChInfo& channel)
{
    const std::int32_t index = channel.getIndex();
    switch (channel.getKind()) {
    case ZorvanChInfo::kInput:
        // An input index outside 0 to 31 gets table 0, which sourceText answers with an empty
        // text.
        return index >= 0 && index < 16 ? 1 : index >= 16 && index < 32 ? 2 : 0;
    case ZorvanChInfo::kStIn: return 3;
    case ZorvanChInfo::kGroup: return 4;
    case ZorvanChInfo::kMix: return 5;
    case ZorvanChInfo::kStMix: return 6;
    case ZorvanChInfo::kMono:
    case ZorvanChInfo::kStereo: return 7;
    case ZorvanChInfo::kMonitor: return 8;
    default: return 0;
    }
}

int KeyInSourceNames::sourceCount(int table)
{
    return table >= 1 && table <= kZvKeyInTableCount ? static_cast<int>(zvKeyInTables()[table - 1].size()) : 0;
}

QString KeyInSourceNames::entry(int table, int index)
{
    if (table < 1 || table > kZvKeyInTableCount) {
        return QString();
    }
    const QStringList& list = zvKeyInTables()[table - 1];
    // A negative index turns into a huge unsigned number, so one comparison rejects both ends,
    // including the -1 of the index functions.
    return static_cast<unsigned>(index) < static_cast<unsigned>(list.size()) ? list.at(index) : QString();
}

int KeyInSourceNames::inputSourceIndex(int table, std::uint32_t value)
{
    if (table < 1 || table > 3) {
        return -1;
    }
    if (zvKeyInClass(value) == kClassSelf) {
        // The ducker's table has no entry for the channel itself.
        return table == 3 ? -1 : zvKeyInSelfIndex(value);
    }
    if (!zvKeyInIsOtherPostEQ(value)) {
        return -1;
    }
    const int byte = static_cast<int>(zvKeyInByte(value));
    if (table == 1) {
        // Bytes 16 and 17 pass the bound but land past the table's end.
        return byte < sourceCount(1) ? byte + 2 : -1;
    }
    if (table == 2) {
        return byte < 16 ? byte + 2 : -1;
    }
    if (byte > kZvKeyInDuckerAux8) {
        return -1;
    }
    // Only bytes 32 to 39 depend on the model. With a second-block count of 0, byte 32 (CH33)
    // gives -1, while byte 40 (AUX8) still passes.
    if (byte >= kZvKeyInFirstBlock && byte < kZvKeyInDuckerAux8 &&
        byte - kZvKeyInFirstBlock >= ZorvanChInfo::getInputChannel2Count()) {
        return -1;
    }
    return byte;
}

QString KeyInSourceNames::inputSourceName(int table, std::uint32_t value)
{
    return table >= 1 && table <= 3 ? entry(table, inputSourceIndex(table, value)) : QString();
}

int KeyInSourceNames::outputSourceIndex(int table, std::uint32_t value)
{
    if (table < 4 || table > 8) {
        return -1;
    }
    if (zvKeyInClass(value) == kClassSelf) {
        return zvKeyInSelfIndex(value);
    }
    // One bound serves all output tables. On a shorter table the index can lie past the end: byte
    // 8 on table 5 gives 10, and entry then returns an empty text.
    if (!zvKeyInIsOtherPostEQ(value) || zvKeyInByte(value) >= 16) {
        return -1;
    }
    const int byte = static_cast<int>(zvKeyInByte(value));
    return table == 8 ? byte : byte + 2;
}

QString KeyInSourceNames::outputSourceName(int table, std::uint32_t value)
{
    return table >= 4 && table <= 7 ? entry(table, outputSourceIndex(table, value)) : QString();
}

QString KeyInSourceNames::sourceText(const ZorvanChInfo& channel, std::uint32_t value)
{
    const int table = sourceTable(channel);
    if (table >= 1 && table <= 3) {
        return inputSourceName(table, value);
    }
    if (table >= 4 && table <= 8) {
        return outputSourceName(table, value);
    }
    return QString();
}

DynamicsTypeNames::DynamicsTypeNames()
{
    const char* const names[3] = {"COMP", "EXPANDER", "DE-ESSER"};
    // One loop fills both maps, which keeps them exact inverses of each other.
    for (int type = 0; type < 3; ++type) {
        m_types.insert(QString::fromLatin1(names[type]), type);
        m_names.insert(type, QString::fromLatin1(names[type]));
    }
}

QString DynamicsTypeNames::nameOf(int type) const { return m_names.value(type); }

// The explicit -1 matters: without it QMap would return 0 for an unknown name, which is the type
// of "COMP".
int DynamicsTypeNames::typeOf(const QString& name) const { return m_types.value(name, -1); }

}  // namespace ZORVAN
