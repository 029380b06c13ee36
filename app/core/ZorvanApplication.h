#pragma once

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>

class QLocalServer;
class QLocalSocket;

namespace ZORVAN {

// Logs the operating system's power notifications for the editor's window.
// They are not delivered on this platform: every message passes on.
class ZorvanEventFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;
};

// The editor's application object: the command-line file argument, the
// single-instance lock and the hand-over of a file from a later start.
//
// One editor runs per user: the first instance listens on the local socket
// "ZOVezariMutexName" in a folder that only the user owns and only the user
// can enter: the runtime folder when it is such a folder, else
// "zorvan-editor" made with mode 0700 in the user's cache folder (or home).
// A later start connects to it, checks that the listener runs as the same
// user (SO_PEERCRED), sends its file argument (the bytes of the path in the
// local 8-bit encoding, nothing when it has none) and ends; the first
// instance raises its window and emits fileHandedOver with the path,
// trailing NUL bytes removed. A listener of another user is never trusted:
// it is told nothing and this start goes on as the first instance; so does
// a start that finds no private folder for the socket (without a lock).
// Main thread only.
class ZorvanApplication : public QApplication {
    Q_OBJECT
public:
    static constexpr const char* kInstanceName = "ZOVezariMutexName";
    // Longest path accepted from a later start; more is dropped.
    static constexpr int kMaxHandOverBytes = 32768;
    static constexpr int kHandOverTimeoutMs = 2000;

    ZorvanApplication(int& argc, char** argv);
    ~ZorvanApplication() override;

    // argv[1] (when there is one) becomes the file argument and the folder
    // of the executable the working directory. Always true.
    bool parseArguments(int argc, char** argv);
    // True when this process goes on as the first instance. False after an
    // unsupported file argument (message box "Unsupported File!") or after
    // the hand-over to an instance that runs already.
    bool acquireInstance();
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString& path) { m_filePath = path; }

    // The socket name of the instance lock: kInstanceName in the private
    // folder above (empty until acquireInstance chooses one, when the
    // runtime folder is not private). A test may give another name before
    // acquireInstance; its folder must be private too.
    QString instanceName() const { return m_instanceName; }
    void setInstanceName(const QString& name) { m_instanceName = name; }
    bool holdsInstance() const { return m_server != nullptr; }
    // Ends the instance lock (the destructor does it too).
    void releaseInstance();

    // A later start's side: connects to the instance listening under name
    // and, when the listener runs as the trusted user, sends the path
    // (nothing when empty). True when an instance of the user took it.
    static bool handOver(const QString& name, const QString& path);

    // The user the instance lock trusts: the process's own user by default.
    // A test names another one to make a listener of its own a stranger's.
    static void setTrustedUserId(std::uint32_t uid);
    static std::uint32_t trustedUserId();
    // A folder (not a link to one) that the trusted user owns and nobody
    // else may enter or list (no group or other permission bits).
    static bool isPrivateFolder(const QString& folder);
    // The folder for the instance socket: runtime when it is private, else
    // "zorvan-editor" in fallbackParent, made with mode 0700 (an existing one
    // of the user is narrowed to 0700; one of another user, or a link, is
    // refused). Empty when neither is usable.
    static QString privateInstanceFolder(const QString& runtime, const QString& fallbackParent);
    // The path of a hand-over without its trailing NUL bytes.
    static QString decodeHandOver(const QByteArray& bytes);

    // Seam: the critical message box with an Ok button (title, text).
    using MessageBoxFn = std::function<void(const QString& title, const QString& text)>;
    void setMessageBox(MessageBoxFn fn) { m_messageBox = std::move(fn); }

Q_SIGNALS:
    // A later start asked this instance to come to the front.
    void activationRequested();
    // A later start handed over a project file.
    void fileHandedOver(QString path);

private Q_SLOTS:
    void onNewConnection();

private:
    void onHandOverFinished(QLocalSocket* socket);

    ZorvanEventFilter m_filter;
    QString m_filePath;
    QString m_instanceName;
    QLocalServer* m_server = nullptr;
    QHash<QLocalSocket*, QByteArray> m_received;
    MessageBoxFn m_messageBox;
};

}  // namespace ZORVAN
