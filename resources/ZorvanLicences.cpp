/*
 * Reads the licence texts out of the compiled-in resources and returns them in the order of the
 * file names listed.
 */
#include "ZorvanLicences.h"

#include "ZorvanResources.h"

#include <QFile>
#include <QString>

namespace ZORVAN {

namespace {

// Registration sets up the licence texts before it tries the pictures, so its result is ignored: a
// failed picture tree does not keep these texts from being read.
QList<QByteArray> readLicenceTexts(std::initializer_list<const char*> names)
{
    (void)registerResources();
    QList<QByteArray> texts;
    for (const char* name : names) {
        QFile file(QStringLiteral(":/Licence/") + QLatin1String(name));
        // A file that cannot be opened is left out, and later texts move up.
        if (file.open(QIODevice::ReadOnly)) {
            texts << file.readAll();
        }
    }
    return texts;
}

}  // namespace

QList<QByteArray> editorLicenceTexts()
{
    return readLicenceTexts({"editor_01_lgpl.txt", "editor_02_mit.txt"});
}

QList<QByteArray> consoleLicenceTexts()
{
    return readLicenceTexts({"console_01_gpl2.txt", "console_02_lgpl21.txt", "console_03_rpsl10.txt",
                             "console_04_mit.txt", "console_05_bsd.txt", "console_06_libpng.txt",
                             "console_07_zlib.txt"});
}

}  // namespace ZORVAN
