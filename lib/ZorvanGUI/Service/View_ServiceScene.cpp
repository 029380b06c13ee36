/*
 * Shows the scenes of two banks as a sortable list with a comment pane and command buttons. The
 * constructor builds the widgets from a static table, finds them again by tag and answers the list
 * table's questions from m_listModel. The selected scene lives in a bound parameter: a pressed
 * cell selects its row, changeSeleted() writes the row's label, and modelValueChangedEvent()
 * brings list and comment in line. Scenes are looked up by label because row numbers shift with
 * bank and sort order. m_listModel.bank has to be set before rebuildRows(), and m_bankStates keeps
 * each bank's selection and scroll position.
 */
#include "View_ServiceScene.h"

#include "Service/ServiceListCellDrawing.h"
#include "Service/Widget_SceneListCell.h"
#include "Widget_ScrollBar.h"
#include "ZorvanImageWidget.h"
#include "ZorvanTable.h"
#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QEvent>
#include <QPainter>
#include <QVariant>

#include <algorithm>
#include <cstring>

namespace ZORVAN {

namespace {

// These values key the faces in the button tables below. updateBankButtons() passes the same 0 and
// 1 to setState(), so the first face is the unlit one and the second the lit one.
#define VSS_V0 HVariant(std::int32_t(0))
#define VSS_V1 HVariant(std::int32_t(1))

// The bank pictures carry no words of their own: the buttons name their
// bank.
const UIWidgets::ButtonStateProperty kVssBankA = {
    2,
    false,
    "BANK A",
    132,
    2,
    {{VSS_V0, 13, "#dadada", nullptr, nullptr, 2, ":/Service/Scene/scn_bt_bankA_off",
      ":/Service/Scene/scn_bt_bankA_off_handled"},
     {VSS_V1, 13, "#181818", nullptr, nullptr, 2, ":/Service/Scene/scn_bt_bankA_on",
      ":/Service/Scene/scn_bt_bankA_on_handled"}},
    0};
const UIWidgets::ButtonStateProperty kVssBankB = {
    2,
    false,
    "BANK B",
    132,
    2,
    {{VSS_V0, 13, "#dadada", nullptr, nullptr, 2, ":/Service/Scene/scn_bt_bankB_off",
      ":/Service/Scene/scn_bt_bankB_off_handled"},
     {VSS_V1, 13, "#181818", nullptr, nullptr, 2, ":/Service/Scene/scn_bt_bankB_on",
      ":/Service/Scene/scn_bt_bankB_on_handled"}},
    0};

// The sort headers are painted by the screen; their faces never show.
#define VSS_HEADER(text)                                                                                         \
    {                                                                                                            \
        2, false, text, 129, 1, {{VSS_V0, 12, "#9CA815", nullptr, nullptr, 0, nullptr, nullptr}, {}}, 0 \
    }
const UIWidgets::ButtonStateProperty kVssHeaderNo = VSS_HEADER("No.   ");
const UIWidgets::ButtonStateProperty kVssHeaderTitle = VSS_HEADER("  Title");
const UIWidgets::ButtonStateProperty kVssHeaderEmpty = VSS_HEADER(nullptr);
const UIWidgets::ButtonStateProperty kVssHeaderDate = VSS_HEADER("  Date");
#undef VSS_HEADER

const UIWidgets::ButtonStateProperty kVssHeaderInformation = {
    2, false, "Information", 129, 1, {{VSS_V0, 12, "#BEBEBE", nullptr, nullptr, 1, "#242424", "#141414"}, {}}, 0};

const UIWidgets::FaceProperty kVssListBase = {VSS_V0, 1, "#797979"};

const ScrollBarProperty kVssScrollBar = {
    nullptr, 2, {VSS_V0, 1, "transparent"}, {VSS_V0, 1, "#242424"},
    -1, 0, true, 1.0f,
    {VSS_V0, 0, "white", nullptr, nullptr, 1, "lightgray", "lightgray"}, 0};

const UIWidgets::LabelProperty kVssCommentCaption = {false, 10, "#B4B4B4", 0x2001, "Comment", VSS_V0, 1, "#242424"};
const UIWidgets::LabelProperty kVssComment = {false, 12, "white", 0x2001, "", VSS_V0, 0, nullptr};

// Words only: the command icons are as wide as the buttons and would leave
// the words no room.
#define VSS_COMMAND(text)                                                                                            \
    {                                                                                                                \
        2, false, text, 132, 2,                                                                                      \
            {{VSS_V0, 13, "#dadada", nullptr, nullptr, 3, ":/Common/Button/bt_off", ":/Common/Button/bt_off_handled"}, \
             {VSS_V1, 13, "#181818", nullptr, nullptr, 3, ":/Common/Button/bt_on", ":/Common/Button/bt_on_handled"}},  \
            0                                                                                                        \
    }
const UIWidgets::ButtonStateProperty kVssStore = VSS_COMMAND("Store");
const UIWidgets::ButtonStateProperty kVssRecall = VSS_COMMAND("Recall");
const UIWidgets::ButtonStateProperty kVssEdit = VSS_COMMAND("Edit");
#undef VSS_COMMAND

#undef VSS_V0
#undef VSS_V1

// Fills the descriptor fields that are the same for all widgets of this screen, so a row states
// just type, name, tag, rectangle, clickability and face.
#define VSS_ROW(type, name, tag, x, y, w, h, clickable, props)                                                    \
    {                                                                                                             \
        type, name, tag, x, y, w, h, nullptr, nullptr, nullptr, clickable, false, false, nullptr, nullptr, props, \
            nullptr                                                                                               \
    }
// The tag is what ties a row to its behaviour: the constructor's switch wires widgets by it, and
// the sort headers get their column from it. The rectangles fit together by hand. The headers end
// at y 89 + 38 = 127 and the list starts at 128; the No. header ends at x 41 + 82 = 123 and the
// Title header starts at 124. Moving one widget therefore means moving its neighbours and the
// overlays too. The kZwEnd row closes the table.
const ZorvanWidgetDescriptor kVssTable[] = {
    VSS_ROW(kZwButton, "BankA", View_ServiceScene::kTagBankA, 278, 11, 122, 45, true, &kVssBankA),
    VSS_ROW(kZwButton, "BankB", View_ServiceScene::kTagBankB, 400, 11, 122, 45, true, &kVssBankB),
    VSS_ROW(kZwButton, "ButtonListHeaderNo", View_ServiceScene::kTagHeaderNo, 41, 89, 82, 38, true, &kVssHeaderNo),
    VSS_ROW(kZwButton, "ButtonListHeaderTitle", View_ServiceScene::kTagHeaderTitle, 124, 89, 272, 38, true,
            &kVssHeaderTitle),
    VSS_ROW(kZwButton, "ButtonListHeaderFadeTime", View_ServiceScene::kTagHeaderFade, 397, 89, 59, 38, true,
            &kVssHeaderEmpty),
    VSS_ROW(kZwButton, "ButtonListHeaderLock", View_ServiceScene::kTagHeaderLock, 457, 89, 54, 38, true,
            &kVssHeaderEmpty),
    VSS_ROW(kZwButton, "ButtonListHeaderTimeStamp", View_ServiceScene::kTagHeaderDate, 512, 89, 124, 38, true,
            &kVssHeaderDate),
    VSS_ROW(kZwButton, "ButtonListHeaderInformation", 14, 646, 89, 130, 38, false, &kVssHeaderInformation),
    VSS_ROW(kZwBase, "BaseSceneList", View_ServiceScene::kTagList, 41, 128, 576, 230, true, &kVssListBase),
    VSS_ROW(kZwScrollBar, "ScrollBarVertical", 2, 620, 128, 23, 230, true, &kVssScrollBar),
    VSS_ROW(kZwLabel, "", 0, 646, 128, 130, 230, false, &kVssCommentCaption),
    VSS_ROW(kZwLabel, "Infomation", View_ServiceScene::kTagComment, 646, 157, 130, 201, false, &kVssComment),
    VSS_ROW(kZwButton, "BaseButtonStore", View_ServiceScene::kTagStore, 31, 371, 142, 42, true, &kVssStore),
    VSS_ROW(kZwButton, "BaseButtonRecall", View_ServiceScene::kTagRecall, 329, 371, 142, 42, true, &kVssRecall),
    VSS_ROW(kZwButton, "BaseButtonEdit", View_ServiceScene::kTagEdit, 659, 371, 120, 42, true, &kVssEdit),
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr, nullptr},
};
#undef VSS_ROW

// The picture overlays above the widgets, in this order.
const struct {
    const char* image;
    int x, y, w, h;
} kVssOverlays[] = {
    {":/Service/Scene/scn_list_shade_top", 41, 126, 575, 10},
    {":/Service/Scene/scn_title_bg", 0, 87, 800, 41},
    {":/Service/Scene/scn_title_shade_top", 0, 87, 800, 9},
    {":/Service/Scene/scn_title_shade_btm", 0, 337, 800, 23},
};

// The sort column of a header tag; -1 for other tags.
std::int32_t vssColumnOfTag(std::int32_t tag)
{
    // The results are the column numbers the list model sorts by, not positions on the screen: the
    // lock header is the fourth from the left but yields 4, because no header here stands for 3.
    switch (tag) {
    case View_ServiceScene::kTagHeaderNo:
        return 0;
    case View_ServiceScene::kTagHeaderTitle:
        return 1;
    case View_ServiceScene::kTagHeaderFade:
        return 2;
    case View_ServiceScene::kTagHeaderLock:
        return 4;
    case View_ServiceScene::kTagHeaderDate:
        return 5;
    default:
        return -1;
    }
}

// Copies the text into a byte array of its own, so the result stays valid after the variant is
// gone. A null text becomes an empty array, which callers test with isEmpty().
QByteArray vssText(const HVariant& v)
{
    const char* text = v.toString();
    return text != nullptr ? QByteArray(text) : QByteArray();
}

}  // namespace

