#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QWidget;

namespace ZORVAN {

// One network adapter as the editor lists it: system name and display name.
struct EditorNetworkInterface {
    QString name;
    QString displayName;
};

// The editor's ways out to the user and the system, replaceable so that
// tests answer the dialogs and offer the adapters they need. Qt main thread
// only; the defaults show the real dialogs and list the real adapters.
struct ZorvanEditorSeams {
    // Question box: title, text, button texts (first is the default,
    // escapeIndex the button that Escape means); the index of the button
    // chosen, or escapeIndex when the box was closed.
    std::function<int(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons,
                      int escapeIndex)>
        question;
    // Message box with an Ok button: a failure or refusal (critical)...
    std::function<void(QWidget* parent, const QString& title, const QString& text)> message;
    // ... or news the user should know of (information).
    std::function<void(QWidget* parent, const QString& title, const QString& text)> notice;
    // Open and save dialogs: (parent, caption, start path, filter) -> path
    // or empty.
    std::function<QString(QWidget*, const QString&, const QString&, const QString&)> openFile;
    std::function<QString(QWidget*, const QString&, const QString&, const QString&)> saveFile;
    // Folder chooser (folders only): (parent, caption, start folder) -> the
    // folder chosen, or empty when cancelled.
    std::function<QString(QWidget*, const QString&, const QString&)> chooseFolder;
    // Adapters that are up, running, multicast-capable, not loopback and
    // have an IPv4 address.
    std::function<QVector<EditorNetworkInterface>()> networkInterfaces;
    // Opens an address in the desktop's browser.
    std::function<bool(const QString& url)> openUrl;

    static ZorvanEditorSeams& instance();
    // Back to the real dialogs and adapters.
    static void reset();
};

}  // namespace ZORVAN
