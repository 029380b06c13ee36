#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The clipboard's row text of the input list: one line per channel, entries
// "key:value" joined by ",/", written in the order
// icon, name, color, patch, 48V, hpf, dca:
//   icon:Kick,/name:Kick 1,/color:Red,/patch:0,/48V:1,/hpf:0,/dca:1,0,1,0,0,0,0,0
// Nothing is escaped (other copies of the editor read and write the same
// lines), so the reader splits the line only at a ",/" that is followed by
// one of the seven keys and ":", and an entry only at its first ":": a name
// holding ":" or ",/" survives the trip.
namespace ZORVAN {

struct InputListRowEntry {
    QString key;
    QString value;
};

// "icon", "name", "color", "patch", "48V", "hpf", "dca".
const QStringList& inputListRowKeys();

// The entries of a line in line order; a part without ":" is left out. Keys
// are not checked here.
QVector<InputListRowEntry> readInputListRowText(const QString& line);

}  // namespace ZORVAN
