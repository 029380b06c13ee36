// The library screen's commands on the selected row: recall, store, store
// as, edit, delete, lock, rating, copy, cut, paste, the panel key and the
// editor's drag; and which buttons and menu entries are available.
#include "View_ServiceLibrary.h"

#include "SceneItemCacheList.h"
#include "ZorvanGUISystem.h"
#include "ZorvanLibraryListFacade.h"
#include "ZorvanTable.h"

#include "TempModelData.h"
#include "ZorvanCopyBuffer.h"
#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "gui_Painting.h"
#include "gui_PanelEvents.h"
#include "mmsf_LibraryList.h"
#include "wmsg_WarningManager.h"

#include <QDir>
#include <QFileInfo>

namespace ZORVAN {

namespace {

// Function numbers for the user-level check. The first guards store, store as, edit, delete, cut,
// paste, lock and rating; the second guards recall alone. Copy asks for neither.
constexpr std::uint32_t kSlcEditItem = 2;
constexpr std::uint32_t kSlcRecallItem = 3;
// The panel control type of the library recall key.
constexpr std::uint32_t kSlcRecallKeyType = 8;
// Width the title is shortened to in the message after a direct recall; the confirmation view
// receives the whole title.
constexpr int kSlcRecallTitleWidth = 410;

// The size counts the closing NUL, so the text can be read as a C string: "CH" is passed with a
// size of 3.
HVariant slcText(const QByteArray& bytes) { return HVariant(bytes.constData(), bytes.size() + 1); }

// Titles and comments may hold no text at all; that case becomes an empty string instead of
// reaching fromUtf8.
QString slcUtf8(const HVariant& v) { return v.toString() != nullptr ? QString::fromUtf8(v.toString()) : QString(); }

void slcWarn(const char* id) { (void)WMSG::showWarning(id); }

// Puts the bank's letter into the message; whatever is not BankA is named "B".
void slcWarnBank(const char* id, std::int32_t bank)
{
    const HVariant name = slcText(bank == LibraryItemCacheList::BankA ? QByteArrayLiteral("A") : QByteArrayLiteral("B"));
    (void)WMSG::showWarningWithArg(id, &name);
}

}  // namespace

// Asks for the right on the shown bank, since it is given per bank (0 for A, 1 for B). A refusal
// is already announced to the user here, so the commands that call this simply stop without a
// message of their own.
bool View_ServiceLibrary::permitted(std::uint32_t item)
{
    ZorvanUserLevelFacade level;
    if (level.isFunctionPermitted(item, m_bank == LibraryItemCacheList::BankA ? 0u : 1u)) {
        return true;
    }
    (void)level.notifyPermissionDenied();
    return false;
}

// The silent counterpart of permitted(): updateMenu() calls it to grey entries, where a notice on
// every update would be wrong. It joins the user's right with the state of the selected row.
// menuCut() relies on it too, and so does nothing, without a message, when it fails.
bool View_ServiceLibrary::canEditSelected()
{
    ZorvanUserLevelFacade level;
    if (!level.isFunctionPermitted(kSlcEditItem, m_bank == LibraryItemCacheList::BankA ? 0u : 1u)) {
        return false;
    }
    // A row reference comes back even when nothing is selected, so its handle has to be tested
    // before the rest of the row counts.
    LibraryItemCache& row = m_list.selected(nullptr);
    return row.handle.isValid() && !row.locked && !row.damaged;
}

// ---------------------------------------------------------------------------
// Texts and filter bits

QString View_ServiceLibrary::targetChannelText() { return targetChannelTextOf(m_channel, m_linkControl); }

// Builds the text from the short channel name and a one-based number. Channels that work as two
// sides give the same text from either side, so a message does not depend on which side is
// selected.
QString View_ServiceLibrary::targetChannelTextOf(const ZorvanChInfo& channel, ZorvanMMSLinkControl& link)
{
    const QString prefix = QString::fromStdString(channel.getText(ZorvanChInfo::kStyleShortName));
    const std::int32_t index = channel.getIndex();
    switch (channel.getKind()) {
    case ZorvanChInfo::kInput:
    case ZorvanChInfo::kInput2:
    case ZorvanChInfo::kMix: {
        // The second input block counts its indexes from 0 again, so the size of the first block
        // is added. With 40 inputs in the first block, index 2 of the second reads 43.
        const std::int32_t raise =
            channel.getKind() == ZorvanChInfo::kInput2 ? ZorvanChInfo::getInputChannelCount() : 0;
        ZorvanChInfo partner;
        if (link.isPaired(channel) && !hlib_failed(link.getPartnerChannel(channel, &partner))) {
            // Taking the lower index of the two makes both partners read alike: indexes 6 and 7
            // both give "7/8". When the partner cannot be found, the code falls through to the
            // single number.
            const std::int32_t n = std::min(index, partner.getIndex()) + raise;
            return prefix + QStringLiteral("%1/%2").arg(n + 1).arg(n + 2);
        }
        return prefix + QString::number(index + raise + 1);
    }
    case ZorvanChInfo::kStIn:
    case ZorvanChInfo::kFxRtn:
        // Two indexes, left and right, share one number: 2 and 3 both give "2 L/R".
        return prefix + QStringLiteral("%1 L/R").arg(index / 2 + 1);
    case ZorvanChInfo::kGroup:
        // Groups are also counted in twos, but without a side: indexes 2 and 3 both give 2.
        return prefix + QString::number(index / 2 + 1);
    case ZorvanChInfo::kStMix: {
        // Clearing the lowest bit moves to the left side, and the numbers carry on after the
        // mixes. With 24 mixes, index 0 or 1 gives "25/26" and index 2 or 3 gives "27/28".
        const std::int32_t m = (index & ~1) + ZorvanChInfo::getMixCount() + 1;
        return prefix + QStringLiteral("%1/%2").arg(m).arg(m + 1);
    }
    case ZorvanChInfo::kMono:
        return prefix;
    case ZorvanChInfo::kStereo:
        return prefix + QStringLiteral(" L/R");
    case ZorvanChInfo::kMatrix:
        return prefix + QString::number(index + 1);
    default:
        // Kinds not named above get no text at all, not even the prefix.
        return QString();
    }
}

// Translates the ticked filter boxes into the bits of a channel recall. The same box stands for a
// different bit in different layouts, so the layout has to be looked at first.
std::uint32_t View_ServiceLibrary::channelFilterBits()
{
    std::uint32_t bits[3] = {0, 0, 0};
    switch (m_filterLayout) {
    case 0:
    case 1:
        // The bits do not follow the order of the boxes: ticking the first and third gives 2 | 1 =
        // 3, ticking all three gives 7.
        bits[0] = 2;
        bits[1] = 4;
        bits[2] = 1;
        break;
    case 2:
    case 3:
    case 4:
        // These layouts use two boxes; the third keeps bit 0, so its state adds nothing to the
        // result.
        bits[0] = 8;
        bits[1] = 1;
        break;
    case 5:
        bits[0] = 1;
        break;
    default:
        // Any other layout, such as the initial 7, has no filter boxes to read and gives no bits.
        return 0;
    }
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        // Relies on kTagFilter1 to kTagFilter3 being consecutive tags (5, 6, 7). Renumbering them
        // in the enum would read the wrong widgets.
        UIWidgets::PAButton* box = buttonByTag(kTagFilter1 + static_cast<std::uint32_t>(i));
        if (box != nullptr && box->state() == 1) {
            out |= bits[i];
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Commands

HResult View_ServiceLibrary::recall(bool moduleRecall)
{
    // A refusal returns 0 and not a failure, because permitted() has already told the user.
    if (!permitted(kSlcRecallItem)) {
        return 0;
    }
    std::int32_t position = -1;
    LibraryItemCache& row = m_list.selected(&position);
    // Covers both no selection and an item that cannot be read. The panel key gets here without
    // looking at the greyed buttons, so the test is needed besides updateButtons().
    if (!row.handle.isValid() || row.damaged) {
        slcWarn("WMID_CANNOT_RECALL");
        return 0x80000000u;
    }
    std::uint32_t number = 0;
    const std::int32_t type = libraryChannel(&number);
    // Data type 0 stands for the whole channel; a module recall uses the type and the destination
    // text of the module the screen was opened for.
    const std::int32_t dataType = moduleRecall ? m_dataType : 0;
    const std::uint32_t filterBits = moduleRecall ? 0u : channelFilterBits();
    const QString destination = moduleRecall ? m_destinationText : QStringLiteral("CH");
    const QString target = targetChannelText();
    ModelFramework::TempModelData confirmation;
    // The question is asked only if the preference can be resolved, is valid and is not zero. If
    // it cannot be read, the recall goes ahead at once.
    const bool confirm = !hlib_failed(resolveParameter(confirmation, QLatin1String(kRecallConfirmationAddress))) &&
                         confirmation.isValid() && confirmation.getValue().toInt() != 0;
    if (confirm) {
        // Nothing is recalled on this path. The view gets copies of all it needs, so it does not
        // depend on the row staying selected or in place while it is open.
        const QVariantMap args{
            {QStringLiteral("_Mode"), QStringLiteral("recall")},
            {QStringLiteral("_Bank"), QVariant::fromValue(static_cast<LibraryItemCacheList::Bank>(m_bank))},
            {QStringLiteral("_Handle"), QVariant::fromValue(row.handle)},
            {QStringLiteral("_Title"), slcUtf8(row.title)},
            {QStringLiteral("_ChType"), QVariant::fromValue(static_cast<LibraryItemCache::ChTypeEnum>(type))},
            {QStringLiteral("_Channel"), number},
            {QStringLiteral("_LibType"), QVariant::fromValue(static_cast<LibraryItemCache::LibTypeEnum>(dataType))},
            {QStringLiteral("_ChFilter"), filterBits},
            {QStringLiteral("_Destination"), destination},
            {QStringLiteral("_TargetSelCh"), target},
        };
        (void)guiSystem()->openView(QStringLiteral("View_ConfirmLibrary"), args, true);
        return 0;
    }
    const HResult r = m_list.recallAt(position, type, number, dataType);
    if (hlib_failed(r)) {
        slcWarn("WMID_CANNOT_RECALL");
        return r;
    }
    const HVariant what = slcText(destination.toUtf8());
    const HVariant from =
        slcText(UIWidgets::elideText(slcUtf8(row.title), 12, kSlcRecallTitleWidth, QStringLiteral("..")).toUtf8());
    const HVariant into = slcText(target.toUtf8());
    (void)WMSG::showWarningWithArgs("WMID_RECALLED_LIBRARY", &what, &from, &into);
    return 0;
}

// Has three ways on: a damaged row goes to the keyboard, a readable one is either stored over
// directly or handed to the confirmation view, as the store preference says. In each case the
// source is the screen's channel and the target is the selected row's handle.
HResult View_ServiceLibrary::store()
{
    if (!permitted(kSlcEditItem)) {
        return 0;
    }
    std::int32_t position = -1;
    LibraryItemCache& row = m_list.selected(&position);
    // Nothing selected, or a locked item: fails without a message, as the Store button is greyed
    // for both.
    if (position < 0 || row.locked) {
        return 0x80000000u;
    }
    std::uint32_t number = 0;
    const std::int32_t type = libraryChannel(&number);
    // The category comes from the channel being stored and not from the row, so storing over an
    // item can move it to another category.
    const std::int32_t category = channelCategory();
    if (row.damaged) {
        // The place of an item that cannot be read is taken back as a new
        // item is stored: the keyboard asks for its title and comment, from
        // nothing as for Store As, and its OK replaces the damaged item
        // (whose file the list sets aside, never deletes). What the row
        // shows instead of a title is no title of the user's.
        const QVariantMap args{
            {QStringLiteral("_Mode"), QStringLiteral("store")},
            {QStringLiteral("_Bank"), QVariant::fromValue(static_cast<LibraryItemCacheList::Bank>(m_bank))},
            {QStringLiteral("_ChType"), QVariant::fromValue(static_cast<LibraryItemCache::ChTypeEnum>(type))},
            {QStringLiteral("_Channel"), number},
            {QStringLiteral("_Category"),
             QVariant::fromValue(static_cast<LibraryItemCache::CategoryEnum>(category))},
            {QStringLiteral("_Rating"), QVariant::fromValue(LibraryItemCache::kRating0)},
            {QStringLiteral("_Handle"), QVariant::fromValue(row.handle)},
            {QStringLiteral("_Title"), QString()},
            {QStringLiteral("_Comment"), QString()},
        };
        (void)guiSystem()->openView(QStringLiteral("View_KeyboardLibrary"), args, true);
        return 0;
    }
    ModelFramework::TempModelData confirmation;
    const bool confirm = !hlib_failed(resolveParameter(confirmation, QLatin1String(kStoreConfirmationAddress))) &&
                         confirmation.isValid() && confirmation.getValue().toInt() != 0;
    if (!confirm) {
        // The title and comment are kept from the old item, with missing text stored as empty.
        // Holding copies keeps the pointers valid throughout the call, even if the row's own text
        // changes meanwhile.
        const QByteArray title(row.title.toString() != nullptr ? row.title.toString() : "");
        const QByteArray comment(row.comment.toString() != nullptr ? row.comment.toString() : "");
        const HResult r = LibraryItemCacheList::storeItem(m_bank, row.handle, type, number, title.constData(),
                                                          comment.constData(),
                                                          LibraryItemCacheList::libraryCategoryCompactName(category),
                                                          row.rating);
        // Success and failure are both reported through here, which is why the command itself
        // returns 0 either way.
        LibraryItemCacheList::tellStoreResult(r);
        return 0;
    }
    // Carries the row's own title, comment and rating, so that a confirmed store keeps them as the
    // direct store above does.
    const QVariantMap args{
        {QStringLiteral("_Mode"), QStringLiteral("store")},
        {QStringLiteral("_Bank"), QVariant::fromValue(static_cast<LibraryItemCacheList::Bank>(m_bank))},
        {QStringLiteral("_ChType"), QVariant::fromValue(static_cast<LibraryItemCache::ChTypeEnum>(type))},
        {QStringLiteral("_Channel"), number},
        {QStringLiteral("_Category"), QVariant::fromValue(static_cast<LibraryItemCache::CategoryEnum>(category))},
        {QStringLiteral("_Rating"), QVariant::fromValue(static_cast<LibraryItemCache::RatingEnum>(row.rating))},
        {QStringLiteral("_Handle"), QVariant::fromValue(row.handle)},
        {QStringLiteral("_Title"), slcUtf8(row.title)},
        {QStringLiteral("_Comment"), slcUtf8(row.comment)},
    };
    (void)guiSystem()->openView(QStringLiteral("View_ConfirmLibrary"), args, true);
    return 0;
}

// Needs no selected row, as it adds an item instead of replacing one; updateButtons() therefore
// leaves its button enabled at all times.
HResult View_ServiceLibrary::storeAs()
{
    if (!permitted(kSlcEditItem)) {
        return 0;
    }
    // Checked before the keyboard opens, so the user does not type a title for an item the bank
    // has no room for.
    if (m_list.itemCount >= LibraryItemCacheList::kMaxItems) {
        slcWarnBank("WMID_OVERED_MAX", m_bank);
        return 0;
    }
    std::uint32_t number = 0;
    const std::int32_t type = libraryChannel(&number);
    const std::int32_t category = channelCategory();
    // No handle is passed, since there is no item to replace, and the rating starts at kRating0.
    const QVariantMap args{
        {QStringLiteral("_Mode"), QStringLiteral("storeAs")},
        {QStringLiteral("_Bank"), QVariant::fromValue(static_cast<LibraryItemCacheList::Bank>(m_bank))},
        {QStringLiteral("_ChType"), QVariant::fromValue(static_cast<LibraryItemCache::ChTypeEnum>(type))},
        {QStringLiteral("_Channel"), number},
        {QStringLiteral("_Category"), QVariant::fromValue(static_cast<LibraryItemCache::CategoryEnum>(category))},
        {QStringLiteral("_Rating"), QVariant::fromValue(LibraryItemCache::kRating0)},
    };
    (void)guiSystem()->openView(QStringLiteral("View_KeyboardLibrary"), args, true);
    return 0;
}

// Opens the keyboard on the selected item's words; nothing is written here.
HResult View_ServiceLibrary::edit()
{
    if (!permitted(kSlcEditItem)) {
        return 0;
    }
    std::int32_t position = -1;
    LibraryItemCache& row = m_list.selected(&position);
    // (a damaged item has no words to edit: its button is greyed)
    if (position < 0 || row.locked || row.damaged) {
        return 0x80000000u;
    }
    // Channel type, channel and category are the item's own, unlike in store(), where they come
    // from the channel on the screen. Editing the words must not tie the item to another channel.
    const QVariantMap args{
        {QStringLiteral("_Bank"), QVariant::fromValue(static_cast<LibraryItemCacheList::Bank>(m_bank))},
        {QStringLiteral("_Mode"), QStringLiteral("edit")},
        {QStringLiteral("_Title"), slcUtf8(row.title)},
        {QStringLiteral("_Comment"), slcUtf8(row.comment)},
        {QStringLiteral("_ChType"), QVariant::fromValue(static_cast<LibraryItemCache::ChTypeEnum>(row.channelType))},
        {QStringLiteral("_Channel"), row.channel},
        {QStringLiteral("_Category"), QVariant::fromValue(static_cast<LibraryItemCache::CategoryEnum>(row.category))},
        {QStringLiteral("_Rating"), QVariant::fromValue(static_cast<LibraryItemCache::RatingEnum>(row.rating))},
        {QStringLiteral("_Handle"), QVariant::fromValue(row.handle)},
    };
    (void)guiSystem()->openView(QStringLiteral("View_KeyboardLibrary"), args, true);
    return 0;
}

// Shared by the command buttons and told apart by tag; other tags are ignored. The results are
// dropped because messages to the user are shown further down.
void View_ServiceLibrary::releaseButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    switch (pButton->tag()) {
    case kTagRecallModule:
        (void)recall(true);
        break;
    case kTagRecallCH:
        (void)recall(false);
        break;
    case kTagStoreAs:
        (void)storeAs();
        break;
    case kTagStore:
        (void)store();
        break;
    case kTagEdit:
        (void)edit();
        break;
    default:
        break;
    }
}

// Always goes through the confirmation view, whatever the store and recall preferences say. The
// row is tested before the right, so a row that cannot be deleted brings no permission notice.
void View_ServiceLibrary::menuDelete()
{
    std::int32_t position = -1;
    LibraryItemCache& row = m_list.selected(&position);
    // (a damaged item's file is never deleted: a store over it sets it
    // aside)
    if (position < 0 || row.locked || row.damaged) {
        return;
    }
    // The menu entry is disabled without the right, but the command is
    // reached by other roads too: it asks like every other edit.
    if (!permitted(kSlcEditItem)) {
        return;
    }
    const QVariantMap args{
        {QStringLiteral("_Bank"), QVariant::fromValue(static_cast<LibraryItemCacheList::Bank>(m_bank))},
        {QStringLiteral("_Mode"), QStringLiteral("delete")},
        {QStringLiteral("_Title"), slcUtf8(row.title)},
        {QStringLiteral("_Handle"), QVariant::fromValue(row.handle)},
    };
    (void)guiSystem()->openView(QStringLiteral("View_ConfirmLibrary"), args, true);
}

// Leaves the item as it is, so neither the edit right nor an open lock is needed. A copy changes
// what can be pasted, hence the menu update at the end.
void View_ServiceLibrary::menuCopy()
{
    LibraryItemCache& row = m_list.selected(nullptr);
    if (!row.handle.isValid() || row.damaged) {
        return;
    }
    const HResult r = ZorvanCopyBuffer::copyItemFromLibrary(m_bank, row.handle, false);
    slcWarn(hlib_failed(r) ? "WMID_OPERATION_FAILED" : "WMID_MENU_GENERIC_COPY");
    (void)updateMenu();
}

// Unlike copy, this needs the edit right and an unlocked row. All conditions are tested again
// here, because the state may differ from when the menu was last updated.
void View_ServiceLibrary::menuCut()
{
    if (!canEditSelected()) {
        return;
    }
    LibraryItemCache& row = m_list.selected(nullptr);
    const HResult r = ZorvanCopyBuffer::cutItemFromLibrary(m_bank, row.handle, false);
    slcWarn(hlib_failed(r) ? "WMID_OPERATION_FAILED" : "WMID_MENU_GENERIC_CUT");
    (void)updateMenu();
}

// Does not depend on the selected row: what counts is the right, something in the buffer that fits
// this bank, and room in the bank, in that order. An empty buffer ends it silently, a full bank
// with a message.
void View_ServiceLibrary::menuPaste()
{
    if (!permitted(kSlcEditItem)) {
        return;
    }
    if (!ZorvanCopyBuffer::canPasteLibraryItems(m_bank, nullptr)) {
        return;
    }
    if (m_list.itemCount >= LibraryItemCacheList::kMaxItems) {
        slcWarnBank("WMID_OVERED_MAX", m_bank);
        return;
    }
    const HResult r = ZorvanCopyBuffer::pasteLibraryItems(m_bank);
    slcWarn(hlib_failed(r) ? "WMID_OPERATION_FAILED" : "WMID_MENU_GENERIC_PASTE");
    (void)updateButtons();
    (void)updateMenu();
}

// Acts on the row whose lock was pressed, which need not be the selected one. Buttons and menu are
// still updated, since it may be.
void View_ServiceLibrary::toggledLock(UIWidgets::PAButton&, UIWidgets::hsize32_t index)
{
    if (!permitted(kSlcEditItem)) {
        return;
    }
    // (a damaged item cannot be written: its lock stays off)
    if (static_cast<std::size_t>(index) >= m_list.rows.size() ||
        m_list.rows[static_cast<std::size_t>(index)].damaged) {
        return;
    }
    const bool locked = m_list.rows[static_cast<std::size_t>(index)].locked;
    if (hlib_failed(m_list.setProtect(static_cast<std::int32_t>(index), !locked))) {
        slcWarn("WMID_OPERATION_FAILED");
    }
    (void)updateButtons();
    (void)updateMenu();
    // The cells are drawn again after a failure too, so that the lock shows the row's real state
    // and not the one just pressed.
    if (m_table != nullptr) {
        (void)m_table->updateVisibleCells();
    }
}

// Works on the pressed row by index, as the lock does. A locked item keeps its rating.
void View_ServiceLibrary::toggledRating(UIWidgets::PAButton&, UIWidgets::hsize32_t index)
{
    if (!permitted(kSlcEditItem)) {
        return;
    }
    if (static_cast<std::size_t>(index) >= m_list.rows.size()) {
        return;
    }
    const LibraryItemCache& row = m_list.rows[static_cast<std::size_t>(index)];
    if (row.locked || row.damaged) {
        return;
    }
    // Each press goes one step up and wraps round: 0, 1, 2, 3, then 0 again. A stored value
    // outside 0 to 3, such as -1 or 7, also restarts at 0.
    const std::int32_t next = row.rating >= 0 && row.rating < 3 ? row.rating + 1 : 0;
    // The row takes the new rating only once the item was written.
    if (hlib_failed(m_list.setRatingAt(static_cast<std::int32_t>(index), next))) {
        slcWarn("WMID_OPERATION_FAILED");
    }
    if (m_table != nullptr) {
        (void)m_table->updateVisibleCells();
    }
}

// The recall key follows the screen: with a module chosen it does what the module button does,
// with module 0 it recalls the whole channel. The event is reported as not consumed in either
// case.
void View_ServiceLibrary::delegatePanelButtonPress(UIWidgets::HUIButtonEvent& event, bool& isConsume)
{
    isConsume = false;
    if (event.id.controlType() == kSlcRecallKeyType) {
        (void)recall(m_module != 0);
    }
}

// Finds the file behind the pressed row and hands its path and title to the GUI system, which runs
// the drag. Each failed test ends it silently.
void View_ServiceLibrary::startDragEvent(UIWidgets::PAWidget*, UIWidgets::hsize32_t index)
{
    // Done before the tests, so the list stops scrolling even if the drag is then refused.
    if (m_table != nullptr) {
        (void)m_table->endScroll();
    }
    if (static_cast<std::size_t>(index) >= m_list.rows.size()) {
        return;
    }
    const LibraryItemCache& row = m_list.rows[static_cast<std::size_t>(index)];
    ZorvanLibraryListFacade facade;
    MMSFUNC::ILibraryList* list = facade.getLibraryList(m_bank == LibraryItemCacheList::BankA ? 0u : 1u);
    if (list == nullptr || !row.handle.isValid() || row.damaged) {
        return;
    }
    // The name comes from the bank folder's mirror, which holds plain names
    // only; a name that is not one is refused here all the same.
    const QString name = QString::fromStdString(row.handle.getName());
    // The name is joined to the bank folder below. With "..", or a separator in it, the path could
    // point outside that folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        return;
    }
    const QString path = QDir(QString::fromStdString(list->getFolder())).filePath(name);
    // A GUI system of another type has no library drag, and the request is left out.
    auto* gui = dynamic_cast<ZorvanGUISystem*>(guiSystem());
    if (gui != nullptr) {
        // Titles are UTF-8 everywhere.
        (void)gui->requestLibraryDrag(QFileInfo(path).absoluteFilePath(), slcUtf8(row.title));
    }
}

// ---------------------------------------------------------------------------
// Availability

bool View_ServiceLibrary::rowMatchesChannel(const LibraryItemCache& row) const
{
    // Compares the item's channel type with that of the screen's channel. Plain input channels
    // must also lie in the same input block.
    std::uint32_t number = 0;
    const std::int32_t type = libraryChannel(&number);
    if (row.channelType != type) {
        return false;
    }
    if (type == LibraryItemCache::kChTypeCH) {
        // With 40 inputs in the first block, an item from channel 3 fits channel 39 but not
        // channel 41. The 64-bit type lets the unsigned channel number be compared with the signed
        // count without a wrap.
        const std::int64_t first = ZorvanChInfo::getInputChannelCount();
        return (row.channel < first) == (static_cast<std::int64_t>(number) < first);
    }
    return true;
}

// Sets the buttons from the selected row alone; the user's rights are not looked at, as the
// commands ask for them when pressed. It has to run again whenever the selection, the lock or the
// list changes.
HResult View_ServiceLibrary::updateButtons()
{
    std::int32_t position = -1;
    LibraryItemCache& row = m_list.selected(&position);
    // What needs the item's contents (recall, edit) waits for an item that
    // reads; Store takes a damaged item's place back.
    const bool valid = row.handle.isValid();
    const bool readable = valid && !row.damaged;
    // With module 0 there is no module to recall, and the button is left untouched.
    if (m_module != 0) {
        if (UIWidgets::PAButton* b = buttonByTag(kTagRecallModule)) {
            b->setEnabled(readable);
        }
    }
    // A whole-channel recall needs an item of a fitting channel type, which is why the filters and
    // their labels follow this test. The module button does not depend on it.
    const bool matches = position >= 0 && rowMatchesChannel(row);
    for (std::uint32_t tag : {kTagRecallBase, kTagFilter1, kTagFilter2, kTagFilter3, kTagFilterLabel1,
                              kTagFilterLabel2, kTagFilterLabel3}) {
        if (UIWidgets::PAWidget* w = widgetByTag(tag)) {
            w->setEnabled(matches);
        }
    }
    if (UIWidgets::PAButton* b = buttonByTag(kTagRecallCH)) {
        b->setEnabled(matches && readable);
    }
    if (UIWidgets::PAButton* b = buttonByTag(kTagEdit)) {
        b->setEnabled(readable && !row.locked);
    }
    if (UIWidgets::PAButton* b = buttonByTag(kTagStore)) {
        // Tests valid and not readable, so that a damaged row can still be stored over.
        b->setEnabled(valid && !row.locked);
    }
    if (UIWidgets::PAButton* b = buttonByTag(kTagStoreAs)) {
        b->setEnabled(true);
    }
    return 0;
}

// The entries are found by number: 0 copy, 1 cut, 2 paste, 4 delete. Changing their order in the
// menu would enable the wrong ones.
HResult View_ServiceLibrary::updateMenu()
{
    ZorvanContextMenu* menu = contextMenu();
    const bool canEdit = canEditSelected();
    if (ZorvanContextMenuItem* cut = menu->item(1)) {
        cut->enabled = canEdit;
    }
    if (ZorvanContextMenuItem* del = menu->item(4)) {
        del->enabled = canEdit;
    }
    // Follows the copy buffer and the bank, not the row. The edit right is left to menuPaste(),
    // which tells the user of a refusal.
    if (ZorvanContextMenuItem* paste = menu->item(2)) {
        paste->enabled = ZorvanCopyBuffer::canPasteLibraryItems(m_bank, nullptr);
    }
    if (ZorvanContextMenuItem* copy = menu->item(0)) {
        const LibraryItemCache& row = m_list.selected(nullptr);
        // A locked item can still be copied, so the lock is not tested here as it is for cut and
        // delete.
        copy->enabled = row.handle.isValid() && !row.damaged;
    }
    (void)refreshMenu();
    return 0;
}

}  // namespace ZORVAN
