#pragma once

#include "Service/SceneItemCacheList.h"
#include "Service/ServiceBankChanges.h"
#include "Service/View_AbstractService.h"

#include "gui_PATable.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <map>

class QPaintEvent;

namespace UIWidgets {
class HUIButtonEvent;
class PAButton;
class PALabel;
}  // namespace UIWidgets

namespace ZORVAN {

class Widget_ScrollBar;
class Widget_SceneListCell;
class ZorvanTable;

// "View_ServiceScene" of "LayerService" (service number 1, the tool bar's
// Scene tab): the 100 numbers of bank A or B with their current-scene
// pointer, title, fade, lock and date, sorted by the column headers, the
// comment of the selected scene, the bank buttons and Store, Recall, Edit,
// and the context menu Copy, Cut, Paste, Delete.
//
// The selection is "/ConsoleSetup/Scene:0/SelectedScene:0" (a number label
// such as "A05"): a tap on a row writes it, and the list follows it
// wherever it changes; "/Setup/Scene:0/LastScene:0" marks the current
// scene; the date format and time format parameters format the date
// column; a change of the current user re-evaluates the menu. Each bank keeps its own selected label and where
// that row stood in the viewport while the other bank is shown. A refresh
// (after any change of the scene lists; at once after a store, delete or
// new title the model's operations made in the shown bank, before the
// device-control thread reports it) rebuilds the rows without moving
// the selected row in the viewport; "_Recalled" selects the recalled scene,
// across banks. "_Bank" (0 or 1) opens a bank and is what saveState keeps.
//
// The scene operations are the model's (SceneItemCacheList) and the copy
// buffer's; the keyboard and confirmation views store, edit, recall and
// delete on confirmation. Permissions: scene-list edit (item 0) for Store,
// Edit, Cut, Paste, Delete and the lock column, scene-list recall (item 1)
// for Recall, each for the shown bank; Copy needs none. Qt main thread.
class View_ServiceScene : public View_AbstractService,
                          public UIWidgets::PATable::ICallBack,
                          public IServiceBankListener {
    Q_OBJECT
public:
    static constexpr int kRowPitch = 46;
    static constexpr int kVisibleHeight = 230;
    // A row the screen selects itself lands as the third visible row.
    static constexpr int kThirdRowOffset = 92;
    static constexpr const char* kSelectedSceneAddress = "/ConsoleSetup/Scene:0/SelectedScene:0";
    static constexpr const char* kLastSceneAddress = "/Setup/Scene:0/LastScene:0";
    static constexpr const char* kDateFormatAddress = "/StaticSetup/DateTime:0/DateFormat:0";
    static constexpr const char* kTimeFormatAddress = "/StaticSetup/DateTime:0/TimeFormat:0";
    // Bound with its indices: a binding of the node is not told of its
    // changes by the framework.
    static constexpr const char* kCurrentUserAddress = "/StaticSetup/UserAccount:0/CurrentUserIndex:0";

    // Parameter slots.
    enum Slot : std::uint32_t {
        kSlotSelected = 0,
        kSlotLast = 1,
        kSlotDateFormat = 2,
        kSlotTimeFormat = 3,
        kSlotUser = 4,
    };
    // Widget tags.
    enum Tag : std::int32_t {
        kTagList = 1,
        kTagStore = 3,
        kTagRecall = 4,
        kTagEdit = 5,
        kTagBankA = 6,
        kTagBankB = 7,
        kTagComment = 8,
        kTagHeaderNo = 9,
        kTagHeaderTitle = 10,
        kTagHeaderFade = 11,
        kTagHeaderLock = 12,
        kTagHeaderDate = 13,
    };
    // Context menu positions.
    enum MenuEntry : int { kMenuCopy = 0, kMenuCut = 1, kMenuPaste = 2, kMenuDelete = 4 };
    // Permission items.
    static constexpr std::uint32_t kPermissionEdit = 0;
    static constexpr std::uint32_t kPermissionRecall = 1;

    // Per bank: the selected number label (empty when none) and the
    // distance of that row's top from the top of the visible list (0 when
    // the row was above it).
    struct BankState {
        QByteArray selectedLabel;
        std::int32_t viewportOffset = 0;
    };
    // Where a label's row stands.
    struct RowPosition {
        std::int32_t top = 0;
        std::int32_t row = -1;
        QByteArray comment;
        double scrollProgress = 0.0;
    };

    View_ServiceScene(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_ServiceScene() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    HResult modelValueChangedEvent(std::uint32_t modelNo, ModelFramework::IModelData& data) override;
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;
    HResult onNotify(QVariantMap& args) override;
    bool hasContextMenu() const { return true; }
    // "SCENE BANK A" or "SCENE BANK B".
    HResult title(QString& out) const override;
    // "_Bank": the shown bank, 0 or 1.
    HResult saveState(QVariantMap& args) const override;
    HResult focusFirstWidget() override;
    HResult setFocusTo(QWidget* widget) override;
    // A scene bank changed by the model's operations: the shown bank, while
    // the screen shows, is read again (reloadList) once the events in hand
    // have run (once for all the changes of one turn).
    void onServiceBankChanged(ServiceBankKind kind, std::int32_t bank) override;

    // The list table's questions.
    bool isListTable() override { return true; }
    UIWidgets::PATableCell* createCell(UIWidgets::PATable* table, int row, QWidget* parent) override;
    HResult updateCell(UIWidgets::PATable* table, int row, UIWidgets::PATableCell* cell) override;
    HResult destroyCell(UIWidgets::PATable* table, int row, UIWidgets::PATableCell* cell) override;
    int cellExtent(UIWidgets::PATable* table, int row) override;
    HResult setRowSelected(UIWidgets::PATable* table, int row, bool on) override;
    bool isRowSelected(UIWidgets::PATable* table, int row) override;

    // A label names a bank when it holds "A" (bank 0) or "B" (bank 1) and
    // two digits anywhere in it; any other bank: false.
    static bool labelBelongsToBank(std::int32_t bank, const QByteArray& label);
    // 0 for a label of bank A, 1 for bank B (ok true); otherwise 0 with ok
    // false. ok may be null.
    static std::int32_t bankOfLabel(const QByteArray& label, bool* ok);

    // The scene to select when a bank is shown: the selected scene, else
    // the bank's remembered one, else the current scene, when they belong
    // to the bank; else A00 or B00.
    QByteArray selectedLabelForBank(std::int32_t bank);
    // Re-reads the rows and keeps the selected row where it stood in the
    // viewport (following a selection that changed meanwhile, across
    // banks). 0x80000000 without the list.
    HResult reloadList();
    // Enables Store, Recall and Edit for the selected row.
    HResult updateButtons();
    // Enables the context menu's entries and asks for the menu's refresh.
    HResult updateMenu();
    // The model's selected row (a shared empty row when none).
    SceneItemCache& selectedRow();

    ZorvanTable* table() const { return m_table; }
    Widget_ScrollBar* scrollBar() const { return m_scrollBar; }
    SceneItemCacheList& listModel() { return m_listModel; }
    std::int32_t bank() const { return m_bank; }
    BankState bankState(std::int32_t bank) const;
    const QByteArray& currentSceneLabel() const { return m_currentSceneLabel; }
    const QByteArray& currentSceneTitle() const { return m_currentSceneTitle; }
    const QByteArray& currentSceneComment() const { return m_currentSceneComment; }
    UIWidgets::PAButton* storeButton() const { return m_storeButton; }
    UIWidgets::PAButton* recallButton() const { return m_recallButton; }
    UIWidgets::PAButton* editButton() const { return m_editButton; }
    UIWidgets::PAButton* bankAButton() const { return m_bankAButton; }
    UIWidgets::PAButton* bankBButton() const { return m_bankBButton; }
    UIWidgets::PALabel* commentLabel() const { return m_commentLabel; }
    const QList<UIWidgets::PAButton*>& headerButtons() const { return m_headerButtons; }
    // The live cell showing label, or null.
    Widget_SceneListCell* findVisibleCell(const QByteArray& label) const;

public Q_SLOTS:
    void menuCopy();
    void menuPaste();
    void menuClear();
    void menuCut();

private Q_SLOTS:
    void changeSeleted();
    void paintListHeaderButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintButton(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void releaseListHeaderButton(UIWidgets::PAButton* pButton);
    void releaseButton(UIWidgets::PAButton* pButton);
    void selectedCell(UIWidgets::PAWidget* pWidget, UIWidgets::hsize32_t index);
    void toggledLock(UIWidgets::PAButton& button, UIWidgets::hsize32_t index);
    void releaseButtonBankA(UIWidgets::PAButton* pButton);
    void releaseButtonBankB(UIWidgets::PAButton* pButton);
    void delegatePanelButtonPress(UIWidgets::HUIButtonEvent& event, bool& isConsume);

private:
    HResult loadInitialState();
    HResult findRow(const QByteArray& label, RowPosition& out) const;
    std::int32_t rowTop(const QByteArray& label) const;
    std::int32_t selectedRowViewportOffset();
    HResult showRow(std::int32_t relativeOffset, const QByteArray& label, double progress);
    HResult rebuildRows();
    HResult switchBank(std::int32_t bank);
    HResult selectBank(std::int32_t bank);
    HResult markCurrentScene();
    HResult setCommentText(const QString& text);
    HResult updateBankButtons(bool repaint);
    void refreshViews();
    void updateVisibleCells();
    void readCurrentScene();
    QByteArray slotText(std::uint32_t slot) const;
    bool isSlotBound(std::uint32_t slot) const;
    HResult writeSelected(const QByteArray& label);

    // Commands.
    bool isPermitted(std::uint32_t item);
    bool canCutOrDelete();
    bool canPaste();
    HResult storeScene();
    HResult editScene();
    HResult recallSelectedScene();
    HResult recallScene(std::int32_t bank, const SceneItemCache& row);

    ZorvanTable* m_table = nullptr;
    Widget_ScrollBar* m_scrollBar = nullptr;
    SceneItemCacheList m_listModel;
    std::int32_t m_bank = SceneItemCacheList::BankA;
    std::map<std::int32_t, BankState> m_bankStates;
    QByteArray m_currentSceneLabel;
    QByteArray m_currentSceneTitle;
    QByteArray m_currentSceneComment;
    UIWidgets::PAButton* m_storeButton = nullptr;
    UIWidgets::PAButton* m_recallButton = nullptr;
    UIWidgets::PAButton* m_editButton = nullptr;
    UIWidgets::PAButton* m_bankAButton = nullptr;
    UIWidgets::PAButton* m_bankBButton = nullptr;
    UIWidgets::PALabel* m_commentLabel = nullptr;
    MMSFUNC::FieldCollectionForQZ m_fields;
    MMSFUNC::MMSAddress m_recallConfirmation;
    QList<UIWidgets::PAButton*> m_headerButtons;
    // A read of the bank after onServiceBankChanged is posted and not run.
    bool m_bankReadPosted = false;
};

}  // namespace ZORVAN
