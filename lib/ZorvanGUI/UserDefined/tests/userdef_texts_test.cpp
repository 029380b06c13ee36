// Stored assignment texts read back into table positions and shown texts,
// with bookmarks, monitor sources across models and damaged stored texts;
// and the key-in source and dynamics type names.

#include "UserDefined/ZorvanKeyInSourceNames.h"
#include "UserDefined/ZorvanUserDefinedTexts.h"

#include "ZorvanBookmark.h"
#include "ZorvanProductInfo.h"

#include <gtest/gtest.h>

namespace udtest_texts {

using ZORVAN::ZorvanChInfo;
using ZORVAN::ZorvanProductInfo;

// Selects which of the three text functions textsOf calls.
enum class Kind { Foot, Key, Knob };

// Result of one lookup. The "untouched" start values reveal which outputs a call wrote, so a test
// can tell an output set to empty from one left alone.
struct Texts {
    bool ok = false;
    QString function = QStringLiteral("untouched");
    QString parameter1 = QStringLiteral("untouched");
    QString parameter2 = QStringLiteral("untouched");
};

// Runs the lookup of the chosen kind on a fresh Texts, so nothing carries over from an earlier
// call. The option argument carries the bookmark text of a page change; the other tests leave it
// empty.
Texts textsOf(Kind kind, const QString& f, const QString& p1, const QString& p2, const QString& option = QString())
{
    Texts t;
    switch (kind) {
    case Kind::Foot:
        t.ok = ZORVAN::footSwitchAssignmentTexts(f, p1, p2, option, t.function, t.parameter1, t.parameter2);
        break;
    case Kind::Key:
        t.ok = ZORVAN::keyAssignmentTexts(f, p1, p2, option, t.function, t.parameter1, t.parameter2);
        break;
    case Kind::Knob:
        t.ok = ZORVAN::knobAssignmentTexts(f, p1, p2, option, t.function, t.parameter1, t.parameter2);
        break;
    }
    return t;
}

// Channels are stored as the decimal text of their encoded value, not by name, so expected inputs
// are built with the same encoding.
QString code(std::int32_t kind, std::int32_t index) { return QString::number(ZorvanChInfo(kind, index).encode()); }

class UserDefinedTextsTest : public ::testing::Test {
protected:
    // The model is set before the lists are built, because their contents depend on it. The knob
    // lists have a build call of their own, so both are needed before a channel text can be looked
    // up for every kind.
    void SetUp() override
    {
        setModel(ZorvanProductInfo::kModelQZ6);
        ASSERT_EQ(ZORVAN::buildUserDefinedChannelLists(), 0u);
        ASSERT_EQ(ZORVAN::buildUserDefinedKnobLists(), 0u);
    }
    void TearDown() override
    {
        (void)ZORVAN::releaseUserDefinedChannelLists();
        // The product info is a shared singleton. Some tests switch the model, and without this
        // reset the switched model would remain set after them.
        setModel(ZorvanProductInfo::kModelQZ6);
    }
    // The assertion macro needs a void function, and on failure it returns from this helper only,
    // not from the test that called it.
    static void setModel(std::uint32_t model) { ASSERT_EQ(ZorvanProductInfo::getInstance().setModel(model), 0u); }
};

TEST_F(UserDefinedTextsTest, StoredTextsGiveTheShownTexts)
{
    // One stored assignment with its expected result. For a refused one, the "untouched" fields
    // show how far reading got: function, parameter 1 and parameter 2 are resolved in that order,
    // and whatever was resolved before the failure is still written.
    struct Row {
        Kind kind;
        const char* f;
        const char* p1;
        QString p2;
        bool ok;
        const char* functionText;
        const char* parameter1Text;
        QString parameter2Text;
    };
    // Channel pairs are stored by the index of the left channel, so even indices are used: kStIn
    // index 2 is the second pair, "ST IN 2", and kStMix index 2 is "AUX 11/12", one pair after AUX
    // 9/10. kStIn index 1 is a right channel and is refused, although function and parameter 1
    // have already been written by then.
    const Row rows[] = {
        {Kind::Key, "SCENE", "D RECALL STORE", "A05", true, "Scene", "Direct Recall/Store", "A05"},
        {Kind::Foot, "SCENE", "D RECALL STORE", "B99", true, "Scene", "Direct Recall/Store", "B99"},
        {Kind::Key, "", "", "", true, "No Assign", "", ""},
        {Kind::Knob, "", "", "", true, "No Assign", "", ""},
        {Kind::Foot, "TAP TEMPO", "", "", true, "Tap Tempo", "", ""},
        {Kind::Key, "HELP", "", "", true, "Help", "", ""},
        {Kind::Key, "CH SELECT", "SPECIFIC CH", code(ZorvanChInfo::kInput, 0), true, "CH Select", "Specific CH",
         "CH 1"},
        {Kind::Foot, "CH ON", "SPECIFIC CH", code(ZorvanChInfo::kStMix, 2), true, "CH ON", "Specific CH",
         "AUX 11/12"},
        {Kind::Knob, "CH LEVEL", "SPECIFIC CH", code(ZorvanChInfo::kStIn, 2), true, "CH Level", "Specific CH",
         "ST IN 2"},
        {Kind::Knob, "SELECTED CH", "SEND LEVEL", code(ZorvanChInfo::kFxRtn, 2), true, "Selected CH", "Send Level",
         "FX 2"},
        {Kind::Key, "EFFECT", "BYPASS", "INS FX 6", true, "Effect", "Bypass", "INS FX 6"},
        {Kind::Key, "MUTE MASTER", "GROUP 4", "", true, "Mute Master", "MUTE GROUP 4", ""},
        // Keys do not offer the first two mute masters.
        {Kind::Key, "MUTE MASTER", "INPUT", "", false, "Mute Master", "untouched", "untouched"},
        {Kind::Foot, "MUTE MASTER", "INPUT", "", true, "Mute Master", "MUTE 1 (INPUT)", ""},
        // Exact case only.
        {Kind::Key, "Scene", "D RECALL STORE", "A05", false, "untouched", "untouched", "untouched"},
        {Kind::Key, "SCENE", "d recall store", "A05", false, "Scene", "untouched", "untouched"},
        {Kind::Key, "SCENE", "D RECALL STORE", "a05", false, "Scene", "Direct Recall/Store", "untouched"},
        // A pair list stores the left channel's code only.
        {Kind::Key, "CUE", "SPECIFIC CH", code(ZorvanChInfo::kStIn, 1), false, "CUE", "Specific CH", "untouched"},
        // The knobs have no Page Change; keys have no Tap Tempo.
        {Kind::Knob, "PAGE CHANGE", "BOOKMARK", "", false, "untouched", "untouched", "untouched"},
        {Kind::Key, "TAP TEMPO", "", "", false, "untouched", "untouched", "untouched"},
    };
    for (const Row& r : rows) {
        // All rows share the checks below, so the stored texts are put into the trace to identify
        // the failing one.
        SCOPED_TRACE(std::string(r.f) + " / " + r.p1 + " / " + r.p2.toStdString());
        const Texts t = textsOf(r.kind, QLatin1String(r.f), QLatin1String(r.p1), r.p2);
        EXPECT_EQ(t.ok, r.ok);
        EXPECT_EQ(t.function, QLatin1String(r.functionText));
        EXPECT_EQ(t.parameter1, QLatin1String(r.parameter1Text));
        EXPECT_EQ(t.parameter2, r.parameter2Text);
    }
}

TEST_F(UserDefinedTextsTest, LookupsByIndex)
{
    // An empty text is a real choice, "No Assign" at 0, and must not be confused with -1 for an
    // unknown text. CUE shows the three numberings: 5 on the keys, 6 on the foot switch, absent on
    // the knobs.
    EXPECT_EQ(ZORVAN::keyFunctionIndex(QString()), 0);
    EXPECT_EQ(ZORVAN::keyFunctionIndex(QStringLiteral("CUE")), 5);
    EXPECT_EQ(ZORVAN::footSwitchFunctionIndex(QStringLiteral("CUE")), 6);
    EXPECT_EQ(ZORVAN::knobFunctionIndex(QStringLiteral("CUE")), -1);
    EXPECT_EQ(ZORVAN::footSwitchFunctionName(17), QStringLiteral("Tap Tempo"));
    EXPECT_TRUE(ZORVAN::keyFunctionName(16).isEmpty());
    EXPECT_TRUE(ZORVAN::knobFunctionName(-1).isEmpty());
    // SCENE is function 15 on the keys and 16 on the foot switch. On the keys 15 is the last
    // function, so 16 finds nothing. Its seven options run from 0 to 6, which makes 7 the first
    // without a name.
    EXPECT_EQ(ZORVAN::keyParameter1Index(15, QStringLiteral("D RECALL STORE")), 6);
    EXPECT_EQ(ZORVAN::keyParameter1Index(16, QStringLiteral("D RECALL STORE")), -1);
    EXPECT_EQ(ZORVAN::keyParameter1Name(15, 6), QStringLiteral("Direct Recall/Store"));
    EXPECT_TRUE(ZORVAN::keyParameter1Name(15, 7).isEmpty());
    EXPECT_EQ(ZORVAN::keyParameter2Index(15, 6, QStringLiteral("B00")), 100);
    EXPECT_EQ(ZORVAN::footSwitchParameter2Text(16, 6, QStringLiteral("B00")), QStringLiteral("B00"));
    // Function 5 of the knobs is Selected CH. Its option 10 takes a channel, so the stored code is
    // looked up in a channel list, and the text shown is the list's name for it.
    EXPECT_EQ(ZORVAN::knobParameter2Index(5, 10, code(ZorvanChInfo::kMono, 0)), 16);
    EXPECT_EQ(ZORVAN::knobParameter2Text(5, 10, code(ZorvanChInfo::kMono, 0)), QStringLiteral("SUB"));
    // Option 9 has no parameter 2, so the empty text matches position 0. Option 13 is past the
    // last one, 12, and gives -1 for the same empty text.
    EXPECT_EQ(ZORVAN::knobParameter2Index(5, 9, QString()), 0);
    EXPECT_EQ(ZORVAN::knobParameter2Index(5, 13, QString()), -1);
}

TEST_F(UserDefinedTextsTest, DamagedStoredTextsGiveFalseOrEmptyTexts)
{
    // These fail at different stages. Some are no plain decimal number, such as "12ab", " 1" and
    // "+16", and 99999999999 exceeds 32 bits. Others, like 4294967295, parse correctly but match
    // no channel on offer. "CH 1" is a shown name where a code is expected.
    const QString values[] = {QStringLiteral("-1"),
                              QStringLiteral("4294967295"),
                              QStringLiteral("99999999999"),
                              QStringLiteral("12ab"),
                              QStringLiteral(" 1"),
                              QStringLiteral("+16"),
                              QString::number(0x40000000u),
                              QString::number(0x7fffffffu),
                              QString::number(0xFC000000u),
                              QString(QChar(0x263A)),
                              QStringLiteral("CH 1")};
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        for (const char* function : {"CH SELECT", "CH ON", "CUE", "AUTOMIXER", "OSCILLATOR"}) {
            const Texts t = textsOf(Kind::Key, QLatin1String(function), QStringLiteral("SPECIFIC CH"), v);
            EXPECT_FALSE(t.ok) << function;
            // A refused parameter 2 is left as it was and not cleared, so callers must look at the
            // result before using the text.
            EXPECT_EQ(t.parameter2, QStringLiteral("untouched"));
        }
        EXPECT_FALSE(textsOf(Kind::Knob, QStringLiteral("SELECTED CH"), QStringLiteral("SEND LEVEL"), v).ok);
        // Scenes are matched against their list of texts and not parsed as channel codes, so
        // numeric input is refused here too.
        EXPECT_FALSE(textsOf(Kind::Foot, QStringLiteral("SCENE"), QStringLiteral("D RECALL STORE"), v).ok);
        // A bookmark with channel names no channel for them.
        const Texts b = textsOf(Kind::Key, QStringLiteral("PAGE CHANGE"), QStringLiteral("BOOKMARK SEL"), v);
        // Unlike the channel functions above, a page change stays valid when its channel cannot be
        // read: the dash takes the place of the channel. Parameter 2 is the bookmark's title and
        // is empty because no bookmark was passed.
        EXPECT_TRUE(b.ok);
        EXPECT_EQ(b.parameter1, QStringLiteral("Bookmark w/-"));
        EXPECT_TRUE(b.parameter2.isEmpty());
    }
    // A nonzero start value makes it visible that a failed parse does not write its output.
    std::uint32_t parsed = 7;
    // The whole text has to be decimal digits: signs, leading or trailing spaces and a hex prefix
    // are all refused. 4294967296 is 2 to the power of 32, one more than fits.
    for (const char* text : {"-1", "99999999999", "12ab", " 1", "+16", "1 ", "0x10", "4294967296"}) {
        EXPECT_FALSE(ZORVAN::udParseChannelCode(QLatin1String(text), &parsed)) << text;
    }
    EXPECT_EQ(parsed, 7u);
    // The largest 32-bit value parses. Passing here says only that the text is a number; the same
    // text is refused above as a stored channel.
    EXPECT_TRUE(ZORVAN::udParseChannelCode(QStringLiteral("4294967295"), &parsed));
    EXPECT_EQ(parsed, 0xFFFFFFFFu);
    EXPECT_FALSE(ZORVAN::udParseChannelCode(QStringLiteral("4294967296"), &parsed));
    // An empty text is refused and is not read as code 0.
    EXPECT_FALSE(ZORVAN::udParseChannelCode(QString(), &parsed));
}

