// The main window's project files with the whole editor started offline
// (QZ6 system data, home and data root in a temporary product folder): a
// save that the user aborts, "Save As" of a name without its suffix, a
// damaged or missing project and handed-over paths that are refused, and
// the warnings of a start with a data folder that takes no writes.

#include "ZorvanClientGUI.h"
#include "ZorvanClientSystemThread.h"
#include "ZorvanClientWindow.h"
#include "ZorvanEditorSeams.h"

#include "devctrl_test_support.h"
#include "editor_test_support.h"

#include "Confirmation/View_ConfirmProgressBarSaveLoad.h"
#include "Confirmation/View_ConfirmWarning.h"
#include "View_SystemMessage.h"
#include "IModelData.h"
#include "fsw.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_ProjectFile.h"
#include "ZorvanProductInfo.h"
#include "ZorvanSceneListFacade.h"
#include "fsw_faultinject.h"
#include "gui_PAButton.h"
#include "gui_View.h"
#include "wmsg_WarningManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

const char* const kPfDelayScale = "/ConsoleSetup/Preference:0/Delay:0/Scale:0";

class EditorProjectFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(session.result, 0u);
        ZORVAN::ZorvanEditorSeams& seams = ZORVAN::ZorvanEditorSeams::instance();
        seams.networkInterfaces = [] { return QVector<ZORVAN::EditorNetworkInterface>(); };
        seams.message = [this](QWidget*, const QString&, const QString& text) { messages << text; };
        seams.notice = [this](QWidget*, const QString&, const QString& text) { notices << text; };
        setup = std::make_unique<dctest::ProductSetup>(true);
        ASSERT_EQ(setup->loadResult, 0u);
        home = QString::fromStdString(setup->root + "/storage");
    }
    void TearDown() override
    {
        stopEditor();
        setup.reset();
        ZORVAN::ZorvanEditorSeams::reset();
    }
    void stopEditor()
    {
        if (gui != nullptr) {
            gui->onCloseLastWindow();
        }
        system.reset();
        gui.reset();
        window = nullptr;
    }
    // A fresh product folder of another model. Call under
    // ASSERT_NO_FATAL_FAILURE, with the editor stopped.
    void useModel(const char* model, std::uint32_t code)
    {
        setup.reset();
        setup = std::make_unique<dctest::ProductSetup>(true, model, code);
        ASSERT_EQ(setup->loadResult, 0u);
        home = QString::fromStdString(setup->root + "/storage");
    }
    // Call under ASSERT_NO_FATAL_FAILURE.
    void startEditor()
    {
        gui = std::make_unique<ZORVAN::ZorvanClientGUI>();
        system = std::make_unique<ZORVAN::ZorvanClientSystemThread>(0);
        ASSERT_EQ(EdTest::startClient(*gui, *system), 0u);
        ASSERT_TRUE(EdTest::waitStarted(*gui));
        window = gui->mainWindow();
        ASSERT_NE(window, nullptr);
        // The ends as the window sees them: queued to the Qt thread after the
        // window's own slot (the signal comes from the device-control
        // thread).
        (void)QObject::connect(
            gui.get(), &ZORVAN::ZorvanClientGUI::notifySaveLoadFinished, &ends,
            [this](uint32_t, QString, uint32_t result) { endResults.append(result); }, Qt::QueuedConnection);
    }
    QString inHome(const char* name) const { return QDir(home).filePath(QLatin1String(name)); }
    // The dialogs answer: the question with a fixed button, the save dialog
    // with a fixed name (counting its runs).
    void answer(int button, const QString& saveName = QString())
    {
        saveDialogs = 0;
        ZORVAN::ZorvanEditorSeams& seams = ZORVAN::ZorvanEditorSeams::instance();
        seams.question = [button](QWidget*, const QString&, const QString&, const QStringList&, int) {
            return button;
        };
        seams.saveFile = [this, saveName](QWidget*, const QString&, const QString&, const QString&) {
            ++saveDialogs;
            return saveName;
        };
    }
    // Waits for the next end of a save or load; its result.
    bool waitFinished(std::uint32_t* result)
    {
        const int before = endResults.size();
        if (!EdTest::waitFor([&] { return endResults.size() > before; }, 60000)) {
            return false;
        }
        *result = endResults.last();
        return true;
    }
    // The progress view of the operation under way (the last view seen when
    // none came within the limit). It opens once the Qt thread has taken the
    // operation's first report, which the device-control thread sent before
    // the step it is held at. Until then the last save's view may still stand
    // with its "Done." and its button disabled (a press there aborts
    // nothing): this operation's view is the one whose button is enabled.
    ZORVAN::View_ConfirmProgressBarSaveLoad* waitOwnProgressView()
    {
        ZORVAN::View_ConfirmProgressBarSaveLoad* progress = nullptr;
        (void)EdTest::waitFor([&] {
            progress = qobject_cast<ZORVAN::View_ConfirmProgressBarSaveLoad*>(
                gui->currentViewOfLayer(QStringLiteral("LayerConfirmation")));
            return progress != nullptr && progress->closeButton() != nullptr && progress->isVisible() &&
                   progress->closeButton()->isEnabled();
        }, 120000);
        return progress;
    }
    // Saves the memory as the current project "name.qzf" through "Save As".
    void saveAsCurrent(const char* name)
    {
        answer(2, inHome(name));
        window->onMenuFileSaveAs();
        std::uint32_t result = 1;
        ASSERT_TRUE(waitFinished(&result));
        ASSERT_EQ(result, 0u);
        ASSERT_EQ(window->currentProject().fileName().toStdString(), std::string(name) + ".qzf");
    }
    // A parameter's handle, given back when it goes (also when a check
    // ends the test early).
    struct HandleRelease {
        void operator()(ModelFramework::IModelData* data) const { (void)data->release(); }
    };
    using ModelHandle = std::unique_ptr<ModelFramework::IModelData, HandleRelease>;
    ModelHandle model(const char* path)
    {
        ModelFramework::IModelData* data = nullptr;
        ModelFramework::IModelDataCollection* models = gui->modelCollection();
        if (models != nullptr) {
            (void)models->getModelDataByPath(&data, path, static_cast<unsigned>(std::strlen(path)));
        }
        return ModelHandle(data);
    }
    // What the confirmation layer shows: the view's name, with its message
    // and its button for a progress view or an alert.
    QString confirmationShown()
    {
        UIWidgets::View* view = gui->currentViewOfLayer(QStringLiteral("LayerConfirmation"));
        if (view == nullptr) {
            return QStringLiteral("nothing");
        }
        QString shown = QString::fromLatin1(view->metaObject()->className());
        if (auto* alert = qobject_cast<ZORVAN::View_ConfirmWarning*>(view)) {
            shown += QStringLiteral(" \"%1\"").arg(alert->message());
        }
        if (auto* progress = qobject_cast<ZORVAN::View_ConfirmProgressBarSaveLoad*>(view)) {
            shown += QStringLiteral(" \"%1\"%2%3")
                         .arg(progress->message(), progress->isVisible() ? QString() : QStringLiteral(", hidden"),
                              progress->closeButton() != nullptr && progress->closeButton()->isEnabled()
                                  ? QString()
                                  : QStringLiteral(", its button off"));
        }
        return shown;
    }
    // The alert on the console screen, once its view is open and shown.
    ZORVAN::View_ConfirmWarning* shownAlert()
    {
        ZORVAN::View_ConfirmWarning* alert = nullptr;
        (void)EdTest::waitFor(
            [&] {
                alert = qobject_cast<ZORVAN::View_ConfirmWarning*>(
                    gui->currentViewOfLayer(QStringLiteral("LayerConfirmation")));
                return alert != nullptr && alert->isVisible();
            },
            20000);
        return alert != nullptr && alert->isVisible() ? alert : nullptr;
    }

    // The strip at the foot of the console screen, slid in with this text.
    bool stripShows(const char* text)
    {
        return EdTest::waitFor(
            [&] {
                auto* strip = qobject_cast<ZORVAN::View_SystemMessage*>(
                    gui->currentViewOfLayer(QStringLiteral("LayerSysMessage")));
                if (strip == nullptr || !strip->isVisible() || !window->consoleArea()->isAncestorOf(strip)) {
                    return false;
                }
                strip->repaint();
                // The strip stands at y 417, its ground risen over a control
                // that reaches above that line (never more than kMaxRise).
                return strip->y() <= 417 && strip->y() >= 417 - ZORVAN::View_SystemMessage::kMaxRise &&
                       std::strcmp(strip->messageText(), text) == 0;
            },
            30000);
    }

    EdTest::Session session;
    std::unique_ptr<dctest::ProductSetup> setup;
    std::unique_ptr<ZORVAN::ZorvanClientGUI> gui;
    std::unique_ptr<ZORVAN::ZorvanClientSystemThread> system;
    QObject ends;
    QList<std::uint32_t> endResults;
    ZORVAN::ZorvanClientWindow* window = nullptr;
    QString home;
    QStringList messages;
    QStringList notices;
    int saveDialogs = 0;
};

