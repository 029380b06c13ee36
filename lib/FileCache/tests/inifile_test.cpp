/*
 * Checks how IniFile parses, stores and writes settings, mostly by taking text through a file in a
 * temporary folder. The usual path is init, then load or setValue, then save, after which a second
 * IniFile loads the file and its entries are compared with the first. For work on a file init
 * comes first: it names the file and creates it when missing, but reads no entries. The last test
 * runs the save loop in two processes on one shared file.
 */
#include "fcache_IniFile.h"

#include "fcache_test_util.h"

#include <gtest/gtest.h>

#include "zv_two_processes.h"

#include <string>

using namespace FILECACHE;
using namespace fcache_test;

namespace {

class IniTest : public ::testing::Test {
protected:
    void SetUp() override { folder = dir.path().toStdString(); }
    // The name has to match the one the tests pass to init, since texts are written and read back
    // through this path without IniFile.
    std::string file() const { return folder + "/s.ini"; }
    // Loads text through a fresh IniFile.
    HResult loadText(IniFile& ini, const std::string& text) {
        // The text is written before init, which leaves the content of an existing file alone. The
        // check of init is an EXPECT because an ASSERT returns without a value and can't be used
        // in a function that returns HResult.
        writeText(file(), text);
        EXPECT_EQ(ini.init(folder.c_str(), 1, "s.ini"), 0u);
        return ini.load();
    }
    QTemporaryDir dir;
    std::string folder;
};

}  // namespace

TEST_F(IniTest, SavesSortedSections) {
    IniFile ini;
    ASSERT_EQ(ini.init(folder.c_str(), 1, "s.ini"), 0u);
    EXPECT_TRUE(exists(file().c_str()));
    ASSERT_EQ(ini.setValue("B", "x", "1"), 0u);
    ASSERT_EQ(ini.setValue("A", "y", "2"), 0u);
    ASSERT_EQ(ini.setValue("B", "w", "3"), 0u);
    // An empty section and a null value are refused and leave no entry: the count read back below
    // is 3, one for each accepted call.
    EXPECT_EQ(ini.setValue("", "k", "v"), 0x80000000u);
    EXPECT_EQ(ini.setValue("A", "k", nullptr), 0x80000000u);
    ASSERT_EQ(ini.save(false), 0u);
    // Sections and keys come out sorted, not in the order they were set: w stands before x
    // although x was set first.
    EXPECT_EQ(readText(file()), "[A]\ny = 2\n\n[B]\nw = 3\nx = 1\n");
    ASSERT_EQ(ini.save(true), 0u);
    EXPECT_EQ(readText(file()), "\xEF\xBB\xBF[A]\ny = 2\n\n[B]\nw = 3\nx = 1\n");

    IniFile back;
    ASSERT_EQ(back.init(folder.c_str(), 1, "s.ini"), 0u);
    ASSERT_EQ(back.load(), 0u);
    EXPECT_STREQ(back.getValue("B", "w", "-"), "3");
    EXPECT_STREQ(back.getValue("A", "y", "-"), "2");
    EXPECT_EQ(back.getEntryCount(), 3u);
}