TEST_F(UserDefinedTextsTest, PageChangeBookmarks)
{
    QString bookmark;
    // The bookmark is built by the library so that the test does not depend on its text format.
    // The title given here is what the lookup must return as parameter 2.
    ASSERT_EQ(ZORVAN::makeBookmark(bookmark, QStringLiteral("Scene List"), QStringLiteral("View_ServiceScene"),
                                   QVariantMap{{QStringLiteral("_Reason"), 3}}),
              0u);
    // Indices count from 0, so index 4 is channel 5.
    const QString ch5 = code(ZorvanChInfo::kInput, 4);
    Texts t = textsOf(Kind::Key, QStringLiteral("PAGE CHANGE"), QStringLiteral("BOOKMARK SEL"), ch5, bookmark);
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.function, QStringLiteral("Page Change"));
    // The expected text is put together from the channel's own number style, so this checks where
    // the channel goes and not how it is written.
    EXPECT_EQ(t.parameter1, QStringLiteral("Bookmark w/") +
                                QString::fromLatin1(ZorvanChInfo(ZorvanChInfo::kInput, 4)
                                                        .getText(ZorvanChInfo::kStyleNumber)
                                                        .c_str()));
    EXPECT_EQ(t.parameter2, QStringLiteral("Scene List"));

    t = textsOf(Kind::Foot, QStringLiteral("PAGE CHANGE"), QStringLiteral("BOOKMARK SEL"), QString(), bookmark);
    // A missing channel is treated like an unreadable one: the result is true and a dash is shown.
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.parameter1, QStringLiteral("Bookmark w/-"));

    t = textsOf(Kind::Key, QStringLiteral("PAGE CHANGE"), QStringLiteral("BOOKMARK"), QString(),
                QStringLiteral("no colon here"));
    // A bookmark text that cannot be taken apart does not make the assignment invalid. Only the
    // title stays empty.
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.function, QStringLiteral("Page Change"));
    EXPECT_EQ(t.parameter1, QStringLiteral("Bookmark"));
    EXPECT_TRUE(t.parameter2.isEmpty());

    // Close Popup is no bookmark: its parameter 2 is the empty option.
    t = textsOf(Kind::Key, QStringLiteral("PAGE CHANGE"), QStringLiteral("CLOSE POPUP"), QString(), bookmark);
    EXPECT_TRUE(t.ok);
    EXPECT_TRUE(t.parameter2.isEmpty());
    // True for the plain bookmark only. The variant with "SEL" is recognised by isBookmarkWithSel,
    // so code that handles both has to ask both.
    EXPECT_TRUE(ZORVAN::isBookmarkAssignment(QStringLiteral("PAGE CHANGE"), QStringLiteral("BOOKMARK")));
    EXPECT_FALSE(ZORVAN::isBookmarkAssignment(QStringLiteral("PAGE CHANGE"), QStringLiteral("BOOKMARK SEL")));
}