// The order of the steps matters. The widgets must exist before they are looked up by tag, the
// table before the scroll bar is tied to it, and the parameters must be bound before
// loadInitialState() reads them. The bank listener is registered last, when the list is complete.
View_ServiceScene::View_ServiceScene(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractService(info, parent)
{
    registerSceneMetaTypes();
    installEventFilter(this);
    setObjectName(QStringLiteral("View_ServiceScene"));
    (void)m_recallConfirmation.setAddress(&m_fields, 15, "ConsoleSetup", "Preference/Confirmation/Recall");

    ZorvanWidgetFactory factory;
    (void)factory.create(this, kVssTable);

    // The first sort key is column 0 in ascending order, so the list starts sorted by the No.
    // column.
    m_listModel.bank = m_bank;
    (void)m_listModel.pushSortKey(0, false);

    // findChildren() searches the whole tree below the screen, so it also meets widgets nested
    // inside those of the table. That is why the cases check the widget's class, and the list its
    // name as well, before using a tag match.
    for (UIWidgets::PAWidget* w : findChildren<UIWidgets::PAWidget*>()) {
        auto* button = qobject_cast<UIWidgets::PAButton*>(w);
        switch (w->tag()) {
        case kTagList:
            if (m_table == nullptr && qobject_cast<UIWidgets::PAButton*>(w) == nullptr &&
                w->objectName() == QLatin1String("BaseSceneList")) {
                // The screen passes itself as the last argument and answers the table's calls,
                // from createCell() to isRowSelected(), further below. The table fills the base
                // widget and scrolls in steps of one row.
                m_table = new ZorvanTable(w, 2, static_cast<int>(m_listModel.rows.size()), this);
                m_table->setObjectName(QStringLiteral("SceneListTable"));
                m_table->setGeometry(w->rect());
                (void)m_table->setStepSize(kRowPitch);
                (void)connect(m_table, &UIWidgets::PATable::changeSelected, this, &View_ServiceScene::changeSeleted);
                (void)connect(m_table, &ZorvanTable::delegatePanelButtonPress, this,
                              &View_ServiceScene::delegatePanelButtonPress);
                m_table->installEventFilter(this);
            }
            break;
        // The three command buttons share one slot, releaseButton(), which receives the button
        // that was released.
        case kTagStore:
        case kTagRecall:
        case kTagEdit:
            if (button != nullptr) {
                (w->tag() == kTagStore ? m_storeButton : (w->tag() == kTagRecall ? m_recallButton : m_editButton)) =
                    button;
                (void)connect(button, &UIWidgets::PAButton::released, this, &View_ServiceScene::releaseButton);
            }
            break;
        case kTagBankA:
        case kTagBankB:
            if (button != nullptr) {
                // The queued connection lets the button finish its own release handling first; the
                // bank change with its rebuild of all rows then runs from the event loop. The sort
                // headers are connected in the same way for the same reason.
                const bool a = w->tag() == kTagBankA;
                (a ? m_bankAButton : m_bankBButton) = button;
                (void)connect(button, &UIWidgets::PAButton::released, this,
                              a ? &View_ServiceScene::releaseButtonBankA : &View_ServiceScene::releaseButtonBankB,
                              Qt::QueuedConnection);
            }
            break;
        case kTagComment:
            m_commentLabel = qobject_cast<UIWidgets::PALabel*>(w);
            break;
        case kTagHeaderNo:
        case kTagHeaderTitle:
        case kTagHeaderFade:
        case kTagHeaderLock:
        case kTagHeaderDate:
            if (button != nullptr) {
                (void)connect(button, &UIWidgets::PAWidget::delegatePaintEvent, this,
                              &View_ServiceScene::paintListHeaderButton);
                (void)connect(button, &UIWidgets::PAButton::released, this,
                              &View_ServiceScene::releaseListHeaderButton, Qt::QueuedConnection);
                m_headerButtons.append(button);
                button->installEventFilter(this);
            }
            break;
        default:
            break;
        }
    }
    std::sort(m_headerButtons.begin(), m_headerButtons.end(),
              [](const UIWidgets::PAButton* a, const UIWidgets::PAButton* b) { return a->tag() < b->tag(); });

    // Each overlay is created after the factory's widgets and therefore stacks above them, later
    // entries over earlier ones.
    for (const auto& o : kVssOverlays) {
        UIWidgets::PABase* overlay = nullptr;
        (void)createImageWidget(this, QRect(o.x, o.y, o.w, o.h), QLatin1String(o.image), &overlay);
        // The header band is opaque: it lies under the sort headers it
        // frames, the shades over them.
        if (overlay != nullptr && std::strcmp(o.image, ":/Service/Scene/scn_title_bg") == 0) {
            overlay->lower();
        }
    }

    // The scroll bar is fetched by its object name, so the name in kVssTable and this string have
    // to agree. The filter lets a press on the bar give the list the keyboard focus.
    m_scrollBar = findChild<Widget_ScrollBar*>(QStringLiteral("ScrollBarVertical"));
    if (m_scrollBar != nullptr) {
        (void)m_scrollBar->setBuddy(m_table);
        m_scrollBar->installEventFilter(this);
    }

    (void)setParameterName(QLatin1String(kSelectedSceneAddress), kSlotSelected, true);
    (void)setParameterName(QLatin1String(kLastSceneAddress), kSlotLast, true);
    (void)setParameterName(QLatin1String(kDateFormatAddress), kSlotDateFormat, true);
    (void)setParameterName(QLatin1String(kTimeFormatAddress), kSlotTimeFormat, true);
    (void)setParameterName(QLatin1String(kCurrentUserAddress), kSlotUser, true);

    (void)loadInitialState();

    // SLOT() turns the handler names into strings that Qt matches at run time. If a menu slot is
    // renamed without its entry here, the code still compiles but the entry no longer reaches it.
    static const ZorvanContextMenuEntry kMenu[] = {
        {1, "Copy", 1, 1, ":/Common/ContextMenu/icon_copy", SLOT(menuCopy())},
        {1, "Cut", 0, 1, ":/Common/ContextMenu/icon_cut", SLOT(menuCut())},
        {1, "Paste", 0, 1, ":/Common/ContextMenu/icon_paste", SLOT(menuPaste())},
        {0, nullptr, 0, 0, nullptr, nullptr},
        {1, "Delete", 0, 1, ":/Common/ContextMenu/icon_clear", SLOT(menuClear())},
        {3, nullptr, 0, 0, nullptr, nullptr},
    };
    (void)contextMenu()->setItems(this, kMenu);

    setServiceNumber(kServiceScene);
    addServiceBankListener(this);
}

// Undoes the constructor's registrations. The bank listener goes first, so that no bank change
// reaches a screen whose table is already being taken down.
View_ServiceScene::~View_ServiceScene()
{
    removeServiceBankListener(this);
    for (UIWidgets::PAButton* b : m_headerButtons) {
        b->removeEventFilter(this);
    }
    if (m_scrollBar != nullptr) {
        m_scrollBar->removeEventFilter(this);
    }
    // The table is deleted by hand instead of being left to Qt's parent and child clean-up.
    // Members such as m_listModel are destroyed after this body but before the QWidget base
    // deletes its children, so the cells would otherwise outlive the rows they point to.
    if (m_table != nullptr) {
        m_table->removeEventFilter(this);
        // The cells point into the model's rows: they go first.
        delete m_table;
        m_table = nullptr;
    }
    removeEventFilter(this);
}

// ---- parameters -----------------------------------------------------------

bool View_ServiceScene::isSlotBound(std::uint32_t slot) const
{
    return modelData(slot) != nullptr;
}

// An unbound slot and a bound one with an empty text give the same empty result. Callers that must
// tell them apart ask isSlotBound() first.
QByteArray View_ServiceScene::slotText(std::uint32_t slot) const
{
    ModelFramework::IModelData* data = modelData(slot);
    if (data == nullptr) {
        return QByteArray();
    }
    return vssText(data->getValue());
}

// The length counts the closing zero byte, so a label of four characters is passed as 5 bytes;
// QByteArray guarantees that this byte is there. The list itself is not touched here: it follows
// through modelValueChangedEvent() when the parameter reports its change.
HResult View_ServiceScene::writeSelected(const QByteArray& label)
{
    ModelFramework::IModelData* data = modelData(kSlotSelected);
    if (data == nullptr) {
        return 0x80000000u;
    }
    return data->setValue(HVariant(label.constData(), label.size() + 1));
}

// Takes over the scene named by the last-scene parameter. The label kept here is what
// rebuildRows() hands to the model and what markCurrentScene() looks for, so it has to be read
// before either of them runs.
void View_ServiceScene::readCurrentScene()
{
    m_currentSceneLabel = slotText(kSlotLast);
    HVariant title;
    HVariant comment;
    (void)SceneItemCacheList::getTitleAndComment(
        HVariant(m_currentSceneLabel.constData(), m_currentSceneLabel.size() + 1), title, comment);
    m_currentSceneTitle = vssText(title);
    m_currentSceneComment = vssText(comment);
}

// ---- labels -----------------------------------------------------------------

bool View_ServiceScene::labelBelongsToBank(std::int32_t bank, const QByteArray& label)
{
    return SceneItemCacheList::labelBelongsToBank(bank, label);
}

std::int32_t View_ServiceScene::bankOfLabel(const QByteArray& label, bool* ok)
{
    return SceneItemCacheList::bankOfLabel(label, ok);
}

// Uses find() because operator[] would insert an entry and cannot be called on a const map. A bank
// without an entry yields a default state.
View_ServiceScene::BankState View_ServiceScene::bankState(std::int32_t bank) const
{
    const auto it = m_bankStates.find(bank);
    return it != m_bankStates.end() ? it->second : BankState();
}

// Tries four sources in turn and takes the first label that belongs to the bank: the selected
// scene, the one remembered for the bank, the last scene, and finally the bank's first scene. For
// example, if bank B is asked for while a scene of bank A is selected and nothing is remembered
// for B, the last scene is used if it is in B, otherwise scene 0 of B.
QByteArray View_ServiceScene::selectedLabelForBank(std::int32_t bank)
{
    const QByteArray selected = slotText(kSlotSelected);
    if (labelBelongsToBank(bank, selected)) {
        return selected;
    }
    const QByteArray remembered = m_bankStates[bank].selectedLabel;
    if (labelBelongsToBank(bank, remembered)) {
        return remembered;
    }
    if (isSlotBound(kSlotLast)) {
        const QByteArray current = slotText(kSlotLast);
        if (labelBelongsToBank(bank, current)) {
            return current;
        }
    }
    return vssText(SceneItemCacheList::sceneLabel(bank, 0));
}

// ---- rows -------------------------------------------------------------------

Widget_SceneListCell* View_ServiceScene::findVisibleCell(const QByteArray& label) const
{
    // Searches just the cells the table holds at the moment, so a null result does not mean the
    // scene is absent from the bank. A cell may have no row, since updateCell() can set it to
    // null. The pointer is good for immediate use: updateCell() can give the same cell another
    // row.
    if (m_table == nullptr) {
        return nullptr;
    }
    for (ZorvanTableCell* c : m_table->liveCells()) {
        auto* cell = qobject_cast<Widget_SceneListCell*>(c);
        const SceneItemCache* row = cell != nullptr ? cell->sceneRow() : nullptr;
        if (row != nullptr && vssText(row->numberLabel) == label) {
            return cell;
        }
    }
    return nullptr;
}

// Clears the result first, so a failed search leaves default values behind. A live cell is
// preferred over the model because the cell alone knows its scroll progress; the fallback over the
// rows leaves that at its default. Row 3, for instance, gets the top 3 * kRowPitch.
HResult View_ServiceScene::findRow(const QByteArray& label, RowPosition& out) const
{
    out = RowPosition();
    if (label.isEmpty()) {
        return 0x80000000u;
    }
    if (Widget_SceneListCell* cell = findVisibleCell(label)) {
        out.row = cell->row();
        out.top = out.row * kRowPitch;
        out.comment = vssText(cell->sceneRow()->comment);
        out.scrollProgress = cell->scrollProgress();
        return 0;
    }
    for (std::size_t i = 0; i < m_listModel.rows.size(); ++i) {
        if (vssText(m_listModel.rows[i].numberLabel) == label) {
            out.row = static_cast<std::int32_t>(i);
            out.top = out.row * kRowPitch;
            out.comment = vssText(m_listModel.rows[i].comment);
            return 0;
        }
    }
    return 0x80000000u;
}

// Returns 0 for an unknown label, which is also the top of the first row. Where the difference
// matters, callers use findRow() and check its result.
std::int32_t View_ServiceScene::rowTop(const QByteArray& label) const
{
    RowPosition pos;
    return hlib_failed(findRow(label, pos)) ? 0 : pos.top;
}

SceneItemCache& View_ServiceScene::selectedRow()
{
    return m_listModel.selected(nullptr);
}

// Measures how far below the top edge of the visible area the selected row stands. A row top of
// 460 with the list scrolled to 368 gives 92; with a row top of 92 the difference is -276 and 0 is
// returned. The value is remembered per bank and used again by selectBank().
std::int32_t View_ServiceScene::selectedRowViewportOffset()
{
    if (m_table == nullptr) {
        return 0;
    }
    const QByteArray label = vssText(selectedRow().numberLabel);
    if (label.isEmpty()) {
        return 0;
    }
    const std::int32_t relative = rowTop(label) - m_table->offsetValue();
    return relative < 0 ? 0 : relative;
}

HResult View_ServiceScene::setCommentText(const QString& text)
{
    if (m_commentLabel == nullptr) {
        return 0x80000000u;
    }
    // The label breaks anywhere: it gets the comment already broken between
    // words, each line within its width, as the library screen shows one.
    return m_commentLabel->setText(
        UIWidgets::wrapTextAtWords(text, m_commentLabel->fontId(), m_commentLabel->width()).join(QLatin1Char('\n')));
}

// Scrolls so that the row of the label stands relativeOffset below the top edge, selects it and
// shows its comment. Rows are searched by label, so this also works right after a sort or rebuild
// has moved the scene. It fails without changing the view if the label is not in the list.
HResult View_ServiceScene::showRow(std::int32_t relativeOffset, const QByteArray& label, double progress)
{
    if (m_table == nullptr) {
        return 0x80000000u;
    }
    // A cell is needed here solely to carry over its scroll progress, so the search is skipped
    // when the progress is 0.
    Widget_SceneListCell* cell = progress != 0.0 ? findVisibleCell(label) : nullptr;
    RowPosition pos;
    if (cell != nullptr) {
        pos.row = cell->row();
        pos.top = pos.row * kRowPitch;
        pos.comment = vssText(cell->sceneRow()->comment);
    } else if (hlib_failed(findRow(label, pos))) {
        return 0x80000000u;
    }
    // A relative offset is accepted if the whole row fits in the visible area; anything else puts
    // the row in the third place. With a row top of 460, a relative offset of 92 scrolls to 368,
    // whereas -46 scrolls to 460 - kThirdRowOffset.
    const std::int32_t offset = relativeOffset >= 0 && relativeOffset <= kVisibleHeight - kRowPitch
                                    ? pos.top - relativeOffset
                                    : pos.top - kThirdRowOffset;
    m_table->setOffsetValue(offset);
    (void)m_table->setSelected(pos.row, false);
    // A row that was out of view may have no cell until the scrolling above has brought it in,
    // hence the second search.
    if (cell == nullptr && progress != 0.0) {
        cell = findVisibleCell(label);
    }
    if (cell != nullptr) {
        (void)cell->setScrollProgress(progress);
    }
    (void)setCommentText(QString::fromUtf8(pos.comment));
    return 0;
}

// Reads the rows of m_listModel.bank anew, sorts them and then tells the table their number, in
// that order. Row numbers found earlier may no longer fit afterwards, which is why callers look
// their label up again.
HResult View_ServiceScene::rebuildRows()
{
    MMSFUNC::ListItemHandle newItem;
    (void)m_listModel.update(&newItem, m_currentSceneLabel.isEmpty() ? nullptr : m_currentSceneLabel.constData());
    (void)m_listModel.sort();
    if (m_table != nullptr) {
        (void)m_table->setCellCount(static_cast<int>(m_listModel.rows.size()));
    }
    return 0;
}

// The model takes a row number, so this has to run after the rows are read and sorted. If the
// current scene is in the other bank, nothing is marked and the result is still 0.
HResult View_ServiceScene::markCurrentScene()
{
    RowPosition pos;
    if (!hlib_failed(findRow(m_currentSceneLabel, pos))) {
        (void)m_listModel.setCurrent(pos.row);
    }
    return 0;
}

// update() only schedules a repaint, so several calls in one turn of the event loop end in a
// single painting.
void View_ServiceScene::updateVisibleCells()
{
    if (m_table == nullptr) {
        return;
    }
    for (ZorvanTableCell* c : m_table->liveCells()) {
        c->update();
    }
}

// Passes changes on to two other screens that are addressed by name. Without a GUI system the call
// does nothing.
void View_ServiceScene::refreshViews()
{
    if (UIWidgets::IGUISystem* gui = guiSystem()) {
        (void)gui->refreshView(QStringLiteral("View_KeyboardScene"), true);
        (void)gui->refreshView(QStringLiteral("View_HelpTutorial"), true);
    }
}

// Both buttons are set from m_bank, so it must already hold the new bank. Exactly one is lit as
// long as m_bank is one of the two. With repaint set, they are painted at once instead of with the
// next paint event.
HResult View_ServiceScene::updateBankButtons(bool repaint)
{
    if (m_bankAButton == nullptr || m_bankBButton == nullptr) {
        return 0x80000000u;
    }
    (void)m_bankAButton->setState(m_bank == SceneItemCacheList::BankA ? 1 : 0, true);
    (void)m_bankBButton->setState(m_bank == SceneItemCacheList::BankB ? 1 : 0, true);
    if (repaint) {
        m_bankAButton->repaint();
        m_bankBButton->repaint();
    }
    return 0;
}

// ---- life cycle -------------------------------------------------------------

HResult View_ServiceScene::loadInitialState()
{
    if (m_table == nullptr) {
        return 0x80000000u;
    }
    // Both banks get a remembered selection here, not just the one shown first, because
    // selectBank() later takes the other bank's label straight from m_bankStates.
    for (std::int32_t b : {0, 1}) {
        m_bankStates[b] = BankState();
        m_bankStates[b].selectedLabel = selectedLabelForBank(b);
    }
    if (isSlotBound(kSlotLast)) {
        readCurrentScene();
    }
    // The selected scene decides which bank is shown first; if the parameter is not bound, m_bank
    // keeps its value. The model's bank has to follow before the rows are built.
    if (isSlotBound(kSlotSelected)) {
        m_bank = bankOfLabel(slotText(kSlotSelected), nullptr);
    }
    m_listModel.bank = m_bank;
    (void)rebuildRows();
    RowPosition pos;
    std::int32_t offset = 0;
    std::int32_t kept = 0;
    if (!hlib_failed(findRow(m_bankStates[m_bank].selectedLabel, pos))) {
        (void)m_table->setSelected(pos.row, false);
        // The first rows are scrolled to the top edge, the others to the third place so that the
        // rows before them stay visible. Row 0 gives the offset 0, while row 5 gives 5 * kRowPitch
        // - kThirdRowOffset, provided its top is not less than kThirdRowOffset.
        kept = pos.top < kThirdRowOffset ? 0 : kThirdRowOffset;
        offset = pos.top - kept;
        (void)setCommentText(QString::fromUtf8(pos.comment));
    }
    m_table->setOffsetValue(offset);
    m_bankStates[m_bank].viewportOffset = kept;
    (void)writeSelected(m_bankStates[m_bank].selectedLabel);
    (void)markCurrentScene();
    return 0;
}

// Brings the list in line with the parameters and the stored bank. If the selected scene is still
// the remembered one, the list is rebuilt with that scene at the same height on the screen; if it
// has changed, the list goes to the new scene, switching banks if needed.
HResult View_ServiceScene::reloadList()
{
    if (m_table == nullptr) {
        return 0x80000000u;
    }
    if (isSlotBound(kSlotLast)) {
        readCurrentScene();
    }
    QByteArray sel = m_bankStates[m_bank].selectedLabel;
    if (isSlotBound(kSlotSelected)) {
        sel = slotText(kSlotSelected);
    }
    // The date and time formats are set before the rows are rebuilt in either branch below, so the
    // new rows come after the new formats.
    if (ModelFramework::IModelData* d = modelData(kSlotDateFormat)) {
        (void)m_listModel.setDateFormat(d->getValue().toInt());
    }
    if (ModelFramework::IModelData* t = modelData(kSlotTimeFormat)) {
        (void)m_listModel.setTimeFormat(t->getValue().toInt());
    }
    if (sel == m_bankStates[m_bank].selectedLabel) {
        RowPosition pos;
        const bool found = !hlib_failed(findRow(sel, pos));
        // This variable has two meanings. While the scene is not found it is the plain scroll
        // offset, which is put back as it is; once found, it is the row's distance from the top
        // edge, as showRow() expects.
        std::int32_t relative = m_table->offsetValue();
        double progress = 0.0;
        if (found) {
            // Position, scroll progress and selection are taken from the old rows before the
            // rebuild, since the scene may have another row number afterwards.
            relative = pos.top - m_table->offsetValue();
            progress = pos.scrollProgress;
            (void)m_table->deselect(pos.row);
        }
        (void)rebuildRows();
        if (found && !hlib_failed(showRow(relative, sel, progress))) {
            // Shown where it stood.
        } else {
            m_table->setOffsetValue(relative);
            (void)setCommentText(QString());
        }
    } else {
        RowPosition pos;
        if (!hlib_failed(findRow(sel, pos))) {
            (void)m_table->deselect(pos.row);
        }
        // A label that names no bank must not cause a switch, so the current bank is kept in that
        // case.
        bool named = false;
        std::int32_t b = bankOfLabel(sel, &named);
        if (!named) {
            b = m_bank;
        }
        // Either branch rebuilds the rows, because switchBank() does so itself. The position found
        // above is out of date from here on, and the label is looked up once more.
        if (b == m_bank) {
            (void)rebuildRows();
        } else {
            (void)switchBank(b);
        }
        std::int32_t offset = 0;
        if (!hlib_failed(findRow(sel, pos))) {
            (void)m_table->setSelected(pos.row, false);
            offset = pos.top < kThirdRowOffset ? pos.top : pos.top - kThirdRowOffset;
            (void)setCommentText(QString::fromUtf8(pos.comment));
        } else {
            (void)setCommentText(QString());
        }
        m_table->setOffsetValue(offset);
        // This comes after the possible switch because m_bank may have changed: the label has to
        // be remembered for the bank it is now shown in.
        m_bankStates[m_bank].selectedLabel = sel;
    }
    (void)markCurrentScene();
    return 0;
}

// Replaces the rows, but leaves selection, scroll offset and bank buttons to the caller. The old
// bank's position is saved first, while m_bank and the rows still belong to it.
HResult View_ServiceScene::switchBank(std::int32_t bank)
{
    if (m_table == nullptr) {
        return 0x80000000u;
    }
    m_bankStates[m_bank].viewportOffset = selectedRowViewportOffset();
    m_listModel.bank = bank;
    m_bank = bank;
    (void)rebuildRows();
    return 0;
}

// The bank change made with the bank buttons. Unlike switchBank() it also moves the selected
// parameter to the scene remembered for the new bank, restores that bank's scroll position and
// updates the buttons. m_bank is set near the end, so the position saved first goes to the bank
// being left.
HResult View_ServiceScene::selectBank(std::int32_t bank)
{
    if (m_table == nullptr) {
        return 0x80000000u;
    }
    m_bankStates[m_bank].viewportOffset = selectedRowViewportOffset();
    if (isSlotBound(kSlotSelected)) {
        (void)writeSelected(m_bankStates[bank].selectedLabel);
    }
    m_listModel.bank = bank;
    (void)rebuildRows();
    RowPosition pos;
    std::int32_t offset = 0;
    if (!hlib_failed(findRow(m_bankStates[bank].selectedLabel, pos))) {
        // The scene should return to the height it had when the bank was left. A remembered height
        // that would cut off the row is replaced by the third place. A height above the row's own
        // top cannot be reached by scrolling, so the row goes to the top edge: with 40 remembered,
        // a row top of 100 scrolls to 60 and a row top of 20 scrolls to 20.
        std::int32_t kept = m_bankStates[bank].viewportOffset;
        if (kept > kVisibleHeight - kRowPitch) {
            kept = kThirdRowOffset;
        }
        offset = kept <= pos.top ? pos.top - kept : pos.top;
    }
    m_table->setOffsetValue(offset);
    m_bank = bank;
    (void)updateBankButtons(false);
    update();
    updateVisibleCells();
    return 0;
}

// Opens through the base class and then follows an optional "_Bank" argument. If it is absent or
// cannot be read as a number, the bank stays as it is and the base class's result is returned.
HResult View_ServiceScene::onOpen(const QRect& rect, QVariantMap& args)
{
    HResult result = View_AbstractService::onOpen(rect, args);
    const auto it = args.constFind(QStringLiteral("_Bank"));
    if (it == args.constEnd()) {
        return result;
    }
    bool ok = false;
    std::int32_t value = 0;
    // The bank may arrive as the enum's own registered type or as a value that converts to an
    // integer; the two are unpacked differently.
    if (it->userType() == qMetaTypeId<SceneItemCacheList::Bank>()) {
        value = it->value<SceneItemCacheList::Bank>();
        ok = true;
    } else {
        value = it->toInt(&ok);
    }
    if (!ok) {
        return result;
    }
    // 1 means bank B and any other number bank A, so 7 opens A. This matches what saveState()
    // writes.
    const std::int32_t b = value == 1 ? SceneItemCacheList::BankB : SceneItemCacheList::BankA;
    // reloadList() follows the selected scene and can itself change m_bank, so the requested bank
    // is applied after it. The selected parameter is then moved to a scene of the new bank; if it
    // kept a label of the old one, the next reloadList() would switch back.
    if (b != m_bank) {
        (void)reloadList();
        if (hlib_failed(switchBank(b))) {
            // The error bits are added with OR so that what the base class reported is kept.
            result |= 0x80000006u;
        }
        (void)writeSelected(selectedLabelForBank(m_bank));
    }
    return result;
}

// The list is reloaded first because that can change the bank, which updateBankButtons() then
// shows.
HResult View_ServiceScene::onRefresh()
{
    const HResult result = View_AbstractService::onRefresh();
    (void)reloadList();
    (void)updateButtons();
    (void)updateMenu();
    (void)updateBankButtons(false);
    update();
    updateVisibleCells();
    refreshViews();
    return result;
}

HResult View_ServiceScene::onClose()
{
    return View_AbstractService::onClose();
}

// Reacts to menu commands sent as notifications and to a finished recall; other types and commands
// are left to the base class, which is called first.
HResult View_ServiceScene::onNotify(QVariantMap& args)
{
    const HResult result = View_AbstractService::onNotify(args);
    const QString type = args.value(QStringLiteral("_NotificationType")).toString();
    if (type == QLatin1String("_MenuCommand")) {
        const QString command = args.value(QStringLiteral("_CommandType")).toString();
        if (command == QLatin1String("_Copy")) {
            menuCopy();
        } else if (command == QLatin1String("_Paste")) {
            menuPaste();
        } else if (command == QLatin1String("_Cut")) {
            menuCut();
        }
    } else if (type == QLatin1String("_Recalled")) {
        // After a recall the selection moves to the scene just recalled. The parameter is written
        // before reloadList(), which reads it to decide what to show.
        if (isSlotBound(kSlotLast)) {
            (void)writeSelected(slotText(kSlotLast));
        }
        (void)reloadList();
        (void)updateButtons();
        (void)updateMenu();
        (void)updateBankButtons(false);
        update();
        updateVisibleCells();
    }
    return result;
}

// Changes of other kinds or of the bank not on display are ignored. m_bankReadPosted merges a
// burst: if ten scenes change in one operation, the first call posts a read and the other nine
// return here. The screen is also the context object of the posted call, so Qt drops the call if
// the screen is destroyed before it runs.
void View_ServiceScene::onServiceBankChanged(ServiceBankKind kind, std::int32_t bank)
{
    if (kind != ServiceBankKind::Scene || bank != m_bank || m_bankReadPosted) {
        return;
    }
    // Read once the operation (and any others of the same turn: a paste's,
    // a drop's) has answered: before anything is painted, never in the
    // middle of the operation that changed the bank.
    m_bankReadPosted = true;
    (void)QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the early return below, otherwise a change met while the screen is
            // hidden would block all later reads.
            m_bankReadPosted = false;
            // A hidden screen reads its bank when it opens again.
            if (m_table == nullptr || !isVisible()) {
                return;
            }
            (void)reloadList();
            (void)updateButtons();
            (void)updateMenu();
            update();
            updateVisibleCells();
        },
        Qt::QueuedConnection);
}

