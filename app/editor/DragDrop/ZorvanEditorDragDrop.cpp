#include "ZorvanEditorDragDrop.h"

#include "ZorvanDroppedFile.h"
#include "ZorvanEditorSeams.h"

#include "LibraryItemCacheList.h"
#include "ZorvanLibraryListFacade.h"

#include "fsw.h"
#include "gui_GUISystem.h"
#include "gui_View.h"
#include "hlib_debug.h"
#include "wmsg_WarningManager.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <unistd.h>

#include <algorithm>
#include <string>

namespace ZORVAN {

namespace {

Qt::DropAction zddRunDrag(QDrag* drag, Qt::DropActions supported) { return drag->exec(supported); }

ZorvanEditorDragDrop::DragRunner g_zddRunner = &zddRunDrag;

bool zddIsLibraryFile(const QUrl& url)
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).suffix().toLower() == QLatin1String("qzp");
}

// "A" for bank 0, "B" for any other, as a warning argument.
HVariant zddBankLetter(std::uint32_t bank)
{
    const char* letter = bank == 0 ? "A" : "B";
    return HVariant(letter, 2);
}

std::uint32_t zddBankOfLibraryScreen(UIWidgets::IGUISystem* gui)
{
    UIWidgets::ViewHolder* holder = gui->viewHolder(QStringLiteral("View_ServiceLibrary"));
    if (holder == nullptr) {
        return 0;
    }
    const QVariant v = holder->info().property(QStringLiteral("_Bank"));
    if (!v.isValid()) {
        return 0;
    }
    if (v.userType() == qMetaTypeId<LibraryItemCacheList::Bank>()) {
        return v.value<LibraryItemCacheList::Bank>() == LibraryItemCacheList::BankA ? 0u : 1u;
    }
    return v.toInt() == 0 ? 0u : 1u;
}

}  // namespace

// ---------------------------------------------------------------------------

ZorvanEditorMimeData::~ZorvanEditorMimeData()
{
    // Only the copy this data made, in its own folder; whatever else the
    // URL list names stays untouched.
    if (!m_copy.isEmpty() && QFileInfo::exists(m_copy)) {
        (void)QFile::remove(m_copy);
    }
    if (!m_folder.isEmpty()) {
        (void)QDir().rmdir(m_folder);
    }
}

HResult ZorvanEditorMimeData::makeCopy(const QString& source, const QString& name)
{
    if (!m_folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/'))) {
        return 0x80000000u;
    }
    const QFileInfo from(source);
    if (!from.isFile()) {
        return 0x80000000u;
    }
    // A fresh folder of this user only: nothing in it but the copy.
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("qz-editor-drag-XXXXXX")));
    if (!folder.isValid()) {
        return 0x80000000u;
    }
    const QString copy = QDir(folder.path()).filePath(name);
    const QByteArray from8 = QFile::encodeName(from.absoluteFilePath());
    const QByteArray to8 = QFile::encodeName(copy);
    if (hlib_failed(fsw_copyFile(from8.constData(), to8.constData()))) {
        return 0x80000000u;
    }
    const QFileInfo made(copy);
    if (!made.isFile() || made.isSymLink() || made.size() != from.size()) {
        return 0x80000000u;  // the folder goes with its content
    }
    folder.setAutoRemove(false);
    m_folder = folder.path();
    m_copy = copy;
    setUrls({QUrl::fromLocalFile(copy)});
    return 0;
}

// ---------------------------------------------------------------------------

ZorvanEditorDragDrop& ZorvanEditorDragDrop::instance()
{
    static ZorvanEditorDragDrop object;
    return object;
}

void ZorvanEditorDragDrop::setDragRunner(DragRunner runner) { g_zddRunner = runner != nullptr ? runner : &zddRunDrag; }

QString ZorvanEditorDragDrop::fileNameForTitle(const QString& title, const QString& extension)
{
    QString name = title + extension;
    for (QChar& c : name) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == '\\' || u == '/' || u == ':' || u == '*' || u == '?' || u == '"' ||
            u == '<' || u == '>' || u == '|') {
            c = QLatin1Char('_');
        }
    }
    if (name.startsWith(QLatin1Char('.'))) {
        name.prepend(QLatin1Char('_'));
    }
    return name;
}

HResult ZorvanEditorDragDrop::startLibraryDrag(QObject* source, const QString& path, const QString& title)
{
    m_dragSource = source;
    const QString file = QDir::current().absoluteFilePath(path);
    const QString name = fileNameForTitle(title, QStringLiteral(".qzp"));
    auto* drag = new QDrag(source);
    drag->setPixmap(QPixmap(QStringLiteral(":/Editor/Drag/drag_file_qzp")));
    drag->setHotSpot(QPoint(8, 8));
    auto* data = new (std::nothrow) ZorvanEditorMimeData;
    if (data == nullptr) {
        delete drag;
        return 0x80000000u;
    }
    if (hlib_failed(data->makeCopy(file, name))) {
        delete data;
        delete drag;
        return 0x80000000u;
    }
    drag->setMimeData(data);
    m_dragRunning = true;
    (void)g_zddRunner(drag, Qt::MoveAction);
    m_dragRunning = false;
    // The data goes with the drag and takes its copy along, unless the
    // target moved it away.
    delete drag;
    return 0;
}

HResult ZorvanEditorDragDrop::dragEnter(QDragEnterEvent* event)
{
    if (event == nullptr) {
        return 0x80000000u;
    }
    const QMimeData* data = event->mimeData();
    if (data != nullptr && data->hasUrls() && !data->urls().isEmpty() && zddIsLibraryFile(data->urls().first())) {
        event->acceptProposedAction();
    }
    return 0;
}