// The names a save writes and the paths a load accepts.
TEST(ProjectPaths, SaveNamesAndLoadPaths)
{
    struct SaveRow {
        const char* typed;
        const char* written;
    };
    for (const SaveRow& row : {SaveRow{"/p/Sunday", "/p/Sunday.qzf"}, SaveRow{"/p/Sunday.qzf", "/p/Sunday.qzf"},
                               SaveRow{"/p/Sunday.QZF", "/p/Sunday.qzf"}, SaveRow{"/p/show.v2", "/p/show.v2.qzf"},
                               SaveRow{"/p/a.qzf.txt", "/p/a.qzf.txt.qzf"}}) {
        EXPECT_EQ(ZORVAN::ZorvanClientWindow::projectSavePath(QLatin1String(row.typed)).toStdString(), row.written)
            << row.typed;
    }
    struct LoadRow {
        QString path;
        bool accepted;
    };
    const QString nul(QChar(0));
    for (const LoadRow& row :
         {LoadRow{QStringLiteral("/p/show.qzf"), true}, LoadRow{QStringLiteral("/p/SHOW.QZF"), true},
          LoadRow{QStringLiteral("/p/show.qzp"), false}, LoadRow{QStringLiteral("/p/.qzf"), false},
          LoadRow{QStringLiteral("/etc/passwd") + nul + QStringLiteral(".qzf"), false},
          LoadRow{QStringLiteral("/p/show.qzf") + nul, false}, LoadRow{QString(), false}}) {
        EXPECT_EQ(ZORVAN::ZorvanClientWindow::isProjectPath(row.path), row.accepted) << row.path.toStdString();
    }
}

