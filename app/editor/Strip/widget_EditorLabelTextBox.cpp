/*
 * Shows a level through the label's first slot and lets it be typed over in a child entry field
 * that is built on first use. A mouse release or Return leads to openEditor, which fills the field
 * and starts the edit; the field's signals then come back to this box for its key presses, its
 * background and its loss of focus. Typed text reaches the model only through keyPressLineEdit, so
 * the other ways out merely hide the field. Whether the field is visible is the one state they
 * share: the box stops painting while it is, and a model change looks at it to decide whether to
 * end the edit.
 */
#include "Strip/widget_EditorLabelTextBox.h"

#include "Keyboard/Widget_ZorvanLineEdit.h"

#include "gui_Painting.h"
#include "gui_ValueMapper.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace ZORVAN {

Widget_EditorLabelTextBox::Widget_EditorLabelTextBox(QWidget* parent) : UIWidgets::PALabel(parent)
{
    setObjectName(QStringLiteral("Widget_EditorLabelTextBox"));
}

Widget_EditorLabelTextBox::~Widget_EditorLabelTextBox() = default;

// The address is bound only for a style that displays a value; otherwise the box keeps its static
// text. A null text colour leaves the current colour as it was.
HResult Widget_EditorLabelTextBox::setStyle(const EditorLabelTextBoxStyle& style)
{
    m_style = style;
    (void)setValueDisplay(style.valueDisplay != 0 ? 1u : 0u);
    if (style.valueDisplay != 0 && style.address != nullptr) {
        (void)setParameterName(QString::fromUtf8(style.address), 0, true);
    }
    (void)setAlignment(style.alignment);
    (void)setFontId(style.fontId);
    if (style.textColor != nullptr) {
        (void)setTextColor(QColor(QLatin1String(style.textColor)));
    }
    return 0;
}

// Tests in order: a slot must exist before its data is looked up, and data may be linked yet still
// hold no valid value.
bool Widget_EditorLabelTextBox::hasValue() const
{
    if (slotCount() == 0 || modelData(0) == nullptr) {
        return false;
    }
    HVariant v;
    (void)value(v, 0);
    return v.isValid();
}

bool Widget_EditorLabelTextBox::isEditorOpen() const { return m_editor != nullptr && m_editor->isVisible(); }

// Builds the field once, as a child of this box. Font, text colour, alignment and address are read
// at that moment, so a style set later does not reach a field that already exists. The guarded
// pointer reads null if the field is destroyed, and the next call builds a new one.
HResult Widget_EditorLabelTextBox::ensureEditor()
{
    if (m_editor != nullptr) {
        return 0;
    }
    auto* edit = new Widget_ZorvanLineEdit(this);
    edit->setClickable(true);
    edit->setFocusPolicy(Qt::NoFocus);
    (void)edit->setOpaque(false);
    edit->setAlignment(static_cast<Qt::Alignment>(alignment()));
    edit->editor()->setFont(UIWidgets::GUIResourceCache::instance().font(fontId()));
    QPalette palette = edit->editor()->palette();
    // All three colour groups are set so that the typed text keeps the label's colour when the
    // window is inactive or the field disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, textColor());
    }
    edit->editor()->setPalette(palette);
    // The box writes the typed text itself (with its change tag): the field
    // stays unlinked, so Return only hands the focus back.
    if (valueDisplay() && slotCount() > 0) {
        (void)edit->setParameterName(parameterName(0), 0, true);
    }
    edit->hide();
    connect(edit, &UIWidgets::PALineEdit::focusOut, this, &Widget_EditorLabelTextBox::focusOutLineEdit);
    connect(edit, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_EditorLabelTextBox::paintLineEditEvent);
    connect(edit, &UIWidgets::PALineEdit::keyPress, this, &Widget_EditorLabelTextBox::keyPressLineEdit);
    m_editor = edit;
    return 0;
}

HResult Widget_EditorLabelTextBox::openEditor()
{
    if (hlib_failed(ensureEditor())) {
        return 0x80000000u;
    }
    Widget_ZorvanLineEdit* edit = m_editor;
    if (m_entryExpression != nullptr) {
        (void)edit->setExpression(m_entryExpression, 0, false);
    }
    // The field is a child, so the box's own rectangle, starting at 0,0, covers it exactly.
    edit->setGeometry(rect());
    edit->show();
    edit->raise();
    // After show: a linked field shows its parameter's raw text when shown.
    if (edit->slotCount() > 0 && edit->modelData(0) != nullptr && edit->expression(0) != nullptr) {
        UIWidgets::ValueMapper mapper;
        QString shown;
        (void)mapper.text(edit->modelData(0), edit->expression(0), shown, 1);
        (void)edit->setText(shown);
    }
    edit->editStart(*this);
    return 0;
}

