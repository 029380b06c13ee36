// Screenshot scene "editor-select-model": the start dialog as a new user
// meets it, with nothing remembered (so QZ6 is chosen), drawn with our own
// pictures. The output PNG path is the last argument.

#include "ZorvanEditorSelectMixerTypeDlg.h"
#include "ZorvanResources.h"
#include "hlib_result.h"

#include <QApplication>
#include <QFileInfo>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[argc - 1])).absoluteFilePath();
    int count = 1;
    char* args[] = {argv[0], nullptr};
    QApplication app(count, args);
    QApplication::setApplicationName(QStringLiteral("QZ Editor"));
    if (hlib_failed(ZORVAN::registerResources())) {
        std::fprintf(stderr, "cannot register the pictures\n");
        return 1;
    }
    int result = 1;
    {
        // 0: no model remembered, the first start of the editor.
        ZORVAN::ZorvanEditorSelectMixerTypeDlg dlg(0, nullptr);
        dlg.show();
        QApplication::processEvents();
        const QPixmap shot = dlg.grab();
        if (!shot.isNull() && shot.save(output)) {
            std::printf("editor-select-model: %s\n", qPrintable(output));
            result = 0;
        } else {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        }
    }
    ZORVAN::unregisterResources();
    return result;
}
