#include "LogExportFile.h"

#include "LogLineText.h"

#include "fsw.h"
#include "hlib_string.h"

#include <QFileInfo>

namespace ZORVAN {

QByteArray logExportText(const std::vector<LogItemCache>& rows, std::int32_t dateFormat, std::int32_t timeFormat)
{
    QByteArray text;
    // About 60 bytes a line: one allocation for most logs.
    text.reserve(static_cast<int>(rows.size()) * 64);
    for (const LogItemCache& row : rows) {
        LogDateTime t;
        t.year = row.year;
        t.month = row.month;
        t.day = row.day;
        t.hour = row.hour;
        t.minute = row.minute;
        t.second = row.second;
        text += logExportLine(row.message, t, dateFormat, timeFormat);
    }
    return text;
}

HResult writeLogExportFile(const QString& path, const QByteArray& bytes)
{
    // A temporary file beside it, written, given the mode of the file it
    // replaces (or a new file's), flushed, renamed into place and its folder
    // flushed; on failure the temporary goes. A link at path is refused,
    // never followed.
    return fsw_saveFile(path.toUtf8().constData(), bytes.constData(), static_cast<std::uint32_t>(bytes.size()),
                        FswSaveLinks::Never);
}

QByteArray logExportedText(const QString& path)
{
    // The Log screen's row shows about 64 characters: the words and the
    // quotes take 18 of them.
    constexpr std::size_t kNameMax = 46;
    const QByteArray name = QFileInfo(path).fileName().toUtf8();
    const std::string shown =
        hlib_escapedShortened(name.constData(), static_cast<std::size_t>(name.size()), kNameMax, kNameMax / 2);
    return QByteArray("Log Exported to \"") + QByteArray::fromStdString(shown) + '"';
}

}  // namespace ZORVAN
