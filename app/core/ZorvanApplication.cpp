/*
 * Keeps one editor running per user by means of a local socket, and passes the file argument of a
 * later start to the instance that listens there. The constructor sets the socket path and the
 * file argument; acquireInstance then tries handOver as a client and, when no instance of the user
 * takes it, listens as the server. On the listening side m_received holds the bytes of each open
 * connection until it ends, and onHandOverFinished turns them into signals. The folder checks and
 * the peer check compare against the same trusted user id.
 */
#include "ZorvanApplication.h"

#include "hlib_debug.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTextCodec>

#include <atomic>
#include <cerrno>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZORVAN {

namespace {

// Starts as the effective user id, which is also the owner of the folders and sockets this process
// makes, so its own pass the comparisons.
std::atomic<std::uint32_t> g_zaTrustedUid{static_cast<std::uint32_t>(::geteuid())};

// The user the peer of a connected local socket runs as; false when the
// system cannot tell.
bool zaPeerUserId(qintptr descriptor, std::uint32_t* uid)
{
    struct ucred peer {};
    socklen_t size = sizeof peer;
    // The size goes in as the room available and comes back as the length written. A different
    // length means the structure was not filled as expected, so the user counts as unknown.
    if (descriptor < 0 || ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        size != sizeof peer) {
        return false;
    }
    *uid = static_cast<std::uint32_t>(peer.uid);
    return true;
}

}  // namespace

bool ZorvanEventFilter::nativeEventFilter(const QByteArray&, void*, long*)
{
    // Power-broadcast messages do not exist here; nothing is consumed.
    return false;
}

ZorvanApplication::ZorvanApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    installNativeEventFilter(&m_filter);
    // Never the shared temporary folder: another account could make the
    // socket there first. Without a private runtime folder the name is
    // chosen (and its folder made) when the lock is taken.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (isPrivateFolder(runtime)) {
        m_instanceName = QDir(runtime).filePath(QString::fromLatin1(kInstanceName));
    }
    m_messageBox = [](const QString& title, const QString& text) {
        (void)QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
    };
    (void)parseArguments(argc, argv);
}

ZorvanApplication::~ZorvanApplication()
{
    releaseInstance();
    removeNativeEventFilter(&m_filter);
}

bool ZorvanApplication::parseArguments(int argc, char** argv)
{
    if (argc > 1 && argv != nullptr && argv[1] != nullptr) {
        QTextCodec* codec = QTextCodec::codecForLocale();
        // The bytes of argv are in the locale's encoding. handOver and decodeHandOver use the same
        // codec, so a path survives the trip between two starts.
        m_filePath = codec->toUnicode(argv[1]);
        if (argv[0] != nullptr) {
            const QFileInfo exe(codec->toUnicode(argv[0]));
            (void)QDir::setCurrent(exe.absolutePath());
        }
    }
    return true;
}

QString ZorvanApplication::decodeHandOver(const QByteArray& bytes)
{
    int size = bytes.size();
    // Trims from the end only: "a.qzf" followed by two NUL bytes shrinks from 7 to 5. Input of
    // nothing but NUL bytes ends at size 0 and gives an empty string.
    while (size > 0 && bytes.at(size - 1) == '\0') {
        --size;
    }
    return QTextCodec::codecForLocale()->toUnicode(bytes.constData(), size);
}

bool ZorvanApplication::acquireInstance()
{
    if (!m_filePath.isEmpty()) {
        const QFileInfo file(m_filePath);
        // The suffix is the text after the last dot: "show.QZF" passes once lowered,
        // "show.qzf.bak" does not, and a folder named "show.qzf" fails isFile. This runs before
        // any contact with a running instance, so a refused file does not activate it.
        if (file.suffix().toLower() != QLatin1String("qzf") || !file.exists() || !file.isFile()) {
            if (m_messageBox) {
                m_messageBox(applicationName(), tr("Unsupported File!"));
            }
            return false;
        }
    }
    // A second call must stop here: handOver would reach this process's own listener and report
    // success, and the first instance would be told to end.
    if (m_server != nullptr) {
        return true;
    }
    // The name is empty here when the runtime folder failed the check and no other name was set.
    // The empty first argument makes privateInstanceFolder go straight to its fallback parent: the
    // cache folder first, then home.
    if (m_instanceName.isEmpty()) {
        QString folder =
            privateInstanceFolder(QString(), QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
        if (folder.isEmpty()) {
            folder = privateInstanceFolder(QString(), QDir::homePath());
        }
        if (!folder.isEmpty()) {
            m_instanceName = QDir(folder).filePath(QString::fromLatin1(kInstanceName));
        }
    }
    if (m_instanceName.isEmpty() || !isPrivateFolder(QFileInfo(m_instanceName).absolutePath())) {
        // Nowhere to keep the lock that only this user reaches: the editor
        // runs without it rather than trust a shared folder.
        H_LOG("[W] ZorvanApplication::acquireInstance() - no private folder for the instance lock.\n");
        return true;
    }
    if (handOver(m_instanceName, m_filePath)) {
        return false;
    }
    auto* server = new QLocalServer(this);
    // Must be set before listen, which creates the socket with these access rights.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_instanceName)) {
        // Another start may have won the race; otherwise the name is a
        // leftover of an instance that ended without closing it.
        if (handOver(m_instanceName, m_filePath)) {
            delete server;
            return false;
        }
        (void)QLocalServer::removeServer(m_instanceName);
        // A leftover socket file makes listen fail even though no process answers on it; with the
        // file removed, the second try can succeed.
        if (!server->listen(m_instanceName)) {
            H_LOG("[E] ZorvanApplication::acquireInstance() - cannot take the instance lock.\n");
            delete server;
            // Without the lock the editor still runs: refusing to start
            // would leave the user with no editor at all.
            return true;
        }
    }
    m_server = server;
    (void)connect(m_server, &QLocalServer::newConnection, this, &ZorvanApplication::onNewConnection);
    return true;
}