TEST_F(UserDefinedTextsTest, MonitorSourcesReadAcrossModels)
{
    const QString monitor = QStringLiteral("MONITOR");
    const QString source = QStringLiteral("SOURCE SELECT");
    // Models differ in how many stereo inputs they list. A plain "ST IN", as the rack model names
    // it, is read here as the first of the two, and "ST IN 2" stays as it is.
    EXPECT_EQ(textsOf(Kind::Key, monitor, source, QStringLiteral("ST IN")).parameter2, QStringLiteral("ST IN 1"));
    EXPECT_EQ(textsOf(Kind::Key, monitor, source, QStringLiteral("ST IN 2")).parameter2, QStringLiteral("ST IN 2"));
    // The translation applies to the source selection alone. With a different parameter 1 the text
    // comes back unchanged.
    EXPECT_EQ(ZORVAN::normalizeMonitorSource(QStringLiteral("MONITOR"), QStringLiteral("OUTPUT"),
                                             QStringLiteral("ST IN")),
              QStringLiteral("ST IN"));

    setModel(ZorvanProductInfo::kModelQZRack);
    // The lists are built again after the switch so that they belong to the rack model.
    ASSERT_EQ(ZORVAN::buildUserDefinedChannelLists(), 0u);
    // The opposite direction: the numbered first input is read as the rack's single "ST IN".
    Texts t = textsOf(Kind::Foot, monitor, source, QStringLiteral("ST IN 1"));
    EXPECT_TRUE(t.ok);
    EXPECT_EQ(t.function, QStringLiteral("Monitor"));
    EXPECT_EQ(t.parameter1, QStringLiteral("Source Select"));
    EXPECT_EQ(t.parameter2, QStringLiteral("ST IN"));
    // The second stereo input has no counterpart on the rack, so the lookup fails at parameter 2,
    // after parameter 1 has been written.
    t = textsOf(Kind::Key, monitor, source, QStringLiteral("ST IN 2"));
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(t.parameter1, QStringLiteral("Source Select"));
    EXPECT_EQ(t.parameter2, QStringLiteral("untouched"));
    // With one stereo input fewer, "Playback" moves up to position 4; in a list with ST IN 1 and
    // ST IN 2 it is at 5. Positions therefore change with the model, while the stored text does
    // not.
    EXPECT_EQ(ZORVAN::keyParameter2Index(10, 1, QStringLiteral("Playback")), 4);
}