TEST_F(EditorProjectFiles, SaveAsGivesTheNameItsSuffixAndMakesItCurrent)
{
    ASSERT_NO_FATAL_FAILURE(startEditor());
    ASSERT_NO_FATAL_FAILURE(saveAsCurrent("Sunday"));
    EXPECT_TRUE(QFileInfo(inHome("Sunday.qzf")).isFile());
    EXPECT_FALSE(QFileInfo::exists(inHome("Sunday")));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Sunday - "))) << window->windowTitle().toStdString();
    // The next "Save" writes that file again without asking for a name.
    answer(2, inHome("Elsewhere"));
    window->onMenuFileSave();
    std::uint32_t result = 1;
    ASSERT_TRUE(waitFinished(&result));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(saveDialogs, 0);
    EXPECT_EQ(window->currentProject().absoluteFilePath(), QFileInfo(inHome("Sunday.qzf")).absoluteFilePath());
    EXPECT_FALSE(QFileInfo::exists(inHome("Elsewhere.qzf")));
}

// A save while a scene file of a bank is cut short: the save succeeds (its
// "Saving Finished" as ever), and one notice after it names the damaged
// file the project carries as it stands.
TEST_F(EditorProjectFiles, ASaveCarryingADamagedSceneFileTellsItAfterItFinishes)
{
    ASSERT_NO_FATAL_FAILURE(startEditor());
    ZORVAN::ZorvanSceneListFacade scenes;
    ZORVAN::ZorvanSceneList* bankA = scenes.getSceneList(0);
    ASSERT_NE(bankA, nullptr);
    ASSERT_EQ(bankA->store("A05", "Encore", "", "", 0, 0, 0, 0), 0u);
    MMSFUNC::ListItemHandle item;
    ASSERT_TRUE(EdTest::waitFor([&] {
        (void)bankA->findItem(&item, "A05");
        return item.isValid();
    }));
    std::string folder;
    std::string file;
    bankA->getPath(folder);
    bankA->getFileName(file, item);
    ASSERT_FALSE(file.empty());
    {
        QFile scene(QString::fromStdString(folder + "/" + file));
        ASSERT_TRUE(scene.open(QIODevice::ReadWrite));
        ASSERT_GT(scene.size(), 2);
        ASSERT_TRUE(scene.resize(scene.size() / 2));
    }
    notices.clear();
    ASSERT_NO_FATAL_FAILURE(saveAsCurrent("Sunday"));
    ASSERT_TRUE(EdTest::waitFor([&] { return !notices.isEmpty(); }, 20000)) << "the damaged file was not told";
    ASSERT_EQ(notices.size(), 1) << notices.join(QStringLiteral(" | ")).toStdString();
    const QString told = notices.at(0);
    EXPECT_TRUE(told.startsWith(
        QStringLiteral("Sunday.qzf carries a damaged bank file as it stands, which its list cannot read:\n")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromStdString("Scene:A/" + file + " (SCENE #A05: it is cut short or damaged)")))
        << told.toStdString();
}