TEST_F(IniTest, ParserRules) {
    struct Row {
        const char* name;
        std::string text;
        HResult result;
        const char* section;
        const char* key;
        const char* expected;  // null: not stored
    };
    // Result and entry are checked separately, because an error doesn't undo what was read before
    // it: the last row fails at its second header, yet k = v is still stored.
    const Row rows[] = {
        {"plain", "[S]\nk=v\n", 0, "S", "k", "v"},
        {"bom ignored", "\xEF\xBB\xBF[S]\nk=v\n", 0, "S", "k", "v"},
        {"colon", "[S]\r\nk : v\r\n", 0, "S", "k", "v"},
        {"value with specials", "[S]\nk = a=b:c[d]\n", 0, "S", "k", "a=b:c[d]"},
        {"comment ends value", "[S]\nk = v ; c\n", 0, "S", "k", "v"},
        {"empty value stores nothing", "[S]\nk =   \n", 0, "S", "k", nullptr},
        {"empty value after a value keeps it", "[S]\nk = 1\nk =\n", 0, "S", "k", "1"},
        {"value cut to nothing by a comment", "[S]\nk = ; note\n", 0, "S", "k", nullptr},
        {"key without separator not stored", "[S]\nk   \n", 0, "S", "k", nullptr},
        {"header cut by a comment is trimmed", "[ S\t ; note\nk=v\n", 0, "S", "k", "v"},
        {"later key wins", "[S]\nk=1\nk=2\n", 0, "S", "k", "2"},
        {"last line without end", "[S]\nk=v", 0, "S", "k", "v"},
        {"spaces in brackets", "[  S  ]\nk=v\n", 0, "S", "k", "v"},
        {"text after bracket", "[S] x\nk=v\n", 0x80000000u, "S", "k", nullptr},
        {"key before section", "k=v\n", 0x80000000u, "S", "k", nullptr},
        {"spaces before section", "   \n[S]\nk=v\n", 0x80000000u, "S", "k", nullptr},
        {"spaces after section", "[S]\n   \nk=v\n", 0, "S", "k", "v"},
        {"header without bracket", "[S\nk=v\n", 0, "S", "k", "v"},
        {"entries before an error stay", "[S]\nk=v\n[T] junk\n", 0x80000000u, "S", "k", "v"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IniFile ini;
        EXPECT_EQ(loadText(ini, row.text), row.result);
        // getValue answers its default when nothing is stored, so a null expectation turns into
        // that default.
        const char* expected = row.expected != nullptr ? row.expected : "<none>";
        EXPECT_STREQ(ini.getValue(row.section, row.key, "<none>"), expected);
        // A text already read is read by the same rules.
        IniFile fromText;
        EXPECT_EQ(fromText.loadText(row.text.data(), row.text.size()), row.result);
        EXPECT_STREQ(fromText.getValue(row.section, row.key, "<none>"), expected);
        EXPECT_EQ(fromText.getEntries(), ini.getEntries());
    }
}

TEST_F(IniTest, HeaderAcrossTheChunkBoundary) {
    // A 300-byte file whose header line spans bytes 250 to 262.
    std::string text = "[A]\n";
    // The first line has 4 bytes and this one 4 + 240 + 1, which makes 249, so the loop below adds
    // one line end to reach 250.
    text += "k = " + std::string(240, 'v') + "\n";
    while (text.size() < 250) {
        text += "\n";
    }
    // The header takes bytes 250 to 257. A reader that takes 256 bytes at a time gets it up to the
    // n in one chunk and the rest in the next, and has to join the two.
    text += "[Second]\nz = last\n";
    while (text.size() < 300) {
        text += "\n";
    }
    ASSERT_EQ(text.size(), 300u);
    IniFile ini;
    ASSERT_EQ(loadText(ini, text), 0u);
    EXPECT_STREQ(ini.getValue("Second", "z", "-"), "last");
    EXPECT_EQ(std::string(ini.getValue("A", "k", "-")), std::string(240, 'v'));
}

TEST_F(IniTest, EmptyFileAndEmptySave) {
    IniFile ini;
    ASSERT_EQ(ini.init(folder.c_str(), 1, "s.ini"), 0u);
    ASSERT_EQ(ini.load(), 0u);
    EXPECT_EQ(ini.getEntryCount(), 0u);
    // With no entries and no byte-order mark the saved file has no bytes at all.
    ASSERT_EQ(ini.save(false), 0u);
    EXPECT_EQ(readAll(file()).size(), 0u);
}

TEST_F(IniTest, SetValueStoresWhatASavedLineCarries) {
    struct Row {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        HResult result;
        const char* storedSection;  // as stored and read back
        const char* storedKey;
        const char* storedValue;    // null: no entry (the default answers)
    };
    // setValue accepts what the parser would read back from a saved line. Blanks around a text are
    // trimmed and inner ones kept. A character that would end or split the text on loading is
    // refused: a value "a ; b" would come back as "a".
    const Row rows[] = {
        {"plain", "S", "k", "v", 0, "S", "k", "v"},
        {"tabs and blanks trimmed", "\tS \t", " k\t", "\t v \t", 0, "S", "k", "v"},
        {"inner tab kept", "A\tB", "k\tj", "x\ty", 0, "A\tB", "k\tj", "x\ty"},
        {"empty value", "S", "k", "", 0, "S", "k", nullptr},
        {"blank value", "S", "k", " \t ", 0, "S", "k", nullptr},
        {"value with separators", "S", "k", "a=b:c[d]", 0, "S", "k", "a=b:c[d]"},
        {"blank section", " \t", "k", "v", 0x80000000u, nullptr, nullptr, nullptr},
        {"blank key", "S", "\t", "v", 0x80000000u, nullptr, nullptr, nullptr},
        {"comment in section", "S;x", "k", "v", 0x80000000u, nullptr, nullptr, nullptr},
        {"bracket in section", "S]", "k", "v", 0x80000000u, nullptr, nullptr, nullptr},
        {"separator in key", "S", "k=j", "v", 0x80000000u, nullptr, nullptr, nullptr},
        {"comment in key", "S", "k#", "v", 0x80000000u, nullptr, nullptr, nullptr},
        {"control byte in key", "S", "k\x01", "v", 0x80000000u, nullptr, nullptr, nullptr},
        {"comment in value", "S", "k", "a ; b", 0x80000000u, nullptr, nullptr, nullptr},
        {"hash in value", "S", "k", "#1", 0x80000000u, nullptr, nullptr, nullptr},
        {"line end in value", "S", "k", "a\nb", 0x80000000u, nullptr, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IniFile ini;
        // The rows share one s.ini, which may hold the entry of an earlier row. init doesn't read
        // it, so each row starts without entries.
        ASSERT_EQ(ini.init(folder.c_str(), 1, "s.ini"), 0u);
        EXPECT_EQ(ini.setValue(row.section, row.key, row.value), row.result);
        if (row.storedSection == nullptr) {
            EXPECT_EQ(ini.getEntryCount(), 0u);
            continue;
        }
        EXPECT_STREQ(ini.getValue(row.storedSection, row.storedKey, "<none>"),
                     row.storedValue != nullptr ? row.storedValue : "<none>");
        ASSERT_EQ(ini.save(false), 0u);
        IniFile back;
        ASSERT_EQ(back.init(folder.c_str(), 1, "s.ini"), 0u);
        ASSERT_EQ(back.load(), 0u);
        EXPECT_EQ(back.getEntries(), ini.getEntries());
    }
}

// A setting left empty in the file answers its default; an entry set empty
// is removed, so that a save writes no line for it and what is saved loads
// back as the same settings.
TEST_F(IniTest, EmptyValuesStoreNothingAndSavesLoadBackTheSameSettings) {
    IniFile ini;
    ASSERT_EQ(loadText(ini, "[Setting]\nMask=\nName = Desk\nLevel = 3\n"), 0u);
    EXPECT_STREQ(ini.getValue("Setting", "Mask", "255.255.255.0"), "255.255.255.0");
    EXPECT_EQ(ini.getEntryCount(), 2u);

    ASSERT_EQ(ini.setValue("Setting", "Name", ""), 0u);
    EXPECT_STREQ(ini.getValue("Setting", "Name", "default"), "default");
    // A blank value is trimmed to an empty one. Removing an entry that doesn't exist succeeds too,
    // even in a section that has none, and the save below writes no header for that section.
    ASSERT_EQ(ini.setValue("Setting", "Mask", " \t"), 0u);
    ASSERT_EQ(ini.setValue("Other", "Gone", ""), 0u);
    EXPECT_EQ(ini.getEntryCount(), 1u);
    ASSERT_EQ(ini.save(false), 0u);
    EXPECT_EQ(readText(file()), "[Setting]\nLevel = 3\n");
    IniFile back;
    ASSERT_EQ(back.init(folder.c_str(), 1, "s.ini"), 0u);
    ASSERT_EQ(back.load(), 0u);
    EXPECT_EQ(back.getEntries(), ini.getEntries());

    // The last entry set empty: the file keeps no line of it.
    ASSERT_EQ(ini.setValue("Setting", "Level", ""), 0u);
    ASSERT_EQ(ini.save(true), 0u);
    EXPECT_EQ(readText(file()), "\xEF\xBB\xBF");
    // back still held Level from its earlier load, so a count of 0 shows that load replaces the
    // old entries instead of adding to them.
    ASSERT_EQ(back.load(), 0u);
    EXPECT_EQ(back.getEntryCount(), 0u);
}

TEST_F(IniTest, LoadedFileSavesAndLoadsBackEqual) {
    // Each text is loaded, saved (with and without byte-order mark) and
    // loaded again: the entries must be the same every time.
    const char* const texts[] = {
        "[S]\nk=v\n",
        "[ S\t; a header cut short by a comment\nk = v\n",
        "[\tTabbed\tSection\t]\n\tkey\twith\ttabs\t=\tvalue\twith\ttabs\t\n",
        "[S\nk = v # trailing comment\nempty =\nblank = \t \n",
        "# leading comment\n[A]\n; comment\nx : 1\n[B] \t\ny=2\r\n[A]\nz=3",
        "\xEF\xBB\xBF[Bom]\nk=v",
        "[S]\nk=v\n[];empty header\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        IniFile first;
        const HResult firstResult = loadText(first, text);
        // Both results are allowed: a text with an error keeps the entries read before it, and
        // those have to survive the save.
        EXPECT_TRUE(firstResult == 0u || firstResult == 0x80000000u);
        // Without an entry the comparisons below would prove nothing.
        ASSERT_GT(first.getEntryCount(), 0u);
        for (const bool bom : {false, true}) {
            SCOPED_TRACE(bom ? "with byte-order mark" : "without byte-order mark");
            ASSERT_EQ(first.save(bom), 0u);
            IniFile back;
            ASSERT_EQ(back.init(folder.c_str(), 1, "s.ini"), 0u);
            ASSERT_EQ(back.load(), 0u);
            EXPECT_EQ(back.getEntries(), first.getEntries());
        }
    }
}

TEST_F(IniTest, SaveIntoAFileHeldOpenLoadsBackEqual) {
    IniFile ini;
    // This file has 327 bytes and the save below needs 10. Bytes left over from the old text could
    // be loaded as further entries.
    ASSERT_EQ(loadText(ini, "[Long]\nfirst = " + std::string(300, 'x') + "\nsecond = y\n"), 0u);
    ASSERT_EQ(ini.getEntryCount(), 2u);
    IniFile shorter;
    ASSERT_EQ(shorter.init(folder.c_str(), 1, "s.ini"), 0u);
    ASSERT_EQ(shorter.setValue("S", "k", "v"), 0u);
    ASSERT_EQ(shorter.open(kModeOpenExisting), 0u);
    ASSERT_EQ(shorter.save(false), 0u);
    ASSERT_EQ(shorter.close(), 0u);
    IniFile back;
    ASSERT_EQ(back.init(folder.c_str(), 1, "s.ini"), 0u);
    ASSERT_EQ(back.load(), 0u);
    EXPECT_EQ(back.getEntries(), shorter.getEntries());
}

// Two processes that save one settings file over and over (two editors of
// one user, say) never sweep away each other's temporary between its close
// and its rename: every save of both succeeds, and the file ends whole, as
// one of them wrote it, with nothing left beside it.
TEST_F(IniTest, TwoProcessesSavingOneFileNeverFail) {
    constexpr int kSaves = 200;
    {
        // The file is created before the two processes start, so neither has to create it in its
        // own init.
        IniFile first;
        ASSERT_EQ(first.init(folder.c_str(), 1, "s.ini"), 0u);
    }
    const ZvTwoProcesses failed = zvRunInTwoProcesses([this](bool child) {
        IniFile ini;
        if (ini.init(folder.c_str(), 1, "s.ini") != 0u) {
            // A failed init counts as if all saves had failed, so it can't pass for a run without
            // failures.
            return kSaves;
        }
        int failures = 0;
        for (int i = 0; i < kSaves; ++i) {
            if (ini.setValue("Editor", "Who", child ? "child" : "parent") != 0u ||
                ini.setValue("Editor", "Pad", std::string(4000, 'x').c_str()) != 0u || ini.save(false) != 0u) {
                ++failures;
            }
        }
        return failures;
    });
    EXPECT_EQ(failed.child, 0) << "failed saves of the other process";
    EXPECT_EQ(failed.parent, 0) << "failed saves of this process";
    const std::string text = readText(file());
    // Which process saves last isn't fixed, so either text is right as long as it is whole. A
    // failure prints 40 characters, as Pad alone has 4000.
    EXPECT_TRUE(text == "[Editor]\nPad = " + std::string(4000, 'x') + "\nWho = child\n" ||
                text == "[Editor]\nPad = " + std::string(4000, 'x') + "\nWho = parent\n")
        << text.substr(0, 40);
    // Hidden entries are listed too, so a leftover temporary is found even if its name starts with
    // a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("s.ini")});
}