// ---- key-in sources ----

std::uint32_t value(std::uint32_t sourceClass, std::uint32_t tap, std::uint32_t byte)
{
    // As the rows below show, class 0 refers to the channel itself ("SELF") and class 1 to another
    // channel, tap 4 reads as PRE EQ and tap 5 as POST EQ, and the byte selects the source.
    return ZORVAN::KeyInSourceNames::makeValue(sourceClass, tap, byte);
}

TEST_F(UserDefinedTextsTest, KeyInSourceTexts)
{
    struct Row {
        std::int32_t kind, index;
        std::uint32_t value;
        const char* text;
    };
    // For inputs the byte counts within the channel's own block of 16: index 31 with byte 15 gives
    // 16 + 15 + 1, CH32, and byte 16 is outside the block. Groups use two bytes each, left then
    // right, so byte 3 is GROUP2R. For kStMix the count starts at AUX9, and byte 11 is AUX20.
    // Short names are padded, hence the two spaces in "CH3  POST EQ". A combination that names
    // nothing gives an empty text.
    const Row rows[] = {
        {ZorvanChInfo::kGroup, 0, value(0, 5, 0), "SELF POST EQ"},
        {ZorvanChInfo::kGroup, 0, value(0, 4, 0), "SELF PRE EQ"},
        {ZorvanChInfo::kGroup, 0, value(1, 5, 3), "GROUP2R POST EQ"},
        {ZorvanChInfo::kGroup, 0, value(0, 5, 1), ""},
        {ZorvanChInfo::kMix, 0, value(1, 5, 7), "AUX8 POST EQ"},
        {ZorvanChInfo::kMix, 0, value(1, 5, 8), ""},
        {ZorvanChInfo::kStMix, 0, value(1, 5, 0), "AUX9  POST EQ"},
        {ZorvanChInfo::kStMix, 0, value(1, 5, 11), "AUX20 POST EQ"},
        {ZorvanChInfo::kStereo, 0, value(1, 5, 10), "SUB"},
        {ZorvanChInfo::kMono, 0, value(1, 5, 8), "STEREO L"},
        {ZorvanChInfo::kInput, 0, value(1, 4, 2), ""},
        {ZorvanChInfo::kInput, 0, value(1, 5, 2), "CH3  POST EQ"},
        {ZorvanChInfo::kInput, 15, value(1, 5, 15), "CH16 POST EQ"},
        {ZorvanChInfo::kInput, 0, value(1, 5, 16), ""},
        {ZorvanChInfo::kInput, 16, value(0, 4, 0), "SELF PRE EQ"},
        {ZorvanChInfo::kInput, 16, value(1, 5, 0), "CH17 POST EQ"},
        {ZorvanChInfo::kInput, 31, value(1, 5, 15), "CH32 POST EQ"},
        {ZorvanChInfo::kInput, 31, value(1, 5, 16), ""},
        {ZorvanChInfo::kInput2, 0, value(0, 5, 0), ""},
        {ZorvanChInfo::kMonitor, 0, value(0, 5, 0), ""},
        {ZorvanChInfo::kMonitor, 0, value(1, 5, 3), ""},
        {ZorvanChInfo::kFxRtn, 0, value(0, 5, 0), ""},
        {ZorvanChInfo::kDCA, 0, value(0, 5, 0), ""},
        // The stereo-input ducker: byte b is source b; class 0 names nothing.
        {ZorvanChInfo::kStIn, 0, value(1, 5, 0), "CH1"},
        {ZorvanChInfo::kStIn, 1, value(1, 5, 31), "CH32"},
        {ZorvanChInfo::kStIn, 3, value(1, 5, 32), "CH33"},
        {ZorvanChInfo::kStIn, 0, value(1, 5, 40), "AUX8"},
        {ZorvanChInfo::kStIn, 0, value(1, 5, 41), ""},
        {ZorvanChInfo::kStIn, 0, value(0, 4, 0), ""},
        {ZorvanChInfo::kStIn, 0, value(0, 5, 0), ""},
        {ZorvanChInfo::kStIn, 0, value(0, 5, 1), ""},
        {ZorvanChInfo::kStIn, 0, value(1, 4, 0), ""},
        // Classes above 1 name nothing; bits 8-15 are not examined.
        {ZorvanChInfo::kStIn, 0, value(2, 5, 0), ""},
        {ZorvanChInfo::kGroup, 0, value(0xFF, 5, 0), ""},
        {ZorvanChInfo::kGroup, 0, value(1, 5, 3) | 0xAB00u, "GROUP2R POST EQ"},
        {ZorvanChInfo::kStIn, 0, 0xFFFFFFFFu, ""},
    };
    for (const Row& r : rows) {
        const ZorvanChInfo channel(r.kind, r.index);
        SCOPED_TRACE(channel.getText(ZorvanChInfo::kStyleLabel) + " " + std::to_string(r.value));
        EXPECT_EQ(ZORVAN::KeyInSourceNames::sourceText(channel, r.value), QLatin1String(r.text));
    }
    // A default-constructed channel and a code that names no usable channel must give an empty
    // text, even with a value that is valid for a group or an input.
    EXPECT_TRUE(ZORVAN::KeyInSourceNames::sourceText(ZorvanChInfo(), value(0, 5, 0)).isEmpty());
    EXPECT_TRUE(ZORVAN::KeyInSourceNames::sourceText(ZorvanChInfo(0x40000000u), value(0, 5, 0)).isEmpty());
}

