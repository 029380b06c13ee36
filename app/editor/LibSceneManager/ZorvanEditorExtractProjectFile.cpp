#include "ZorvanEditorExtractProjectFile.h"

#include "ZorvanEditorFileUtility.h"
#include "ZorvanEditorLibraryFileModel.h"
#include "ZorvanEditorSceneFileModel.h"

#include "ZorvanEditorSeams.h"

#include "fcache_FileAccessor.h"
#include "fcache_MBDFFileBlock.h"
#include "hlib_debug.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_ProjectFolders.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTemporaryDir>
#include <QUuid>
#include <QVBoxLayout>

namespace MMSFUNC {

namespace {

constexpr HResult kZepfFail = 0x80000000u;
constexpr HResult kZepfBadArgument = 0x80000001u;
constexpr HResult kZepfBadBlock = 0x80000003u;
constexpr HResult kZepfAccess = 0x80000004u;
constexpr HResult kZepfInvalid = 0x80000005u;
constexpr HResult kZepfWrongType = 0x80000009u;
constexpr HResult kZepfCannotLoad = 0x8000000bu;

bool zepfAborted(const FILECACHE::AbortFlag* flag)
{
    return flag != nullptr && flag->load() != 0;
}

bool zepfIsLibraryKey(const std::string& key) { return key == "Library:A" || key == "Library:B"; }
bool zepfIsSceneKey(const std::string& key) { return key == "Scene:A" || key == "Scene:B"; }

// Puts the files of root into destination as one change: the destination's
// previous contents and the new files are merged into a folder beside it,
// which then takes its place (the previous one is put back when that
// fails). Where no folder can be made beside it, the files are merged
// straight into it.
bool zepfInstall(const QString& root, const QString& destination)
{
    const QFileInfo target(destination);
    const QString parent = target.absolutePath();
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    const QString staging = QDir(parent).filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".extract-") + tag);
    const QString previous = QDir(parent).filePath(QStringLiteral(".") + target.fileName() + QStringLiteral(".previous-") + tag);
    if (!QDir().mkdir(staging)) {
        return ZORVAN::ZorvanEditorFileUtility::copyPathRecursively(root, destination);
    }
    const bool built = (!target.exists() || ZORVAN::ZorvanEditorFileUtility::copyPathRecursively(destination, staging)) &&
                       ZORVAN::ZorvanEditorFileUtility::copyPathRecursively(root, staging);
    if (!built) {
        (void)ZORVAN::ZorvanEditorFileUtility::removePath(staging);
        return false;
    }
    const bool hadPrevious = target.exists();
    if (hadPrevious && !ZORVAN::ZorvanEditorFileUtility::movePath(destination, previous)) {
        (void)ZORVAN::ZorvanEditorFileUtility::removePath(staging);
        return false;
    }
    if (!ZORVAN::ZorvanEditorFileUtility::movePath(staging, destination)) {
        if (hadPrevious) {
            (void)ZORVAN::ZorvanEditorFileUtility::movePath(previous, destination);
        }
        (void)ZORVAN::ZorvanEditorFileUtility::removePath(staging);
        return false;
    }
    if (hadPrevious && !ZORVAN::ZorvanEditorFileUtility::removePath(previous)) {
        H_LOG("[W] ZorvanEditorProjectFile::extractFiles - the previous destination stays as [%s]\n",
              QFile::encodeName(previous).constData());
    }
    return true;
}

}  // namespace

ZorvanEditorProjectFile::ZorvanEditorProjectFile()
{
    (void)addFolderMapping("Scene:A", "Scene/BankA");
    (void)addFolderMapping("Scene:B", "Scene/BankB");
    (void)addFolderMapping("Library:A", "Library/BankA");
    (void)addFolderMapping("Library:B", "Library/BankB");
}

ZorvanEditorProjectFile::~ZorvanEditorProjectFile() = default;

HResult ZorvanEditorProjectFile::setup(const FieldCollection* fields, const char* folder)
{
    const HResult r = initialize(fields, folder);
    if (!hlib_failed(r)) {
        m_baseFolder = folder != nullptr ? folder : "";
        m_setUp = true;
    }
    return r;
}

