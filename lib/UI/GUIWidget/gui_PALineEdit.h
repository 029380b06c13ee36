#pragma once

#include "gui_PAWidget.h"
#include "gui_ValueMapper.h"

#include <QLineEdit>
#include <QPoint>
#include <QPointer>

class QValidator;

// The text field of the touch GUI: a frameless line edit that shows the
// text of slot 0, writes the edited text back on Return and turns encoder
// turns into cursor steps. The input method is off: texts come from the soft
// keyboard or the physical keyboard only.
namespace UIWidgets {

class PALineEdit : public PAWidget {
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setTextProperty)
    Q_PROPERTY(Qt::Alignment Alignment READ alignment WRITE setAlignment)
public:
    explicit PALineEdit(QWidget* parent = nullptr);
    ~PALineEdit() override;

    QString text() const;
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const;
    void setEchoMode(QLineEdit::EchoMode mode);
    void setMaxLength(int length);
    void setSelection(int start, int length);
    void setValidator(const QValidator* validator);
    HResult focusEditor();
    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

    QLineEdit* editor() const { return m_edit; }
    bool linked = false;
    bool selectionMode = false;
    bool isHeld() const { return m_held; }

public Q_SLOTS:
    HResult setText(QString text);
    void editStart(UIWidgets::PAWidget& widget);
    void timerEvent(QTimerEvent* event) override;
    void textChangedEvent(QString text);

Q_SIGNALS:
    void pressed(UIWidgets::PALineEdit* edit);
    void released(UIWidgets::PALineEdit* edit);
    void focusIn(UIWidgets::PALineEdit* edit);
    void focusOut(UIWidgets::PALineEdit* edit);
    void holdReleased(UIWidgets::PALineEdit* edit, QPoint point);
    void dragReleased(UIWidgets::PALineEdit* edit, QPoint point);
    void keyPress(UIWidgets::PALineEdit* edit, QKeyEvent* event);
    void textChanged(QString text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setTextProperty(const QString& text) { (void)setText(text); }
    void showParameterText();
    void stopHoldTimer();

    QPointer<QWidget> m_returnFocus;
    ValueMapper m_valueMapper;
    QLineEdit* m_edit;
    int m_holdTimer = 0;
    bool m_held = false;
    bool m_pressed = false;
};

}  // namespace UIWidgets
