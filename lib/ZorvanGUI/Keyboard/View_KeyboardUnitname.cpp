/*
 * Puts a label, an on-screen keyboard and one text box on a view that edits a single bound text
 * parameter. Opening copies the parameter into the box, and typing changes the box alone until
 * onDone writes the text back and closes the view. The keyboard's enter signal and a Return or
 * Enter key in the box both end in onDone, so the key handler has to tell a physical press from
 * one the keyboard delivers itself.
 */
#include "View_KeyboardUnitname.h"

#include "Keyboard/View_AbstractKeyboardNumeric.h"
#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_SoftKeyboard.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include <QKeyEvent>

namespace ZORVAN {

namespace {

const UIWidgets::LabelProperty kKunLabel = {false, 10, "#bebebe", 0x82, "Unit Name", HVariant(std::int32_t(0)), 1,
                                            "transparent"};

// The factory gets no row count, so the kZwEnd row has to stay last.
const ZorvanWidgetDescriptor kKunTable[] = {
    {kZwLabel, "LabelUnitName", 0, 128, 80, 100, 48, nullptr, nullptr, nullptr, false, false, false, nullptr,
     nullptr, &kKunLabel, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

}  // namespace

View_KeyboardUnitname::View_KeyboardUnitname(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractIncoming(info, parent)
{
    setObjectName(QStringLiteral("View_KeyboardUnitname"));
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kKunTable);
    m_keyboard = new Widget_SoftKeyboard(this, Widget_SoftKeyboard::kFullKeyboard);
    // Docks the keyboard to the bottom edge: in a view 800 high, a keyboard 500 high lands at y
    // 300.
    m_keyboard->move(0, height() - m_keyboard->height());
    (void)connect(m_keyboard, &Widget_SoftKeyboard::enter, this, &View_KeyboardUnitname::softKeyEnter);
    (void)connect(m_keyboard, qOverload<bool>(&Widget_SoftKeyboard::shiftStateChanged), this,
                  &View_KeyboardUnitname::shiftStateChanged);
    (void)setParameterName(QLatin1String(kDeviceNameAddress), kSlotDeviceName, true);
    m_nameEdit = new Widget_LineEdit(this, QRect(228, 80, 420, 48), 13, true);
    m_nameEdit->setObjectName(QStringLiteral("UnitName"));
    (void)m_nameEdit->setMaxLength(kMaxLength);
    (void)connect(m_nameEdit, &Widget_LineEdit::keyPress, this, &View_KeyboardUnitname::keyPressLineEdit);
    (void)setTitle(QStringLiteral(":/Setting/Background/stt_ttl_network"));
}

View_KeyboardUnitname::~View_KeyboardUnitname() = default;

QString View_KeyboardUnitname::readDeviceName() const
{
    ModelFramework::IModelData* data = modelData(kSlotDeviceName);
    if (data == nullptr) {
        return QString();
    }
    // The variant stays in a named local because text is a raw pointer that may point into it;
    // fromUtf8 copies the characters before it goes away.
    const HVariant value = data->getValue();
    const char* text = value.toString();
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

HResult View_KeyboardUnitname::writeDeviceName(const QString& name)
{
    if (modelData(kSlotDeviceName) == nullptr) {
        return 0x80000000u;
    }
    const QByteArray utf8 = name.toUtf8();
    // The size counts the closing zero byte, so "Desk" is passed as 5 bytes. Length in the box is
    // limited in characters, so a name with accented letters can take more bytes than kMaxLength.
    return setValue(HVariant(utf8.constData(), utf8.size() + 1), kSlotDeviceName);
}

HResult View_KeyboardUnitname::onOpen(const QRect& rect, QVariantMap& args)
{
    // The base class opens first; the box is then refilled, which drops text left over from an
    // earlier opening that was not confirmed.
    const HResult result = View_AbstractIncoming::onOpen(rect, args);
    if (m_nameEdit != nullptr) {
        (void)m_nameEdit->setText(readDeviceName());
    }
    if (m_keyboard != nullptr) {
        (void)m_keyboard->setShift(false);
    }
    return result;
}

HResult View_KeyboardUnitname::focusFirstWidget()
{
    // Focus is refused while another view is current, so this one cannot pull the keys away from
    // it.
    if (!isCurrentView() || m_nameEdit == nullptr) {
        return 0x80000000u;
    }
    m_nameEdit->setFocus(Qt::OtherFocusReason);
    return 0;
}

HResult View_KeyboardUnitname::setFocusTo(QWidget* /*widget*/) { return focusFirstWidget(); }

HResult View_KeyboardUnitname::onDone()
{
    ++m_done;
    if (m_nameEdit != nullptr && !m_nameEdit->text().isEmpty()) {
        (void)writeDeviceName(m_nameEdit->text());
    }
    return closeSelf();
}

void View_KeyboardUnitname::softKeyEnter() { (void)onDone(); }

void View_KeyboardUnitname::shiftStateChanged(bool on) { setLineEditsShift(this, on); }

void View_KeyboardUnitname::keyPressLineEdit(ZORVAN::Widget_LineEdit* lineEdit, QKeyEvent* event)
{
    // Other keys need nothing here; the handler reacts to the two confirming keys alone.
    if (lineEdit == nullptr || event == nullptr ||
        (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)) {
        return;
    }
    // The keyboard's Enter reached OK through enter() already: the key it
    // then delivers to the field is the same press.
    if (m_keyboard != nullptr && m_keyboard->isDeliveringKey()) {
        return;
    }
    (void)onDone();
}

}  // namespace ZORVAN
