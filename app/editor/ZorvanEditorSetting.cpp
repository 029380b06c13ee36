#include "ZorvanEditorSetting.h"

#include "ZorvanProductInfo.h"
#include "fsw.h"
#include "fsw_failure.h"
#include "hlib_variant.h"
#include "wmsg_WarningManager.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QMap>
#include <QRect>
#include <QTextCodec>
#include <QVariantMap>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace ZORVAN {

namespace {

struct ZesModelRow {
    std::int32_t code;
    const char* text;
};

const ZesModelRow kZesModels[] = {{0, ""}, {1, "QZ6"}, {2, "QZ4"}, {3, "QZ2"}, {4, "QZ-RACK"}};

QString zesExistingFolder(const QString& path)
{
    if (path.isEmpty()) {
        return QString();
    }
    const QFileInfo info(path);
    return info.exists() && info.isDir() ? info.absoluteFilePath() : QString();
}

// An empty text counts as an existing folder (the current one).
bool zesNamesFolder(const QString& path) { return path.isEmpty() || QFileInfo(path).isDir(); }

// Whether a save of the settings file at path can write it: nothing there
// that the save refuses (fsw_savedFileOf), the folder of the file saved
// writable (its temporary is made there), and the file, where it stands,
// too. A missing folder of the settings file itself is made first, as the
// INI reader's own check made it. 0, or the save's refusal (a file that
// cannot be written: FSW_E_ACCESS_DENIED).
HResult zesCanSave(const QString& path)
{
    const QFileInfo file(path);
    (void)QDir().mkpath(file.absolutePath());
    std::string real;
    const HResult r =
        fsw_savedFileOf(QFile::encodeName(file.absoluteFilePath()).constData(), FswSaveLinks::OwnLinks, &real);
    if (hlib_failed(r)) {
        return r;
    }
    const QFileInfo saved(QFile::decodeName(real.c_str()));
    return QFileInfo(saved.absolutePath()).isWritable() && (!saved.exists() || saved.isWritable())
               ? 0
               : FSW_E_ACCESS_DENIED;
}

// --- The settings text as the INI format of QSettings writes it -------------------
//
// The same bytes as a QSettings object in INI format writes for the same
// keys and values set anew (the text a reader of that format reads back to
// them): sections in name order, "General" first for keys without one,
// keys in name order within their section, each value in the format's
// escaped forms; only a character beyond U+FFFF is kept where that writer
// loses it.

constexpr char kZesHexDigits[] = "0123456789ABCDEF";

// A section or key name: letters, digits, '_', '-' and '.' stay, '/' becomes
// a backslash, any other character %XX (or %UXXXX beyond U+00FF).
void zesEscapeKey(const QString& key, QByteArray& out)
{
    for (const QChar c : key) {
        const uint ch = c.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
                   ch == '-' || ch == '.') {
            out += static_cast<char>(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += kZesHexDigits[ch / 16];
            out += kZesHexDigits[ch % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += kZesHexDigits[(ch >> shift) & 0xF];
            }
        }
    }
}

bool zesIsHexDigit(uint ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// One value's text: control characters, quotes and backslashes escaped (a
// hex digit after a \x or \0 escape escaped too, so it is not read as part
// of it), characters beyond ASCII through codec (as \x escapes without one,
// and always in the binary forms), quoted where the text holds ';', ',' or
// '=' or begins or ends with a space. Unlike the settings' own writer, a
// character beyond U+FFFF goes through codec whole (the reader reads it
// back; the writer's text loses it).
void zesEscapeText(const QString& text, QByteArray& out, QTextCodec* codec)
{
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    const bool useCodec = codec != nullptr && !text.startsWith(QLatin1String("@ByteArray(")) &&
                          !text.startsWith(QLatin1String("@Variant("));
    const int start = out.size();
    const QChar* unicode = text.unicode();
    for (int i = 0; i < text.size(); ++i) {
        const uint ch = unicode[i].unicode();
        if (ch == ';' || ch == ',' || ch == '=') {
            needsQuotes = true;
        }
        if (escapeNextIfDigit && zesIsHexDigit(ch)) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += static_cast<char>(ch);
            break;
        default:
            if (ch <= 0x1F || (ch >= 0x7F && !useCodec)) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else if (useCodec) {
                // A character beyond U+FFFF whole: its halves one by one
                // would each become a replacement, and the name be lost.
                const int units = unicode[i].isHighSurrogate() && i + 1 < text.size() &&
                                          unicode[i + 1].isLowSurrogate()
                                      ? 2
                                      : 1;
                out += codec->fromUnicode(&unicode[i], units);
                i += units - 1;
            } else {
                out += static_cast<char>(ch);
            }
        }
    }
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// A value as the format's text: texts, numbers and truth values as their
// text ("@" doubled at its start, "@String(...)" when it holds a NUL),
// byte arrays, rectangles, sizes and points in their own forms, anything
// else as its data stream ("@DateTime(...)" for a date and time).
QString zesVariantText(const QVariant& v)
{
    switch (v.userType()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        return QLatin1String("@ByteArray(") + QLatin1String(bytes.constData(), bytes.size()) + QLatin1Char(')');
    }
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::QKeySequence: {
        QString text = v.toString();
        if (text.contains(QChar::Null)) {
            return QLatin1String("@String(") + text + QLatin1Char(')');
        }
        if (text.startsWith(QLatin1Char('@'))) {
            text.prepend(QLatin1Char('@'));
        }
        return text;
    }
    case QMetaType::QRect: {
        const QRect r = v.toRect();
        return QString::asprintf("@Rect(%d %d %d %d)", r.x(), r.y(), r.width(), r.height());
    }
    case QMetaType::QSize: {
        const QSize size = v.toSize();
        return QString::asprintf("@Size(%d %d)", size.width(), size.height());
    }
    case QMetaType::QPoint: {
        const QPoint p = v.toPoint();
        return QString::asprintf("@Point(%d %d)", p.x(), p.y());
    }
    default: {
        const bool dateTime = v.userType() == QMetaType::QDateTime;
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream.setVersion(dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
            stream << v;
        }
        return QLatin1String(dateTime ? "@DateTime(" : "@Variant(") + QLatin1String(bytes.constData(), bytes.size()) +
               QLatin1Char(')');
    }
    }
}

// The whole text of values (keys as the settings name them, "Group/key").
QByteArray zesIniText(const QVariantMap& values, QTextCodec* codec)
{
    QMap<QString, QVariantMap> sections;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int slash = it.key().indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        sections[section].insert(slash < 0 ? it.key() : it.key().mid(slash + 1), it.value());
    }
    QByteArray text;
    bool first = true;
    for (auto section = sections.constBegin(); section != sections.constEnd(); ++section) {
        QByteArray heading;
        zesEscapeKey(section.key(), heading);
        if (heading.isEmpty()) {
            heading = "[General]";
        } else if (heading.compare("general", Qt::CaseInsensitive) == 0) {
            heading = "[%General]";
        } else {
            heading = '[' + heading + ']';
        }
        if (!first) {
            text += '\n';
        }
        first = false;
        text += heading + '\n';
        for (auto it = section.value().constBegin(); it != section.value().constEnd(); ++it) {
            zesEscapeKey(it.key(), text);
            text += '=';
            const QVariant& value = it.value();
            // One text: a list of one item is written as that item.
            if (value.userType() == QMetaType::QStringList ||
                (value.userType() == QMetaType::QVariantList && value.toList().size() != 1)) {
                const QVariantList items = value.toList();
                if (items.isEmpty()) {
                    text += "@Invalid()";
                }
                for (int i = 0; i < items.size(); ++i) {
                    if (i != 0) {
                        text += ", ";
                    }
                    zesEscapeText(zesVariantText(items.at(i)), text, codec);
                }
            } else {
                zesEscapeText(zesVariantText(value), text, codec);
            }
            text += '\n';
        }
    }
    return text;
}

