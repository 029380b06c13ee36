/*
 * Feeds typed lines, command files and raw output bytes to the developer console window, and
 * drives the scene facade against a loaded memory and against fake scene banks. The window is
 * observed through its keyInput signal, which is emitted inside the call, so no test here runs the
 * event loop for it. The facade is one process-wide object, and the key services are process-wide
 * too. Each test that registers or replaces something there therefore takes it back before it
 * ends, or later tests would start from its leftovers.
 */
#include "ZorvanDebugConsoleWindow.h"
#include "ZorvanKeyGUIServices.h"
#include "ZorvanSceneFacade.h"

#include "zorvangui_app.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace ZORVAN;

// ---------------------------------------------------------------------------
// Developer console window

TEST(DebugConsoleWindow, TypedLinesAndCommandFilesBecomeKeyInput)
{
    (void)ZgTest::consoleApp();
    ZorvanDebugConsoleWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Debug Console"));
    EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));
    QSignalSpy input(&window, &ZorvanDebugConsoleWindow::keyInput);

    window.editted();  // an empty line still sends its line feed
    ASSERT_EQ(input.count(), 1);
    EXPECT_EQ(input.takeFirst().first().toByteArray(), QByteArray("\n"));
    window.commandLine()->setText(QStringLiteral("mms dump"));
    QTest::keyClick(window.commandLine(), Qt::Key_Return);
    ASSERT_EQ(input.count(), 1);
    EXPECT_EQ(input.takeFirst().first().toByteArray(), QByteArray("mms dump\n"));
    EXPECT_TRUE(window.commandLine()->text().isEmpty());

    // The command file goes out in pieces of at most 200 bytes: 450 bytes give 200, 200 and 50.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/commands.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray content;
    for (int i = 0; i < 450; ++i) {
        // Every 50th byte is a line feed, so the file has nine lines of 50 bytes. Three signals
        // instead of nine show that pieces are cut by size and not by line.
        content.append(i % 50 == 49 ? '\n' : static_cast<char>('a' + i % 26));
    }
    ASSERT_EQ(file.write(content), 450);
    file.close();
    window.openFile(path);
    ASSERT_EQ(input.count(), 3);
    EXPECT_EQ(input.at(0).first().toByteArray().size(), 200);
    EXPECT_EQ(input.at(1).first().toByteArray().size(), 200);
    EXPECT_EQ(input.at(2).first().toByteArray().size(), 50);
    input.clear();
    // A file that cannot be opened and an empty path must both send nothing, not even an empty
    // piece.
    window.openFile(dir.path() + QStringLiteral("/missing.txt"));
    window.openFile(QStringLiteral(""));
    EXPECT_EQ(input.count(), 0);
}

TEST(DebugConsoleWindow, OutputSplitInsideACharacterIsDecodedWhole)
{
    (void)ZgTest::consoleApp();
    QTextCodec* sjis = QTextCodec::codecForName("Shift-JIS");
    if (sjis == nullptr) {
        GTEST_SKIP() << "no Shift-JIS codec on this platform";
    }
    ZorvanDebugConsoleWindow window;
    const QString text = QStringLiteral("\u30c6\u30b9\u30c8 OK\n");  // katakana "te su to"
    const QByteArray bytes = sjis->fromUnicode(text);
    // Three katakana of two bytes each and the four single bytes of " OK" with its line feed make
    // 10.
    ASSERT_EQ(bytes.size(), 10);
    window.outputView()->setPlainText(QStringLiteral("start\n"));
    QTextCursor c = window.outputView()->textCursor();
    c.setPosition(1);
    window.outputView()->setTextCursor(c);  // the user's cursor is elsewhere
    window.outputView()->setOverwriteMode(false);
    // Three bytes are the first character and the lead byte of the second. The decoder has to keep
    // that lead byte until the next call; decoding each call by itself would break the second
    // character.
    window.output(bytes.left(3));  // ends inside the second character
    window.output(bytes.mid(3));
    // The new text stands after "start" although the cursor was set to position 1, so output is
    // appended at the end whatever the user's cursor does.
    EXPECT_EQ(window.outputView()->toPlainText(), QStringLiteral("start\n") + text);
    EXPECT_FALSE(window.outputView()->overwriteMode());
    window.newFile();
    EXPECT_TRUE(window.outputView()->toPlainText().isEmpty());
}

// ---------------------------------------------------------------------------
// Scene facade

class CountingListener : public ZorvanSceneFacade::ICallback {
public:
    void onSceneListChanged() override { ++calls; }
    int calls = 0;
};

