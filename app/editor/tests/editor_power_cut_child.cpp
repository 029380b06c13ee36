// Child program of the editor's power-cut test (editor_power_cut_test.cpp)
// and of scripts/fault/power-cut-driver.sh: runs one file-changing
// operation of the editor above its core in a folder, with the editor's own
// start before it and after a cut. Its modes are those of
// fsw_power_cut_driver.h:
//
//   editor_power_cut_child <operation> <folder> prepare
//   editor_power_cut_child <operation> <folder> run [record <store>]
//   editor_power_cut_child <operation> <folder> recover-each <store>
//   editor_power_cut_child <operation> <folder> state detail [run]
//
// Operations: settings-save (the settings file "ZOVezari.ini" that the
// editor's start opened, saved with other values, as the editor saves it
// at its end), project-extraction (the library and scene manager's
// extraction of a project's scenes and library items into a folder of the
// user's that holds files of its own, one of which the project replaces).
//
// The folder holds the user's documents and projects ("home"), the data
// root ("data"), the settings file and the temporary folder ("tmp"). The
// state is the settings the editor's start reads (runEditor up to its start
// dialog, closed there) and every file of the home, the data root and the
// settings file. Exit status 0 on success, 1 when the operation failed, 2 on
// bad use.

#include "ZorvanEditorMain.h"
#include "ZorvanEditorSeams.h"
#include "ZorvanEditorSelectMixerTypeDlg.h"
#include "ZorvanEditorSetting.h"

#include "LibSceneManager/ZorvanEditorExtractProjectFile.h"
#include "libscene_test_support.h"
#include "project_file_support.h"

#include "ZorvanProductInfo.h"
#include "fsw_power_cut.h"
#include "fsw_power_cut_driver.h"
#include "mmsf_StartRecoveryForQZ.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct EpcFolder {
    QString root;
    QString home() const { return QDir(root).filePath(QStringLiteral("home")); }
    QString data() const { return QDir(root).filePath(QStringLiteral("data")); }
    QString settings() const { return QDir(root).filePath(QLatin1String(ZORVAN::ZorvanEditorSetting::kFileName)); }
    QString destination() const { return QDir(home()).filePath(QStringLiteral("Extracted")); }
};

