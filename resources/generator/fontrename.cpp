/*
 * Writes a copy of a font file under another family and subfamily name. The source is read whole
 * and its directory and table ranges are checked before the tables are copied into memory. The
 * output is then assembled there, directory first and padded tables behind it, and the whole-file
 * adjustment is filled in last. Every failure answers false and writes a message through `error`,
 * which must not be null.
 */
#include "fontrename.h"

#include <QFile>

#include <cstdint>
#include <vector>

// An OpenType font is a table directory followed by tables. Renaming rewrites
// the 'name' table and recomputes the directory, the table checksums and the
// whole-file checksum adjustment kept in 'head'. Outlines stay untouched.
namespace {

// Font numbers are big-endian: the bytes 00 01 00 00 give 0x00010000. Reading them as unsigned
// char avoids sign extension from 0x80 up. The position is not checked, so callers make sure of
// the range first.
std::uint32_t readU32(const QByteArray& b, qint64 at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

std::uint16_t readU16(const QByteArray& b, qint64 at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return std::uint16_t((p[0] << 8) | p[1]);
}

void putU16(QByteArray& b, std::uint16_t v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xff));
}

void putU32(QByteArray& b, std::uint32_t v)
{
    putU16(b, std::uint16_t(v >> 16));
    putU16(b, std::uint16_t(v & 0xffff));
}

void setU32(QByteArray& b, qint64 at, std::uint32_t v)
{
    b[int(at)] = char(v >> 24);
    b[int(at + 1)] = char((v >> 16) & 0xff);
    b[int(at + 2)] = char((v >> 8) & 0xff);
    b[int(at + 3)] = char(v & 0xff);
}

// Adds the data as big-endian 32-bit words, wrapping at 32 bits. A copy is filled up with zeros,
// so 5 bytes count as two words while the caller's data keeps its length.
std::uint32_t tableChecksum(const QByteArray& data)
{
    QByteArray padded = data;
    while (padded.size() % 4 != 0) {
        padded.append('\0');
    }
    std::uint32_t sum = 0;
    for (int i = 0; i < padded.size(); i += 4) {
        sum += readU32(padded, i);
    }
    return sum;
}

// Builds a 6-byte header, one 12-byte record for each name and then the strings in UTF-16. The
// PostScript name may not contain spaces, so the family loses them: "M+ One" with "Bold" gives
// "MplusOne-Bold", while the full name stays "M+ One Bold". The subfamily is used as it is.
QByteArray makeNameTable(const QString& family, const QString& subfamily)
{
    const QString full = family + QLatin1Char(' ') + subfamily;
    QString post = family;
    post.remove(QLatin1Char(' ')).replace(QLatin1Char('+'), QLatin1String("plus"));
    post += QLatin1Char('-') + subfamily;
    // Records have to be sorted by name id, since platform, encoding and language are the same for
    // all; keep the ids ascending when adding one.
    const std::vector<std::pair<std::uint16_t, QString>> names = {
        {0, QStringLiteral("Copyright 2002-2022 The M+ FONTS Project Authors")},
        {1, family},
        {2, subfamily},
        {3, post + QStringLiteral(";renamed")},
        {4, full},
        {5, QStringLiteral("Version 1.063")},
        {6, post},
        {13, QStringLiteral("This Font Software is licensed under the SIL Open Font License, Version 1.1.")},
        {14, QStringLiteral("https://openfontlicense.org")},
    };
    QByteArray strings;
    QByteArray table;
    putU16(table, 0);
    putU16(table, std::uint16_t(names.size()));
    // Where the strings begin: nine names give 6 + 12 * 9 = 114.
    putU16(table, std::uint16_t(6 + 12 * names.size()));
    for (const auto& n : names) {
        QByteArray utf16;
        for (const QChar c : n.second) {
            putU16(utf16, c.unicode());
        }
        putU16(table, 3);      // Windows
        putU16(table, 1);      // Unicode BMP
        putU16(table, 0x409);  // English (United States)
        putU16(table, n.first);
        putU16(table, std::uint16_t(utf16.size()));
        // Counted from the start of the string area, hence taken before this string is appended.
        putU16(table, std::uint16_t(strings.size()));
        strings += utf16;
    }
    return table + strings;
}

}  // namespace

