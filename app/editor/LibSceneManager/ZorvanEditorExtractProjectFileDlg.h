#pragma once

#include "fcache_MBDF.h"
#include "hlib_result.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ZORVAN {

// The dialog that extracts a project file's scenes and library items into a
// chosen folder (the reader: MMSFUNC::ZorvanEditorProjectFile). The caller
// runs it with exec(). Questions, warnings and the folder chooser go
// through ZorvanEditorSeams. A destination that does not exist is made
// before the run; when the run fails, the folders made for it go again
// (while empty). Qt main thread only.
class ZorvanEditorExtractProjectFileDlg : public QDialog, public FILECACHE::IMBDFObserver {
    Q_OBJECT
public:
    ZorvanEditorExtractProjectFileDlg(QWidget* parent, const QString& projectFilePath);
    ~ZorvanEditorExtractProjectFileDlg() override;

    void onProgress(int direction, std::uint32_t current, std::uint32_t total, const char* path, const char* text,
                    bool finished) override;
    void onError(int direction, const char* path, HResult result) override;

    // The result of the last extraction (0x80000000 before one ran).
    HResult lastResult() const { return m_lastResult; }

Q_SIGNALS:
    void setProgressText(const QString& text);

public Q_SLOTS:
    void onSelectDir();
    void onExecExtract();
    void onSetProgressText(const QString& text);

private:
    // Makes folder and the folders missing on its way; *made receives those
    // made, outermost first. False when one cannot be made (those made go
    // again).
    static bool makeFolders(const QString& folder, QStringList* made);
    // Removes the folders made for a run that failed, innermost first, each
    // only while empty.
    static void removeFolders(const QStringList& made);

    QString m_projectFilePath;
    HResult m_lastResult = 0x80000000u;
    QLabel* m_label = nullptr;
    QLabel* m_labelProgress = nullptr;
    QLineEdit* m_lineEditExportDirectory = nullptr;
    QPushButton* m_buttonSelectExportDir = nullptr;
    QPushButton* m_buttonExtract = nullptr;
    QPushButton* m_buttonCancel = nullptr;
};

}  // namespace ZORVAN