// Waits in the device-control thread at the first file step of the save
// until the test has pressed the progress view's button (bounded both ways).
struct PfStepGate {
    std::mutex lock;
    std::condition_variable changed;
    bool reached = false;
    bool released = false;

    static void onStep(void* context, std::uint32_t, unsigned, const char*)
    {
        auto* gate = static_cast<PfStepGate*>(context);
        std::unique_lock<std::mutex> hold(gate->lock);
        if (gate->reached) {
            return;
        }
        gate->reached = true;
        gate->changed.notify_all();
        // Held until the test lets go, which every path of a test does: on
        // a busy machine the screens it waits for meanwhile may take longer
        // than any short bound, and a load let go early would end before
        // the abort it is held for. The bound only keeps a broken test from
        // hanging the program.
        (void)gate->changed.wait_for(hold, std::chrono::minutes(5), [gate] { return gate->released; });
    }
    bool isReached()
    {
        std::lock_guard<std::mutex> hold(lock);
        return reached;
    }
    void release()
    {
        std::lock_guard<std::mutex> hold(lock);
        released = true;
        changed.notify_all();
    }
};

TEST_F(EditorProjectFiles, ExitSaveAbortedKeepsTheWindowAndTheProject)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection, no step to hold the save at";
    }
    ASSERT_NO_FATAL_FAILURE(startEditor());
    ASSERT_NO_FATAL_FAILURE(saveAsCurrent("Friday"));
    const QString title = window->windowTitle();

    PfStepGate gate;
    fsw_faultPlan plan;
    plan.pathPrefix = home.toStdString();
    plan.onStep = &PfStepGate::onStep;
    plan.context = &gate;
    FswFaultScope scope(&plan);
    // Exit, "Save" into another file, then the progress view's button while
    // the save runs.
    answer(0, inHome("Saturday"));
    EXPECT_FALSE(window->close());
    EXPECT_EQ(window->followUpAction(), ZORVAN::ZorvanClientWindow::kFollowClose);
    ASSERT_TRUE(EdTest::waitFor([&] { return gate.isReached(); }, 120000));
    ZORVAN::View_ConfirmProgressBarSaveLoad* progress = waitOwnProgressView();
    if (progress == nullptr || progress->closeButton() == nullptr) {
        gate.release();
        FAIL() << "no progress view while saving; shown: " << confirmationShown().toStdString();
    }
    EXPECT_TRUE(progress->closeButton()->isEnabled());
    EXPECT_EQ(progress->closeButton()->text(), QStringLiteral("Abort"));
    QTest::mouseClick(progress->closeButton(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    gate.release();
    std::uint32_t result = 0;
    ASSERT_TRUE(waitFinished(&result));
    EXPECT_NE(result & 0x80000000u, 0u) << std::hex << result;

    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->followUpAction(), ZORVAN::ZorvanClientWindow::kFollowNone);
    EXPECT_EQ(window->currentProject().absoluteFilePath(), QFileInfo(inHome("Friday.qzf")).absoluteFilePath());
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_FALSE(QFileInfo::exists(inHome("Saturday.qzf")));
    EXPECT_TRUE(QFileInfo(inHome("Friday.qzf")).isFile());
    // The abort is told on the console screen's strip.
    EXPECT_TRUE(stripShows("Saving Aborted"));
}

