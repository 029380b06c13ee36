#pragma once

#include "hlib_result.h"

#include <QString>
#include <QVariantMap>

// The bookmark text of a screen: how the GUI system and the user-defined
// keys remember a view with its arguments. Texts come from the memory and
// project files: parsing accepts any input. Pure text functions (Qt Core
// only); any thread.
namespace ZORVAN {

// Bookmark texts: title ":" view name then "&key=value" per argument in key
// order. Parsing reads integers as integers and other values as texts;
// items without exactly one "=" are ignored. 0x80000000 for a text without
// exactly one ":" or without a view name.
[[nodiscard]] HResult parseBookmark(QString& title, QString& viewName, QVariantMap& arguments,
                                    const QString& text);
HResult makeBookmark(QString& text, const QString& title, const QString& viewName, const QVariantMap& arguments);

}  // namespace ZORVAN
