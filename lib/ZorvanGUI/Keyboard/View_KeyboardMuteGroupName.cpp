/*
 * Lets the user step through mute groups and rename the selected one. The name slot's address
 * contains the token "#SEL_GRP", which expandAddress() replaces with the current group, so one
 * slot serves whichever group is selected. A step button just writes the group value; the change
 * event that follows resolves the addresses again and refreshes the name box and the group button.
 * Typed text travels the other way, from the box through the permission check into the name slot.
 * Because a model change also sets the box text, m_updatingName keeps that update from being
 * written back as if it were typed.
 */
#include "View_KeyboardMuteGroupName.h"

#include "Keyboard/View_AbstractKeyboardNumeric.h"
#include "Keyboard/View_KeyboardChAttribute.h"
#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_SoftKeyboard.h"
#include "Main/Widget_MuteGroupButton.h"

#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "wmsg_WarningManager.h"

#include <QPainter>

namespace ZORVAN {

namespace {

constexpr std::uint32_t kKmgFunctionItem = 7;

// The tag is what tells the two buttons apart later: both share the same release and paint
// handlers, which read the direction from it. A button with another tag is ignored by both
// handlers.
UIWidgets::PAButton* kmgStepButton(QWidget* parent, const char* name, int tag, int x)
{
    auto* b = new UIWidgets::PAButton(parent, 2);
    b->setObjectName(QLatin1String(name));
    b->setTag(static_cast<std::uint32_t>(tag));
    b->setGeometry(x, 105, 75, 75);
    (void)b->setStateLinked(false);
    (void)b->setOpaque(false);
    b->setClickable(true);
    return b;
}

}  // namespace

View_KeyboardMuteGroupName::View_KeyboardMuteGroupName(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractIncoming(info, parent)
{
    setObjectName(QStringLiteral("View_KeyboardMuteGroupName"));
    installEventFilter(this);
    (void)setTitle(QStringLiteral(":/Setting/Background/stt_ttl_mute_assign"));
    (void)setButtonMode(kCloseOnly);
    (void)setParameterName(QStringLiteral("/StaticSetup/UserAccount:0/CurrentUserIndex:0"), kSlotUser, true);
    (void)setParameterName(QLatin1String(kGroupAddress), kSlotGroup, true);
    (void)setParameterName(QStringLiteral("/Setup/MuteMaster:#SEL_GRP/Name:0"), kSlotName, true);

    m_top = new UIWidgets::PABase(this);
    m_top->setObjectName(QStringLiteral("BASE_TOP"));
    m_top->setTag(10);
    m_top->setGeometry(0, 0, width(), 178);
    auto* base = new UIWidgets::PABase(m_top);
    base->setObjectName(QStringLiteral("attribute_base"));
    base->setTag(11);
    base->setGeometry(0, 2, 800, 178);
    (void)base->setBackground(HVariant(std::int32_t(0)), 2, ":/Assign/assign_name_bg");
    m_decButton = kmgStepButton(m_top, "attribute_ch_dec", kTagDec, 318);
    m_incButton = kmgStepButton(m_top, "attribute_ch_inc", kTagInc, 408);
    for (UIWidgets::PAButton* b : {m_decButton, m_incButton}) {
        (void)connect(b, &UIWidgets::PAButton::released, this, &View_KeyboardMuteGroupName::releasedChIncDecButton);
        (void)connect(b, &UIWidgets::PAWidget::delegatePaintEvent, this,
                      &View_KeyboardMuteGroupName::paintChInDecButtonEvent);
    }
    // The group's own mute-group button, as the assign page shows it, for
    // looking only.
    m_groupButton = new Widget_MuteGroupButton(this, group(), Widget_MuteGroupButton::kLarge, 0, true,
                                               QStringLiteral(":/Common/ChNamePlate/cnp_normal"), 0);
    m_groupButton->move(355, 57);
    m_groupButton->setFocusPolicy(Qt::NoFocus);
    m_groupButton->setClickable(false);
    // The group button and the name box are children of the view, not of this panel, yet lie
    // within its area. Keeping the panel at the bottom of the stacking order stops its background
    // from covering them.
    m_top->lower();
    m_nameEdit = new Widget_LineEdit(this, QRect(30, 85, 200, 48), 13, true);
    m_nameEdit->setObjectName(QStringLiteral("MuteGroupName"));
    (void)m_nameEdit->setMaxLength(kMaxNameLength);
    (void)connect(m_nameEdit, &Widget_LineEdit::released, this, &View_KeyboardMuteGroupName::releasedLineEdit);
    (void)connect(m_nameEdit, &Widget_LineEdit::textChanged, this, &View_KeyboardMuteGroupName::textChangedEvent);
    m_keyboard = new Widget_SoftKeyboard(this, Widget_SoftKeyboard::kFullKeyboard);
    m_keyboard->move(0, 178);
    (void)m_keyboard->setKeyEnabled(Qt::Key_Enter, false);
    m_keyboard->show();
    (void)connect(m_keyboard, qOverload<bool>(&Widget_SoftKeyboard::shiftStateChanged), this,
                  &View_KeyboardMuteGroupName::shiftStateChanged);
}

View_KeyboardMuteGroupName::~View_KeyboardMuteGroupName() = default;

// Gives 0 while the group slot has no model data. That lies outside kFirstGroup to kLastGroup, so
// callers must not take the result for a valid group without checking.
int View_KeyboardMuteGroupName::group() const { return modelData(kSlotGroup) != nullptr ? intValue(kSlotGroup) : 0; }

// A result outside the range wraps to the opposite end: 5 forward gives 6 and so 2, 2 back gives 1
// and so 5. An unbound group of 0 steps to 5 in either direction, since both 1 and -1 are below 2.
int View_KeyboardMuteGroupName::steppedGroup(int current, bool forward)
{
    const int next = forward ? current + 1 : current - 1;
    if (next < kFirstGroup) {
        return kLastGroup;
    }
    if (next > kLastGroup) {
        return kFirstGroup;
    }
    return next;
}

QString View_KeyboardMuteGroupName::nameText() const
{
    ModelFramework::IModelData* data = modelData(kSlotName);
    if (data == nullptr) {
        return QString();
    }
    const HVariant v = data->getValue();
    // The text is copied into a QString while v is still in scope, so the result does not depend
    // on the lifetime of the variant. A null pointer becomes an empty name.
    const char* text = v.toString();
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

// The token must be replaced before the base class sees the address. With group 3 selected, the
// name address becomes "/Setup/MuteMaster:3/Name:0". The group slot's own address has no token, so
// finding the group does not depend on this step.
bool View_KeyboardMuteGroupName::expandAddress(QObject* origin, QString& address)
{
    address.replace(QLatin1String("#SEL_GRP"), QString::number(group()));
    return View_AbstractIncoming::expandAddress(origin, address);
}

HResult View_KeyboardMuteGroupName::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractIncoming::onOpen(rect, args);
    if (m_keyboard != nullptr) {
        (void)m_keyboard->setShift(false);
        const QSize size(800, height() - 177);
        if (m_keyboard->size() != size) {
            m_keyboard->resize(size);
        }
        m_keyboard->show();
    }
    if (m_nameEdit != nullptr) {
        m_nameEdit->setEditPopupAllowed(true);
    }
    return result;
}

// Brings both the name box and the group button in line with the current group; the base result is
// returned whatever these updates do.
HResult View_KeyboardMuteGroupName::onRefresh()
{
    const HResult result = View_AbstractIncoming::onRefresh();
    (void)updateName();
    (void)m_groupButton->setMuteGroup(group());
    return result;
}

HResult View_KeyboardMuteGroupName::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult result = View_AbstractIncoming::modelValueChangedEvent(slot, data);
    // A new name needs just the box updated. A new group changes what "#SEL_GRP" stands for, so
    // the parameters are resolved again first; refreshing before that would read the name of the
    // group just left.
    if (slot == kSlotName) {
        (void)updateName();
    } else if (slot == kSlotGroup && guiSystem() != nullptr) {
        (void)refreshParameters(true);
        (void)onRefresh();
    }
    return result;
}

HResult View_KeyboardMuteGroupName::focusFirstWidget()
{
    if (!isCurrentView() || m_nameEdit == nullptr) {
        return 0x80000000u;
    }
    m_nameEdit->setFocus(Qt::OtherFocusReason);
    return 0;
}

HResult View_KeyboardMuteGroupName::setFocusTo(QWidget* /*widget*/) { return focusFirstWidget(); }

// There is nothing to save here, as each permitted text change has already been written by
// textChangedEvent().
HResult View_KeyboardMuteGroupName::onDone() { return closeSelf(); }

// The box is touched only when its text differs from the model. While the user types, the model's
// echo of the same text therefore leaves the box alone. The flag covers the setText() call, whose
// textChanged signal would otherwise run the permission check and write the name again.
HResult View_KeyboardMuteGroupName::updateName()
{
    if (m_nameEdit == nullptr || modelData(kSlotName) == nullptr) {
        return 0;
    }
    const QString name = nameText();
    if (name != m_nameEdit->text()) {
        m_updatingName = true;
        (void)m_nameEdit->setText(name);
        m_updatingName = false;
    }
    return 0;
}

void View_KeyboardMuteGroupName::releasedChIncDecButton(UIWidgets::PAButton* button)
{
    if (button == nullptr || (button->tag() != kTagDec && button->tag() != kTagInc)) {
        return;
    }
    (void)setValue(HVariant(std::int32_t(steppedGroup(group(), button->tag() == kTagInc))), kSlotGroup);
}

void View_KeyboardMuteGroupName::releasedLineEdit(ZORVAN::Widget_LineEdit* /*lineEdit*/) {}

void View_KeyboardMuteGroupName::textChangedEvent(const QString& text)
{
    if (m_updatingName) {
        return;
    }
    ZorvanUserLevelFacade level;
    if (!level.isFunctionPermitted(kKmgFunctionItem, 0)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        (void)updateName();
        return;
    }
    // The length passed on includes the terminating zero: "AB" is written as 3 bytes, and a
    // cleared box as 1 byte.
    const QByteArray utf8 = text.toUtf8();
    if (modelData(kSlotName) != nullptr) {
        (void)setValue(HVariant(utf8.constData(), utf8.size() + 1), kSlotName);
    }
}

void View_KeyboardMuteGroupName::shiftStateChanged(bool on) { setLineEditsShift(this, on); }

// Reports through handled whether the painting was done here; it is set to false for widgets other
// than the two step buttons.
void View_KeyboardMuteGroupName::paintChInDecButtonEvent(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                                         bool& handled)
{
    auto* b = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (b == nullptr || (b->tag() != kTagDec && b->tag() != kTagInc)) {
        handled = false;
        return;
    }
    handled = true;
    paintChannelStepButton(*b, b->tag() == kTagInc);
}

}  // namespace ZORVAN
