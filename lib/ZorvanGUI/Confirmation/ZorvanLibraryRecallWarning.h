#pragma once

#include "hlib_result.h"

#include <QByteArray>
#include <QString>

// The warning that reports a recalled library item: "WMID_RECALLED_LIBRARY"
// with what was recalled, from which item (its title cut to 410 pixels in
// font 12 with "..") and into which channel, all three filled in one pass,
// so that a "%" sequence in a title or name is shown as it stands and never
// filled again. Qt main thread (the title is measured in the console font).
namespace ZORVAN {

constexpr int kLibraryRecallTitleWidth = 410;

// The title as the warning shows it, UTF-8.
[[nodiscard]] QByteArray libraryRecallTitle(const QString& title);
// Raises the warning; the warning manager's result.
HResult raiseLibraryRecallWarning(const QString& destination, const QString& title, const QString& target);

}  // namespace ZORVAN
