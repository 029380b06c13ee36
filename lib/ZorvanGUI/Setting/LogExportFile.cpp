#include "LogExportFile.h"

#include "LogLineText.h"

#include "fsw.h"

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

}  // namespace ZORVAN
