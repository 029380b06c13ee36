#include "ZorvanApplication.h"

#include "hlib_debug.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTextCodec>

namespace ZORVAN {

bool ZorvanEventFilter::nativeEventFilter(const QByteArray&, void*, long*)
{
    // Power-broadcast messages do not exist here; nothing is consumed.
    return false;
}

ZorvanApplication::ZorvanApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    installNativeEventFilter(&m_filter);
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        runtime = QDir::tempPath();
    }
    m_instanceName = QDir(runtime).filePath(QString::fromLatin1(kInstanceName));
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
    while (size > 0 && bytes.at(size - 1) == '\0') {
        --size;
    }
    return QTextCodec::codecForLocale()->toUnicode(bytes.constData(), size);
}

bool ZorvanApplication::acquireInstance()
{
    if (!m_filePath.isEmpty()) {
        const QFileInfo file(m_filePath);
        if (file.suffix().toLower() != QLatin1String("qzf") || !file.exists() || !file.isFile()) {
            if (m_messageBox) {
                m_messageBox(applicationName(), tr("Unsupported File!"));
            }
            return false;
        }
    }
    if (m_server != nullptr) {
        return true;
    }
    if (handOver(m_instanceName, m_filePath)) {
        return false;
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_instanceName)) {
        // Another start may have won the race; otherwise the name is a
        // leftover of an instance that ended without closing it.
        if (handOver(m_instanceName, m_filePath)) {
            delete server;
            return false;
        }
        (void)QLocalServer::removeServer(m_instanceName);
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
    if (!socket.waitForConnected(kHandOverTimeoutMs)) {
        return false;
    }
    if (!path.isEmpty()) {
        const QByteArray bytes = QTextCodec::codecForLocale()->fromUnicode(path);
        (void)socket.write(bytes);
        (void)socket.waitForBytesWritten(kHandOverTimeoutMs);
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        (void)socket.waitForDisconnected(kHandOverTimeoutMs);
    }
    return true;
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
            if (it->size() + chunk.size() <= kMaxHandOverBytes) {
                it->append(chunk);
            } else {
                it->clear();
                socket->abort();
            }
        });
        (void)connect(socket, &QLocalSocket::disconnected, this, [this, socket] { onHandOverFinished(socket); });
        if (socket->state() != QLocalSocket::ConnectedState) {
            onHandOverFinished(socket);
        }
    }
}

void ZorvanApplication::onHandOverFinished(QLocalSocket* socket)
{
    auto it = m_received.find(socket);
    if (it == m_received.end()) {
        return;
    }
    QByteArray bytes = *it;
    if (socket->bytesAvailable() > 0) {
        bytes.append(socket->readAll());
    }
    m_received.erase(it);
    socket->deleteLater();
    Q_EMIT activationRequested();
    if (!bytes.isEmpty() && bytes.size() <= kMaxHandOverBytes) {
        const QString path = decodeHandOver(bytes);
        if (!path.isEmpty()) {
            Q_EMIT fileHandedOver(path);
        }
    }
}

}  // namespace ZORVAN