// A save whose memory backup and file cannot be written (a full disk, a
// folder that lost its permission): the window stays with its project, and
// both failures are on the screen, one after the other.
TEST_F(EditorProjectFiles, ExitSaveThatFailsKeepsTheWindowAndTellsTheFailures)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    ASSERT_NO_FATAL_FAILURE(startEditor());
    ASSERT_NO_FATAL_FAILURE(saveAsCurrent("Friday"));
    const QString title = window->windowTitle();
    fsw_faultPlan plan;
    plan.failAt = 1;
    plan.failAfter = true;
    plan.code = FSW_E_DISK_FULL;
    plan.kinds = FSW_STEP_CREATE | FSW_STEP_WRITE | FSW_STEP_RENAME | FSW_STEP_COPY;
    FswFaultScope scope(&plan);
    answer(0, inHome("Saturday"));
    EXPECT_FALSE(window->close());
    std::uint32_t result = 0;
    ASSERT_TRUE(waitFinished(&result));
    EXPECT_NE(result & 0x80000000u, 0u) << std::hex << result;
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->followUpAction(), ZORVAN::ZorvanClientWindow::kFollowNone);
    EXPECT_EQ(window->currentProject().absoluteFilePath(), QFileInfo(inHome("Friday.qzf")).absoluteFilePath());
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_FALSE(QFileInfo::exists(inHome("Saturday.qzf")));
    // The alerts stand until acknowledged, each in its words: the save and
    // the backups it writes first (each backup that failed is named in an
    // alert of its own).
    const QString access = QStringLiteral("Couldn't Access File.");
    const QString backup = QStringLiteral("Backup CurrentList Not Saved (Storage Full)! Recent Edits May Be Lost.");
    QStringList told;
    for (int i = 0; i < 6 && !(told.contains(access) && told.contains(backup)); ++i) {
        ZORVAN::View_ConfirmWarning* alert = shownAlert();
        ASSERT_NE(alert, nullptr) << told.join(QLatin1String(" / ")).toStdString();
        told << alert->message();
        QPointer<ZORVAN::View_ConfirmWarning> gone(alert);
        ASSERT_NE(alert->closeButton(), nullptr);
        QTest::mouseClick(alert->closeButton(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        ASSERT_TRUE(EdTest::waitFor([&] {
            return gone.isNull() || !gone->isVisible() ||
                   gui->currentViewOfLayer(QStringLiteral("LayerConfirmation")) != gone.data() ||
                   gone->message() != told.last();
        }));
    }
    const QString all = told.join(QLatin1String(" / "));
    EXPECT_TRUE(told.contains(access)) << all.toStdString();
    EXPECT_TRUE(told.contains(backup)) << all.toStdString();
}

TEST_F(EditorProjectFiles, AbortedLoadChangesNeitherProjectNorTitleNorMemory)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection, no step to hold the load at";
    }
    ASSERT_NO_FATAL_FAILURE(startEditor());
    const ModelHandle scale = model(kPfDelayScale);
    ASSERT_NE(scale, nullptr);
    ASSERT_FALSE(hlib_failed(scale->setValue(HVariant(static_cast<std::int32_t>(1)), 0)));
    ASSERT_NO_FATAL_FAILURE(saveAsCurrent("Tuesday"));
    ASSERT_FALSE(hlib_failed(scale->setValue(HVariant(static_cast<std::int32_t>(2)), 0)));
    ASSERT_NO_FATAL_FAILURE(saveAsCurrent("Monday"));
    const QString title = window->windowTitle();

    PfStepGate gate;
    fsw_faultPlan plan;
    plan.pathPrefix = setup->user("");
    plan.onStep = &PfStepGate::onStep;
    plan.context = &gate;
    FswFaultScope scope(&plan);
    // The strip's message stays until the check below has seen it: its
    // display time does not run out while a busy machine delivers the end.
    struct FrozenWarningClock {
        FrozenWarningClock() { WMSG::WarningManager::getInstance().setTickFunction([] { return 1000u; }); }
        ~FrozenWarningClock() { WMSG::WarningManager::getInstance().setTickFunction({}); }
    } frozen;
    answer(1);
    ASSERT_EQ(window->loadProjectFile(inHome("Tuesday.qzf")), 0u);
    ASSERT_TRUE(EdTest::waitFor([&] { return gate.isReached(); }, 120000));
    ZORVAN::View_ConfirmProgressBarSaveLoad* progress = waitOwnProgressView();
    if (progress == nullptr || progress->closeButton() == nullptr) {
        gate.release();
        FAIL() << "no progress view while loading; shown: " << confirmationShown().toStdString();
    }
    QTest::mouseClick(progress->closeButton(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    gate.release();
    std::uint32_t result = 0;
    ASSERT_TRUE(waitFinished(&result));
    EXPECT_NE(result & 0x80000000u, 0u) << std::hex << result;
    EXPECT_EQ(window->currentProject().absoluteFilePath(), QFileInfo(inHome("Monday.qzf")).absoluteFilePath());
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_EQ(scale->getValue().toInt(), 2);
    EXPECT_TRUE(stripShows("Loading Aborted"));
}

TEST_F(EditorProjectFiles, DamagedProjectIsRefusedOnScreenAndChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(startEditor());
    ASSERT_NO_FATAL_FAILURE(saveAsCurrent("Monday"));
    const QString title = window->windowTitle();
    const ModelHandle scale = model(kPfDelayScale);
    ASSERT_NE(scale, nullptr);
    const std::int32_t before = scale->getValue().toInt() == 2 ? 1 : 2;
    ASSERT_FALSE(hlib_failed(scale->setValue(HVariant(before), 0)));

    const QString garbage = inHome("garbage.qzf");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes;
        for (int i = 0; i < 4096; ++i) {
            bytes.append(static_cast<char>((i * 131 + 7) & 0xFF));
        }
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // "Load": "Don't Save", then the garbage file from the dialog.
    answer(1);
    ZORVAN::ZorvanEditorSeams::instance().openFile = [&](QWidget*, const QString&, const QString&, const QString&) {
        return garbage;
    };
    window->onMenuFileLoad();
    std::uint32_t result = 0;
    ASSERT_TRUE(waitFinished(&result));
    EXPECT_NE(result & 0x80000000u, 0u) << std::hex << result;
    // The refusal is on the editor's screen, in words.
    ZORVAN::View_ConfirmWarning* alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), QStringLiteral("Unsupported File Format!"));
    EXPECT_TRUE(window->consoleArea()->isAncestorOf(alert)) << "the alert is not in the main window";
    // Nothing changed: project, title, memory.
    EXPECT_EQ(window->currentProject().absoluteFilePath(), QFileInfo(inHome("Monday.qzf")).absoluteFilePath());
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_EQ(scale->getValue().toInt(), before);
    // Its button acknowledges it.
    ASSERT_NE(alert->closeButton(), nullptr);
    QTest::mouseClick(alert->closeButton(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(EdTest::waitFor([&] { return !alert->isVisible(); }, 60000));
}

// The same file given as the program's argument: loaded once the memory is
// ready, refused on screen, the editor left untitled.
TEST_F(EditorProjectFiles, DamagedProjectAsTheArgumentIsRefusedOnScreen)
{
    const QString garbage = inHome("damaged.qzf");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(512, '\x5a')), 512);
    }
    struct Argument {
        explicit Argument(const QString& path) { EdTest::app().setFilePath(path); }
        ~Argument() { EdTest::app().setFilePath(QString()); }
    } argument(garbage);
    ASSERT_NO_FATAL_FAILURE(startEditor());
    ZORVAN::View_ConfirmWarning* alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), QStringLiteral("Unsupported File Format!"));
    EXPECT_EQ(window->pendingProject().absoluteFilePath(), QFileInfo(garbage).absoluteFilePath());
    EXPECT_TRUE(window->currentProject().filePath().isEmpty());
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Untitled - "))) << window->windowTitle().toStdString();
}