TEST_F(UserDefinedTextsTest, KeyInTablesAndCounts)
{
    using ZORVAN::KeyInSourceNames;
    // Indexed by table number. Tables 1 and 2 hold two SELF entries plus 16 channels, which makes
    // 18. Tables 0, 8 and 9 have no entries, and table numbers outside the range count as empty
    // too.
    const int counts[] = {0, 18, 18, 41, 18, 10, 14, 13, 0, 0};
    for (int table = 0; table <= 9; ++table) {
        EXPECT_EQ(KeyInSourceNames::sourceCount(table), counts[table]) << table;
    }
    EXPECT_EQ(KeyInSourceNames::sourceCount(-1), 0);
    // The two SELF entries come first, so the position is the byte plus 2: position 10 is byte 8,
    // CH9. In the group table, position 17 is byte 15, the right side of group 8.
    EXPECT_EQ(KeyInSourceNames::entry(1, 10), QStringLiteral("CH9  POST EQ"));
    EXPECT_EQ(KeyInSourceNames::entry(1, 11), QStringLiteral("CH10 POST EQ"));
    EXPECT_EQ(KeyInSourceNames::entry(4, 17), QStringLiteral("GROUP8R POST EQ"));
    EXPECT_EQ(KeyInSourceNames::entry(3, 40), QStringLiteral("AUX8"));
    EXPECT_TRUE(KeyInSourceNames::entry(3, 41).isEmpty());
    // Table 1 serves input indices 0 to 15 and table 2 serves 16 to 31. Index 32 falls to table 0,
    // which has no sources.
    EXPECT_EQ(KeyInSourceNames::sourceTable(ZorvanChInfo(ZorvanChInfo::kInput, 15)), 1);
    EXPECT_EQ(KeyInSourceNames::sourceTable(ZorvanChInfo(ZorvanChInfo::kInput, 16)), 2);
    EXPECT_EQ(KeyInSourceNames::sourceTable(ZorvanChInfo(ZorvanChInfo::kInput, 32)), 0);
    EXPECT_EQ(KeyInSourceNames::sourceTable(ZorvanChInfo(ZorvanChInfo::kMonitor, 0)), 8);
    // For table 1 the index can lie past the end: 17 + 2 = 19, although the last position is 17.
    // The name lookup turns that into an empty text, so an index should be compared with
    // sourceCount before use. Table 2 already answers -1 for byte 16.
    EXPECT_EQ(KeyInSourceNames::inputSourceIndex(1, value(1, 5, 17)), 19);
    EXPECT_TRUE(KeyInSourceNames::inputSourceName(1, value(1, 5, 17)).isEmpty());
    EXPECT_EQ(KeyInSourceNames::inputSourceIndex(2, value(1, 5, 16)), -1);
    EXPECT_EQ(KeyInSourceNames::inputSourceIndex(2, value(0, 5, 0)), 1);
    // Table 8 yields an index although it has no entries, so the name below is empty. The input
    // and output functions answer only for their own tables: each gives -1 for the table of the
    // other kind tried here.
    EXPECT_EQ(KeyInSourceNames::outputSourceIndex(8, value(1, 5, 3)), 3);
    EXPECT_EQ(KeyInSourceNames::outputSourceIndex(3, value(1, 5, 3)), -1);
    EXPECT_EQ(KeyInSourceNames::inputSourceIndex(4, value(1, 5, 3)), -1);
    EXPECT_TRUE(KeyInSourceNames::outputSourceName(8, value(1, 5, 3)).isEmpty());

    // No class-0 value names a channel in the ducker's table, and every
    // class-1 post-EQ byte of the memory's range names one source.
    for (std::uint32_t tap = 0; tap < 256; ++tap) {
        for (std::uint32_t byte = 0; byte < 256; ++byte) {
            // An assertion and not an expectation, so the first wrong value ends the test instead
            // of reporting up to 65536 of them.
            ASSERT_EQ(KeyInSourceNames::inputSourceIndex(3, value(0, tap, byte)), -1);
        }
    }
    QStringList seen;
    for (std::uint32_t byte = 0; byte <= 40; ++byte) {
        seen.append(KeyInSourceNames::inputSourceName(3, value(1, 5, byte)));
    }
    // removeDuplicates returns how many entries it removed, so 0 means that all 41 names differ. A
    // single empty name would pass that check, which is why it is looked for separately.
    EXPECT_EQ(seen.removeDuplicates(), 0);
    EXPECT_FALSE(seen.contains(QString()));
}

