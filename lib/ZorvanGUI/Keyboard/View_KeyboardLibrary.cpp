/*
 * Lets the user name, comment and categorise a library item, then stores it or edits its details.
 * An opening turns the arguments into members: the mode picks the operation, and the channel type
 * picks the library kind, which decides the categories on offer. The two boxes and the category
 * popup change just the view's own state; nothing reaches the library until OK runs
 * runOperation(), which reads the boxes and those members. A failed operation leaves the view open
 * with its text, while success, Cancel or an event from the selected-channel slot closes it.
 */
#include "View_KeyboardLibrary.h"

#include "Keyboard/View_AbstractKeyboardNumeric.h"
#include "Keyboard/Widget_LineEdit.h"
#include "Keyboard/Widget_SoftKeyboard.h"
#include "LibraryItemCacheList.h"
#include "SceneItemCacheList.h"
#include "ZorvanWidgetDescriptor.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "wmsg_WarningManager.h"

#include <QKeyEvent>

namespace ZORVAN {

namespace {

// closeKeyboard() closes the view by this layer and name, so both must match the ones it is opened
// under.
constexpr const char* kKblLayer = "LayerLibrarySub";
constexpr const char* kKblView = "View_KeyboardLibrary";

const UIWidgets::LabelProperty kKblTitle = {false, 12, "#BEBEBE", 0x81, "Title", HVariant(std::int32_t(0)), 0, nullptr};
const UIWidgets::LabelProperty kKblComment = {false, 12, "#BEBEBE", 0x81, "Comment", HVariant(std::int32_t(0)), 0,
                                              nullptr};
const UIWidgets::LabelProperty kKblCategory = {false, 12, "#BEBEBE", 0x81, "Category", HVariant(std::int32_t(0)), 0,
                                               nullptr};
#define KBL_NONE nullptr, nullptr, nullptr
// The kZwEnd row closes the table, so new labels go above it. The comment row starts where the
// title row ends: 75 + 48 = 123.
const ZorvanWidgetDescriptor kKblTable[] = {
    {kZwLabel, "LabelTitle", 0, 39, 75, 111, 48, KBL_NONE, false, false, false, nullptr, nullptr, &kKblTitle, nullptr},
    {kZwLabel, "LabelComment", 0, 39, 123, 111, 48, KBL_NONE, false, false, false, nullptr, nullptr, &kKblComment,
     nullptr},
    {kZwLabel, "LabelCategory", 0, 484, 75, 111, 48, KBL_NONE, false, false, false, nullptr, nullptr, &kKblCategory,
     nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, KBL_NONE, false, false, false, nullptr, nullptr, nullptr, nullptr},
};
#undef KBL_NONE

// Reads an enum argument that may come as the enum type itself or as something convertible to a
// number. A missing or unreadable argument gives 0, which callers cannot tell from a real 0.
template <class E>
std::int32_t kblEnum(const QVariantMap& args, const char* key)
{
    const QVariant v = args.value(QLatin1String(key));
    if (v.userType() == qMetaTypeId<E>()) {
        return static_cast<std::int32_t>(v.value<E>());
    }
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

// Builds the widgets once; the validators, texts and category come with each opening. The widgets
// are children of this view, so Qt deletes them with it.
View_KeyboardLibrary::View_KeyboardLibrary(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractIncoming(info, parent)
{
    setObjectName(QLatin1String(kKblView));
    registerLibraryMetaTypes();
    ZorvanWidgetFactory factory;
    (void)factory.create(this, kKblTable);
    m_keyboard = new Widget_SoftKeyboard(this, Widget_SoftKeyboard::kFullKeyboard);
    // Sits on the bottom edge, worked out from the view's height at construction.
    m_keyboard->move(0, height() - m_keyboard->height());
    (void)connect(m_keyboard, qOverload<bool>(&Widget_SoftKeyboard::shiftStateChanged), this,
                  &View_KeyboardLibrary::shiftStateChanged);
    m_title = new Widget_LineEdit(this, QRect(124, 72, 350, 50), 13, true);
    m_title->setObjectName(QStringLiteral("Title"));
    m_title->setTag(0);
    // The comment's box reaches as far right as the category key above it:
    // a comment of 32 characters, even of the widest letters, shows whole
    // instead of scrolling its first letters out of sight.
    m_comment = new Widget_LineEdit(this, QRect(124, 120, 645, 50), 13, true);
    m_comment->setObjectName(QStringLiteral("Comment"));
    m_comment->setTag(1);
    // Both boxes report to one slot, which tells them apart by pointer.
    for (Widget_LineEdit* e : {m_title, m_comment}) {
        (void)connect(e, &Widget_LineEdit::keyPress, this, &View_KeyboardLibrary::keyPressLineEdit);
    }
    m_categoryButton = new UIWidgets::PAButton(this, 2);
    m_categoryButton->setObjectName(QStringLiteral("Category"));
    m_categoryButton->setTag(2);
    // The right edge is 569 + 200 = 769, the same as the comment box's 124 + 645.
    m_categoryButton->setGeometry(569, 76, 200, 42);
    (void)m_categoryButton->setStateLinked(false);
    (void)m_categoryButton->addState(HVariant(std::int32_t(0)), 13, "#dadada", nullptr, nullptr, 3,
                                     ":/Common/PullDown/pulldown_bt", ":/Common/PullDown/pulldown_bt_handled");
    m_categoryButton->setTextFlags(0x84);
    m_categoryButton->setClickable(true);
    (void)connect(m_categoryButton, &UIWidgets::PAButton::released, this, &View_KeyboardLibrary::pressButtonCategory);
    (void)setTitle(QStringLiteral(":/Service/Library/lib_ttl_keyboard"));
    (void)setButtonMode(kCancelAndOk);
    (void)setParameterName(QStringLiteral("/ConsoleSetup/Common:0/SelectedCH:0"), 0, true);
}

// The validators are members and die right after this body, while the boxes are deleted later by
// the QWidget base class. Unhooking them here keeps the boxes from pointing at deleted validators
// in between.
View_KeyboardLibrary::~View_KeyboardLibrary()
{
    delete m_popup.data();
    // The boxes keep pointers to the validators: they go first.
    for (Widget_LineEdit* e : {m_title, m_comment}) {
        if (e != nullptr) {
            (void)e->setValidator(nullptr);
        }
    }
}

// Maps a channel type to the library kind that categoriesOfKind() understands, or to -1 when the
// type has no library. Type 5 gives kind 1, and so the categories 13, 11 and 12.
int View_KeyboardLibrary::libraryKindOf(std::int32_t chType)
{
    switch (chType) {
    case 0:
    case 1: return 0;
    case 4:
    case 5:
    case 6:
    case 7:
    case 11: return 1;
    case 8: return 2;
    default: return -1;
    }
}

// The order is the order in the popup, and selectedCategory() turns a row back into an id by
// position: for kind 0, row 0 is id 9 and row 1 is id 1. An unknown kind gives an empty list.
std::vector<std::int32_t> View_KeyboardLibrary::categoriesOfKind(int libraryKind)
{
    switch (libraryKind) {
    case 0: return {9, 1, 2, 3, 4, 5, 6, 7, 8};
    case 1: return {13, 11, 12};
    case 2: return {15};
    default: return {};
    }
}

// Reads all the arguments afresh, so little carries over between openings. An unknown mode is
// reported in the result, yet the shift reset and the category display at the end still run; a
// channel type without a library returns before them.
HResult View_KeyboardLibrary::onOpen(const QRect& rect, QVariantMap& args)
{
    HResult result = View_AbstractIncoming::onOpen(rect, args);
    if (!hlib_failed(result)) {
        m_chType = kblEnum<LibraryItemCache::ChTypeEnum>(args, "_ChType");
        m_bank = kblEnum<LibraryItemCacheList::Bank>(args, "_Bank");
        const QString mode = args.value(QStringLiteral("_Mode")).toString();
        bool ok = false;
        const uint channel = args.value(QStringLiteral("_Channel")).toUInt(&ok);
        m_channel = ok ? static_cast<std::uint32_t>(channel) : 0;
        m_category = kblEnum<LibraryItemCache::CategoryEnum>(args, "_Category");
        m_rating = kblEnum<LibraryItemCache::RatingEnum>(args, "_Rating");
        m_libraryKind = libraryKindOf(m_chType);
        if (m_libraryKind < 0) {
            // 4 matches no case in categoriesOfKind(), so the category list is empty for such an
            // opening.
            m_libraryKind = 4;
            return kNoLibraryKind;
        }
        // Each opening gives the boxes new validators.
        m_titleValidator = std::make_unique<QRegExpValidator>(QRegExp(QStringLiteral("^.{0,16}$")));
        // The patterns accept up to 16 characters for the title and 32 for the comment, empty text
        // included. An empty title is refused later, in runOperation().
        m_commentValidator = std::make_unique<QRegExpValidator>(QRegExp(QStringLiteral("^.{0,32}$")));
        (void)m_title->setValidator(m_titleValidator.get());
        (void)m_comment->setValidator(m_commentValidator.get());
        if (mode == QLatin1String("store")) {
            m_operation = kStore;
            m_handle = SceneItemCacheList::handleOfArgument(args.value(QStringLiteral("_Handle")));
            (void)m_title->setText(args.value(QStringLiteral("_Title")).toString().left(kTitleLength));
            (void)m_comment->setText(args.value(QStringLiteral("_Comment")).toString().left(kCommentLength));
        } else if (mode == QLatin1String("storeAs")) {
            // A new item has no handle yet, so none is read here, and runOperation() passes none
            // for this mode.
            m_operation = kStoreAs;
            (void)m_title->setText(QString());
            (void)m_comment->setText(QString());
        } else if (mode == QLatin1String("edit")) {
            m_operation = kEdit;
            m_handle = SceneItemCacheList::handleOfArgument(args.value(QStringLiteral("_Handle")));
            (void)m_title->setText(args.value(QStringLiteral("_Title")).toString().left(kTitleLength));
            (void)m_comment->setText(args.value(QStringLiteral("_Comment")).toString().left(kCommentLength));
        } else {
            result |= kNoLibraryKind;
        }
    }
    if (m_keyboard != nullptr) {
        (void)m_keyboard->setShift(false);
    }
    showCategory();
    return result;
}

// Brings the category key in line with m_category, after an opening and after a choice. The key is
// disabled for kCategoryFxReturn, so that category cannot be changed here.
void View_KeyboardLibrary::showCategory()
{
    if (m_categoryButton == nullptr) {
        return;
    }
    m_categoryButton->setText(QLatin1String(LibraryItemCacheList::libraryCategoryName(m_category)));
    m_categoryButton->setEnabled(m_category != LibraryItemCache::kCategoryFxReturn);
    m_categoryButton->update();
}

HResult View_KeyboardLibrary::closeKeyboard()
{
    return incomingGUI()->closeView(QLatin1String(kKblLayer), QLatin1String(kKblView), true);
}

HResult View_KeyboardLibrary::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    // The slot is bound from construction on, so events can arrive while the view is hidden; those
    // must not ask for a close. The value is not compared with m_channel: any event of this slot
    // closes a visible view.
    if (slot == 0 && isVisible()) {
        (void)closeKeyboard();
    }
    return View_AbstractIncoming::modelValueChangedEvent(slot, data);
}

HResult View_KeyboardLibrary::focusFirstWidget()
{
    // Refuses when another view is current, so the focus is not taken away from it.
    if (!isCurrentView() || m_title == nullptr) {
        return 0x80000000u;
    }
    m_title->setFocus(Qt::OtherFocusReason);
    return 0;
}

// The requested widget is ignored: focus goes to the title box whichever one is asked for.
HResult View_KeyboardLibrary::setFocusTo(QWidget* /*widget*/) { return focusFirstWidget(); }

HResult View_KeyboardLibrary::onCancel()
{
    (void)closeKeyboard();
    return closeSelf();
}

// Carries out the operation chosen at the opening and tells the user how it ended, so callers need
// show no message of their own.
HResult View_KeyboardLibrary::runOperation()
{
    const QString title = m_title != nullptr ? m_title->text() : QString();
    const QString comment = m_comment != nullptr ? m_comment->text() : QString();
    // Stops before any library call, so a missing title changes nothing. An empty comment is
    // allowed.
    if (title.isEmpty()) {
        (void)WMSG::showWarning("WMID_INVALID_NAME");
        return 0x80000000u;
    }
    // Kept in locals because the library calls take plain char pointers, which stay valid just as
    // long as these arrays do.
    const QByteArray t = title.toUtf8();
    const QByteArray c = comment.toUtf8();
    // The library gets the compact category name; the key and the popup show the other form, from
    // libraryCategoryName().
    const char* category = LibraryItemCacheList::libraryCategoryCompactName(m_category);
    HResult r = 0;
    // Editing changes the title, comment and category of an existing item and passes neither
    // channel nor rating. It picks its own message, with a separate one for the result 0x80000002,
    // a read-only library.
    if (m_operation == kEdit) {
        r = LibraryItemCacheList::setLibraryItemInfo(m_bank, m_handle, t.constData(), c.constData(), category);
        (void)WMSG::showWarning(r == 0x80000002u   ? "WMID_READONLY_LIBRARY"
                                : hlib_failed(r) ? "WMID_OPERATION_FAILED"
                                                 : "WMID_STORED_LIBRARY");
        return r;
    }
    // Storing needs the handle of the item to write to and passes the rating; storing as new
    // passes neither.
    r = m_operation == kStore
            ? LibraryItemCacheList::storeItem(m_bank, m_handle, m_chType, m_channel, t.constData(), c.constData(),
                                              category, m_rating)
            : LibraryItemCacheList::storeNewItem(m_bank, m_chType, m_channel, t.constData(), c.constData(), category);
    LibraryItemCacheList::tellStoreResult(r);
    return r;
}

HResult View_KeyboardLibrary::onDone()
{
    // The view stays open after a failure, so the user can correct the title and press OK again.
    if (hlib_failed(runOperation())) {
        return 0x80000000u;
    }
    const HResult r = closeSelf();
    (void)closeKeyboard();
    return r;
}

void View_KeyboardLibrary::keyPressLineEdit(ZORVAN::Widget_LineEdit* lineEdit, QKeyEvent* event)
{
    // Key_Return is the main key and Key_Enter the keypad's; both are handled, and other keys are
    // left to the box.
    if (lineEdit == nullptr || event == nullptr ||
        (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)) {
        return;
    }
    // Enter moves between the boxes; only OK stores.
    Widget_LineEdit* next = lineEdit == m_title ? m_comment : m_title;
    if (next != nullptr) {
        next->setFocus(Qt::OtherFocusReason);
    }
}

// Qt calls this for Tab and Shift+Tab. With two boxes both directions lead to the other one, so
// the direction is ignored. True tells Qt that the focus has moved; false means neither box had
// it.
bool View_KeyboardLibrary::focusNextPrevChild(bool /*next*/)
{
    if (m_title != nullptr && m_title->isFocused()) {
        m_comment->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (m_comment != nullptr && m_comment->isFocused()) {
        m_title->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

void View_KeyboardLibrary::pressButtonCategory(UIWidgets::PAButton* button)
{
    // Removes the popup of an earlier press, so no two are open together; deleting null does
    // nothing.
    delete m_popup.data();
    if (button == nullptr) {
        return;
    }
    const std::vector<std::int32_t> ids = categoriesOfKind(m_libraryKind);
    QStringList items;
    // Stays -1 when the present category is not in the list, so no row is marked as current.
    int current = -1;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        items << QLatin1String(LibraryItemCacheList::libraryCategoryName(ids[i]));
        if (ids[i] == m_category) {
            current = static_cast<int>(i);
        }
    }
    // Room for at most nine rows, which is just enough for the nine categories of kind 0; kind 1
    // needs three.
    const int h = Widget_PopupMenu::heightForItems(std::min(9, items.size()));
    // The panel lies left of the key with one pixel between them: for a key at x 569 it starts at
    // 569 - 1 - 200 = 368 and covers the pixels up to 567.
    const QRect panel(button->x() - 1 - 200, 20, 200, h);
    auto* popup = new Widget_PopupMenu(this, panel, items, current);
    (void)popup->setNozzle(4, button->height() / 2 + button->y() - 30);
    (void)connect(popup, &Widget_PopupMenu::selected, this, &View_KeyboardLibrary::selectedCategory);
    m_popup = popup;
    (void)popup->popup(true);
}

void View_KeyboardLibrary::selectedCategory(int32_t index)
{
    // Built from the same m_libraryKind as the popup's rows, so the index means the same entry. An
    // index outside the list is dropped.
    const std::vector<std::int32_t> ids = categoriesOfKind(m_libraryKind);
    if (index < 0 || static_cast<std::size_t>(index) >= ids.size()) {
        return;
    }
    const std::int32_t id = ids[static_cast<std::size_t>(index)];
    // Choosing the present category again does nothing. A new one is just remembered and shown,
    // and takes effect in the library with OK.
    if (id != m_category) {
        m_category = id;
        showCategory();
    }
}

// Passes the soft keyboard's shift state on to the line edits of this view, so they follow its
// shift key.
void View_KeyboardLibrary::shiftStateChanged(bool on) { setLineEditsShift(this, on); }

}  // namespace ZORVAN