HResult Widget_EditorLabelTextBox::closeEditor()
{
    if (hlib_failed(ensureEditor())) {
        return 0x80000000u;
    }
    m_editor->hide();
    return 0;
}

// Hides the field without writing; text not confirmed with Return is dropped here.
void Widget_EditorLabelTextBox::focusOutLineEdit(UIWidgets::PALineEdit* pLineEdit)
{
    if (pLineEdit != nullptr) {
        pLineEdit->hide();
    }
}

void Widget_EditorLabelTextBox::keyPressLineEdit(UIWidgets::PALineEdit* pLineEdit, QKeyEvent* event)
{
    if (pLineEdit == nullptr || event == nullptr ||
        (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)) {
        return;
    }
    // The slot count is checked before slot 0 is read; without both data and an expression nothing
    // is written.
    ModelFramework::IModelData* data = pLineEdit->slotCount() > 0 ? pLineEdit->modelData(0) : nullptr;
    Expression::IExpression* expr = pLineEdit->slotCount() > 0 ? pLineEdit->expression(0) : nullptr;
    if (data == nullptr || expr == nullptr) {
        return;
    }
    UIWidgets::ValueMapper mapper;
    // The tag must be on the mapper before setText, which does the write.
    mapper.setChangeTag(m_changeTag);
    (void)mapper.setText(data, expr, pLineEdit->text());
}

void Widget_EditorLabelTextBox::paintLineEditEvent(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                   bool& /*returnConsumed*/)
{
    if (m_style.backgroundEditing == nullptr) {
        return;
    }
    QPainter painter(&widget);
    (void)UIWidgets::drawBackground(painter, widget.rect(), m_style.backgroundType,
                                    QString::fromUtf8(m_style.backgroundEditing));
}

// Only the size needs following, since openEditor already placed the field at the box's origin.
void Widget_EditorLabelTextBox::resizeEvent(QResizeEvent* /*event*/)
{
    if (m_editor != nullptr) {
        m_editor->resize(size());
    }
}

void Widget_EditorLabelTextBox::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && hasFocus()) {
        (void)openEditor();
        event->accept();
        return;
    }
    // Other keys are left unaccepted so that Qt offers them to the parent widget.
    event->ignore();
}

void Widget_EditorLabelTextBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (!hasValue()) {
        return;
    }
    // Focus is tested before it is taken, which makes the first release focus the box and the next
    // one open the field.
    if (hasFocus()) {
        (void)openEditor();
    } else {
        setFocus(Qt::OtherFocusReason);
    }
    UIWidgets::PALabel::mouseReleaseEvent(event);
}

HResult Widget_EditorLabelTextBox::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    // The label handles the new value first. Hiding the field then lets the box paint again, and
    // taking the focus back means one click or Return reopens it.
    const HResult r = UIWidgets::PALabel::modelValueChangedEvent(slot, data);
    if (isEditorOpen()) {
        // A change from elsewhere ends the typing without writing it.
        m_editor->hide();
        setFocus(Qt::OtherFocusReason);
    }
    return r;
}

void Widget_EditorLabelTextBox::paintEvent(QPaintEvent* /*event*/)
{
    // The field is not opaque, so the label's own text would show through behind the typed text.
    if (isEditorOpen()) {
        return;
    }
    QPainter painter(this);
    const char* background = isHandled() ? m_style.backgroundPressed : m_style.background;
    if (background != nullptr) {
        (void)UIWidgets::drawBackground(painter, rect(), m_style.backgroundType, QString::fromUtf8(background));
    }
    QString shown;
    if (valueDisplay() && slotCount() > 0 && modelData(0) != nullptr) {
        UIWidgets::ValueMapper mapper;
        (void)mapper.text(modelData(0), expression(0), shown, valueFormat());
    } else {
        // Set after the background is drawn, so only the text is dimmed.
        painter.setOpacity(0.3);
        shown = text();
    }
    (void)UIWidgets::drawText(painter, rect(), shown, fontId(), textColor(), alignment(), -1);
}

}  // namespace ZORVAN
