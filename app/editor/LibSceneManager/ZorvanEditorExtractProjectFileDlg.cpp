/*
 * Lets the user name a destination folder and runs one extraction into it. A click on Extract
 * checks the typed path, asks before using a folder that exists or makes the missing ones, then
 * passes the dialog to the reader as its observer. The observer callbacks go through the
 * setProgressText signal to the progress label, which handles pending events so that it repaints.
 * The result is kept for the caller: 0 closes the dialog as accepted, anything else removes the
 * folders made and leaves it open.
 */
#include "ZorvanEditorExtractProjectFileDlg.h"

#include "ZorvanEditorExtractProjectFile.h"

#include "ZorvanEditorSeams.h"

#include "fsw.h"
#include "fsw_failure.h"
#include "mmsf_FieldCollection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace ZORVAN {

// The path is made absolute at once, so a later change of the working directory does not change
// which project is read.
ZorvanEditorExtractProjectFileDlg::ZorvanEditorExtractProjectFileDlg(QWidget* parent, const QString& projectFilePath)
    : QDialog(parent), m_projectFilePath(QFileInfo(projectFilePath).absoluteFilePath())
{
    setObjectName(QStringLiteral("ZorvanEditorExtractProjectFile"));
    setWindowModality(Qt::ApplicationModal);
    setModal(true);
    resize(454, 126);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setContextMenuPolicy(Qt::NoContextMenu);
    setSizeGripEnabled(false);
    QFont font = this->font();
    font.setPointSize(12);
    setFont(font);

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // Columns 0 and 7 hold only spacers. Row 0 has the label over columns 1 to 6; row 1 the path
    // (1 to 5) and the chooser button (6); rows 2 and 3 the progress text (1 to 4), Extract (5)
    // and Cancel (6).
    auto* gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    verticalLayout->addLayout(gridLayout);

    m_buttonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    // Push buttons in a dialog are auto-default and take Enter while focused; with that off, Enter
    // goes to the default button, Extract.
    m_buttonCancel->setAutoDefault(false);
    gridLayout->addWidget(m_buttonCancel, 2, 6, 2, 1);

    m_label = new QLabel(QStringLiteral("Extract Scene and Library files to this folder."), this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout->addWidget(m_label, 0, 1, 1, 6);
    gridLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 0);

    m_buttonExtract = new QPushButton(QStringLiteral("Extract"), this);
    m_buttonExtract->setObjectName(QStringLiteral("buttonExtract"));
    m_buttonExtract->setDefault(true);
    m_buttonExtract->setContextMenuPolicy(Qt::NoContextMenu);
    gridLayout->addWidget(m_buttonExtract, 2, 5, 2, 1);

    m_labelProgress = new QLabel(this);
    m_labelProgress->setObjectName(QStringLiteral("labelProgress"));
    QFont progressFont = font;
    progressFont.setPointSize(14);
    m_labelProgress->setFont(progressFont);
    m_labelProgress->setAlignment(Qt::AlignCenter);
    m_labelProgress->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    gridLayout->addWidget(m_labelProgress, 2, 1, 2, 4);

    m_lineEditExportDirectory = new QLineEdit(this);
    m_lineEditExportDirectory->setObjectName(QStringLiteral("lineEditExportDirectory"));
    gridLayout->addWidget(m_lineEditExportDirectory, 1, 1, 1, 5);
    gridLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 7);

    m_buttonSelectExportDir = new QPushButton(QStringLiteral("..."), this);
    m_buttonSelectExportDir->setObjectName(QStringLiteral("buttonSelectExportDir"));
    m_buttonSelectExportDir->setMinimumSize(32, 32);
    m_buttonSelectExportDir->setMaximumHeight(32);
    m_buttonSelectExportDir->setFixedWidth(32);
    // A plain bordered face (the text on the button is its only sign).
    m_buttonSelectExportDir->setStyleSheet(QStringLiteral(
        "QPushButton#buttonSelectExportDir { border: 1px solid #a0a0a0; border-radius: 3px; background: #f6f6f6; }"
        "QPushButton#buttonSelectExportDir:pressed { background: #dcdcdc; }"));
    gridLayout->addWidget(m_buttonSelectExportDir, 1, 6);

    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    setWindowTitle(QApplication::applicationName());
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(m_buttonSelectExportDir, &QPushButton::clicked, this, &ZorvanEditorExtractProjectFileDlg::onSelectDir);
    connect(m_buttonExtract, &QPushButton::clicked, this, &ZorvanEditorExtractProjectFileDlg::onExecExtract);
    connect(this, &ZorvanEditorExtractProjectFileDlg::setProgressText, this,
            &ZorvanEditorExtractProjectFileDlg::onSetProgressText);

    const QFileInfo project(m_projectFilePath);
    // Cut at the first dot, not the last: /home/a/show.v2.prj proposes /home/a/show.
    const QString baseName = project.fileName().section(QLatin1Char('.'), 0, 0);
    m_lineEditExportDirectory->setText(QDir::toNativeSeparators(project.absolutePath() + QLatin1Char('/') + baseName));
    m_labelProgress->clear();
}

