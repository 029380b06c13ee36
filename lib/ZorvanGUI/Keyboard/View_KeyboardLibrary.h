#pragma once

#include "View_AbstractIncoming.h"
#include "Widget_PopupMenu.h"

#include "mmsf_ListItemHandle.h"

#include <QPointer>
#include <QRegExpValidator>

#include <cstdint>
#include <memory>
#include <vector>

class QKeyEvent;

namespace UIWidgets {
class PAButton;
}  // namespace UIWidgets

// "View_KeyboardLibrary" of "LayerLibrarySub": the title (at most 16
// characters), comment (at most 32) and category of a channel library item,
// typed on the full keyboard. "_Mode" "storeAs" stores the channel as a new
// item, "store" over the item "_Handle", "edit" changes that item's title,
// comment and category; OK runs it and closes, a failure keeps the keyboard
// open ("WMID_INVALID_NAME" for an empty title, "WMID_CANNOT_STORE",
// "WMID_READONLY_LIBRARY", "WMID_OPERATION_FAILED"). Enter moves between
// title and comment and never stores. The categories follow "_ChType"
// (input, output or effect-return libraries; another type, or another mode
// text, keeps the keyboard from opening). Another selected channel closes
// it. Qt main thread only.
namespace ZORVAN {

class Widget_LineEdit;
class Widget_SoftKeyboard;

class View_KeyboardLibrary : public View_AbstractIncoming {
    Q_OBJECT
public:
    enum Operation : int { kStoreAs = 0, kStore = 1, kEdit = 2 };
    static constexpr HResult kNoLibraryKind = 0x80000006u;
    static constexpr int kTitleLength = 16;
    static constexpr int kCommentLength = 32;

    View_KeyboardLibrary(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_KeyboardLibrary() override;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;
    HResult onCancel() override;
    // 0x80000000 (the keyboard stays) when the operation failed.
    HResult onDone() override;

    // The category ids offered for a library kind (0 input, 1 output, 2
    // effect return); empty for any other kind.
    static std::vector<std::int32_t> categoriesOfKind(int libraryKind);
    // The library kind of a channel type; -1 when it has none.
    static int libraryKindOf(std::int32_t chType);

    int operation() const { return m_operation; }
    std::int32_t category() const { return m_category; }
    Widget_LineEdit* titleEdit() const { return m_title; }
    Widget_LineEdit* commentEdit() const { return m_comment; }
    Widget_SoftKeyboard* keyboard() const { return m_keyboard; }
    UIWidgets::PAButton* categoryButton() const { return m_categoryButton; }
    Widget_PopupMenu* categoryPopup() const { return m_popup.data(); }

public Q_SLOTS:
    void pressButtonCategory(UIWidgets::PAButton* button);
    void selectedCategory(int32_t index);
    void keyPressLineEdit(ZORVAN::Widget_LineEdit* lineEdit, QKeyEvent* event);
    void shiftStateChanged(bool on);

protected:
    bool focusNextPrevChild(bool next) override;

private:
    HResult runOperation();
    void showCategory();
    HResult closeKeyboard();

    int m_operation = kStoreAs;
    std::int32_t m_bank = 0;
    std::int32_t m_chType = 0;
    std::uint32_t m_channel = 0;
    std::int32_t m_category = 0;
    std::int32_t m_rating = 0;
    int m_libraryKind = 4;
    MMSFUNC::ListItemHandle m_handle;
    Widget_LineEdit* m_title = nullptr;
    Widget_LineEdit* m_comment = nullptr;
    Widget_SoftKeyboard* m_keyboard = nullptr;
    UIWidgets::PAButton* m_categoryButton = nullptr;
    QPointer<Widget_PopupMenu> m_popup;
    std::unique_ptr<QRegExpValidator> m_titleValidator;
    std::unique_ptr<QRegExpValidator> m_commentValidator;
};

}  // namespace ZORVAN