HResult ZorvanEditorProjectFile::addFolderMapping(const std::string& key, const std::string& folder)
{
    if (key.empty()) {
        return kZepfFail;
    }
    (void)m_folderMap.emplace(key, folder);
    return 0;
}

HResult ZorvanEditorProjectFile::readLibraryTitle(const QString& path, QString& title)
{
    const ZORVAN::ZorvanEditorAbstractFileModel::ItemHeader header =
        ZORVAN::ZorvanEditorLibraryFileModel::readLibraryHeader(QFileInfo(path));
    if (!header.loaded || header.title.userType() != QMetaType::QString) {
        return kZepfFail;
    }
    title = header.title.toString();
    return 0;
}

HResult ZorvanEditorProjectFile::readSceneTitle(const QString& path, QString& title)
{
    const ZORVAN::ZorvanEditorAbstractFileModel::ItemHeader header =
        ZORVAN::ZorvanEditorSceneFileModel::readSceneHeader(QFileInfo(path));
    if (!header.loaded || header.title.userType() != QMetaType::QString) {
        return kZepfFail;
    }
    title = header.title.toString();
    return 0;
}

HResult ZorvanEditorProjectFile::renameToItemTitle(const std::string& key, const QString& source,
                                                   const QString& folder, QString& newPath)
{
    newPath.clear();
    QString title;
    HResult read = 0;
    if (zepfIsLibraryKey(key)) {
        read = readLibraryTitle(source, title);
    } else if (zepfIsSceneKey(key)) {
        read = readSceneTitle(source, title);
    } else {
        return 0;
    }
    const QFileInfo info(source);
    QString name = hlib_failed(read) ? info.fileName() : ZORVAN::extractNameForTitle(title, info.suffix());
    if (!ZORVAN::ZorvanEditorFileUtility::isPlainName(name) || !ZORVAN::makeUniqueExtractName(folder, name)) {
        return kZepfFail;
    }
    const QString target = QDir(folder).absoluteFilePath(name);
    if (!ZORVAN::ZorvanEditorFileUtility::movePath(source, target)) {
        return kZepfFail;
    }
    if (!hlib_failed(read)) {
        newPath = target;
    }
    return read;
}

