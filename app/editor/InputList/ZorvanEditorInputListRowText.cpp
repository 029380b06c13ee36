/*
 * Turns one channel row into a line of text and writes such lines back into rows. On the way out
 * the model joins its values into "key:value" entries; on the way in the reader cuts a line into
 * entries and applyRowText hands them one by one to the model's setters. The paste variants differ
 * in the key filter they pass along. For a paste of several lines, pasteRowLines picks the variant
 * per row from the channel's pairing.
 */
#include "InputList/ZorvanEditorInputListRowText.h"

#include "InputList/ZorvanEditorInputListModel.h"

#include "ZorvanMMSLinkControl.h"

namespace ZORVAN {

namespace {

const QString kIrtSeparator = QStringLiteral(",/");

// No bounds check is needed: near the end of the line midRef yields a shorter piece, which simply
// fails to match.
bool irtStartsWithKey(const QString& line, int from)
{
    for (const QString& key : inputListRowKeys()) {
        // The colon belongs to the match, so ",/hpf2:" inside a name does not count as the start
        // of an "hpf" entry.
        if (line.midRef(from, key.size() + 1) == QString(key + QLatin1Char(':'))) {
            return true;
        }
    }
    return false;
}

// A decimal number, or false.
bool irtNumber(const QString& text, uint* value)
{
    // Empty text, a minus sign or a value too large for uint clears ok, and *value is then 0.
    bool ok = false;
    *value = text.toUInt(&ok, 10);
    return ok;
}

bool irtAll(const QString&) { return true; }

// Filters are plain functions because applyRowText takes a function pointer.
bool irtPhantomOnly(const QString& key) { return key == QLatin1String("48V"); }

bool irtNameAndPhantom(const QString& key) { return key == QLatin1String("name") || key == QLatin1String("48V"); }

}  // namespace

const QStringList& inputListRowKeys()
{
    static const QStringList keys{QStringLiteral("icon"),  QStringLiteral("name"), QStringLiteral("color"),
                                  QStringLiteral("patch"), QStringLiteral("48V"),  QStringLiteral("hpf"),
                                  QStringLiteral("dca")};
    return keys;
}

// Two positions are kept: start is where the current entry begins, from is where the search goes
// on. In "name:a,/b,/color:Red" the ",/" at 6 is followed by no key, so only from moves; the one
// at 9 is, so "name:a,/b" is taken and start becomes 11. Repeated keys give repeated entries.
QVector<InputListRowEntry> readInputListRowText(const QString& line)
{
    QVector<InputListRowEntry> entries;
    int start = 0;
    int from = 0;
    const auto take = [&](int end) {
        const QString part = line.mid(start, end - start);
        const int colon = part.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            entries.push_back({part.left(colon), part.mid(colon + 1)});
        }
    };
    for (;;) {
        const int at = line.indexOf(kIrtSeparator, from);
        if (at < 0) {
            break;
        }
        if (irtStartsWithKey(line, at + kIrtSeparator.size())) {
            take(at);
            start = at + kIrtSeparator.size();
        }
        // Moving on by at least one character, separator accepted or not, is what ends the loop.
        from = at + 1;
    }
    // The last entry has no separator behind it and is taken here; an empty line has no colon and
    // adds nothing.
    take(line.size());
    return entries;
}

// ---------------------------------------------------------------------------
// The model's copy and pastes

HResult ZorvanEditorInputListModel::copyRowText(int row, QByteArray& out) const
{
    // Cleared before the row check, so a refused call leaves no old text in out.
    if (!out.isEmpty()) {
        out.clear();
    }
    if (!validRow(row)) {
        return 0x80000000u;
    }
    const ChannelRow& r = m_rows[row];
    // The patch entry has to stay ahead of 48V, since a paste applies entries in line order.
    QString line = QStringLiteral("icon:") + iconText(row) + QStringLiteral(",/name:") + nameText(row) +
                   QStringLiteral(",/color:") + colorText(row) + QStringLiteral(",/patch:") +
                   QString::number(patchValue(row)) + QStringLiteral(",/48V:") + QString::number(phantomValue(row)) +
                   QStringLiteral(",/hpf:") + QString::number(r.hpf.getInt()) + QStringLiteral(",/dca:");
    // With another number of assignments the value stays empty; a paste then finds one empty piece
    // instead of kDcaCount and leaves the DCA assignments alone.
    if (r.dcaAssign.size() == kDcaCount) {
        QStringList values;
        for (const PEEL::ParameterAccessor& assign : r.dcaAssign) {
            // The cast keeps a minus sign out of the text, which irtNumber would refuse on paste.
            values << QString::number(static_cast<std::uint32_t>(assign.getInt()));
        }
        line += values.join(QLatin1Char(','));
    }
    out = line.toUtf8();
    return 0;
}

HResult ZorvanEditorInputListModel::pasteRowText(int row, const QString& line)
{
    return applyRowText(row, line, irtAll);
}