// Entry point for changes of the bound parameters, whether they come from this screen or from
// elsewhere. Each case updates just what depends on its parameter; the other views and the base
// class are informed in all cases.
HResult View_ServiceScene::modelValueChangedEvent(std::uint32_t modelNo, ModelFramework::IModelData& data)
{
    switch (modelNo) {
    case kSlotSelected:
        // Passing the row's present distance from the top edge to showRow() keeps the list still
        // if the row is fully visible. Scrolled to 200, a row top of 250 gives 50 and again the
        // offset 250 - 50 = 200; a row top of 100 gives -100 and is moved to the third place. A
        // label that is not among the rows clears the comment and leaves the remembered selection
        // alone.
        if (m_table != nullptr) {
            const QByteArray label = vssText(data.getValue());
            RowPosition pos;
            if (!hlib_failed(findRow(label, pos))) {
                (void)showRow(pos.top - m_table->offsetValue(), label, 0.0);
                m_bankStates[m_bank].selectedLabel = label;
            } else {
                (void)setCommentText(QString());
            }
            (void)updateButtons();
            (void)updateMenu();
            (void)updateBankButtons(false);
            update();
            updateVisibleCells();
        }
        break;
    case kSlotLast:
        // A new last scene changes the mark in the list, but neither the selection nor the scroll
        // position.
        readCurrentScene();
        (void)markCurrentScene();
        update();
        updateVisibleCells();
        break;
    case kSlotDateFormat:
    case kSlotTimeFormat:
        (void)reloadList();
        update();
        updateVisibleCells();
        break;
    case kSlotUser:
        (void)updateMenu();
        break;
    default:
        break;
    }
    refreshViews();
    (void)View_AbstractService::modelValueChangedEvent(modelNo, data);
    return 0;
}

