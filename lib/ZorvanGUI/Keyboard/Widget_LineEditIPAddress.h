#pragma once

#include "Keyboard/Widget_PopupEditMenu.h"
#include "gui_PAWidget.h"

#include "hlib_result.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>

class QRegExpValidator;

namespace UIWidgets {
class PAButton;
class PALineEdit;
}  // namespace UIWidgets

namespace ZORVAN {



// The IPv4 address box: four octet line edits (0..255, no leading zero) in
// one framed box with the dots painted between them and an optional
// "CLEAR" button. "." and Right at the end of an octet move to the next,
// Left at its start to the previous one; holding or dragging opens the
// touch edit pop-up. Qt main thread only.
class Widget_LineEditIPAddress : public UIWidgets::PAWidget {
    Q_OBJECT
public:
    static constexpr int kOctetCount = 4;

    Widget_LineEditIPAddress(QWidget* parent, const QRect& rect, int fontId, bool withClear);
    ~Widget_LineEditIPAddress() override;

    // Dotted text; anything but four parts shows 0.0.0.0, a part that is not
    // a decimal number 0..255 shows "0", a number is shown without leading
    // zeros. Always 0.
    HResult setText(const QString& text);
    // The octets joined with ".", an empty octet reading "0".
    QString text() const;
    // Every octet holds text.
    bool isComplete() const;
    HResult setSelection(int start, int length);
    HResult setTextColor(const QColor& color);
    HResult setFontId(int fontId);

    UIWidgets::PALineEdit* octet(int index) const;
    UIWidgets::PAButton* clearButton() const { return m_clearButton; }
    Widget_PopupEditMenu* popup() const { return m_popup; }

Q_SIGNALS:
    void pressed(Widget_LineEditIPAddress* box);
    void released(Widget_LineEditIPAddress* box);
    void keyPress(Widget_LineEditIPAddress* box, QKeyEvent* event);
    void textChanged(const QString& text);
    void focusIn(Widget_LineEditIPAddress* box);

public Q_SLOTS:
    void focusEvent(UIWidgets::PAWidget& widget, QFocusEvent& event, bool& returnConsumed);
    void releaseButtonClear(UIWidgets::PAButton* button);
    void pressedLineEdit(UIWidgets::PALineEdit* lineEdit);
    void holdReleasedEvent(UIWidgets::PALineEdit* lineEdit, QPoint point);
    void dragReleasedEvent(UIWidgets::PALineEdit* lineEdit, QPoint point);
    void pressedEvent(UIWidgets::PALineEdit* lineEdit);
    void releasedEvent(UIWidgets::PALineEdit* lineEdit);
    void keyPressLineEditEvent(UIWidgets::PALineEdit* lineEdit, QKeyEvent* event);
    void textChangedEvent(const QString& text);
    void focusInLineEdit(UIWidgets::PALineEdit* lineEdit);
    void focusOutLineEdit(UIWidgets::PALineEdit* lineEdit);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<UIWidgets::PALineEdit*> m_octets;
    UIWidgets::PAButton* m_clearButton = nullptr;
    QPointer<Widget_PopupEditMenu> m_popup;
    QRegExpValidator* m_validator = nullptr;
    int m_fontId = 0;
    QColor m_textColor = Qt::white;
    // An octet holds the focus; the focus has just come in from outside.
    bool m_focusInside = false;
    bool m_entering = false;
};

}  // namespace ZORVAN
