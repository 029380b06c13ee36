#include "ZorvanEditorDragDrop.h"

#include "ZorvanDroppedFile.h"
#include "ZorvanEditorSeams.h"

#include "LibraryItemCacheList.h"
#include "ZorvanLibraryListFacade.h"

#include "fsw.h"
#include "fsw_failure.h"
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
#include <QHash>
#include <QPixmap>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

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

QByteArray zddName(const QString& path) { return QFile::encodeName(path); }

// A batch holds each copy open until it is placed: the soft limit of open
// files is raised (up to the hard one) where count more would come near it.
void zddRoomForHandles(std::size_t count)
{
    struct rlimit limit {};
    const rlim_t wanted = static_cast<rlim_t>(count) + 256;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) {
        return;
    }
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(limit.rlim_max, wanted * 2);
    (void)::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

// ---------------------------------------------------------------------------

ZorvanEditorBankCopyBatch::ZorvanEditorBankCopyBatch(const QString& folder) : m_folder(QDir::cleanPath(folder)) {}

ZorvanEditorBankCopyBatch::~ZorvanEditorBankCopyBatch() { removeUnplaced(); }

HResult ZorvanEditorBankCopyBatch::add(const QString& source, const QString& name, std::function<void()> placed)
{
    if (m_folder.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/'))) {
        return 0x80000000u;
    }
    m_reason.clear();
    // A name the start's sweep knows, taken exclusively and held by this
    // writer until commit places it (or the batch removes it): no sweep of
    // any editor's start takes it for a leftover meanwhile. Unflushed:
    // commit flushes the batch's copies together.
    zddRoomForHandles(m_copies.size() + 1);
    Copy copy;
    std::string temporary;
    const QByteArray stem = zddName(QDir(m_folder).filePath(QString::fromLatin1(FSW_COPY_TEMPORARY_STEM)));
    const QByteArray from = zddName(source);
    const QFileInfo original(source);
    fsw_clearLastFailure();
    const HResult copied = fsw_copyToTemporary(from.constData(), stem.constData(), "", &copy.held, &temporary);
    if (hlib_failed(copied)) {
        m_reason = QString::fromStdString(fsw_failureReason(zddName(m_folder).constData(), copied));
        return 0x80000000u;
    }
    copy.temporary = QFile::decodeName(temporary.c_str());
    const QFileInfo made(copy.temporary);
    if (!made.isFile() || made.isSymLink() || made.size() != original.size()) {
        m_reason = QStringLiteral("the copy is not whole");
        (void)fsw_deleteName(temporary.c_str());
        (void)fsw_close(&copy.held);
        return 0x80000000u;
    }
    // The disk writes it while the batch goes on; commit waits for the rest.
    (void)fsw_startFlushFile(temporary.c_str());
    copy.name = name;
    copy.placed = std::move(placed);
    m_copies.push_back(std::move(copy));
    return 0;
}

HResult ZorvanEditorBankCopyBatch::commit(QStringList* placedPaths)
{
    m_notPlaced.clear();
    m_reason.clear();
    if (m_copies.empty()) {
        return 0;
    }
    const QByteArray folder = zddName(m_folder);
    // The data of every copy, before any takes its name.
    fsw_clearLastFailure();
    HResult flushed = 0;
    if (m_copies.size() > static_cast<std::size_t>(kFlushOneByOne)) {
        flushed = fsw_flushFileSystem(folder.constData());
    } else {
        for (const Copy& c : m_copies) {
            flushed = hlib_failed(flushed) ? flushed : fsw_flushFile(zddName(c.temporary).constData());
        }
    }
    if (hlib_failed(flushed)) {
        FSW_LOG_FAILURE("ZorvanEditorBankCopyBatch::commit", "cannot store the copies into", folder.constData(),
                        0x80000000u);
        failAll(QString::fromStdString(fsw_failureReason(folder.constData(), flushed)));
        return 0x80000000u;
    }
    HResult result = 0;
    std::vector<Copy*> placed;
    for (Copy& c : m_copies) {
        const QString target = QDir(m_folder).filePath(c.name);
        fsw_clearLastFailure();
        const HResult moved = fsw_moveNoReplace(zddName(c.temporary).constData(), zddName(target).constData());
        if (hlib_failed(moved)) {
            FSW_LOG_FAILURE("ZorvanEditorBankCopyBatch::commit", "cannot store", zddName(target).constData(),
                            0x80000000u);
            m_notPlaced << c.name;
            m_reason = QString::fromStdString(fsw_failureReason(zddName(target).constData(), moved));
            result = 0x80000000u;
            continue;
        }
        // (placed while still held: no sweep took it on the way)
        c.temporary.clear();
        (void)fsw_close(&c.held);
        c.target = target;
        placed.push_back(&c);
    }
    // The names, once for the batch. Until this flush answers, a power cut
    // may take any of them back: a failed flush is the failure of every
    // copy, whose names go again (their sources stay, nothing is told
    // placed).
    fsw_clearLastFailure();
    const HResult namesFlushed = placed.empty() ? 0 : fsw_flushDir(folder.constData());
    if (hlib_failed(namesFlushed)) {
        FSW_LOG_FAILURE("ZorvanEditorBankCopyBatch::commit", "cannot store the copies into", folder.constData(),
                        0x80000000u);
        const QString reason = QString::fromStdString(fsw_failureReason(folder.constData(), namesFlushed));
        for (Copy* c : placed) {
            // (a copy of a read-only file is read-only: its name goes)
            (void)fsw_deleteName(zddName(c->target).constData());
            c->target.clear();
        }
        failAll(reason);
        return 0x80000000u;
    }
    for (const Copy* c : placed) {
        if (placedPaths != nullptr) {
            *placedPaths << c->target;
        }
    }
    for (const Copy* c : placed) {
        if (c->placed) {
            c->placed();
        }
    }
    removeUnplaced();
    return result;
}