HResult View_ServiceScene::title(QString& out) const
{
    out = QStringLiteral("SCENE BANK ") + (m_bank == SceneItemCacheList::BankA ? QLatin1Char('A') : QLatin1Char('B'));
    return 0;
}

// Writes 0 for bank A and 1 for bank B under the key that onOpen() reads, so a saved state can be
// passed back to it.
HResult View_ServiceScene::saveState(QVariantMap& args) const
{
    args.insert(QStringLiteral("_Bank"), static_cast<int>(m_bank == SceneItemCacheList::BankB ? 1 : 0));
    return 0;
}

HResult View_ServiceScene::focusFirstWidget()
{
    if (!isCurrentView() || m_table == nullptr) {
        return 0x80000000u;
    }
    m_table->setFocus(Qt::OtherFocusReason);
    return 0;
}

// The requested widget is disregarded: keyboard focus on this screen belongs to the list.
HResult View_ServiceScene::setFocusTo(QWidget* /*widget*/)
{
    return focusFirstWidget();
}

// A mouse press on the screen, the table, the scroll bar or a sort header gives the list the
// keyboard focus. The event then goes on to the base class, whose answer decides whether it is
// consumed.
bool View_ServiceScene::eventFilter(QObject* watched, QEvent* event)
{
    if (event != nullptr && event->type() == QEvent::MouseButtonPress && m_table != nullptr) {
        m_table->setFocus(Qt::OtherFocusReason);
    }
    return View_AbstractService::eventFilter(watched, event);
}

