// The scene screen's commands: Store, Recall, Edit, the lock column, the
// context menu's Copy, Cut, Paste and Delete and the panel's recall, with
// their permissions and the enabling of buttons and menu entries.

#include "View_ServiceScene.h"

#include "Service/Widget_SceneListCell.h"
#include "ZorvanCopyBuffer.h"
#include "ZorvanTable.h"
#include "ZorvanUserLevel.h"

#include "gui_PAButton.h"
#include "gui_PanelEvents.h"
#include "wmsg_WarningManager.h"

#include <QVariant>

namespace ZORVAN {

namespace {

constexpr std::uint32_t kVscPanelRecall = 8;

// Decodes the text as UTF-8 for the arguments of an opened view; a null text becomes an empty
// string.
QString vscText(const HVariant& v)
{
    const char* text = v.toString();
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

// Makes a deep copy, so constData() stays a terminated C string for the copy buffer calls even if
// the row's own text changes meanwhile. A null text gives an empty array, not a null pointer.
QByteArray vscBytes(const HVariant& v)
{
    const char* text = v.toString();
    return text != nullptr ? QByteArray(text) : QByteArray();
}

}  // namespace

// The answer can differ by bank: the second argument is 1 for BankB and 0 for any other value of
// m_bank, so call it again after the bank has changed.
bool View_ServiceScene::isPermitted(std::uint32_t item)
{
    ZorvanUserLevelFacade facade;
    return facade.isFunctionPermitted(item, static_cast<std::uint32_t>(m_bank == SceneItemCacheList::BankB ? 1 : 0));
}

// Asks for kStored and not just for a valid handle, which rules out protected, empty and damaged
// rows. It shows no warning, so a command that wants to explain a refusal tests isPermitted itself
// first.
bool View_ServiceScene::canCutOrDelete()
{
    return isPermitted(kPermissionEdit) && selectedRow().state == SceneItemCache::kStored;
}

// Needs a selected, unprotected row but no stored scene, so an empty row can be a target. The
// user's permission is not part of the answer; menuPaste tests that separately.
bool View_ServiceScene::canPaste()
{
    std::int32_t index = -1;
    const SceneItemCache& sel = m_listModel.selected(&index);
    if (index < 0 || sel.state == SceneItemCache::kProtected) {
        return false;
    }
    const QByteArray label = vscBytes(sel.numberLabel);
    // The copy buffer reports a reason here, which is dropped because the callers need just yes or
    // no.
    HResult why = 0;
    return ZorvanCopyBuffer::canPasteScenes(m_bank, label.constData(), &why);
}

// Store needs a selected row that is not protected, Recall a valid handle, Edit both a handle and
// no protection. A protected row with a valid handle thus leaves Recall as the one enabled button
// of the three. Permission is not considered here; the commands test it when pressed.
HResult View_ServiceScene::updateButtons()
{
    std::int32_t index = -1;
    const SceneItemCache& sel = m_listModel.selected(&index);
    const bool unprotected = sel.state != SceneItemCache::kProtected;
    const bool stored = sel.handle.isValid();
    if (m_storeButton != nullptr) {
        m_storeButton->setEnabled(index >= 0 && unprotected);
    }
    if (m_recallButton != nullptr) {
        m_recallButton->setEnabled(stored);
    }
    if (m_editButton != nullptr) {
        m_editButton->setEnabled(stored && unprotected);
    }
    return 0;
}

// Writes the enabled flags into the menu items first and calls refreshMenu last, so that the
// refresh sees the new flags. Copy asks just for a valid handle, so protected scenes can be
// copied.
HResult View_ServiceScene::updateMenu()
{
    ZorvanContextMenu* menu = contextMenu();
    // Cut and Delete share one rule, so the permission is looked up once for both.
    const bool cutOrDelete = canCutOrDelete();
    const struct {
        int position;
        bool enabled;
    } entries[] = {{kMenuCopy, selectedRow().handle.isValid()},
                   {kMenuPaste, canPaste()},
                   {kMenuDelete, cutOrDelete},
                   {kMenuCut, cutOrDelete}};
    for (const auto& e : entries) {
        // A position without an item is skipped.
        if (ZorvanContextMenuItem* item = menu->item(e.position)) {
            item->enabled = e.enabled;
        }
    }
    return refreshMenu();
}

// Stores nothing itself: it opens the keyboard view with _Mode true. A missing permission is
// answered by the warning and returns 0, while an unsuitable row returns a failure code without a
// message.
HResult View_ServiceScene::storeScene()
{
    if (!isPermitted(kPermissionEdit)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return 0;
    }
    std::int32_t index = -1;
    const SceneItemCache& sel = m_listModel.selected(&index);
    if (index < 0 || sel.state == SceneItemCache::kProtected) {
        return 0x80000000u;
    }
    // Title and comment come from the current scene and not from the selected row, which may be
    // empty; the row supplies just the number to store under.
    const QVariantMap args{{QStringLiteral("_Mode"), true},
                           {QStringLiteral("_Bank"), QVariant::fromValue(SceneItemCacheList::toBank(m_bank))},
                           {QStringLiteral("_Number"), vscText(sel.numberLabel)},
                           {QStringLiteral("_Title"), QString::fromUtf8(m_currentSceneTitle)},
                           {QStringLiteral("_Comment"), QString::fromUtf8(m_currentSceneComment)}};
    UIWidgets::IGUISystem* gui = guiSystem();
    return gui != nullptr ? gui->openView(QStringLiteral("View_KeyboardScene"), args, true) : 0x80000000u;
}

// Opens the same keyboard view as storeScene, but with _Mode false, the row's own title and
// comment, and the handle that identifies the existing scene.
HResult View_ServiceScene::editScene()
{
    if (!isPermitted(kPermissionEdit)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return 0;
    }
    const SceneItemCache& sel = selectedRow();
    if (!sel.handle.isValid() || sel.state == SceneItemCache::kProtected) {
        return 0x80000000u;
    }
    const QVariantMap args{{QStringLiteral("_Mode"), false},
                           {QStringLiteral("_Bank"), QVariant::fromValue(SceneItemCacheList::toBank(m_bank))},
                           {QStringLiteral("_Number"), vscText(sel.numberLabel)},
                           {QStringLiteral("_Title"), vscText(sel.title)},
                           {QStringLiteral("_Comment"), vscText(sel.comment)},
                           {QStringLiteral("_Handle"), QVariant::fromValue(sel.handle)}};
    UIWidgets::IGUISystem* gui = guiSystem();
    return gui != nullptr ? gui->openView(QStringLiteral("View_KeyboardScene"), args, true) : 0x80000000u;
}

// Serves both the Recall button and the panel key. The panel key does not depend on the button's
// enabled state, so permission and handle are tested here again.
HResult View_ServiceScene::recallSelectedScene()
{
    if (!isPermitted(kPermissionRecall)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return 0;
    }
    // A copy and not a reference, so the handle and label passed on keep their values even if the
    // list's rows change during the recall.
    const SceneItemCache sel = selectedRow();
    if (!sel.handle.isValid()) {
        (void)WMSG::showWarning("WMID_CANNOT_RECALL");
        return 0x80000000u;
    }
    return recallScene(m_bank, sel);
}

// Recalls at once only if the confirmation preference was read successfully and is 0. A value of
// 1, or a failed read, leads to the confirmation view instead. In that second case the returned 0
// does not mean that a scene was recalled.
HResult View_ServiceScene::recallScene(std::int32_t bank, const SceneItemCache& row)
{
    // The preference is bound at the first recall and the binding is kept for later ones.
    if (!m_recallConfirmation.isBound()) {
        (void)m_recallConfirmation.setAddress(&m_fields, 15, "ConsoleSetup", "Preference/Confirmation/Recall");
    }
    HResult read = 0;
    const HVariant ask = m_recallConfirmation.getValue(&read);
    if (!hlib_failed(read) && ask.toInt() == 0) {
        const HResult r = SceneItemCacheList::recall(bank, row.handle);
        if (hlib_failed(r)) {
            (void)WMSG::showWarning("WMID_CANNOT_RECALL");
        }
        return r;
    }
    const QVariantMap args{{QStringLiteral("_Mode"), QStringLiteral("recall")},
                           {QStringLiteral("_Bank"), QVariant::fromValue(SceneItemCacheList::toBank(bank))},
                           {QStringLiteral("_Handle"), QVariant::fromValue(row.handle)},
                           {QStringLiteral("_Number"), vscText(row.numberLabel)}};
    UIWidgets::IGUISystem* gui = guiSystem();
    if (gui != nullptr) {
        (void)gui->openView(QStringLiteral("View_ConfirmScene"), args, true);
    }
    return 0;
}

// Maps the button's tag to its command. The results can be dropped because each command shows its
// own permission warning.
void View_ServiceScene::releaseButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    switch (pButton->tag()) {
    case kTagStore:
        (void)storeScene();
        break;
    case kTagRecall:
        (void)recallSelectedScene();
        break;
    case kTagEdit:
        (void)editScene();
        break;
    default:
        break;
    }
}

// Deletes nothing itself: it hands the handle to the confirmation view with the mode "delete". The
// kStored test keeps protected scenes out.
void View_ServiceScene::menuClear()
{
    if (!isPermitted(kPermissionEdit)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return;
    }
    const SceneItemCache& sel = selectedRow();
    if (!sel.handle.isValid() || sel.state != SceneItemCache::kStored) {
        return;
    }
    const QVariantMap args{{QStringLiteral("_Mode"), QStringLiteral("delete")},
                           {QStringLiteral("_Bank"), QVariant::fromValue(SceneItemCacheList::toBank(m_bank))},
                           {QStringLiteral("_Title"), vscText(sel.title)},
                           {QStringLiteral("_Handle"), QVariant::fromValue(sel.handle)}};
    if (UIWidgets::IGUISystem* gui = guiSystem()) {
        (void)gui->openView(QStringLiteral("View_ConfirmScene"), args, true);
    }
}

// Needs no edit permission, as copying leaves the scene as it is. The menu is updated afterwards
// because Paste depends on what the copy buffer holds.
void View_ServiceScene::menuCopy()
{
    const SceneItemCache& sel = selectedRow();
    if (!sel.handle.isValid()) {
        return;
    }
    const QByteArray label = vscBytes(sel.numberLabel);
    const HResult r = ZorvanCopyBuffer::copyScene(m_bank, label.constData(), false);
    (void)WMSG::showWarning(hlib_failed(r) ? "WMID_OPERATION_FAILED" : "WMID_MENU_GENERIC_COPY");
    (void)updateMenu();
}

// canCutOrDelete includes the permission too, but testing it first gives the user a warning
// instead of a silent return.
void View_ServiceScene::menuCut()
{
    if (!isPermitted(kPermissionEdit)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return;
    }
    if (!canCutOrDelete()) {
        return;
    }
    const QByteArray label = vscBytes(selectedRow().numberLabel);
    const HResult r = ZorvanCopyBuffer::cutScene(m_bank, label.constData(), false);
    (void)WMSG::showWarning(hlib_failed(r) ? "WMID_OPERATION_FAILED" : "WMID_MENU_GENERIC_CUT");
    (void)updateMenu();
}

// Asks canPaste again at the moment of the command, since selection or buffer may differ from when
// the menu was last updated. The buttons are updated as well, because a filled row can now be
// recalled or edited.
void View_ServiceScene::menuPaste()
{
    if (!isPermitted(kPermissionEdit)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return;
    }
    if (!canPaste()) {
        return;
    }
    const QByteArray label = vscBytes(selectedRow().numberLabel);
    const HResult r = ZorvanCopyBuffer::pasteScenes(m_bank, label.constData());
    (void)WMSG::showWarning(hlib_failed(r) ? "WMID_OPERATION_FAILED" : "WMID_MENU_GENERIC_PASTE");
    (void)updateButtons();
    (void)updateMenu();
}

// Works on the row whose lock was pressed, which need not be the selected one.
void View_ServiceScene::toggledLock(UIWidgets::PAButton& /*button*/, UIWidgets::hsize32_t index)
{
    if (!isPermitted(kPermissionEdit)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return;
    }
    if (index >= m_listModel.rows.size()) {
        return;
    }
    const std::int32_t state = m_listModel.rows[index].state;
    // Without an intact scene there is nothing to protect, so these rows are left alone.
    if (state == SceneItemCache::kEmpty || state == SceneItemCache::kDamaged) {
        return;
    }
    // Passes the opposite of the present state: a stored row gives true and becomes protected, a
    // protected row gives false and is released.
    if (hlib_failed(m_listModel.setProtect(static_cast<std::int32_t>(index), state == SceneItemCache::kStored))) {
        (void)WMSG::showWarning("WMID_OPERATION_FAILED");
    }
    // Repaints after a failure too, so the cell is drawn from the state the model really holds. A
    // row without a visible cell needs no repaint.
    if (Widget_SceneListCell* cell = findVisibleCell(vscBytes(m_listModel.rows[index].numberLabel))) {
        cell->update();
    }
    (void)updateButtons();
    (void)updateMenu();
}

void View_ServiceScene::delegatePanelButtonPress(UIWidgets::HUIButtonEvent& event, bool& isConsume)
{
    // Stays false even when the recall runs, so the press is not claimed here.
    isConsume = false;
    if (event.id.controlType() == kVscPanelRecall) {
        (void)recallSelectedScene();
    }
}

}  // namespace ZORVAN