// The widgets and layouts are children of the dialog, so Qt deletes them with it and the raw
// pointers need no delete.
ZorvanEditorExtractProjectFileDlg::~ZorvanEditorExtractProjectFileDlg() = default;

void ZorvanEditorExtractProjectFileDlg::onProgress(int, std::uint32_t, std::uint32_t, const char* path, const char*,
                                                   bool finished)
{
    // The end of the block loop says nothing yet: the run's result decides
    // between "Extract Finish!!" and "Error Occurred!!" (onExecExtract).
    if (!finished) {
        Q_EMIT setProgressText(path != nullptr ? QString::fromUtf8(path) : QString());
    }
}

void ZorvanEditorExtractProjectFileDlg::onError(int, const char*, HResult result)
{
    // A code that is no failure leaves the text as it is.
    if (hlib_failed(result)) {
        Q_EMIT setProgressText(QStringLiteral("Error Occurred!!"));
    }
}

void ZorvanEditorExtractProjectFileDlg::onSelectDir()
{
    const QString chosen = ZorvanEditorSeams::instance().chooseFolder(this, QStringLiteral("Choose Extract Directory"),
                                                                     m_lineEditExportDirectory->text());
    if (!chosen.isEmpty()) {
        m_lineEditExportDirectory->setText(QDir::toNativeSeparators(chosen));
    }
    activateWindow();
    raise();
}