HResult ZorvanEditorDragDrop::dragLeave(QDragLeaveEvent*) { return 0; }

HResult ZorvanEditorDragDrop::drop(QDropEvent* event)
{
    if (event == nullptr) {
        return 0x80000000u;
    }
    if (m_dragRunning || (m_dragSource != nullptr && event->source() == m_dragSource)) {
        event->ignore();
        return 0;
    }
    QObject* found = qApp != nullptr ? qApp->findChild<QObject*>(QStringLiteral("GUISystem")) : nullptr;
    auto* gui = dynamic_cast<UIWidgets::IGUISystem*>(found);
    if (gui == nullptr) {
        return 0x80000000u;
    }
    const std::uint32_t bank = zddBankOfLibraryScreen(gui);
    const bool move = event->keyboardModifiers() == Qt::ControlModifier;
    HResult result = 0;
    m_refused.clear();
    const QMimeData* data = event->mimeData();
    if (data != nullptr && data->hasUrls()) {
        ZorvanLibraryListFacade facade;
        ZorvanLibraryList* list = facade.getLibraryList(bank != 0 ? 1u : 0u);
        const std::uint32_t countAtStart = list != nullptr ? list->getCount() : 0;
        std::uint32_t stored = 0;
        for (const QUrl& url : data->urls()) {
            if (zddIsLibraryFile(url)) {
                result |= storeFile(bank, url.toLocalFile(), move, &stored, countAtStart);
            }
        }
    }
    if (!m_refused.isEmpty()) {
        const QString letter = bank == 0 ? QStringLiteral("A") : QStringLiteral("B");
        ZorvanEditorSeams::instance().message(
            QApplication::activeWindow(), QCoreApplication::applicationName(),
            QCoreApplication::translate("ZorvanEditorDragDrop", "Not stored to Library %1:\n%2")
                .arg(letter, m_refused.join(QLatin1Char('\n'))));
        m_refused.clear();
    }
    if (hlib_failed(result)) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
    } else {
        const HVariant letter = zddBankLetter(bank);
        (void)WMSG::showWarningWithArg("WMID_STORED_LIBRARY_FILE", &letter);
    }
    event->acceptProposedAction();
    return result;
}

HResult ZorvanEditorDragDrop::storeFile(std::uint32_t bank, const QString& source, bool move,
                                        std::uint32_t* storedSoFar, std::uint32_t countAtStart)
{
    ZorvanLibraryListFacade facade;
    ZorvanLibraryList* list = facade.getLibraryList(bank != 0 ? 1u : 0u);
    if (list == nullptr) {
        return 0x80000000u;
    }
    // The list learns of new files only when it looks at its folder again:
    // the files this drop stored count even before it has.
    const std::uint32_t count = std::max(list->getCount(), countAtStart + *storedSoFar);
    if (count >= kMaxItems) {
        const HVariant letter = zddBankLetter(bank);
        (void)WMSG::showWarningWithArg("WMID_OVERED_MAX", &letter);
        return 0x80000000u;
    }
    const QDir folder(QString::fromStdString(list->getFolder()));
    QString name;
    for (int attempt = 0; attempt < 4 && name.isEmpty(); ++attempt) {
        const QString candidate = QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex().toUpper()) +
                                  QStringLiteral(".qzp");
        if (!QFileInfo::exists(folder.filePath(candidate))) {
            name = candidate;
        }
    }
    if (name.isEmpty()) {
        return 0x80000000u;
    }
    // The dropped file is checked and copied once into a private folder;
    // only that copy goes on into the bank.
    QTemporaryDir staging(QDir(QDir::tempPath()).filePath(QStringLiteral("qz-editor-drop-XXXXXX")));
    if (!staging.isValid()) {
        return 0x80000000u;
    }
    const std::string source8 = QFile::encodeName(source).toStdString();
    ZorvanDroppedFile::Identity copied;
    const ZorvanDroppedFile::Verdict verdict =
        ZorvanDroppedFile::stage(source8, QFile::encodeName(staging.path()).toStdString(), name.toStdString(),
                                 &copied);
    if (verdict != ZorvanDroppedFile::Verdict::Accepted) {
        m_refused << QStringLiteral("%1 %2").arg(QFileInfo(source).fileName(),
                                                 QString::fromLatin1(ZorvanDroppedFile::reason(verdict)));
        H_LOG("[W] ZorvanEditorDragDrop::storeFile - dropped file refused: %s\n", ZorvanDroppedFile::reason(verdict));
        return 0x80000000u;
    }
    const QString staged = QDir(staging.path()).filePath(name);
    const QString target = folder.filePath(name);
    const QByteArray from8 = QFile::encodeName(staged);
    const QByteArray to8 = QFile::encodeName(target);
    if (hlib_failed(fsw_copyFile(from8.constData(), to8.constData()))) {
        return 0x80000000u;
    }
    if (QFileInfo(target).size() != QFileInfo(staged).size()) {
        (void)QFile::remove(target);
        return 0x80000000u;
    }
    ++*storedSoFar;
    // A move removes the dropped file only when it is still the one that was
    // copied; its permissions are never changed (removing a read-only file
    // needs only its folder's permission).
    if (move && ZorvanDroppedFile::isSameFile(source8, copied)) {
        (void)::unlink(source8.c_str());
    }
    return 0;
}

}  // namespace ZORVAN