// For the second channel of a fixed pair: every entry but "48V" is dropped.
HResult ZorvanEditorInputListModel::pasteStereoPartnerRowText(int row, const QString& line)
{
    return applyRowText(row, line, irtPhantomOnly);
}

HResult ZorvanEditorInputListModel::pasteLinkedPartnerRowText(int row, const QString& line)
{
    return applyRowText(row, line, irtNameAndPhantom);
}

// Fails only for an invalid row; a line without a usable entry still returns 0. A key that accept
// lets through but no branch knows is ignored.
HResult ZorvanEditorInputListModel::applyRowText(int row, const QString& line, bool (*accept)(const QString& key))
{
    if (!validRow(row)) {
        return 0x80000000u;
    }
    // Each entry is written at once, so a "48V" entry acts on the port of the
    // source that a "patch" entry before it has chosen. Refused writes are
    // skipped silently; the other entries still apply.
    for (const InputListRowEntry& entry : readInputListRowText(line)) {
        if (!accept(entry.key)) {
            continue;
        }
        uint number = 0;
        if (entry.key == QLatin1String("icon")) {
            (void)setIcon(row, entry.value);
        } else if (entry.key == QLatin1String("name")) {
            (void)setName(row, entry.value);
        } else if (entry.key == QLatin1String("color")) {
            (void)setColor(row, entry.value);
        } else if (entry.key == QLatin1String("patch")) {
            // The value is unsigned, so the upper bound alone keeps it in range, and the cast to
            // int comes after that check.
            if (irtNumber(entry.value, &number) && number < static_cast<uint>(kSourceCount)) {
                (void)setPatch(row, static_cast<int>(number), kChecked);
            }
        } else if (entry.key == QLatin1String("48V")) {
            // Any number other than 1 switches off; text that is no number leaves the setting as
            // it was.
            if (irtNumber(entry.value, &number)) {
                (void)setPhantom(row, number == 1 ? kChecked : kUnchecked);
            }
        } else if (entry.key == QLatin1String("hpf")) {
            if (irtNumber(entry.value, &number)) {
                (void)setHpf(row, number == 1 ? kChecked : kUnchecked);
            }
        } else if (entry.key == QLatin1String("dca")) {
            const QStringList pieces = entry.value.split(QLatin1Char(','));
            if (pieces.size() != kDcaCount) {
                continue;
            }
            uint values[kDcaCount] = {};
            bool numbers = true;
            // All pieces are parsed before the first write, so one bad piece, as in
            // "1,0,x,0,0,0,0,0", leaves all assignments untouched.
            for (int d = 0; d < kDcaCount && numbers; ++d) {
                numbers = irtNumber(pieces[d], &values[d]);
            }
            for (int d = 0; d < kDcaCount && numbers; ++d) {
                (void)setDcaAssign(row, d, values[d] == 1 ? kChecked : kUnchecked);
            }
        }
    }
    // One notification spans the whole row after the writes; the check avoids asking for column
    // -1.
    const int columns = columnCount();
    if (columns > 0) {
        notifyCellsChanged(index(row, 0), index(row, columns - 1));
    }
    return 0;
}

// Writes one line per row downwards from firstRow and drops lines past the last valid row. Results
// of the single rows are discarded, so 0 does not mean that each value was taken.
HResult ZorvanEditorInputListModel::pasteRowLines(int firstRow, const QStringList& lines, ZorvanMMSLinkControl& links)
{
    if (!validRow(firstRow)) {
        return 0x80000000u;
    }
    for (int i = 0; i < lines.size() && validRow(firstRow + i); ++i) {
        const int row = firstRow + i;
        const ZorvanChInfo channel = m_rows[row].channel;
        const std::int32_t kind = channel.getKind();
        bool linkedPartner = false;
        // The first line is exempt from both pair checks and is written in full, even onto the
        // second channel of a pair.
        if (i > 0 && (kind == ZorvanChInfo::kInput || kind == ZorvanChInfo::kInput2 || kind == ZorvanChInfo::kMix ||
                      kind == ZorvanChInfo::kMatrix)) {
            ZorvanChInfo partner;
            // Only the higher-numbered channel of a linked pair counts as the partner; the lower
            // one takes its full line.
            linkedPartner = links.isPaired(channel) && !hlib_failed(links.getPartnerChannel(channel, &partner)) &&
                            partner.getIndex() < channel.getIndex();
        }
        // These kinds are paired by position, without asking links: the odd index is the second,
        // so 1 belongs to 0 and 3 to 2.
        const bool stereoPartner = i > 0 && channel.getIndex() % 2 == 1 &&
                                   (kind == ZorvanChInfo::kStIn || kind == ZorvanChInfo::kFxRtn ||
                                    kind == ZorvanChInfo::kStMix || kind == ZorvanChInfo::kStereo);
        if (linkedPartner) {
            (void)pasteLinkedPartnerRowText(row, lines[i]);
        } else if (stereoPartner) {
            (void)pasteStereoPartnerRowText(row, lines[i]);
        } else {
            (void)pasteRowText(row, lines[i]);
        }
    }
    return 0;
}

}  // namespace ZORVAN
