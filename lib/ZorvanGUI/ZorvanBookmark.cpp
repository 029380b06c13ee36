/*
 * Converts between a screen's title, view name and arguments and a single line of text; nothing is
 * escaped, so the parts must not contain the separators if they are to come back unchanged.
 */
#include "ZorvanBookmark.h"

#include <QStringList>

namespace ZORVAN {

HResult parseBookmark(QString& title, QString& viewName, QVariantMap& arguments, const QString& text)
{
    if (!text.contains(QLatin1Char(':'))) {
        return 0x80000000u;
    }
    const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    // An empty title passes, as in ":View", while "a:b:c" splits into three parts and is refused.
    if (parts.size() != 2) {
        return 0x80000000u;
    }
    QStringList items = parts.at(1).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    if (items.isEmpty()) {
        return 0x80000000u;
    }
    const QString view = items.takeFirst();
    if (view.isEmpty()) {
        return 0x80000000u;
    }
    // Outputs are written only after the checks, so a refused text leaves them untouched.
    // Arguments are added to the caller's map, which is not cleared first.
    title = parts.at(0);
    viewName = view;
    for (const QString& item : items) {
        const QStringList kv = item.split(QLatin1Char('='), Qt::KeepEmptyParts);
        if (kv.size() != 2) {
            continue;
        }
        bool ok = false;
        // "n=07" is stored as the integer 7, and "n=1.5" stays a text.
        const int number = kv.at(1).toInt(&ok, 10);
        if (ok) {
            arguments.insert(kv.at(0), number);
        } else {
            arguments.insert(kv.at(0), kv.at(1));
        }
    }
    return 0;
}

HResult makeBookmark(QString& text, const QString& title, const QString& viewName, const QVariantMap& arguments)
{
    text = title + QLatin1Char(':') + viewName;
    // QVariantMap iterates in ascending key order.
    for (auto it = arguments.constBegin(); it != arguments.constEnd(); ++it) {
        text += QLatin1Char('&') + it.key() + QLatin1Char('=') + it.value().toString();
    }
    return 0;
}

}  // namespace ZORVAN