void ZorvanEditorBankCopyBatch::failAll(const QString& reason)
{
    m_reason = reason;
    m_notPlaced.clear();
    for (const Copy& c : m_copies) {
        m_notPlaced << c.name;
    }
    removeUnplaced();
}

void ZorvanEditorBankCopyBatch::removeUnplaced()
{
    for (Copy& c : m_copies) {
        // Removed while still held, then let go.
        if (!c.temporary.isEmpty()) {
            (void)fsw_deleteName(zddName(c.temporary).constData());
        }
        if (c.held != FSW_NO_FILE) {
            (void)fsw_close(&c.held);
        }
    }
    m_copies.clear();
}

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
    // The copy lives only as long as the drag: it need not reach the disk.
    if (hlib_failed(fsw_copyFileUnflushed(from8.constData(), to8.constData()))) {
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
        // The drop is one batch: on the disk together before it is told.
        ZorvanEditorBankCopyBatch batch(list != nullptr ? QString::fromStdString(list->getFolder()) : QString());
        BankStoreCount count;
        count.batch = &batch;
        // Each dropped file's name by the name of its copy in the bank.
        QHash<QString, QString> dropped;
        for (const QUrl& url : data->urls()) {
            if (zddIsLibraryFile(url)) {
                QString target;
                result |= storeLibraryFileInBank(bank, url.toLocalFile(), move ? 2 : 1, target, &count, &m_refused);
                if (!target.isEmpty()) {
                    dropped.insert(QFileInfo(target).fileName(), QFileInfo(url.toLocalFile()).fileName());
                }
            }
        }
        if (hlib_failed(batch.commit())) {
            // What the batch could not place is not in the bank: a move
            // keeps its file, and the user learns which and why.
            result |= 0x80000000u;
            for (const QString& name : batch.notPlaced()) {
                m_refused << QStringLiteral("%1 %2").arg(dropped.value(name, name), batch.reason());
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

HResult ZorvanEditorDragDrop::storeLibraryFileInBank(std::uint32_t bank, const QString& source, int mode,
                                                     QString& target, BankStoreCount* count, QStringList* refused)
{
    target.clear();
    if (mode != 1 && mode != 2) {
        return 0x80000000u;
    }
    const bool move = mode == 2;
    ZorvanLibraryListFacade facade;
    ZorvanLibraryList* list = facade.getLibraryList(bank != 0 ? 1u : 0u);
    if (list == nullptr) {
        return 0x80000000u;
    }
    BankStoreCount single;
    BankStoreCount& counted = count != nullptr ? *count : single;
    if (!counted.started) {
        counted.started = true;
        counted.atStart = list->getCount();
    }
    // The list learns of new files only when it looks at its folder again:
    // the files this drop stored count even before it has.
    const std::uint32_t held = std::max(list->getCount(), counted.atStart + counted.stored);
    if (held >= static_cast<std::uint32_t>(LibraryItemCacheList::kMaxItems)) {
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
        if (refused != nullptr) {
            *refused << QStringLiteral("%1 %2").arg(QFileInfo(source).fileName(),
                                                   QString::fromLatin1(ZorvanDroppedFile::reason(verdict)));
        }
        H_LOG("[W] ZorvanEditorDragDrop::storeLibraryFileInBank - dropped file refused: %s\n",
              ZorvanDroppedFile::reason(verdict));
        return 0x80000000u;
    }
    const QString staged = QDir(staging.path()).filePath(name);
    const QString stored = folder.filePath(name);
    // A move removes the dropped file, once its copy stands in the bank,
    // only when it is still the one that was copied; its permissions are
    // never changed (removing a read-only file needs only its folder's
    // permission).
    std::function<void()> removeSource;
    if (move) {
        removeSource = [source8, copied] {
            if (ZorvanDroppedFile::isSameFile(source8, copied)) {
                (void)::unlink(source8.c_str());
            }
        };
    }
    // A store on its own is a batch of one.
    ZorvanEditorBankCopyBatch own(folder.path());
    ZorvanEditorBankCopyBatch* batch = counted.batch != nullptr ? counted.batch : &own;
    if (batch->folder() != QDir::cleanPath(folder.path())) {
        return 0x80000000u;
    }
    if (hlib_failed(batch->add(staged, name, std::move(removeSource))) ||
        (batch == &own && hlib_failed(own.commit()))) {
        // (the copy into the bank failed: a full disk, a folder that
        // refuses; the reason is the system's)
        if (refused != nullptr) {
            *refused << QStringLiteral("%1 %2").arg(QFileInfo(source).fileName(), batch->reason());
        }
        return 0x80000000u;
    }
    ++counted.stored;
    target = stored;
    return 0;
}

}  // namespace ZORVAN
