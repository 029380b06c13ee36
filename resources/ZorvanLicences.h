#pragma once

#include <QByteArray>
#include <QList>

// Licence texts of the open-source components, as shown by the editor's Legal
// dialog and the console's about screen. Each text is plain 8-bit text with
// line feeds; a line beginning "##* " is a heading and a line beginning "##--"
// a separator. No line is longer than 255 characters.
namespace ZORVAN {

// The editor's texts, in order: the GNU Lesser General Public License 2.1
// followed by the notice for the Qt toolkit (with its licence texts and the
// written offer of the source code), then the MIT License.
[[nodiscard]] QList<QByteArray> editorLicenceTexts();

// The console's seven texts, in order: GPL 2, LGPL 2.1, RealNetworks Public
// Source License 1.0, MIT, BSD, libpng, zlib; each begins with its heading line
// and ends with a separator line and a line feed.
[[nodiscard]] QList<QByteArray> consoleLicenceTexts();

}  // namespace ZORVAN