// ---- the table's questions ------------------------------------------------------

UIWidgets::PATableCell* View_ServiceScene::createCell(UIWidgets::PATable* /*table*/, int row, QWidget* parent)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_listModel.rows.size()) {
        return nullptr;
    }
    // The cell receives a pointer into the rows vector, not a copy. Whatever resizes or refills
    // that vector has to be followed by the table renewing its cells, as rebuildRows() arranges
    // with setCellCount().
    auto* cell = new Widget_SceneListCell(parent, static_cast<UIWidgets::hsize32_t>(row),
                                          &m_listModel.rows[static_cast<std::size_t>(row)]);
    (void)connect(cell, &Widget_SceneListCell::pressed, this, &View_ServiceScene::selectedCell);
    (void)connect(cell, &Widget_SceneListCell::toggledLock, this, &View_ServiceScene::toggledLock);
    return cell;
}

// Gives an existing cell another row. For a row number outside the list the item is set to null,
// so the cell does not keep a pointer to a row that is gone.
HResult View_ServiceScene::updateCell(UIWidgets::PATable* /*table*/, int row, UIWidgets::PATableCell* cell)
{
    auto* scene = qobject_cast<Widget_SceneListCell*>(cell);
    if (scene == nullptr) {
        return 0x80000000u;
    }
    const bool inside = row >= 0 && static_cast<std::size_t>(row) < m_listModel.rows.size();
    return scene->setRowItem(static_cast<UIWidgets::hsize32_t>(row),
                             inside ? &m_listModel.rows[static_cast<std::size_t>(row)] : nullptr);
}