TEST_F(EditorProjectFiles, MissingOrUnsupportedFilesAreToldBeforeAnythingOpens)
{
    ASSERT_NO_FATAL_FAILURE(startEditor());
    int questions = 0;
    ZORVAN::ZorvanEditorSeams::instance().question = [&](QWidget*, const QString&, const QString&, const QStringList&,
                                                        int) {
        ++questions;
        return 1;
    };
    struct Row {
        const char* name;
        QString path;
        const char* told;
    };
    const QString passwd = QStringLiteral("/etc/passwd");
    const Row rows[] = {
        {"missing", inHome("Absent.qzf"), "File not found"},
        {"embedded NUL", passwd + QChar(0) + QStringLiteral(".qzf"), "Unsupported File!"},
        {"other suffix", passwd, "Unsupported File!"},
        {"suffix alone", inHome(".qzf"), "Unsupported File!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        messages.clear();
        questions = 0;
        // The window takes a hand-over while its input is on (a question
        // holds it until the window is active again).
        ASSERT_EQ(gui->setInputEnabled(true, false), 0u);
        // Handed over by a later start of the program.
        Q_EMIT window->eventData(row.path);
        if (std::strcmp(row.told, "Unsupported File!") == 0) {
            EXPECT_EQ(questions, 0);  // refused before the save question
        }
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages.at(0).toStdString(), row.told);
        EXPECT_TRUE(window->pendingProject().filePath().isEmpty());
        // Given to the load itself.
        messages.clear();
        EXPECT_NE(window->loadProjectFile(row.path), 0u);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages.at(0).toStdString(), row.told);
        EXPECT_TRUE(window->pendingProject().filePath().isEmpty());
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(endResults.isEmpty());
    EXPECT_TRUE(window->currentProject().filePath().isEmpty());
}