HResult ZorvanEditorProjectFile::extractFiles(const char* fileName, const char* destinationFolder,
                                              const FILECACHE::AbortFlag* abortFlag,
                                              FILECACHE::IMBDFObserver* observer)
{
    FILECACHE::DummyMBDFObserver none;
    FILECACHE::IMBDFObserver* obs = observer != nullptr ? observer : &none;
    if (!m_setUp || !isInitialized()) {
        return kZepfBadArgument;
    }
    if (fileName == nullptr || fileName[0] == '\0' || destinationFolder == nullptr) {
        return kZepfBadArgument;
    }
    // A fresh private folder for this run alone, removed when it ends.
    QTemporaryDir root(QDir(QDir::tempPath()).filePath(QStringLiteral("ProjectFile-XXXXXX")));
    if (!root.isValid()) {
        return kZepfAccess;
    }
    const QString rootPath = root.path();
    const QString staging = QDir(rootPath).filePath(QStringLiteral(".blocks"));
    const std::string path = FILECACHE::joinPath(m_baseFolder.c_str(), fileName);

    (void)FILECACHE::MBDFFileBlock::registerFactory();
    FILECACHE::MBDF container;
    if (hlib_failed(container.load(path.c_str(), false, nullptr, nullptr))) {
        obs->onError(0, path.c_str(), kZepfAccess);
        return kZepfCannotLoad;
    }
    FILECACHE::FileAccessor accessor;
    if (hlib_failed(accessor.open(path.c_str(), FILECACHE::kModeReadOnly))) {
        obs->onError(0, path.c_str(), kZepfAccess);
        return kZepfCannotLoad;
    }
    if (!container.isType("ProjectFile") || !container.isFamily(ProjectFolders::getProductFamily())) {
        obs->onError(0, path.c_str(), kZepfBadBlock);
        container.clear();
        return kZepfWrongType;
    }
    if (!container.isValid()) {
        obs->onError(0, path.c_str(), kZepfBadBlock);
        container.clear();
        return kZepfInvalid;
    }

    const auto total = static_cast<std::uint32_t>(container.getBlockCount());
    std::uint32_t count = 0;
    bool failed = false;
    for (auto it = container.begin(); it != container.end(); ++it, ++count) {
        FILECACHE::MBDFFileBlock* block = FILECACHE::toFileBlock(container, it);
        if (block == nullptr) {
            continue;
        }
        const std::string key = block->getSubName();
        const auto mapped = m_folderMap.find(key);
        if (mapped == m_folderMap.end()) {
            continue;
        }
        const QString folder = QDir(rootPath).filePath(QString::fromStdString(mapped->second));
        if (zepfAborted(abortFlag)) {
            obs->onProgress(0, count, total, "", "Aborted.", true);
            return 0;
        }
        // The stored name of a bank file is a plain name ...
        const QString stored = QString::fromStdString(block->getRelativePath());
        HResult r = kZepfBadBlock;
        // ... of a file of the bank's kind (a project holds no other there).
        const QString kind = zepfIsSceneKey(key) ? QStringLiteral("qzs") : QStringLiteral("qzp");
        if (!block->isDirectory() && ZORVAN::ZorvanEditorFileUtility::isPlainName(stored) &&
            stored.toStdString() == block->getRelativePath() && QFileInfo(stored).suffix().toLower() == kind) {
            r = QDir().mkpath(folder) && QDir().mkpath(staging) ? 0u : kZepfAccess;
            if (!hlib_failed(r)) {
                r = container.seekTo(&accessor, it);
            }
            if (!hlib_failed(r)) {
                r = block->extract(QFile::encodeName(staging).constData(), &accessor,
                                   FILECACHE::MBDFFileBlock::FolderFlush::FileAndFolderByCaller);
            }
            if (hlib_failed(r)) {
                (void)accessor.close();  // the next block opens it afresh
            }
        } else {
            H_LOG("[E] ZorvanEditorProjectFile::extractFiles - refused stored path in [%s]\n", key.c_str());
        }
        if (hlib_failed(r)) {
            if (!QFileInfo::exists(QString::fromStdString(path))) {
                obs->onError(0, path.c_str(), kZepfAccess);
                return kZepfCannotLoad;
            }
            obs->onError(0, path.c_str(), r);
            failed = true;
            continue;
        }
        QString newPath;
        const HResult renamed = renameToItemTitle(key, QDir(staging).filePath(stored), folder, newPath);
        if (hlib_failed(renamed)) {
            obs->onError(0, path.c_str(), renamed);
            failed = true;
            continue;
        }
        const QByteArray shown = QFile::encodeName(QFileInfo(newPath).fileName());
        obs->onProgress(0, count, total, shown.constData(), "Extracting files...", false);
    }
    (void)accessor.close();
    (void)ZORVAN::ZorvanEditorFileUtility::removePath(staging);
    obs->onProgress(0, count, total, path.c_str(), "Finshed.", true);
    if (failed) {
        return kZepfFail;
    }
    return zepfInstall(rootPath, QFile::decodeName(destinationFolder)) ? 0u : kZepfFail;
}

}  // namespace MMSFUNC