bool ZorvanApplication::handOver(const QString& name, const QString& path)
{
    QLocalSocket socket;
    socket.connectToServer(name, QIODevice::WriteOnly);
    // The timeout applies to each of the three waits, so a slow peer can hold this start for about
    // 3 x 2000 = 6000 ms.
    if (!socket.waitForConnected(kHandOverTimeoutMs)) {
        return false;
    }
    // Only an instance of this user gets the path: a listener of another
    // account is left without a byte.
    std::uint32_t peer = 0;
    if (!zaPeerUserId(socket.socketDescriptor(), &peer) || peer != trustedUserId()) {
        H_LOG("[W] ZorvanApplication::handOver() - the instance socket belongs to another user; not used.\n");
        socket.abort();
        return false;
    }
    // Without a path the connection itself is the message: the listener emits activationRequested
    // when it ends, whether or not bytes came.
    if (!path.isEmpty()) {
        const QByteArray bytes = QTextCodec::codecForLocale()->fromUnicode(path);
        (void)socket.write(bytes);
        (void)socket.waitForBytesWritten(kHandOverTimeoutMs);
    }
    socket.disconnectFromServer();
    // The socket may have closed at once, and waiting on an unconnected socket is not allowed.
    if (socket.state() != QLocalSocket::UnconnectedState) {
        (void)socket.waitForDisconnected(kHandOverTimeoutMs);
    }
    return true;
}

void ZorvanApplication::setTrustedUserId(std::uint32_t uid)
{
    g_zaTrustedUid.store(uid);
}

std::uint32_t ZorvanApplication::trustedUserId()
{
    return g_zaTrustedUid.load();
}

bool ZorvanApplication::isPrivateFolder(const QString& folder)
{
    if (folder.isEmpty()) {
        return false;
    }
    struct stat st {};
    const QByteArray path = QFile::encodeName(folder);
    // lstat reports a link as a link, so S_ISDIR refuses it. The mask 077 covers the group and
    // other bits: 0700 leaves 0 and passes, 0750 leaves 050 and fails.
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           static_cast<std::uint32_t>(st.st_uid) == trustedUserId() && (st.st_mode & 077) == 0;
}

QString ZorvanApplication::privateInstanceFolder(const QString& runtime, const QString& fallbackParent)
{
    if (isPrivateFolder(runtime)) {
        return runtime;
    }
    if (fallbackParent.isEmpty()) {
        return QString();
    }
    const QString folder = QDir(fallbackParent).filePath(QStringLiteral("zorvan-editor"));
    const QByteArray path = QFile::encodeName(folder);
    (void)QDir().mkpath(fallbackParent);
    // An entry that exists already is no error yet; the checks below decide whether it can be
    // used.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        return QString();
    }
    struct stat st {};
    // Type and owner come before chmod, because chmod follows links and would change the target
    // instead.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        static_cast<std::uint32_t>(st.st_uid) != trustedUserId()) {
        return QString();
    }
    // A folder at 0755 leaves 055 under the mask and is narrowed to 0700; one at 0700 is left
    // alone.
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        return QString();
    }
    return isPrivateFolder(folder) ? folder : QString();
}

void ZorvanApplication::releaseInstance()
{
    if (m_server != nullptr) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    for (auto it = m_received.begin(); it != m_received.end(); ++it) {
        it.key()->deleteLater();
    }
    m_received.clear();
}

void ZorvanApplication::onNewConnection()
{
    // Takes all waiting connections in one go. m_server is tested on each round because a slot run
    // by onHandOverFinished may call releaseInstance, which sets it to null.
    while (m_server != nullptr && m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (socket == nullptr) {
            break;
        }
        m_received.insert(socket, QByteArray());
        (void)connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            auto it = m_received.find(socket);
            if (it == m_received.end()) {
                return;
            }
            const QByteArray chunk = socket->readAll();
            // With 32000 bytes held, a chunk of 1000 would make 33000, above 32768. The bytes are
            // cleared before abort, which can run onHandOverFinished at once and erase the entry,
            // so the iterator must not be used after it.
            if (it->size() + chunk.size() <= kMaxHandOverBytes) {
                it->append(chunk);
            } else {
                it->clear();
                socket->abort();
            }
        });
        (void)connect(socket, &QLocalSocket::disconnected, this, [this, socket] { onHandOverFinished(socket); });
        // A sender may have written and closed before the signals were connected; its disconnected
        // signal would then not come again, so the end is handled here.
        if (socket->state() != QLocalSocket::ConnectedState) {
            onHandOverFinished(socket);
        }
    }
}

void ZorvanApplication::onHandOverFinished(QLocalSocket* socket)
{
    auto it = m_received.find(socket);
    // The entry marks a connection still open. A second call for the same socket finds none and
    // emits nothing twice.
    if (it == m_received.end()) {
        return;
    }
    QByteArray bytes = *it;
    if (socket->bytesAvailable() > 0) {
        bytes.append(socket->readAll());
    }
    // Erased before the signals go out, so a slot that leads back here finds the connection
    // already finished.
    m_received.erase(it);
    socket->deleteLater();
    Q_EMIT activationRequested();
    // Checked again because the tail read above was added without the limit. Empty or too long
    // input still raises the window but hands over no file.
    if (!bytes.isEmpty() && bytes.size() <= kMaxHandOverBytes) {
        const QString path = decodeHandOver(bytes);
        if (!path.isEmpty()) {
            Q_EMIT fileHandedOver(path);
        }
    }
}

}  // namespace ZORVAN
