#include "LogExportFile.h"

#include "LogLineText.h"

#include "fsw.h"

#include <QFileInfo>

#include <string>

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
    const QByteArray target = path.toUtf8();
    const QFileInfo info(path);
    const QByteArray stem = (info.absolutePath() + QLatin1String("/.") + info.fileName() + QLatin1Char('.')).toUtf8();
    fsw_handle file = FSW_NO_FILE;
    std::string temporary;
    HResult r = fsw_createTemporary(&file, &temporary, stem.constData(), ".tmp");
    if (hlib_failed(r)) {
        return r;
    }
    std::uint32_t written = 0;
    const auto size = static_cast<std::uint32_t>(bytes.size());
    r = size > 0 ? fsw_write(bytes.constData(), &written, size, &file) : FSW_OK;
    if (!hlib_failed(r) && written != size) {
        r = FSW_E_DISK_FULL;
    }
    if (hlib_failed(r)) {
        (void)fsw_close(&file);
        (void)fsw_deleteFile(temporary.c_str());
        return r;
    }
    // The mode of the file it replaces (or a new file's), flushed, renamed
    // into place and its folder flushed; on failure the temporary goes.
    return fsw_commitTemporary(&file, temporary.c_str(), target.constData());
}

}  // namespace ZORVAN