bool renameFont(const QString& in, const QString& out, const QString& family, const QString& subfamily,
                QString* error)
{
    QFile src(in);
    if (!src.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + in;
        return false;
    }
    const QByteArray font = src.readAll();
    if (font.size() < 12) {
        *error = QStringLiteral("not a font: ") + in;
        return false;
    }
    const std::uint16_t count = readU16(font, 4);
    // A directory record takes 16 bytes, so ten tables need 12 + 160 = 172 bytes. Passing this
    // check lets the loop below read each record without further tests.
    if (qint64(12) + qint64(count) * 16 > font.size()) {
        *error = QStringLiteral("damaged table directory: ") + in;
        return false;
    }
    struct Table {
        std::uint32_t tag;
        QByteArray data;
    };
    std::vector<Table> tables;
    for (int i = 0; i < count; ++i) {
        const qint64 rec = 12 + qint64(i) * 16;
        const std::uint32_t tag = readU32(font, rec);
        const qint64 offset = readU32(font, rec + 8);
        const qint64 length = readU32(font, rec + 12);
        // Both values are 32-bit numbers held in 64 bits, so the sum cannot wrap and let a bad
        // range through.
        if (offset + length > font.size()) {
            *error = QStringLiteral("damaged table: ") + in;
            return false;
        }
        Table t{tag, font.mid(int(offset), int(length))};
        if (tag == 0x6e616d65) {  // 'name'
            t.data = makeNameTable(family, subfamily);
        }
        if (tag == 0x68656164 && t.data.size() >= 12) {  // 'head'
            // Bytes 8 to 11 hold the whole-file adjustment. They must be zero while the checksum
            // of 'head' and the sum of the file are computed.
            setU32(t.data, 8, 0);
        }
        tables.push_back(t);
    }
    // The number of tables stays the same, so the header with its search fields is still right;
    // writing the records in source order also keeps their order by tag.
    QByteArray result = font.left(12);
    qint64 offset = 12 + qint64(count) * 16;
    QByteArray body;
    for (const Table& t : tables) {
        putU32(result, t.tag);
        putU32(result, tableChecksum(t.data));
        putU32(result, std::uint32_t(offset + body.size()));
        // The directory holds the length without padding; the zeros added below only bring the
        // next table to a multiple of four.
        putU32(result, std::uint32_t(t.data.size()));
        body += t.data;
        while (body.size() % 4 != 0) {
            body.append('\0');
        }
    }
    result += body;
    // The checksum adjustment makes the whole file sum to 0xB1B0AFBA.
    qint64 headAt = 12 + qint64(count) * 16;
    for (const Table& t : tables) {
        if (t.tag == 0x68656164) {
            // Needs the finished file, as any later change of a byte would alter the sum. The
            // unsigned subtraction wraps as the checksum does.
            setU32(result, headAt + 8, 0xB1B0AFBAu - tableChecksum(result));
            break;
        }
        // Repeats the padding of the body: a table of 54 bytes takes 57 / 4 * 4 = 56.
        headAt += (t.data.size() + 3) / 4 * 4;
    }
    // Written under another name first, so a failed write leaves an existing target as it was.
    QFile dst(out + QStringLiteral(".part"));
    if (!dst.open(QIODevice::WriteOnly | QIODevice::Truncate) || dst.write(result) != result.size() ||
        !dst.flush()) {
        *error = QStringLiteral("cannot write ") + out;
        return false;
    }
    dst.close();
    // QFile::rename() does not overwrite, so an old target has to go first. If it cannot be
    // removed, the rename fails and reports it.
    QFile::remove(out);
    if (!QFile::rename(dst.fileName(), out)) {
        *error = QStringLiteral("cannot rename to ") + out;
        return false;
    }
    return true;
}