// The open and save dialogs start in the folder of the last project chosen,
// else in the storage folder, else in the documents folder: never in the
// program's own folder (the working folder an empty start would mean).
TEST_F(EditorProjectFiles, FileDialogsStartInTheProjectFolderAndRememberTheLastOne)
{
    ASSERT_NO_FATAL_FAILURE(startEditor());
    ZORVAN::ZorvanProductInfo& product = ZORVAN::ZorvanProductInfo::getInstance();
    const std::string storage = product.getStoragePath();
    ZORVAN::ZorvanEditorSetting& setting = ZORVAN::ZorvanEditorSetting::instance();
    ZORVAN::ZorvanEditorSeams& seams = ZORVAN::ZorvanEditorSeams::instance();
    QStringList starts;
    QString chosen;
    seams.openFile = [&](QWidget*, const QString&, const QString& start, const QString&) {
        starts << start;
        return chosen;
    };
    seams.saveFile = seams.openFile;
    const QString shows = inHome("shows");
    ASSERT_TRUE(QDir().mkpath(shows));
    struct Row {
        const char* name;
        QString remembered;
        std::string storage;
        QString expected;
    };
    const Row rows[] = {
        {"nothing remembered", QString(), storage, QFileInfo(home).absoluteFilePath()},
        {"remembered folder", shows, storage, shows},
        {"remembered folder gone", inHome("gone"), storage, QFileInfo(home).absoluteFilePath()},
        {"no storage folder either", QString(), storage + "/absent", QFileInfo(session.folder()).absoluteFilePath()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setting.projectFolder = row.remembered;
        product.setStoragePath(row.storage);
        starts.clear();
        chosen.clear();
        EXPECT_FALSE(window->openProjectDialog());
        EXPECT_FALSE(window->saveProjectDialog());
        EXPECT_EQ(starts, QStringList({row.expected, row.expected}));
    }
    product.setStoragePath(storage);
    // A file chosen in one dialog: the next one starts in its folder, even
    // when the file could not be loaded.
    setting.projectFolder.clear();
    chosen = QDir(shows).filePath(QStringLiteral("Absent.qzf"));
    (void)window->openProjectDialog();
    starts.clear();
    chosen.clear();
    EXPECT_FALSE(window->saveProjectDialog());
    EXPECT_EQ(starts, QStringList({shows}));
}

TEST_F(EditorProjectFiles, StartWithADataFolderThatTakesNoWritesShowsTheWarning)
{
    if (!fsw_faultInjectionAvailable()) {
        GTEST_SKIP() << "built without fault injection";
    }
    // The folder refuses every write as a read-only folder does; the fault
    // seam makes it so for root as well, where permissions do not bind.
    fsw_faultPlan plan;
    plan.pathPrefix = setup->user("");
    plan.kinds = FSW_STEP_CREATE | FSW_STEP_WRITE | FSW_STEP_RENAME | FSW_STEP_COPY | FSW_STEP_DIRECTORY;
    plan.failAt = 1;
    plan.failAfter = true;
    plan.code = FSW_E_ACCESS_DENIED;
    FswFaultScope scope(&plan);
    ASSERT_NO_FATAL_FAILURE(startEditor());
    ZORVAN::View_ConfirmWarning* alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->message().startsWith(QStringLiteral("Data Folder Cannot be Written (Access Denied)!")))
        << alert->message().toStdString();
    EXPECT_TRUE(window->consoleArea()->isAncestorOf(alert));
    // The alert stands until acknowledged; strip messages still show.
    ASSERT_EQ(WMSG::showWarning("WMID_OPERATION_FAILED"), 0u);
    EXPECT_TRUE(stripShows("Operation Failed!"));
    EXPECT_EQ(gui->currentViewOfLayer(QStringLiteral("LayerConfirmation")), alert);
}

