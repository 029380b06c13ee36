#pragma once

#include "Keyboard/Widget_ZorvanLineEdit.h"

#include "gui_PALabel.h"

#include <QPointer>

#include <cstdint>

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;

namespace Expression {
class IExpression;
}
namespace UIWidgets {
class PALineEdit;
}

namespace ZORVAN {

// The look and the address of a level text box. Static records: the strings
// are kept, not copied.
struct EditorLabelTextBoxStyle {
    std::uint8_t valueDisplay;
    std::int32_t fontId;
    const char* textColor;
    int alignment;
    const char* address;
    std::int32_t backgroundType;
    const char* background;
    const char* backgroundPressed;
    const char* backgroundEditing;
    const char* focusImage;  // kept for the record's form; not drawn
};

// A strip's level as text that the user can type over in place: the first
// click gives the box focus, a second click (or Return) opens an entry field
// over it with the whole text selected; Return in the field writes the text
// through the entry expression. A change of the value from elsewhere while
// the field is open closes it without writing. An unbound box shows its
// static text at 30 % opacity and ignores clicks. Qt main thread only.
class Widget_EditorLabelTextBox : public UIWidgets::PALabel {
    Q_OBJECT
public:
    explicit Widget_EditorLabelTextBox(QWidget* parent = nullptr);
    ~Widget_EditorLabelTextBox() override;

    HResult setStyle(const EditorLabelTextBoxStyle& style);
    const EditorLabelTextBoxStyle& style() const { return m_style; }
    void setEntryExpression(Expression::IExpression* expression) { m_entryExpression = expression; }
    Expression::IExpression* entryExpression() const { return m_entryExpression; }
    // The change tag that a typed value is written with (0: none).
    void setChangeTag(std::uint8_t tag) { m_changeTag = tag; }
    std::uint8_t changeTag() const { return m_changeTag; }

    // 0x80000000 when the entry field cannot be made.
    HResult openEditor();
    HResult closeEditor();
    bool isEditorOpen() const;
    Widget_ZorvanLineEdit* editor() const { return m_editor; }

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;

public Q_SLOTS:
    void resizeEvent(QResizeEvent* event) override;
    void focusOutLineEdit(UIWidgets::PALineEdit* pLineEdit);
    void paintLineEditEvent(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void keyPressLineEdit(UIWidgets::PALineEdit* pLineEdit, QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    HResult ensureEditor();
    bool hasValue() const;

    QPointer<Widget_ZorvanLineEdit> m_editor;
    EditorLabelTextBoxStyle m_style{};
    Expression::IExpression* m_entryExpression = nullptr;
    std::uint8_t m_changeTag = 0;
};

}  // namespace ZORVAN