// A list that holds one scene. findItem compares the whole text, case included, and answers a
// default handle for a miss or a null text.
class FakeSceneList : public IKeySceneList {
public:
    explicit FakeSceneList(const char* stored) : m_stored(stored) {}
    KeySceneHandle findItem(const char* sceneText) override
    {
        KeySceneHandle h;
        if (sceneText != nullptr && m_stored == sceneText) {
            h.index = 1;
            h.name = m_stored;
        }
        return h;
    }
    HResult recall(const KeySceneHandle&) override { return 0; }
    HResult store(const char*, const QString&, const QString&) override { return 0; }
    HResult getValue(const KeySceneHandle&, const char*, HVariant*) override { return 0x80000000u; }

private:
    std::string m_stored;
};

// Bank 0 holds "A05" and bank 1 holds "b07"; any other number has no list.
class FakeBanks : public IKeySceneBanks {
public:
    IKeySceneList* getSceneList(std::int32_t bank) override { return bank == 0 ? &a : bank == 1 ? &b : nullptr; }
    FakeSceneList a{"A05"};
    FakeSceneList b{"b07"};
};

TEST(SceneFacade, ListenersHearParameterChangesOnceEach)
{
    (void)ZgTest::consoleApp();
    GuiTest::Memory setup("Setup");
    ASSERT_EQ(setup.loadResult, 0u);
    ZorvanSceneFacade& facade = ZorvanSceneFacade::instance();
    CountingListener first;
    CountingListener second;
    ASSERT_EQ(facade.addCallback(&first), 0u);
    // Adding the same listener twice is refused, which keeps one call per change for each
    // listener.
    EXPECT_EQ(facade.addCallback(&first), 0x80000000u);
    ASSERT_EQ(facade.addCallback(&second), 0u);
    EXPECT_EQ(facade.initialize(&setup.models), 0u);
    ASSERT_TRUE(facade.editFlagCache()->isBound());
    ASSERT_TRUE(facade.lastSceneCache()->isBound());
    EXPECT_FALSE(facade.selectedSceneCache()->isBound());  // not in this model

    ASSERT_FALSE(hlib_failed(setup.write("/Setup/Scene:0/EditFlag:0", HVariant(std::int32_t(1)))));
    setup.process();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);

    // A second initialise replaces the watchers: still one call per change.
    EXPECT_EQ(facade.initialize(&setup.models), 0u);
    ASSERT_FALSE(hlib_failed(setup.write("/Setup/Scene:0/EditFlag:0", HVariant(std::int32_t(0)))));
    setup.process();
    EXPECT_EQ(first.calls, 2);

    EXPECT_EQ(facade.removeCallback(&first), 0u);
    EXPECT_EQ(facade.removeCallback(&first), 0u);  // not registered: no change
    EXPECT_EQ(facade.notifyCallbacks(), 0u);
    EXPECT_EQ(first.calls, 2);
    // Two parameter changes and the direct notifyCallbacks make three; the first listener was
    // removed before the third and stays at 2.
    EXPECT_EQ(second.calls, 3);
    (void)facade.removeCallback(&second);
    EXPECT_EQ(facade.release(), 0u);
    EXPECT_EQ(facade.editFlagCache(), nullptr);
}

TEST(SceneFacade, SceneNamesPickTheirBankByTheFirstLetter)
{
    FakeBanks banks;
    // The services are process-wide, so the previous set is kept and put back at the end.
    KeyServices saved = getKeyServices();
    KeyServices services = saved;
    services.scenes = &banks;
    setKeyServices(services);
    ZorvanSceneFacade& facade = ZorvanSceneFacade::instance();
    EXPECT_TRUE(facade.hasScene("A05"));
    EXPECT_FALSE(facade.hasScene("A06"));
    EXPECT_TRUE(facade.hasScene("b07"));
    EXPECT_EQ(facade.sceneListOfName("b07"), &banks.b);
    // The first letter alone picks the bank, in either case: "a1" finds bank 0 although that bank
    // has no such scene. Whether the scene exists is hasScene's question, as "A06" shows.
    EXPECT_EQ(facade.sceneListOfName("a1"), &banks.a);
    EXPECT_EQ(facade.sceneListOfName("C01"), nullptr);
    EXPECT_EQ(facade.sceneListOfName(""), nullptr);
    EXPECT_EQ(facade.sceneListOfName(nullptr), nullptr);
    EXPECT_FALSE(facade.hasScene("C01"));
    setKeyServices(saved);
    EXPECT_FALSE(facade.hasScene("A05"));
}

}  // namespace