bool epcWrite(const QString& path, const QByteArray& bytes)
{
    (void)QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The values a settings save changes: the old ones, or the new.
void epcSetValues(ZORVAN::ZorvanEditorSetting& settings, const EpcFolder& folder, bool changed)
{
    settings.scaleIndex = changed ? 2 : 1;
    settings.windowSize = changed ? QSize(1600, 900) : QSize(1280, 800);
    settings.modelCode = changed ? 2 : 1;
    settings.projectFolder = changed ? folder.home() : folder.data();
    settings.lastDirectIPAddress = changed ? QStringLiteral("10.0.0.2") : QStringLiteral("10.0.0.1");
}

bool epcPrepare(const std::string& operation, const EpcFolder& folder)
{
    for (const QString& path : {folder.home(), folder.data(), QDir(folder.root).filePath(QStringLiteral("tmp"))}) {
        (void)QDir().mkpath(path);
    }
    if (operation == "settings-save") {
        ZORVAN::ZorvanEditorSetting settings(folder.settings(), folder.home());
        epcSetValues(settings, folder, false);
        return settings.save() == 0;
    }
    // A project of three items (the real QZ6 memory writes them), and the
    // user's folder with a scene the project replaces and one it keeps.
    LibSceneTest::ItemFolders items;
    const QString source = QDir(items.root()).filePath(QStringLiteral("source"));
    (void)QDir().mkpath(source);
    if (items.result != 0 ||
        !LibSceneTest::ItemFolders::writeSceneFile(QDir(source).filePath(QStringLiteral("1.qzs")), QStringLiteral("One")) ||
        !LibSceneTest::ItemFolders::writeLibraryFile(QDir(source).filePath(QStringLiteral("2.qzp")), "CH",
                                                     QStringLiteral("Two")) ||
        !LibSceneTest::ItemFolders::writeSceneFile(QDir(source).filePath(QStringLiteral("3.qzs")),
                                                   QStringLiteral("Three")) ||
        !LibSceneTest::writeProjectFile(QDir(folder.home()).filePath(QStringLiteral("Show.qzf")),
                                        {{"Scene:A", QStringLiteral("1.qzs"), source},
                                         {"Library:A", QStringLiteral("2.qzp"), source},
                                         {"Scene:B", QStringLiteral("3.qzs"), source}})) {
        return false;
    }
    return epcWrite(QDir(folder.destination()).filePath(QStringLiteral("Scene/BankA/One.qzs")), "the user's One") &&
           epcWrite(QDir(folder.destination()).filePath(QStringLiteral("Scene/BankA/Other.qzs")), "the user's Other");
}

// The editor's start as far as the files go: the product's folders, then
// its one recovery (which also names the folder of the extractions'
// records).
void epcRecover(const EpcFolder& folder)
{
    ZORVAN::ZorvanProductInfo& product = ZORVAN::ZorvanProductInfo::getInstance();
    product.setUserDataRoot(QFile::encodeName(folder.data()).toStdString());
    product.setStoragePath(QFile::encodeName(folder.home()).toStdString());
    (void)MMSFUNC::recoverAtStartForQZ();
}

// The operation itself; the steps recorded lie in here.
bool epcOperation(const std::string& operation, const EpcFolder& folder)
{
    if (operation == "settings-save") {
        ZORVAN::ZorvanEditorSetting& settings = ZORVAN::ZorvanEditorSetting::instance();
        epcSetValues(settings, folder, true);
        return settings.save() == 0;
    }
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::ZorvanEditorProjectFile reader;
    return reader.setup(&fields, QFile::encodeName(folder.home()).constData()) == 0 &&
           reader.extractFiles("Show.qzf", QFile::encodeName(folder.destination()).constData(), nullptr, nullptr) ==
               0;
}

bool epcRun(const std::string& operation, const EpcFolder& folder, const char* store)
{
    // The memory the extraction's item files are read with (its own
    // folder lies in the temporary folder, which is no part of the state).
    std::unique_ptr<LibSceneTest::ItemFolders> items;
    if (operation == "project-extraction") {
        items = std::make_unique<LibSceneTest::ItemFolders>();
    }
    epcRecover(folder);
    (void)ZORVAN::ZorvanEditorSetting::open(folder.settings(), folder.home());
    fsw_faultPlan plan;
    plan.pathPrefix = QFile::encodeName(folder.root).toStdString();
    PowerCutRecorder recorder(QFile::encodeName(folder.root).toStdString());
    bool ok = !items || items->result == 0;
    if (store != nullptr) {
        recorder.attach(&plan);
        ok = ok && recorder.begin();
    }
    (void)fsw_installFaultPlan(&plan);
    ok = ok && epcOperation(operation, folder);
    (void)fsw_installFaultPlan(nullptr);
    if (store != nullptr) {
        ok = recorder.end() && savePowerCutRecording(recorder, store) && ok;
    }
    ZORVAN::ZorvanEditorSetting::close();
    return ok;
}

std::string epcHash(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

std::string epcValue(const QString& text) { return QUrl::toPercentEncoding(text).toStdString(); }

// The editor's start (runEditor, closed at its start dialog), then what it
// read and what the user's folders hold, one line each.
std::vector<std::string> epcState(const EpcFolder& folder)
{
    std::vector<std::string> lines;
    ZORVAN::EditorRunOptions options;
    options.debugConsolePort = 0;
    const QByteArray instance = QFile::encodeName(folder.root + QStringLiteral(".instance"));
    options.instanceName = instance.constData();
    options.homeFolder = folder.home();
    options.dataRoot = folder.data();
    options.settingsPath = folder.settings();
    bool started = false;
    options.runStartDialog = [&](ZORVAN::ZorvanEditorSelectMixerTypeDlg&) {
        started = true;
        const ZORVAN::ZorvanEditorSetting& s = ZORVAN::ZorvanEditorSetting::instance();
        lines.push_back("setting scaleIndex " + std::to_string(s.scaleIndex));
        lines.push_back("setting windowSize " + std::to_string(s.windowSize.width()) + "x" +
                        std::to_string(s.windowSize.height()));
        lines.push_back("setting modelCode " + std::to_string(s.modelCode));
        lines.push_back("setting projectFolder " + epcValue(s.projectFolder));
        lines.push_back("setting lastDirectIPAddress " + epcValue(s.lastDirectIPAddress));
        return false;
    };
    ZORVAN::ZorvanEditorSeams::instance().message = [&lines](QWidget*, const QString&, const QString& text) {
        lines.push_back("setting message " + epcValue(text));
    };
    static char name[] = "editor_power_cut_child";
    char* argv[] = {name, nullptr};
    (void)ZORVAN::runEditor(1, argv, options);
    if (!started) {
        lines.push_back("setting start-dialog never-shown");
    }
    std::vector<std::string> files;
    const QDir root(folder.root);
    for (const QString& top : {folder.home(), folder.data()}) {
        QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const std::string relative = root.relativeFilePath(path).toStdString();
            if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
                files.push_back("folder " + relative);
                continue;
            }
            QFile file(path);
            files.push_back("file " + relative + " " +
                            (file.open(QIODevice::ReadOnly) ? epcHash(file.readAll()) : std::string("<unreadable>")));
        }
    }
    QFile settings(folder.settings());
    files.push_back("file " + std::string(ZORVAN::ZorvanEditorSetting::kFileName) + " " +
                    (settings.open(QIODevice::ReadOnly) ? epcHash(settings.readAll()) : std::string("<none>")));
    std::sort(files.begin(), files.end());
    lines.insert(lines.end(), files.begin(), files.end());
    return lines;
}