std::unique_ptr<ZorvanEditorSetting>& zesInstance()
{
    static std::unique_ptr<ZorvanEditorSetting> settings;
    return settings;
}

}  // namespace

ZorvanEditorSetting& ZorvanEditorSetting::instance()
{
    std::unique_ptr<ZorvanEditorSetting>& settings = zesInstance();
    if (settings == nullptr) {
        settings = std::make_unique<ZorvanEditorSetting>(defaultPath());
    }
    return *settings;
}

ZorvanEditorSetting& ZorvanEditorSetting::open(const QString& path, const QString& documents)
{
    std::unique_ptr<ZorvanEditorSetting>& settings = zesInstance();
    settings.reset();
    settings = std::make_unique<ZorvanEditorSetting>(path, documents);
    return *settings;
}

void ZorvanEditorSetting::close()
{
    zesInstance().reset();
}

QString ZorvanEditorSetting::defaultPath()
{
    const std::string root = ZorvanProductInfo::getInstance().getDataDirectory(ZorvanProductInfo::kDirRoot, false);
    const QString folder = QString::fromStdString(root);
    if (folder.isEmpty()) {
        return QString::fromLatin1(kFileName);
    }
    (void)QDir().mkpath(folder);
    return QDir(folder).filePath(QString::fromLatin1(kFileName));
}