// Each check that fails returns before the dialog is disabled, so the user can correct the path
// and click again. After setEnabled(false) there is no early return; one added there would have to
// enable the dialog again.
void ZorvanEditorExtractProjectFileDlg::onExecExtract()
{
    QString text = m_lineEditExportDirectory->text();
    if (text.isEmpty()) {
        return;
    }
    const QString title = QApplication::applicationName();
    // A folder typed with separators at its end names the same folder.
    while (text.size() > 1 && (text.endsWith(QLatin1Char('/')) || text.endsWith(QDir::separator()))) {
        // /data/out// becomes /data/out, while a lone / keeps its one character.
        text.chop(1);
    }
    const QString native = QDir::toNativeSeparators(text);
    const QFileInfo info(text);
    // Compares the text with its own cleaned absolute form: /data/out passes, /data/../out
    // (cleaned to /out) and a relative out do not. A NUL is refused because the path is passed on
    // as a C string, which would end there.
    const bool clean = !text.contains(QChar(0)) &&
                       native == QDir::toNativeSeparators(QDir::cleanPath(info.absoluteFilePath())) &&
                       QDir::isAbsolutePath(text);
    if (!clean || (info.exists() && !info.isDir())) {
        ZorvanEditorSeams::instance().message(this, title, QStringLiteral("Cannot find. Check the spelling and try again."));
        return;
    }
    // Stays empty when the folder already exists, so a failed run then removes no folder.
    QStringList made;
    // A failure below is told with the file and the system's reason.
    fsw_clearLastFailure();
    if (info.exists()) {
        const int answer = ZorvanEditorSeams::instance().question(
            this, title, QStringLiteral("Destination folder already exists. Do you want to overwrite it?"),
            {QStringLiteral("Yes"), QStringLiteral("No")}, 1);
        // The answer is an index into the button list: 0 is Yes, and anything else leaves with
        // nothing changed.
        if (answer != 0) {
            return;
        }
    } else if (!makeFolders(text, &made)) {
        FSW_LOG_FAILURE("ZorvanEditorExtractProjectFileDlg::onExecExtract", "cannot make the folder",
                        QFile::encodeName(text).constData(), 0x80000000u);
        ZorvanEditorSeams::instance().message(this, title, QStringLiteral("Operation Failed!"));
        return;
    }
    // onSetProgressText handles events while the extraction is still on the stack; a disabled
    // dialog takes no click that could start a second run inside the first.
    setEnabled(false);
    // Declared before the reader and so destroyed after it, since setup gives the reader its
    // address.
    MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::ZorvanEditorProjectFile reader;
    const QFileInfo project(m_projectFilePath);
    HResult result = reader.setup(&fields, QFile::encodeName(project.absolutePath()).constData());
    if (!hlib_failed(result)) {
        result = reader.extractFiles(QFile::encodeName(project.fileName()).constData(),
                                     QFile::encodeName(text).constData(), nullptr, this);
    }
    m_lastResult = result;
    // Any nonzero result counts as a failed run, even one that hlib_failed would let pass.
    if (result != 0) {
        FSW_LOG_FAILURE("ZorvanEditorExtractProjectFileDlg::onExecExtract", "cannot extract into",
                        QFile::encodeName(text).constData(), result);
        // A failed run leaves no folder it was given behind.
        removeFolders(made);
    }
    setEnabled(true);
    Q_EMIT setProgressText(result == 0 ? QStringLiteral("Extract Finish!!") : QStringLiteral("Error Occurred!!"));
    if (result == 0) {
        accept();
    }
}

void ZorvanEditorExtractProjectFileDlg::onSetProgressText(const QString& text)
{
    m_labelProgress->setText(text);
    // The extraction holds this thread, so without this the new text would not be painted until
    // control is back in the event loop.
    QApplication::processEvents();
}

bool ZorvanEditorExtractProjectFileDlg::makeFolders(const QString& folder, QStringList* made)
{
    QStringList missing;
    // Walks up to the nearest ancestor that exists and puts each missing path in front: with
    // /home/a there, /home/a/x/y gives /home/a/x, then /home/a/x/y. A link stops the walk even
    // when it leads nowhere; exists() follows links and alone would call it missing.
    for (QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
         !QFileInfo(path).exists() && !QFileInfo(path).isSymLink() && !QDir(path).isRoot();
         path = QFileInfo(path).absolutePath()) {
        missing.prepend(path);
    }
    for (const QString& path : qAsConst(missing)) {
        if (hlib_failed(fsw_makeDir(QFile::encodeName(path).constData()))) {
            removeFolders(*made);
            // Emptied after the removal, so the caller has nothing left to take back.
            made->clear();
            return false;
        }
        *made << path;
    }
    return true;
}

void ZorvanEditorExtractProjectFileDlg::removeFolders(const QStringList& made)
{
    // Backwards, since an outer folder can be empty only after the inner one has gone.
    for (auto it = made.crbegin(); it != made.crend(); ++it) {
        if (hlib_failed(fsw_removeEmptyDir(QFile::encodeName(*it).constData()))) {
            break;  // (something is in it now: it and those holding it stay)
        }
    }
}

}  // namespace ZORVAN