TEST_F(UserDefinedTextsTest, DuckerSourcesOfTheSecondInputBlockNeedIt)
{
    using ZORVAN::KeyInSourceNames;
    const ZorvanChInfo stIn(ZorvanChInfo::kStIn, 0);
    // The flag tells whether the model has the second input block. Bytes 32 to 39 name sources
    // only where it is true.
    for (const auto& m : {std::make_pair(ZorvanProductInfo::kModelQZ2, false),
                          std::make_pair(ZorvanProductInfo::kModelQZRack, false),
                          std::make_pair(ZorvanProductInfo::kModelQZ4, true)}) {
        // Only the model is switched and the channel lists are not rebuilt, so the source text has
        // to follow the current model by itself.
        setModel(m.first);
        SCOPED_TRACE(m.first);
        // Bytes 31 and 40 lie directly on either side of the model-dependent range and must name a
        // source on all three models. A missing block leaves a gap and does not shift AUX8 to a
        // lower byte.
        EXPECT_EQ(KeyInSourceNames::sourceText(stIn, value(1, 5, 31)), QStringLiteral("CH32"));
        EXPECT_EQ(KeyInSourceNames::sourceText(stIn, value(1, 5, 32)).isEmpty(), !m.second);
        EXPECT_EQ(KeyInSourceNames::sourceText(stIn, value(1, 5, 39)).isEmpty(), !m.second);
        EXPECT_EQ(KeyInSourceNames::sourceText(stIn, value(1, 5, 40)), QStringLiteral("AUX8"));
    }
}

// Needs neither a model nor built lists, so it runs without the fixture.
TEST(DynamicsTypeNamesTest, NamesAndTypes)
{
    const ZORVAN::DynamicsTypeNames names;
    EXPECT_EQ(names.nameOf(0), QStringLiteral("COMP"));
    EXPECT_EQ(names.nameOf(1), QStringLiteral("EXPANDER"));
    EXPECT_EQ(names.nameOf(2), QStringLiteral("DE-ESSER"));
    // Lookups that find nothing give an empty name in one direction and -1 in the other. Names are
    // matched with exact case, so "Comp" is not "COMP".
    EXPECT_TRUE(names.nameOf(3).isEmpty());
    EXPECT_TRUE(names.nameOf(-1).isEmpty());
    EXPECT_EQ(names.typeOf(QStringLiteral("DE-ESSER")), 2);
    EXPECT_EQ(names.typeOf(QStringLiteral("Comp")), -1);
}

}  // namespace udtest_texts