int epcMain(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s settings-save|project-extraction <folder> prepare|run [record <store>]|"
                             "recover-each <store>|state [detail [run]]\n", argv[0]);
        return 2;
    }
    const std::string operation = argv[1];
    const std::string mode = argv[3];
    if (operation != "settings-save" && operation != "project-extraction") {
        return 2;
    }
    EpcFolder folder{QDir(QString::fromLocal8Bit(argv[2])).absolutePath()};
    // The extraction's private folder lies beside its destination; what
    // else wants a temporary folder gets the one inside.
    (void)setenv("TMPDIR", QFile::encodeName(QDir(folder.root).filePath(QStringLiteral("tmp"))).constData(), 1);
    if (mode == "state") {
        std::string all;
        for (const std::string& line : epcState(folder)) {
            all += line + "\n";
            std::printf("%s\n", line.c_str());
        }
        std::printf("state %s\n", epcHash(QByteArray::fromStdString(all)).c_str());
        if (argc > 5 && std::string(argv[5]) == "run") {
            // (the power-cut driver's later run, after the start it judged)
            std::fflush(stdout);
            (void)EdTest::app();
            return epcRun(operation, folder, nullptr) ? 0 : 1;
        }
        return 0;
    }
    (void)EdTest::app();
    if (mode == "prepare") {
        QDir(folder.root).removeRecursively();
        return epcPrepare(operation, folder) ? 0 : 1;
    }
    if (mode == "recover-each" && argc > 4) {
        return recoverEachPowerCutTree(argv[4], QFile::encodeName(folder.root).toStdString(),
                                       [&folder] { epcRecover(folder); })
                   ? 0
                   : 1;
    }
    if (mode == "run") {
        const bool record = argc > 5 && std::string(argv[4]) == "record";
        return epcRun(operation, folder, record ? argv[5] : nullptr) ? 0 : 1;
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    return epcMain(argc, argv);
}