// Counterpart of createCell(): the cell made there with new is deleted at once.
HResult View_ServiceScene::destroyCell(UIWidgets::PATable* /*table*/, int /*row*/, UIWidgets::PATableCell* cell)
{
    delete cell;
    return 0;
}

// All rows have the same height. Searching and scrolling compute a row's top as row * kRowPitch,
// so differing heights would also need changes in findRow() and showRow().
int View_ServiceScene::cellExtent(UIWidgets::PATable* /*table*/, int /*row*/)
{
    return kRowPitch;
}

// The selection is a flag in the model's row rather than in the table or the cell, so it exists
// for rows that have no cell at the moment. isRowSelected() reads the same flag back.
HResult View_ServiceScene::setRowSelected(UIWidgets::PATable* /*table*/, int row, bool on)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_listModel.rows.size()) {
        return 0x80000000u;
    }
    m_listModel.rows[static_cast<std::size_t>(row)].isSelected = on;
    return 0;
}

bool View_ServiceScene::isRowSelected(UIWidgets::PATable* /*table*/, int row)
{
    return row >= 0 && static_cast<std::size_t>(row) < m_listModel.rows.size() &&
           m_listModel.rows[static_cast<std::size_t>(row)].isSelected;
}

// ---- slots --------------------------------------------------------------------

