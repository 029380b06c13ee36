#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

class QPushButton;
class QTextEdit;

namespace ZORVAN {

// The base of the editor's modal desktop dialogs: modal, without the
// context-help button, with a fixed-size frame and no size grip. While a
// dialog is up the console GUI takes no input and the File, Setup and Help
// menus are disabled; the main window gives input back when it is activated
// again after the dialog. Qt main thread only.
class ZorvanEditorModalDlg : public QDialog {
    Q_OBJECT
public:
    explicit ZorvanEditorModalDlg(QWidget* parent);
    ~ZorvanEditorModalDlg() override;

    // Showing centres the dialog over its parent's window, within the
    // screen's available area (ZorvanEditorWindowPlacement).
    void setVisible(bool visible) override;
};

// Help > About: the about picture with the editor's version, 657 x 251.
class ZorvanEditorAboutDlg : public ZorvanEditorModalDlg {
    Q_OBJECT
public:
    explicit ZorvanEditorAboutDlg(QWidget* parent);
    ~ZorvanEditorAboutDlg() override;
    // The version text drawn: version item 20 of the product information.
    QString versionText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Help > Legal: the licence texts of the open-source components in a
// read-only text, resizable, opening at the top.
class ZorvanEditorLegalDlg : public ZorvanEditorModalDlg {
    Q_OBJECT
public:
    explicit ZorvanEditorLegalDlg(QWidget* parent);
    ~ZorvanEditorLegalDlg() override;
    QTextEdit* textEdit() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }

    // Appends one licence text as paragraphs: a line starting "##--" becomes
    // 80 "-", a line starting "##* " (a heading) loses those four
    // characters, any other line gets three blanks in front. A line-feed is
    // looked for only within the next 256 characters; without one there the
    // rest of the text is the last line.
    static void appendLicenceText(QTextEdit* edit, const QByteArray& text);
    // The dialog width at which the longest licence line shows unwrapped.
    int fittedTextWidth() const;

public Q_SLOTS:
    void onOK();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTextEdit* m_text = nullptr;
    QPushButton* m_ok = nullptr;
};

}  // namespace ZORVAN