// A project saved by the editor of one model and loaded by the editor of
// another: loaded, its values taken over by name, and the user told which
// model it was made for and what the load did.
TEST_F(EditorProjectFiles, AProjectOfAnotherModelIsLoadedByNameAndTheUserIsTold)
{
    const char* const kGain = "/Mixing/InputChannel:3/Input:0/Gain:0";
    struct Row {
        const char* made;
        std::uint32_t madeCode;
        const char* session;
        std::uint32_t sessionCode;
    };
    const Row rows[] = {
        {"QZ2", ZORVAN::ZorvanProductInfo::kModelQZ2, "QZ-RACK", ZORVAN::ZorvanProductInfo::kModelQZRack},
        {"QZ-RACK", ZORVAN::ZorvanProductInfo::kModelQZRack, "QZ2", ZORVAN::ZorvanProductInfo::kModelQZ2},
    };
    QTemporaryDir keep;
    ASSERT_TRUE(keep.isValid());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.made);
        const QString show = QDir(keep.path()).filePath(QStringLiteral("%1-show.qzf").arg(row.made));
        stopEditor();
        ASSERT_NO_FATAL_FAILURE(useModel(row.made, row.madeCode));
        ASSERT_NO_FATAL_FAILURE(startEditor());
        {
            const ModelHandle gain = model(kGain);
            ASSERT_NE(gain, nullptr);
            ASSERT_FALSE(hlib_failed(gain->setValue(HVariant(static_cast<std::int32_t>(-1200)), 0)));
        }
        answer(2, show);
        window->onMenuFileSaveAs();
        std::uint32_t result = 1;
        ASSERT_TRUE(waitFinished(&result));
        ASSERT_EQ(result, 0u);

        stopEditor();
        ASSERT_NO_FATAL_FAILURE(useModel(row.session, row.sessionCode));
        ASSERT_NO_FATAL_FAILURE(startEditor());
        const ModelHandle gain = model(kGain);
        ASSERT_NE(gain, nullptr);
        ASSERT_FALSE(hlib_failed(gain->setValue(HVariant(static_cast<std::int32_t>(600)), 0)));
        notices.clear();
        messages.clear();
        ASSERT_EQ(window->loadProjectFile(show), 0u);
        result = 1;
        ASSERT_TRUE(waitFinished(&result));
        EXPECT_EQ(result, 0u);
        EXPECT_TRUE(EdTest::waitFor([&] { return gain->getValue().toInt() == -1200; }, 20000))
            << gain->getValue().toInt();
        EXPECT_EQ(window->currentProject().absoluteFilePath(), QFileInfo(show).absoluteFilePath());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        // One notice, naming the project, both models and what was done.
        ASSERT_EQ(notices.size(), 1);
        const QString told = notices.at(0);
        EXPECT_TRUE(told.contains(QFileInfo(show).fileName())) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("made for a %1").arg(row.made))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("loaded into this %1").arg(row.session))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("by parameter name"))) << told.toStdString();
    }
}

// A project that names no console model (none, or a name damaged to one no
// model has) is refused with words that say why before anything is sent to
// the load (which refuses it too, as the project-file tests show): the
// memory, the title and the current project stay as they were.
TEST_F(EditorProjectFiles, AProjectNamingNoKnownModelIsRefusedAndChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(startEditor());
    ASSERT_NO_FATAL_FAILURE(saveAsCurrent("Monday"));
    stopEditor();
    // Copies of it whose information names no model, or a damaged one.
    struct Row {
        const char* file;
        const char* model;
        const char* told;
    };
    const Row rows[] = {
        {"Unnamed.qzf", "", "names no console model"},
        {"Damaged.qzf", "Q\x02Z6", "which is no console model this editor knows"},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(QFile::copy(inHome("Monday.qzf"), inHome(row.file)));
        MMSFUNC::FieldCollectionForQZ fieldRows;
        MMSFUNC::ProjectFile project;
        ASSERT_EQ(project.initialize(&fieldRows, home.toUtf8().constData()), 0u);
        ASSERT_EQ(project.open(row.file), 0u);
        ASSERT_EQ(project.setValue("Info/ProductSubName", nullptr, 0, HVariant(row.model, 16), 0), 0u);
        ASSERT_EQ(project.flush(nullptr), 0u);
    }
    ASSERT_NO_FATAL_FAILURE(startEditor());
    const ModelHandle scale = model(kPfDelayScale);
    ASSERT_NE(scale, nullptr);
    const std::int32_t before = scale->getValue().toInt() == 2 ? 1 : 2;
    ASSERT_FALSE(hlib_failed(scale->setValue(HVariant(before), 0)));
    const QString title = window->windowTitle();
    const int endsBefore = endResults.size();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        messages.clear();
        notices.clear();
        EXPECT_NE(window->loadProjectFile(inHome(row.file)), 0u);
        ASSERT_EQ(messages.size(), 1);
        const QString told = messages.at(0);
        EXPECT_TRUE(told.contains(QStringLiteral("%1 was not loaded into this QZ6").arg(row.file)))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String(row.told))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("Nothing was changed"))) << told.toStdString();
        EXPECT_TRUE(notices.isEmpty());
        EXPECT_TRUE(window->pendingProject().filePath().isEmpty());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(endResults.size(), endsBefore);
    EXPECT_EQ(scale->getValue().toInt(), before);
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_TRUE(window->currentProject().filePath().isEmpty());
}

}  // namespace