struct ZorvanEditorSetting::Source {
    explicit Source(const QString& file);
    ~Source()
    {
        if (handle != FSW_NO_FILE) {
            (void)fsw_close(&handle);
        }
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    QString path;
    // What the INI reader opens: the descriptor's own path, else (no such
    // path on this system) the checked file's name; empty: nothing to read.
    QString readPath;
    // The opened file; handed to the object, which closes it.
    fsw_handle handle = FSW_NO_FILE;
};

ZorvanEditorSetting::Source::Source(const QString& file) : path(file)
{
    const QByteArray name = QFile::encodeName(QFileInfo(file).absoluteFilePath());
    fsw_clearLastFailure();
    // Where the save writes (the user's own links followed), and only a
    // regular file, opened without following a link and without waiting
    // for the other end of a pipe: a pipe, a device or a folder is never
    // read from (the start would wait on a pipe for ever).
    std::string real;
    HResult r = fsw_savedFileOf(name.constData(), FswSaveLinks::OwnLinks, &real);
    if (hlib_succeeded(r)) {
        r = fsw_openRegular(&handle, real.c_str(), FSW_OPEN_NO_LINK, nullptr);
    }
    if (r == FSW_E_NOT_FOUND) {
        return;  // no file yet (or its folder): the defaults
    }
    if (hlib_failed(r)) {
        FSW_LOG_FAILURE("ZorvanEditorSetting::load", "cannot load", name.constData(), r);
        return;
    }
    std::string reopen;
    readPath = QFile::decodeName(hlib_succeeded(fsw_reopenPath(&handle, &reopen)) ? reopen.c_str() : real.c_str());
}

ZorvanEditorSetting::ZorvanEditorSetting(const QString& path, const QString& documents)
    : ZorvanEditorSetting(Source(path), documents)
{
}

ZorvanEditorSetting::ZorvanEditorSetting(Source&& source, const QString& documents)
    : QSettings(source.readPath, QSettings::IniFormat), m_path(source.path), m_documents(documents)
{
    m_readHandle = source.handle;
    source.handle = FSW_NO_FILE;
    setIniCodec(QTextCodec::codecForLocale());
    (void)load();
}

ZorvanEditorSetting::~ZorvanEditorSetting()
{
    if (m_readHandle != FSW_NO_FILE) {
        (void)fsw_close(&m_readHandle);
    }
}

std::int32_t ZorvanEditorSetting::modelCodeFromText(const QString& text)
{
    for (const ZesModelRow& row : kZesModels) {
        if (text.compare(QLatin1String(row.text), Qt::CaseInsensitive) == 0) {
            return row.code;
        }
    }
    return 0;
}

QString ZorvanEditorSetting::modelTextFromCode(std::int32_t code)
{
    for (const ZesModelRow& row : kZesModels) {
        if (row.code == code) {
            return QLatin1String(row.text);
        }
    }
    return QString();
}

QString ZorvanEditorSetting::storageFolder()
{
    return zesExistingFolder(QString::fromStdString(ZorvanProductInfo::getInstance().getStoragePath()));
}

QString ZorvanEditorSetting::documentsFolder() const
{
    return zesExistingFolder(m_documents.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                                   : m_documents);
}

HResult ZorvanEditorSetting::load()
{
    const QString storage = storageFolder();
    const QString documents = documentsFolder();

    beginGroup(QStringLiteral("MixerType"));
    const QVariant type = value(QStringLiteral("type"), QString());
    // A value the file holds as a list or another non-text form counts as
    // no model.
    modelCode = type.type() == QVariant::String ? modelCodeFromText(type.toString()) : 0;
    endGroup();

    beginGroup(QStringLiteral("MainWindow"));
    maximize = value(QStringLiteral("maximize"), false).toBool();
    bool ok = false;
    const uint scale = value(QStringLiteral("scale"), 0u).toUInt(&ok);
    scaleIndex = ok && scale <= 2 ? scale : 0u;
    windowSize = value(QStringLiteral("size"), QSize(0, 0)).toSize();
    windowPos = value(QStringLiteral("pos"), QPoint(0, 0)).toPoint();
    endGroup();

    beginGroup(QStringLiteral("Path"));
    projectFolder = value(QStringLiteral("project"), storage).toString();
    if (!zesNamesFolder(projectFolder)) {
        projectFolder = storage;
    }
    logFolder = value(QStringLiteral("log"), storage).toString();
    if (!zesNamesFolder(logFolder)) {
        logFolder = storage;
    }
    managerLibraryFolder = value(QStringLiteral("ManagerLibrary"), documents).toString();
    if (!zesNamesFolder(managerLibraryFolder)) {
        managerLibraryFolder = documents;
    }
    managerSceneFolder = value(QStringLiteral("ManagerScene"), documents).toString();
    if (!zesNamesFolder(managerSceneFolder)) {
        managerSceneFolder = documents;
    }
    endGroup();

    beginGroup(QStringLiteral("InputList"));
    inputListGeometry = value(QStringLiteral("geometry"), QByteArray()).toByteArray();
    inputListScreenNum = value(QStringLiteral("screenNum"), 0).toInt();
    inputListScreenCount = value(QStringLiteral("screenCount"), 0).toInt();
    inputListConfirmActState = value(QStringLiteral("confirmActState"), false).toBool();
    endGroup();

    beginGroup(QStringLiteral("Network"));
    lastDirectIPAddress = value(QStringLiteral("LastDirectIPAddress"), QStringLiteral("0.0.0.0")).toString();
    endGroup();
    return 0;
}

void ZorvanEditorSetting::writeValues(QVariantMap& out) const
{
    const std::int32_t model = static_cast<std::int32_t>(ZorvanProductInfo::getInstance().getModel(0));
    const std::pair<const char*, QVariant> values[] = {
        {"MixerType/type", modelTextFromCode(model)},
        {"MainWindow/maximize", maximize},
        {"MainWindow/scale", scaleIndex},
        {"MainWindow/size", windowSize},
        {"MainWindow/pos", windowPos},
        {"Path/project", projectFolder},
        {"Path/log", logFolder},
        {"Path/ManagerLibrary", managerLibraryFolder},
        {"Path/ManagerScene", managerSceneFolder},
        {"InputList/geometry", inputListGeometry},
        {"InputList/screenCount", inputListScreenCount},
        {"InputList/screenNum", inputListScreenNum},
        {"InputList/confirmActState", inputListConfirmActState},
        {"Network/LastDirectIPAddress", lastDirectIPAddress},
    };
    for (const auto& value : values) {
        out.insert(QLatin1String(value.first), value.second);
    }
}

HResult ZorvanEditorSetting::writeFile() const
{
    // Every value, and what the file holds beyond the values kept here (a
    // newer editor's keys), rendered in memory exactly as the settings' INI
    // format writes them: no scratch file anywhere, so a full or unwritable
    // temporary folder changes nothing, and the only failure left is the
    // save's own, with its file and reason.
    QVariantMap values;
    for (const QString& key : allKeys()) {
        values.insert(key, value(key));
    }
    writeValues(values);
    const QByteArray text = zesIniText(values, iniCodec());
    // Put in place through the file API: a temporary file beside the
    // settings file, flushed and renamed over it (the file whole or as it
    // was, with the mode of the file it replaces; a file system that keeps
    // no modes is no failure). A settings file kept as a link by its user
    // stays one: the file it names is saved, and only a regular file is
    // replaced.
    const QByteArray target = QFile::encodeName(QFileInfo(m_path).absoluteFilePath());
    return fsw_saveFile(target.constData(), text.constData(), static_cast<std::uint32_t>(text.size()),
                        FswSaveLinks::OwnLinks);
}

HResult ZorvanEditorSetting::save()
{
    fsw_clearLastFailure();
    const HResult written = writeFile();
    m_refusal = written;
    if (hlib_failed(written)) {
        m_lastSaveResult = 0x80000000u;
        // The file and the system's reason (else the file API's own code).
        FSW_LOG_FAILURE("ZorvanEditorSetting::save", "cannot save", QFile::encodeName(m_path).constData(), written);
        (void)reportWriteFailure();
        return m_lastSaveResult;
    }
    m_lastSaveResult = 0;
    return 0;
}

QString ZorvanEditorSetting::failureReason() const
{
    if (status() == QSettings::FormatError) {
        return QStringLiteral("Format Error");
    }
    // A pipe, a device, a socket or a folder at the name (or where the
    // user's link leads): no file to write, whatever the permissions.
    if (m_refusal == FSW_E_NOT_REGULAR_FILE) {
        return QStringLiteral("Not a Regular File");
    }
    return QStringLiteral("Access Denied");
}

HResult ZorvanEditorSetting::reportWriteFailure() const
{
    const QByteArray reason = failureReason().toUtf8();
    const HVariant argument(reason.constData(), 32);
    return WMSG::showWarningWithArg("WMID_SETTINGS_WRITE_ERROR", &argument);
}

HResult ZorvanEditorSetting::checkWritable()
{
    m_refusal = zesCanSave(m_path);
    if (hlib_succeeded(m_refusal)) {
        return 0;
    }
    (void)reportWriteFailure();
    return 0x80000000u;
}

QString ZorvanEditorSetting::failureMessage() const
{
    std::uint32_t count = 0;
    const WMSG::WarningMessageEntry* rows = WMSG::warningMessageTable(&count);
    for (std::uint32_t i = 0; rows != nullptr && i < count; ++i) {
        if (rows[i].identifier != nullptr && rows[i].messageTemplate != nullptr &&
            std::strcmp(rows[i].identifier, "WMID_SETTINGS_WRITE_ERROR") == 0) {
            return QString::fromUtf8(rows[i].messageTemplate).replace(QLatin1String("%1"), failureReason());
        }
    }
    return failureReason();
}

HResult ZorvanEditorSetting::setLogFolder(const QString& folder)
{
    logFolder = folder;
    return 0;
}

HResult ZorvanEditorSetting::setProjectFolder(const QString& folder)
{
    projectFolder = folder;
    return 0;
}

QString ZorvanEditorSetting::dialogStartFolder(const QString& remembered) const
{
    for (const QString& folder : {zesExistingFolder(remembered), storageFolder(), documentsFolder()}) {
        if (!folder.isEmpty()) {
            return folder;
        }
    }
    return QDir::homePath();
}

}  // namespace ZORVAN