namespace ZORVAN {

QString makeFilePath(const QString& folder, const QString& name)
{
    if (name.isNull()) {
        return QString();
    }
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

QString extractNameForTitle(const QString& title, const QString& suffix)
{
    QString base;
    QByteArray utf8;
    for (const QChar c : title) {
        const ushort u = c.unicode();
        const bool bad = u < 0x20 || u == 0x7F || u == '\\' || u == '/' || u == ':' || u == '*' || u == '?' ||
                         u == '"' || u == '<' || u == '>' || u == '|';
        const QString piece = bad ? QStringLiteral("_") : QString(c);
        if (utf8.size() + piece.toUtf8().size() > 200) {
            break;
        }
        utf8 += piece.toUtf8();
        base += piece;
    }
    // A cut between the halves of a surrogate pair leaves no lone half.
    if (!base.isEmpty() && QChar(base.back()).isHighSurrogate()) {
        base.chop(1);
    }
    QString name = base + QLatin1Char('.') + suffix;
    if (!ZorvanEditorFileUtility::isPlainName(name)) {
        name = QStringLiteral("_.") + suffix;
    }
    return name;
}

bool makeUniqueExtractName(const QString& folder, QString& name)
{
    return ZorvanEditorFileUtility::makeUniqueFileName(folder, name);
}

bool copyRecursively(const QString& source, const QString& target)
{
    return ZorvanEditorFileUtility::copyPathRecursively(source, target);
}

// ---------------------------------------------------------------------------

ZorvanEditorExtractProjectFileDlg::ZorvanEditorExtractProjectFileDlg(QWidget* parent, const QString& projectFilePath)
    : QDialog(parent), m_projectFilePath(QFileInfo(projectFilePath).absoluteFilePath())
{
    setObjectName(QStringLiteral("ZorvanEditorExtractProjectFile"));
    setWindowModality(Qt::ApplicationModal);
    setModal(true);
    resize(454, 126);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setContextMenuPolicy(Qt::NoContextMenu);
    setSizeGripEnabled(false);
    QFont font = this->font();
    font.setPointSize(12);
    setFont(font);

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    verticalLayout->addLayout(gridLayout);

    m_buttonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    m_buttonCancel->setAutoDefault(false);
    gridLayout->addWidget(m_buttonCancel, 2, 6, 2, 1);

    m_label = new QLabel(QStringLiteral("Extract Scene and Library files to this folder."), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout->addWidget(m_label, 0, 1, 1, 6);
    gridLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 0);

    m_buttonExtract = new QPushButton(QStringLiteral("Extract"), this);
    m_buttonExtract->setObjectName(QStringLiteral("buttonExtract"));
    m_buttonExtract->setDefault(true);
    m_buttonExtract->setContextMenuPolicy(Qt::NoContextMenu);
    gridLayout->addWidget(m_buttonExtract, 2, 5, 2, 1);

    m_labelProgress = new QLabel(this);
    m_labelProgress->setObjectName(QStringLiteral("labelProgress"));
    QFont progressFont = font;
    progressFont.setPointSize(14);
    m_labelProgress->setFont(progressFont);
    m_labelProgress->setAlignment(Qt::AlignCenter);
    m_labelProgress->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout->addWidget(m_labelProgress, 2, 1, 2, 4);

    m_lineEditExportDirectory = new QLineEdit(this);
    m_lineEditExportDirectory->setObjectName(QStringLiteral("lineEditExportDirectory"));
    gridLayout->addWidget(m_lineEditExportDirectory, 1, 1, 1, 5);
    gridLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 7);

    m_buttonSelectExportDir = new QPushButton(QStringLiteral("..."), this);
    m_buttonSelectExportDir->setObjectName(QStringLiteral("buttonSelectExportDir"));
    m_buttonSelectExportDir->setMinimumSize(32, 32);
    m_buttonSelectExportDir->setMaximumHeight(32);
    m_buttonSelectExportDir->setFixedWidth(32);
    // A plain bordered face (the text on the button is its only sign).
    m_buttonSelectExportDir->setStyleSheet(QStringLiteral(
        "QPushButton#buttonSelectExportDir { border: 1px solid #a0a0a0; border-radius: 3px; background: #f6f6f6; }"
        "QPushButton#buttonSelectExportDir:pressed { background: #dcdcdc; }"));
    gridLayout->addWidget(m_buttonSelectExportDir, 1, 6);

    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    setWindowTitle(QApplication::applicationName());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(m_buttonSelectExportDir, &QPushButton::clicked, this, &ZorvanEditorExtractProjectFileDlg::onSelectDir);
    connect(m_buttonExtract, &QPushButton::clicked, this, &ZorvanEditorExtractProjectFileDlg::onExecExtract);
    connect(this, &ZorvanEditorExtractProjectFileDlg::setProgressText, this,
            &ZorvanEditorExtractProjectFileDlg::onSetProgressText);

    const QFileInfo project(m_projectFilePath);
    const QString baseName = project.fileName().section(QLatin1Char('.'), 0, 0);
    m_lineEditExportDirectory->setText(QDir::toNativeSeparators(project.absolutePath() + QLatin1Char('/') + baseName));
    m_labelProgress->clear();
}

ZorvanEditorExtractProjectFileDlg::~ZorvanEditorExtractProjectFileDlg() = default;

void ZorvanEditorExtractProjectFileDlg::onProgress(int, std::uint32_t, std::uint32_t, const char* path, const char*,
                                                   bool finished)
{
    // The end of the block loop says nothing yet: the run's result decides
    // between "Extract Finish!!" and "Error Occurred!!" (onExecExtract).
    if (!finished) {
        Q_EMIT setProgressText(path != nullptr ? QString::fromUtf8(path) : QString());
    }
}

void ZorvanEditorExtractProjectFileDlg::onError(int, const char*, HResult result)
{
    if (hlib_failed(result)) {
        Q_EMIT setProgressText(QStringLiteral("Error Occurred!!"));
    }
}

void ZorvanEditorExtractProjectFileDlg::onSelectDir()
{
    const QString chosen = ZorvanEditorSeams::instance().chooseFolder(this, QStringLiteral("Choose Extract Directory"),
                                                                     m_lineEditExportDirectory->text());
    if (!chosen.isEmpty()) {
        m_lineEditExportDirectory->setText(QDir::toNativeSeparators(chosen));
    }
    activateWindow();
    raise();
}

void ZorvanEditorExtractProjectFileDlg::onExecExtract()
{
    QString text = m_lineEditExportDirectory->text();
    if (text.isEmpty()) {
        return;
    }
    const QString title = QApplication::applicationName();
    // A folder typed with separators at its end names the same folder.
    while (text.size() > 1 && (text.endsWith(QLatin1Char('/')) || text.endsWith(QDir::separator()))) {
        text.chop(1);
    }
    const QString native = QDir::toNativeSeparators(text);
    const QFileInfo info(text);
    const bool clean = !text.contains(QChar(0)) &&
                       native == QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath())) &&
                       QDir::isAbsolutePath(text);
    if (!clean || (info.exists() && !info.isDir())) {
        ZorvanEditorSeams::instance().message(this, title, QStringLiteral("Cannot find. Check the spelling and try again."));
        return;
    }
    if (info.exists()) {
        const int answer = ZorvanEditorSeams::instance().question(
            this, title, QStringLiteral("Destination folder already exists. Do you want to overwrite it?"),
            {QStringLiteral("Yes"), QStringLiteral("No")}, 1);
        if (answer != 0) {
            return;
        }
    } else if (!QDir().mkpath(text)) {
        ZorvanEditorSeams::instance().message(this, title, QStringLiteral("Operation Failed!"));
        return;
    }
    setEnabled(false);
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::ZorvanEditorProjectFile reader;
    const QFileInfo project(m_projectFilePath);
    HResult result = reader.setup(&fields, QFile::encodeName(project.absolutePath()).constData());
    if (!hlib_failed(result)) {
        result = reader.extractFiles(QFile::encodeName(project.fileName()).constData(),
                                     QFile::encodeName(text).constData(), nullptr, this);
    }
    m_lastResult = result;
    setEnabled(true);
    Q_EMIT setProgressText(result == 0 ? QStringLiteral("Extract Finish!!") : QStringLiteral("Error Occurred!!"));
    if (result == 0) {
        accept();
    }
}

void ZorvanEditorExtractProjectFileDlg::onSetProgressText(const QString& text)
{
    m_labelProgress->setText(text);
    QApplication::processEvents();
}

}  // namespace ZORVAN