void View_ServiceScene::changeSeleted()
{
    // Carries a selection made in the table to the selected parameter. If no row with a label is
    // selected, nothing is written and the parameter keeps its scene.
    const QByteArray label = vssText(selectedRow().numberLabel);
    if (!label.isEmpty()) {
        (void)writeSelected(label);
    }
}

void View_ServiceScene::selectedCell(UIWidgets::PAWidget* /*pWidget*/, UIWidgets::hsize32_t index)
{
    if (m_table == nullptr) {
        return;
    }
    std::int32_t selected = -1;
    (void)m_listModel.selected(&selected);
    // Selects on a press only if the row is not selected yet, which avoids a needless round
    // through changeSeleted(). Comparing in 64 bits keeps the starting value -1 from being taken
    // for a large unsigned index.
    if (static_cast<std::int64_t>(index) != selected) {
        (void)m_table->setSelected(static_cast<int>(index), false);
    }
}

// The button of the bank already shown does nothing; without this check the list would be rebuilt
// and scrolled for no change.
void View_ServiceScene::releaseButtonBankA(UIWidgets::PAButton* pButton)
{
    if (pButton != nullptr && m_bank != SceneItemCacheList::BankA) {
        (void)selectBank(SceneItemCacheList::BankA);
    }
}

void View_ServiceScene::releaseButtonBankB(UIWidgets::PAButton* pButton)
{
    if (pButton != nullptr && m_bank != SceneItemCacheList::BankB) {
        (void)selectBank(SceneItemCacheList::BankB);
    }
}

