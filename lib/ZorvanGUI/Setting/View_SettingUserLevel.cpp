/*
 * Connects the context menu of one account's permissions to the user account copy buffer and the
 * permission templates, and paints that account's icon and name. The menu handlers share one path:
 * they act on accountIndex, show a warning that names success or failure, and call
 * refreshUserLevelMenu so that Paste follows the copy buffer. The paint slots read accountIndex
 * and accountName afresh at each paint and keep no copy. The table cell at the end chooses and
 * draws only its background.
 */
#include "View_SettingUserLevel.h"

#include "ZorvanCopyBuffer.h"

#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "wmsg_WarningManager.h"

#include <QPainter>

namespace ZORVAN {

namespace {

// The order of the rows matters: refreshUserLevelMenu finds Paste by its index, kMenuPaste (1), so
// a row inserted above it would make the wrong entry follow the copy buffer. SLOT() turns the
// handler names into strings, so renaming a handler without changing its row still compiles.
const ZorvanContextMenuEntry kUlvMenu[] = {
    {1, "Copy", 1, 1, ":/Common/ContextMenu/icon_copy", SLOT(menuCopy())},
    {1, "Paste", 0, 1, ":/Common/ContextMenu/icon_paste", SLOT(menuPaste())},
    {1, "Template 1", 1, 1, ":/Common/ContextMenu/icon_setall", SLOT(menuTemp1())},
    {1, "Template 2", 1, 1, ":/Common/ContextMenu/icon_setall", SLOT(menuTemp2())},
    {1, "Template 3", 1, 1, ":/Common/ContextMenu/icon_setall", SLOT(menuTemp3())},
    {3, nullptr, 0, 0, nullptr, nullptr},
};

bool ulvCanPaste(std::int32_t account)
{
    // The range test comes first, so the copy buffer is not asked about an account outside 0 to 4.
    return account >= 0 && account < View_SettingUserLevel::kAccountCount &&
           ZorvanCopyBuffer::canPasteUserAccount(account, nullptr);
}

}  // namespace

View_SettingUserLevel::View_SettingUserLevel(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractSetting(info, parent)
{
    setObjectName(QStringLiteral("View_SettingUserLevel"));
    (void)contextMenu()->setItems(this, kUlvMenu);
}

// The menu was handed this view together with the names of its slots, so its entries are removed
// before the view is gone.
View_SettingUserLevel::~View_SettingUserLevel() { (void)contextMenu()->clear(); }

HResult View_SettingUserLevel::refreshUserLevelMenu()
{
    ZorvanContextMenu* menu = contextMenu();
    for (int i = 0; i < menu->count(); ++i) {
        if (ZorvanContextMenuItem* item = menu->item(i)) {
            // Each call sets every item it finds anew, so an enabled flag changed elsewhere lasts
            // only until the next refresh.
            item->enabled = i != kMenuPaste || ulvCanPaste(accountIndex);
        }
    }
    return refreshMenu();
}

QString View_SettingUserLevel::accountIcon(std::int32_t account)
{
    // Accounts 0 and 1 share one picture. The array takes its size from kAccountCount, so raising
    // that count without adding pictures would leave null entries that the range test below lets
    // through.
    static const char* const kIcons[kAccountCount] = {
        ":/Setting/UserAccount/list_icon_user_sel", ":/Setting/UserAccount/list_icon_user_sel",
        ":/Setting/UserAccount/list_icon_user1_sel", ":/Setting/UserAccount/list_icon_user2_sel",
        ":/Setting/UserAccount/list_icon_user3_sel"};
    return account >= 0 && account < kAccountCount ? QLatin1String(kIcons[account]) : QString();
}

QString View_SettingUserLevel::shownName(const UIWidgets::PALabel& label) const
{
    return UIWidgets::elideText(accountName, label.fontId(), label.width(), QStringLiteral(".."));
}

void View_SettingUserLevel::paintContentsArea(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    QPainter painter(&widget);
    painter.fillRect(widget.rect(), QColor(QStringLiteral("#242424")));
}

void View_SettingUserLevel::paintUserIcon(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    const QString icon = accountIcon(accountIndex);
    if (icon.isEmpty()) {
        return;
    }
    QPainter painter(&widget);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), icon);
}

void View_SettingUserLevel::paintUserName(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    // The name is drawn with the label's own font, colour and alignment, so a widget of another
    // type gets no text.
    auto* label = qobject_cast<UIWidgets::PALabel*>(&widget);
    if (label == nullptr) {
        return;
    }
    QPainter painter(label);
    (void)UIWidgets::drawText(painter, label->rect(), shownName(*label), label->fontId(), label->textColor(),
                              label->alignment());
}

void View_SettingUserLevel::menuCopy()
{
    (void)WMSG::showWarning(hlib_failed(ZorvanCopyBuffer::copyUserAccount(accountIndex)) ? "WMID_OPERATION_FAILED"
                                                                                          : "WMID_MENU_GENERIC_COPY");
    (void)refreshUserLevelMenu();
}

void View_SettingUserLevel::menuPaste()
{
    // Tested again here because the menu's enabled flag is only as fresh as the last refresh. A
    // refused paste ends without a warning.
    if (!ulvCanPaste(accountIndex)) {
        return;
    }
    (void)WMSG::showWarning(hlib_failed(ZorvanCopyBuffer::pasteUserAccount(accountIndex)) ? "WMID_OPERATION_FAILED"
                                                                                           : "WMID_MENU_GENERIC_PASTE");
    (void)refreshUserLevelMenu();
}

// Template numbers count from 0, one below the menu texts: "Template 1" arrives here as 0 and
// "Template 3" as 2.
void View_SettingUserLevel::applyTemplate(std::int32_t templateIndex)
{
    (void)WMSG::showWarning(hlib_failed(applyUserLevelTemplate(templateIndex, accountIndex))
                                ? "WMID_OPERATION_FAILED"
                                : "WMID_MENU_PERMISSION_APPLIED");
    (void)refreshUserLevelMenu();
}

void View_SettingUserLevel::menuTemp1() { applyTemplate(0); }
void View_SettingUserLevel::menuTemp2() { applyTemplate(1); }
void View_SettingUserLevel::menuTemp3() { applyTemplate(2); }

Widget_UserLevelCell::Widget_UserLevelCell(QWidget* parent, bool general)
    : UIWidgets::PATableCell(parent), m_general(general)
{
}

QString Widget_UserLevelCell::basePicture() const
{
    // m_general is set only by the constructor, so a cell keeps the same background for its whole
    // life.
    return m_general ? QStringLiteral(":/Setting/UserLevel/userlevel_bg_general_cell")
                     : QStringLiteral(":/Setting/UserLevel/userlevel_bg_ch_cell");
}

void Widget_UserLevelCell::paintBase(UIWidgets::PAWidget& widget, QPaintEvent&, bool&)
{
    QPainter painter(&widget);
    (void)UIWidgets::drawPixmap(painter, rect().topLeft(), basePicture());
}

}  // namespace ZORVAN
