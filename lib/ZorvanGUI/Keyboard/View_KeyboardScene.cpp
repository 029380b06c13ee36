/*
 * Edits a scene's title, comment and fade time, then either stores a new scene or changes an
 * existing one, depending on m_storeMode. onOpen() fills the fields and loads the fade settings;
 * OK goes through onDone() to storeScene() or editScene(), and the view closes only if that
 * returns true. The fade time has two widgets in one place: a label bound to the model value, and
 * an edit box shown while typing. syncFadeTime() moves the value between box and model and must
 * run before the box is hidden, or the typed text is lost. Focus decides which of the two
 * keyboards is visible.
 */
#include "View_KeyboardScene.h"

#include "Keyboard/View_AbstractKeyboardNumeric.h"
#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_SoftKeyboard.h"
#include "Keyboard/Widget_ZorvanLineEdit.h"
#include "Keyboard/ZorvanTypedValues.h"
#include "Service/SceneItemCacheList.h"
#include "ZorvanImageWidget.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "wmsg_WarningManager.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ZORVAN {

namespace {

#define KBS_V0 HVariant(std::int32_t(0))
#define KBS_V1 HVariant(std::int32_t(1))

const UIWidgets::LabelProperty kKbsLabel = {false, 12, "#BEBEBE", 0x81, "", KBS_V0, 0, nullptr};
const UIWidgets::LabelProperty kKbsTitleLabel = {false, 12, "#BEBEBE", 0x81, "Title", KBS_V0, 0, nullptr};
const UIWidgets::LabelProperty kKbsCommentLabel = {false, 12, "#BEBEBE", 0x81, "Comment", KBS_V0, 0, nullptr};

// The kZwEnd row ends the table and must stay last, as the create() call passes no row count.
const ZorvanWidgetDescriptor kKbsTable[] = {
    {kZwLabel, "LabelTitle", 0, 35, 70, 111, 48, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kKbsTitleLabel, nullptr},
    {kZwLabel, "LabelComment", 0, 35, 115, 111, 48, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kKbsCommentLabel, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

#undef KBS_V0
#undef KBS_V1

// Qt reports the main Return key and the keypad's Enter as different keys; both count here.
bool kbsIsReturn(const QKeyEvent* event)
{
    return event != nullptr && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
}

}  // namespace

// ---------------------------------------------------------------------------

viewKeyBordWidget_FocusableLabel::viewKeyBordWidget_FocusableLabel(QWidget* parent) : Widget_FocusableLabel(parent)
{
}

viewKeyBordWidget_FocusableLabel::~viewKeyBordWidget_FocusableLabel() = default;

// The base handler is not called, so what a key does on this label is decided by the slot
// connected to keyPress, here keyPressFocusableLabel().
void viewKeyBordWidget_FocusableLabel::keyPressEvent(QKeyEvent* event)
{
    Q_EMIT keyPress(this, event);
}

// ---------------------------------------------------------------------------

View_KeyboardScene::View_KeyboardScene(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractIncoming(info, parent)
{
    setObjectName(QStringLiteral("View_KeyboardScene"));
    registerSceneMetaTypes();
    (void)kKbsLabel;
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kKbsTable);

    m_title = new Widget_LineEdit(this, QRect(120, 70, 350, 48), 13, true);
    m_title->setObjectName(QStringLiteral("Title"));
    m_title->setTag(0);
    m_comment = new Widget_LineEdit(this, QRect(120, 115, 350, 48), 13, true);
    m_comment->setObjectName(QStringLiteral("Comment"));
    m_comment->setTag(1);
    (void)createImageWidget(this, QRect(488, 117, 290, 44), QStringLiteral(":/Service/Scene/fadetime_btn_bg"));

    // Bound by address to the fade on/off value, with state 0 as off and state 1 as on. The view
    // needs no slot of its own for this button.
    m_fadeButton = new UIWidgets::PAButton(this, 0, QStringLiteral("FadeTime"));
    m_fadeButton->setGeometry(488, 117, 116, 43);
    m_fadeButton->setTextFlags(0x84);
    (void)m_fadeButton->addState(HVariant(std::int32_t(0)), 12, "#dadada", nullptr, nullptr, 3,
                                 ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled");
    (void)m_fadeButton->addState(HVariant(std::int32_t(1)), 12, "#181818", nullptr, nullptr, 3,
                                 ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled");
    (void)m_fadeButton->setStateLinked(true);
    (void)m_fadeButton->setOpaque(false);
    m_fadeButton->setClickable(true);
    (void)m_fadeButton->setParameterName(QLatin1String(kFadeOnAddress), 0, false);

    // Shares its place with m_fadeLabel below. startFadeEditing() and endFadeEditing() swap the
    // two, so the box starts hidden.
    m_fadeEdit = new Widget_LineEdit(this, QRect(615, 115, 115, 48), 13, true);
    m_fadeEdit->setObjectName(QStringLiteral("FadeTimeLineEdit"));
    m_fadeEdit->setTag(2);
    m_fadeEdit->hide();
    m_fadeLabel = new viewKeyBordWidget_FocusableLabel(this);
    m_fadeLabel->setObjectName(QStringLiteral("FadeTimeLabel"));
    m_fadeLabel->setTag(3);
    m_fadeLabel->setGeometry(615, 118, 115, 42);
    (void)m_fadeLabel->setParameterList(QStringList{QLatin1String(kFadeTimeAddress)});
    (void)m_fadeLabel->setFontId(13);
    (void)m_fadeLabel->setTextColor(QColor(QStringLiteral("#dadada")));
    (void)m_fadeLabel->setAlignment(0x84);

    // The jump to the fade-time screen: its picture carries the jump key,
    // mark and all, in its top left corner; a word of its own would stand
    // beside that key.
    m_jumpButton = new UIWidgets::PAButton(this, 2, QString());
    m_jumpButton->setGeometry(747, 126, 52, 51);
    (void)m_jumpButton->addState(HVariant(std::int32_t(0)), 13, "white", nullptr, nullptr, 2,
                                 ":/Common/Button/bt_jump_off", ":/Common/Button/bt_jump_off_handled");
    (void)m_jumpButton->setStateLinked(false);
    (void)m_jumpButton->setOpaque(false);
    m_jumpButton->setClickable(true);

    // Both keyboards sit at the same position and showFullKeyboard() shows one at a time. The
    // keypad is the one visible until a text field takes the focus.
    m_keyboard = new Widget_SoftKeyboard(this, Widget_SoftKeyboard::kFullKeyboard);
    m_keyboard->move(0, 178);
    m_keyboard->hide();
    m_keypad = new Widget_SoftKeyboard(this, Widget_SoftKeyboard::kNumericKeypad);
    m_keypad->move(0, 178);
    m_keypad->show();

    (void)setTitle(QStringLiteral(":/Service/Scene/scn_ttl_keyboard"));
    (void)setParameterName(QStringLiteral("/Mixing/InputChannel/Signal/Relation"), 0, false);
    (void)setParameterName(QStringLiteral("/Mixing/Mix/Signal/Relation"), 1, false);
    (void)setParameterName(QStringLiteral("/Mixing/Matrix/Signal/Relation"), 2, false);

    (void)connect(m_keyboard, qOverload<bool>(&Widget_SoftKeyboard::shiftStateChanged), this,
                  &View_KeyboardScene::shiftStateChanged);
    for (Widget_LineEdit* field : {m_title, m_comment, m_fadeEdit}) {
        (void)connect(field, &Widget_LineEdit::keyPress, this, &View_KeyboardScene::keyPressLineEditChar);
        (void)connect(field, &Widget_LineEdit::focusIn, this, &View_KeyboardScene::focusInLineEdit);
    }
    (void)connect(m_fadeLabel, &UIWidgets::PAWidget::delegateFocusEvent, this, &View_KeyboardScene::changedFocusLabel);
    (void)connect(m_fadeLabel, &Widget_FocusableLabel::releasedOnFocus, this, &View_KeyboardScene::releasedOnFocusLabel);
    (void)connect(m_fadeLabel, &viewKeyBordWidget_FocusableLabel::keyPress, this,
                  &View_KeyboardScene::keyPressFocusableLabel);
    (void)connect(m_jumpButton, &UIWidgets::PAButton::released, this, &View_KeyboardScene::releaseButton);
}

View_KeyboardScene::~View_KeyboardScene() = default;

// ---------------------------------------------------------------------------
// Opening and closing

HResult View_KeyboardScene::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = View_AbstractIncoming::onOpen(rect, args);
    if (hlib_failed(r)) {
        return r;
    }
    m_bank = SceneItemCacheList::bankOfArgument(args.value(QStringLiteral("_Bank")));
    m_number = args.value(QStringLiteral("_Number")).toString();
    (void)m_title->setText(args.value(QStringLiteral("_Title")).toString());
    (void)m_comment->setText(args.value(QStringLiteral("_Comment")).toString());
    // The view owns the validators and the boxes get plain pointers, so a replaced validator must
    // be handed to its box at once. The lengths in the patterns are literals; a change to
    // kTitleLength or kCommentLength, which readTexts() uses, has to be made here as well.
    m_titleValidator = std::make_unique<QRegExpValidator>(QRegExp(QStringLiteral("^.{0,16}$")));
    m_commentValidator = std::make_unique<QRegExpValidator>(QRegExp(QStringLiteral("^.{0,32}$")));
    (void)m_title->setValidator(m_titleValidator.get());
    (void)m_comment->setValidator(m_commentValidator.get());
    // Must be set before the handle and before loadFadeSettings(), which both depend on it. A
    // missing "_Mode" converts to false and so means editing.
    m_storeMode = args.value(QStringLiteral("_Mode")).toBool();
    // Storing has no existing item to point at, so the handle stays empty; editing takes it from
    // the arguments, and editScene() refuses an invalid one.
    m_handle = m_storeMode ? MMSFUNC::ListItemHandle()
                           : SceneItemCacheList::handleOfArgument(args.value(QStringLiteral("_Handle")));
    (void)loadFadeSettings();
    if (viewInfo() != nullptr) {
        (void)viewInfo()->setProperty(QStringLiteral("_StoreMode"), m_storeMode);
    }
    (void)m_keyboard->setShift(false);
    if (args.value(QStringLiteral("_Reason")).toString() == QLatin1String("UDKScene")) {
        (void)incomingGUI()->closeView(QStringLiteral("LayerHelp"), QString(), true);
    }
    (void)syncFadeTime(true);
    // The fade value was loaded with true because the box may still be visible from an earlier
    // opening: false would then write its old text into the model. Now the label takes the place
    // of the box again.
    endFadeEditing();
    return r;
}

HResult View_KeyboardScene::onClose()
{
    // The fade-time screen that the jump button opened goes with it.
    (void)incomingGUI()->closeView(QStringLiteral("LayerLibrary"), QString(), true);
    return View_AbstractIncoming::onClose();
}

HResult View_KeyboardScene::onNotify(QVariantMap& args)
{
    const HResult r = View_AbstractIncoming::onNotify(args);
    const QVariant command = args.value(QStringLiteral("_Command_OK"));
    // A "store" command received as a notification acts like OK. Which operation runs still
    // depends on m_storeMode, not on the command text.
    if (command.isValid() && command.toString() == QLatin1String("store")) {
        (void)onDone();
    }
    return r;
}

HResult View_KeyboardScene::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult r = View_AbstractIncoming::modelValueChangedEvent(slot, data);
    // Slots 0 to 2 are the Relation values of input channels, mixes and matrices registered in the
    // constructor. While storing, a nonzero value in one of them closes the keyboard; while
    // editing, they have no effect.
    if (m_storeMode && slot <= 2 && data.getValue().toInt() != 0) {
        (void)incomingGUI()->closeView(QStringLiteral("LayerIncoming"), QStringLiteral("View_KeyboardScene"), true);
    }
    return r;
}

HResult View_KeyboardScene::loadFadeSettings()
{
    // A scene about to be stored has no fade settings of its own, so they are taken from the scene
    // whose label is held at kLastSceneAddress. Without such a label, or when it leads to no list
    // or valid handle, the result is 0x80000000; onOpen() ignores it and the keyboard still opens.
    if (m_storeMode) {
        HVariant last;
        if (hlib_failed(valueOf(last, QLatin1String(kLastSceneAddress))) || last.toString() == nullptr) {
            return 0x80000000u;
        }
        MMSFUNC::ISceneList* list = SceneItemCacheList::sceneListForLabel(last);
        const MMSFUNC::ListItemHandle handle = SceneItemCacheList::findHandleByLabel(last);
        if (list == nullptr || !handle.isValid()) {
            return 0x80000000u;
        }
        return SceneItemCacheList::loadFadeSettings(list, handle);
    }
    // When editing, the settings come from the edited scene itself.
    return SceneItemCacheList::loadFadeSettings(SceneItemCacheList::listOfBank(m_bank), m_handle);
}

// ---------------------------------------------------------------------------
// OK

bool View_KeyboardScene::readTexts(QByteArray& title, QByteArray& comment) const
{
    const QString t = m_title != nullptr ? m_title->text() : QString();
    const QString c = m_comment != nullptr ? m_comment->text() : QString();
    bool control = false;
    // Control characters such as tabs or line breaks are refused in both texts, but only the title
    // must not be empty. A title of spaces alone passes. The output arguments are left untouched
    // on refusal.
    for (const QString* text : {&t, &c}) {
        for (QChar ch : *text) {
            control = control || ch.category() == QChar::Other_Control;
        }
    }
    if (t.isEmpty() || control) {
        (void)WMSG::showWarning("WMID_INVALID_NAME");
        return false;
    }
    // What a paste let in beyond the boxes' lengths is not stored.
    title = t.left(kTitleLength).toUtf8();
    // The cut is made on QString characters before the conversion, so the UTF-8 result can have
    // more bytes than the limit and no multi-byte sequence is split by a byte cut.
    comment = c.left(kCommentLength).toUtf8();
    return true;
}

// Returns true only when the scene has been stored here. Opening the confirmation view also
// returns false, which keeps this keyboard open behind it.
bool View_KeyboardScene::storeScene()
{
    QByteArray title;
    QByteArray comment;
    if (!readTexts(title, comment)) {
        return false;
    }
    HVariant confirm;
    // If the setting cannot be read, no confirmation is asked for and the store goes ahead
    // directly.
    if (!hlib_failed(valueOf(confirm, QLatin1String(kStoreConfirmationAddress))) && confirm.toInt() != 0) {
        // The confirmation view gets the checked and shortened texts along with bank and number,
        // plus the names of this view and its layer as the ones to close.
        const QVariantMap args{{QStringLiteral("_Mode"), QStringLiteral("store")},
                               {QStringLiteral("_Bank"), QVariant::fromValue(SceneItemCacheList::toBank(m_bank))},
                               {QStringLiteral("_Number"), m_number},
                               {QStringLiteral("_Title"), QString::fromUtf8(title)},
                               {QStringLiteral("_Comment"), QString::fromUtf8(comment)},
                               {QStringLiteral("_RequestCloseView"), QStringLiteral("View_KeyboardScene")},
                               {QStringLiteral("_RequestCloseLayer"), QStringLiteral("LayerIncoming")}};
        if (hlib_failed(incomingGUI()->openView(QStringLiteral("View_ConfirmScene"), args, true))) {
            (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        }
        return false;
    }
    // Kept in a local variable so that the pointer from constData() stays valid throughout the
    // store call. An empty number is refused before store() is reached.
    const QByteArray number = m_number.toLocal8Bit();
    if (m_number.isEmpty() ||
        hlib_failed(SceneItemCacheList::store(m_bank, number.constData(), title.constData(), comment.constData()))) {
        (void)WMSG::showWarning("WMID_CANNOT_STORE");
        return false;
    }
    (void)WMSG::showWarning("WMID_STORED_SCENE");
    return true;
}

bool View_KeyboardScene::editScene()
{
    QByteArray title;
    QByteArray comment;
    if (!readTexts(title, comment)) {
        return false;
    }
    if (!m_handle.isValid()) {
        // Nothing to write to: not "Done".
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        return false;
    }
    const HResult r =
        SceneItemCacheList::setTitleCommentAndFade(m_bank, m_handle, title.constData(), comment.constData());
    // Tested ahead of the general failure so that a read-only scene gets its own message, which
    // includes the number. The argument's length counts the terminating zero: "12" is passed as 3
    // bytes.
    if (r == 0x80000007u) {
        const QByteArray number = m_number.toLocal8Bit();
        const HVariant argument(number.constData(), number.size() + 1);
        (void)WMSG::showWarningWithArg("WMID_READONLY_SCENE", &argument);
        return false;
    }
    if (hlib_failed(r)) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
        return false;
    }
    (void)WMSG::showWarning("WMID_GENERIC_DONE");
    return true;
}

HResult View_KeyboardScene::onDone()
{
    (void)syncFadeTime(false);
    // The fade time has been synced first, so a value still being typed reaches the model before
    // the scene is stored or changed. A refused operation leaves the view open for correction, and
    // the return value is 0 in that case too.
    if (m_storeMode ? storeScene() : editScene()) {
        (void)closeSelf();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The fade time

std::uint32_t View_KeyboardScene::fadeTimeMs(const QString& text, std::uint32_t minimum, std::uint32_t maximum,
                                             std::uint32_t step)
{
    return typedFadeTimeMs(text, minimum, maximum, step);
}

// Copies in one of two directions. With load false and the box visible, the typed text goes to the
// model; in the other cases the model value goes into the box. A call with false while the box is
// hidden therefore changes no model value and merely refreshes the box. Without model data for the
// label it fails with 0x80000000.
HResult View_KeyboardScene::syncFadeTime(bool load)
{
    ModelFramework::IModelData* data = m_fadeLabel != nullptr ? m_fadeLabel->modelData(0) : nullptr;
    if (m_fadeEdit == nullptr || data == nullptr) {
        return 0x80000000u;
    }
    if (!load && m_fadeEdit->isVisible()) {
        // The limits are signed in the model but unsigned in fadeTimeMs(). Clamping comes before
        // the cast, since a minimum of -1 would turn into 4294967295; the step is raised to at
        // least 1.
        const auto minimum = static_cast<std::uint32_t>(std::max(0, data->getMinimum().toInt()));
        const auto maximum = static_cast<std::uint32_t>(data->getMaximum().toInt());
        const auto step = static_cast<std::uint32_t>(std::max(1, data->getStep().toInt()));
        const std::uint32_t ms = fadeTimeMs(m_fadeEdit->text(), minimum, maximum, step);
        (void)data->setValue(HVariant(ms), 0);
        m_fadeLabel->update();
        return 0;
    }
    const auto ms = static_cast<std::uint32_t>(data->getValue().toInt());
    // Milliseconds are shown as seconds with one decimal, padded to four characters: 2500 becomes
    // " 2.5" and 12000 becomes "12.0". Even the largest 32-bit value, "4294967.3", fits the
    // buffer.
    char text[32];
    (void)std::snprintf(text, sizeof text, "%4.1f", static_cast<double>(ms) / 1000.0);
    (void)m_fadeEdit->setText(QString::fromLatin1(text));
    return 0;
}

// The order matters. The box must be visible before it can take the focus, and the label is hidden
// last because Qt moves the focus on from a focused widget that gets hidden, which could carry it
// to another field. If the label did not have the focus, the box appears without taking it.
void View_KeyboardScene::startFadeEditing()
{
    const bool labelFocused = m_fadeLabel->hasFocus();
    m_fadeEdit->show();
    if (labelFocused) {
        m_fadeEdit->setFocus(Qt::OtherFocusReason);
    }
    m_fadeLabel->hide();
}

// Mirrors startFadeEditing(): the label is shown and takes over the focus before the box goes.
// When the focus has already moved to title or comment, it stays there.
void View_KeyboardScene::endFadeEditing()
{
    const bool editFocused = m_fadeEdit->isFocused();
    m_fadeLabel->show();
    if (editFocused) {
        m_fadeLabel->setFocus(Qt::OtherFocusReason);
    }
    m_fadeEdit->hide();
}

void View_KeyboardScene::showFullKeyboard(bool full)
{
    m_keyboard->setVisible(full);
    m_keypad->setVisible(!full);
}

// ---------------------------------------------------------------------------
// Focus and keys

HResult View_KeyboardScene::focusFirstWidget()
{
    if (!isCurrentView() || m_title == nullptr) {
        return 0x80000000u;
    }
    // Taking the focus also brings up the full keyboard, through focusInLineEdit().
    m_title->setFocus(Qt::OtherFocusReason);
    return 0;
}

HResult View_KeyboardScene::setFocusTo(QWidget* /*widget*/) { return focusFirstWidget(); }

// Entering title or comment ends fade editing. The sync has to come before endFadeEditing(),
// because syncFadeTime(false) writes to the model only while the box is visible; the other way
// round, the typed time would be replaced by the old one.
void View_KeyboardScene::focusInLineEdit(Widget_LineEdit* field)
{
    if (field == m_title || field == m_comment) {
        (void)syncFadeTime(false);
        endFadeEditing();
        showFullKeyboard(true);
    } else if (field == m_fadeEdit) {
        showFullKeyboard(false);
    }
}

// Reports the event as not consumed and merely switches to the keypad when the label gains the
// focus.
void View_KeyboardScene::changedFocusLabel(UIWidgets::PAWidget& /*widget*/, QFocusEvent& event, bool& returnConsumed)
{
    returnConsumed = false;
    if (event.type() == QEvent::FocusIn) {
        showFullKeyboard(false);
    }
}

// Loads the current value first, so editing starts from it rather than from text left in the box.
void View_KeyboardScene::releasedOnFocusLabel(Widget_FocusableLabel* label)
{
    if (label != m_fadeLabel) {
        return;
    }
    (void)syncFadeTime(true);
    startFadeEditing();
}

void View_KeyboardScene::keyPressFocusableLabel(const Widget_FocusableLabel* label, QKeyEvent* event)
{
    if (label != m_fadeLabel || event == nullptr) {
        return;
    }
    const int key = event->key();
    // Qt's codes for the digit keys equal the character codes, so the key can be turned into text
    // directly.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        (void)m_fadeEdit->setText(QString(QChar(key)));
        startFadeEditing();
        return;
    }
    switch (key) {
    case Qt::Key_Minus:
    case Qt::Key_Period:
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right:
        (void)syncFadeTime(true);
        startFadeEditing();
        break;
    default:
        break;
    }
}

// Return moves from title to comment, on to the fade label and from the fade box back to the
// title; it does not trigger OK. The comment hands over to the label because the box is hidden
// while a text field is in use.
void View_KeyboardScene::keyPressLineEditChar(Widget_LineEdit* field, QKeyEvent* event)
{
    if (!kbsIsReturn(event) || m_title == nullptr || m_comment == nullptr || m_fadeEdit == nullptr) {
        return;
    }
    if (field == m_title) {
        m_comment->setFocus(Qt::OtherFocusReason);
    } else if (field == m_comment) {
        m_fadeLabel->setFocus(Qt::OtherFocusReason);
    } else if (field == m_fadeEdit) {
        (void)syncFadeTime(false);
        m_title->setFocus(Qt::OtherFocusReason);
    }
}

// Follows the same circle as Return but ignores the direction, so Shift+Tab also moves forward.
// False is returned when none of the fields has the focus.
bool View_KeyboardScene::focusNextPrevChild(bool /*next*/)
{
    if (m_title == nullptr || m_comment == nullptr || m_fadeEdit == nullptr || m_fadeLabel == nullptr) {
        return false;
    }
    if (m_title->isFocused()) {
        m_comment->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (m_comment->isFocused()) {
        m_fadeLabel->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Either fade widget may hold the focus. If it is the label with the box hidden, the sync just
    // refreshes the box text; if the box is open, it saves the typed time before leaving.
    if (m_fadeEdit->isFocused() || m_fadeLabel->hasFocus()) {
        (void)syncFadeTime(false);
        m_title->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void View_KeyboardScene::shiftStateChanged(bool on) { setLineEditsShift(this, on); }

void View_KeyboardScene::releaseButton(UIWidgets::PAButton* /*button*/)
{
    // The fade-time screen is told the mode under "_StoreMode", and gets a handle only when
    // editing, since m_handle is empty while storing. onClose() closes the layer it opens in.
    QVariantMap args{{QStringLiteral("_Bank"), QVariant::fromValue(SceneItemCacheList::toBank(m_bank))},
                     {QStringLiteral("_StoreMode"), m_storeMode}};
    if (!m_storeMode) {
        args.insert(QStringLiteral("_Handle"), QVariant::fromValue(m_handle));
    }
    (void)incomingGUI()->openView(QStringLiteral("View_ServiceFadeTime"), args, true);
}

}  // namespace ZORVAN