// Sorts by the released header while holding the selected scene at the same height on the screen.
// Its distance from the top edge is taken before the sort, and showRow() finds its new row by
// label afterwards.
void View_ServiceScene::releaseListHeaderButton(UIWidgets::PAButton* pButton)
{
    if (pButton == nullptr || m_table == nullptr) {
        return;
    }
    const std::int32_t column = vssColumnOfTag(pButton->tag());
    if (column < 0) {
        return;
    }
    const QByteArray sel = m_bankStates[m_bank].selectedLabel;
    RowPosition pos;
    const bool found = !hlib_failed(findRow(sel, pos));
    std::int32_t relative = m_table->offsetValue();
    if (found) {
        relative = pos.top - m_table->offsetValue();
        (void)m_table->deselect(pos.row);
    }
    // A second click on the sorted column reverses the order; another column starts ascending.
    // With the list sorted by title ascending, a click on Title gives title descending, and a
    // click on Date gives date ascending.
    const bool descending = column == m_listModel.sortColumnOrDefault() ? !m_listModel.sortDirection() : false;
    (void)m_listModel.pushSortKey(column, descending);
    (void)m_listModel.sort();
    (void)m_table->setCellCount(static_cast<int>(m_listModel.rows.size()));
    if (found) {
        (void)showRow(relative, sel, 0.0);
    } else {
        m_table->setOffsetValue(relative);
    }
    (void)updateButtons();
    (void)updateMenu();
    update();
    updateVisibleCells();
}

// Draws a sort header in full: background, title or icon, and the sort arrow. For a widget that is
// not a sort header it clears returnConsumed and draws nothing.
void View_ServiceScene::paintListHeaderButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/,
                                              bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    const std::int32_t column = button != nullptr ? vssColumnOfTag(button->tag()) : -1;
    if (column < 0) {
        returnConsumed = false;
        return;
    }
    const bool down = button->isPressed();
    QPainter painter(button);
    painter.fillRect(button->rect(), QColor(down ? QStringLiteral("#191919") : QStringLiteral("#242424")));
    // Set after the background is filled, so a disabled header keeps a solid background and just
    // its title, icon and arrow fade.
    if (!button->isEnabled()) {
        painter.setOpacity(0.3);
    }
    // The sort mark stands after the title, level with it; in the narrow
    // fade column, whose words fill its width, under the words.
    QPoint arrowAt(53, 18);
    int flags = 129;
    switch (button->tag()) {
    case kTagHeaderNo:
        arrowAt.setX(64);
        flags = 130;
        break;
    case kTagHeaderTitle:
        arrowAt.setX(56);
        break;
    case kTagHeaderFade:
        arrowAt = QPoint(22, 26);
        (void)UIWidgets::drawPixmap(painter, QPoint(0, 0),
                                    down ? QStringLiteral(":/Service/Scene/scn_title_fadeTime_handled")
                                         : QStringLiteral(":/Service/Scene/scn_title_fadeTime"));
        break;
    case kTagHeaderLock:
        arrowAt.setX(38);
        (void)drawTitleLockIcon(painter, QPoint(0, -1), down);
        break;
    default:
        break;
    }
    // The title of the fade column is part of the picture drawn above, so no text is added there.
    if (button->tag() != kTagHeaderFade) {
        (void)UIWidgets::drawText(painter, button->rect(), button->text(), 12,
                                  QColor(down ? QStringLiteral("#585858") : QStringLiteral("#9CA815")), flags, -1);
    }
    // The arrow appears on the sorted column alone and points down for descending order. The
    // pressed picture is found by its suffix: "scn_title_sort_up" becomes
    // "scn_title_sort_up_handled".
    if (m_listModel.sortColumnOrDefault() == column) {
        QString arrow = m_listModel.sortDirection() ? QStringLiteral(":/Service/Scene/scn_title_sort_down")
                                                    : QStringLiteral(":/Service/Scene/scn_title_sort_up");
        if (down) {
            arrow += QStringLiteral("_handled");
        }
        (void)UIWidgets::drawPixmap(painter, arrowAt, arrow);
    }
}

// Draws the Store, Recall and Edit buttons as plain filled rectangles with centred words; for
// other widgets it clears returnConsumed and leaves them alone.
void View_ServiceScene::paintButton(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& returnConsumed)
{
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr || (button->tag() != kTagStore && button->tag() != kTagRecall && button->tag() != kTagEdit)) {
        returnConsumed = false;
        return;
    }
    QPainter painter(button);
    const bool enabled = button->isEnabled();
    // The disabled state is tested first, so a disabled button looks the same whether it is held
    // down or not.
    const QColor fill = !enabled ? QColor(QStringLiteral("#45456B"))
                                 : (button->isPressed() ? QColor(Qt::blue) : QColor(Qt::darkBlue));
    painter.fillRect(button->rect(), fill);
    (void)UIWidgets::drawText(painter, button->rect(), button->text(), 12,
                              enabled ? QColor(Qt::white) : QColor(QStringLiteral("#000060")), 132, -1);
}

}  // namespace ZORVAN
