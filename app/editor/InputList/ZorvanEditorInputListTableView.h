#pragma once

#include "InputList/ZorvanEditorInputListSupport.h"

#include "ZorvanChInfo.h"
#include "ZorvanMMSLinkControl.h"
#include "mmsf_FieldCollection.h"

#include "hlib_result.h"

#include <QModelIndex>
#include <QPointer>
#include <QTableView>
#include <QVector>

#include <cstdint>
#include <memory>

class QAction;
class QMenu;
class QScrollBar;

namespace ZORVAN {

class ZorvanEditorInputListModel;
class ZorvanEditorInputListStLinkIcon;
class ZorvanEditorInputListTableHeader;
class ZorvanEditorInputListTableLabel;
class ZorvanEditorInputListCellDelegate;
class ZorvanEditorInputListChIdIndicator;
class ZorvanEditorInputListIconMenuDelegate;
class ZorvanEditorInputListNameEditorDelegate;

// The base of the input list's table views. Every press, key and menu choice
// goes through one cell action (selection, editor, check flip), so that the
// page's two views (the frozen CH/ICON/NAME columns and the main view) act
// alike on one shared selection. Copy, Paste and Default act on the
// selection's shape (cells, rows, columns, the whole table) through the
// clipboard seam; changes that need consent ask through dataWillBeChanged.
// Result codes: 0, 0x80000000 refused. Qt main thread only.
class ZorvanEditorInputListTableView : public QTableView {
    Q_OBJECT
public:
    // One cell action: selectMode 1 clear; 2/3 clear and anchor here; 4
    // anchor here, keep; 5 clear, keep anchor. extentMode 1 whole table; 2
    // every column of the index's kind; 3 anchor to the row's last column; 4
    // anchor to index. openEditor / toggleCheck 1: edit / flip the check.
    struct CellAction {
        std::int32_t selectMode = 0;
        std::int32_t extentMode = 0;
        std::int32_t openEditor = 0;
        std::int32_t toggleCheck = 0;
    };
    // The selection's shape: 0 nothing usable, 1 whole table, 2 whole
    // columns, 3 whole rows, 4 cells; count 1 table, 2 one, 3 several; the
    // column kinds in order of appearance.
    struct SelectionShape {
        std::int32_t shape = 0;
        std::int32_t count = 0;
        QVector<int> kinds{0};
    };
    // The window's actions, in this order.
    enum ContextAction : int {
        kActCopy = 0,
        kActPaste,
        kActDefault,
        kActConfirm,
        kActSelectChannel,
        kActLinkPrevious,
        kActLinkNext,
        kActionCount
    };

    ZorvanEditorInputListTableView(ZorvanEditorInputListModel* model, QWidget* parent);
    ~ZorvanEditorInputListTableView() override;

    // Per table: the model's counts (-1 when the model is not the table's).
    virtual int columnCount() const;
    virtual int rowCount() const;
    virtual QString rowMimeKey() const = 0;
    virtual int columnKind(int column) const;
    // The table's columns of a kind in ascending order; 0x80000000 for the CH
    // kind and a kind the table lacks.
    virtual HResult columnsOfKind(QVector<int>& columns, int kind) const;
    // Both stereo-link entries shown (show) or hidden; per table: their
    // texts.
    virtual HResult updateStLinkActions(const QModelIndex& index, bool show);
    virtual void hideTitleLabel(int column);
    virtual void updateTitleLabels();
    // Stereo-link icons of the table (input and output): made afresh over
    // the model's current rows.
    virtual HResult createStLinkIcons() { return 0; }

    HResult createDelegates();
    void installScrollBars();
    void createHeader();
    virtual HResult createTitleLabels();
    // Hands over the window's seven actions: 0x80000000 when one is null.
    HResult setContextActions(const QVector<QAction*>& actions);
    HResult createContextMenu();
    QMenu* contextMenu() const { return m_menu; }

    HResult actCell(const QModelIndex& index, const CellAction& action);
    CellAction deriveCellAction(const QModelIndex& index, Qt::KeyboardModifiers modifiers, bool allowEdit) const;
    const CellAction& lastCellAction() const { return m_lastAction; }

    HResult analyseSelection(SelectionShape& shape) const;
    HResult collectSelectedKinds(QVector<int>& kinds) const;
    HResult computeToolBarActionState(InputList::ToolBarActionState& state) const;
    InputList::ToolBarActionState toolBarState() const;

    // Stereo-link icons, their placement and title labels.
    HResult placeStLinkIcons();
    const QVector<ZorvanEditorInputListStLinkIcon*>& stLinkIcons() const { return m_icons; }
    // The icons keep their state but stay hidden (the page's main view,
    // under the frozen columns).
    void setStLinkIconsHidden(bool hidden) { m_stLinkIconsHidden = hidden; }
    // How many passes over the icons have run (each sets every icon once).
    [[nodiscard]] std::uint32_t stLinkPassCount() const { return m_stLinkPasses; }
    // True while a change of a relation parameter waits for its pass.
    [[nodiscard]] bool stLinkPassPending() const { return m_stLinkPending; }
    ZorvanEditorInputListTableLabel* createTitleLabel(int firstColumn, int lastColumn, const QString& text,
                                                      int heightHint);
    HResult placeTitleLabel(int firstColumn, int lastColumn, ZorvanEditorInputListTableLabel* label);
    QVector<ZorvanEditorInputListTableLabel*> titleLabels() const;

    ZorvanEditorInputListModel* inputListModel() const { return m_model; }
    [[nodiscard]] bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Closes an open editor without writing it.
    void cancelEditing();
    // The width at the viewport's left that another view covers (the frozen
    // columns over the main view): not painted, and titles of columns
    // below coveredColumns are not shown.
    void setCovered(int width, int columns);
    ZorvanMMSLinkControl& linkControl() { return m_links; }
    // Binds the link control to the memory now published: 0, or 0x80000000.
    HResult bindLinks();

    // Pasting text (exposed for tests): the lines of a downward paste from
    // the first selected cell, skipping the second rows of fixed stereo
    // pairs and stopping at the last row (InputList::pasteTargets).
    HResult pastePlainText(const QModelIndexList& indexes, const QString& text);
    HResult pasteSameKindText(const QModelIndexList& indexes, const QString& text);
    // Multi-line paste into the column of first, one line a row down.
    void pasteLinesDown(const QModelIndex& first, const QStringList& lines);

Q_SIGNALS:
    void dataWillBeChanged(bool& checked, const QString& message);
    void toolBarActionStateChanged(InputList::ToolBarActionState state);
    void cursorWillMoveToHiddenIndex(const QModelIndex& index);
    void finishedActionCell();

public Q_SLOTS:
    virtual void onCustomMenuRequested(const QPoint& point);
    virtual void onClickTitleLabel(bool selected);
    virtual void updateParams();
    void setDefaultData();
    void copyData();
    void pasteData();
    void selectCh();
    // One pass over the icons: every icon set once from the memory's links.
    void updateStLinkIcon();
    // A relation changed: one pass after the current delivery, however
    // many changes it holds.
    void requestStLinkUpdate();
    void setStLink(bool checked);
    void actCellActionForTab(Qt::Key key, Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    // A range of cells changed: only the range's visible cells are painted
    // again (Qt would paint the whole viewport). While an editor is open or
    // accessibility is active, Qt's own handling runs.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QVector<int>& roles = QVector<int>()) override;

    virtual HResult copyCells();
    virtual HResult pasteCells();
    virtual HResult setDefaultCells();
    virtual HResult copyRows();
    virtual HResult pasteRows();
    virtual HResult setDefaultRows();
    virtual HResult copyColumns(const QVector<int>& kinds);
    virtual HResult pasteColumns(const QVector<int>& kinds);
    virtual HResult setDefaultColumns(const QVector<int>& kinds);
    HResult setDefaultAll();

    // Sets the visibility of "Select channel" and the stereo-link entries
    // for the selection's shape (per table).
    virtual void updateMenuEntries(const SelectionShape& shape, const QModelIndex& index);
    HResult updateStLinkChecks(const ZorvanChInfo& channel);
    HResult selectColumnsOfLabel(ZorvanEditorInputListTableLabel* label);
    HResult applySelection(const QModelIndex& index, const CellAction& action);
    bool askConsent(const QString& message);
    bool allChannelsOfKind(const QModelIndexList& indexes, std::int32_t kind) const;
    static bool isSingleKindSelection(const QModelIndexList& indexes, const ZorvanEditorInputListTableView& view);
    HResult putOnClipboard(const QString& key, const QStringList& texts, bool plainText);
    // An icon over rows row and row + 1 for first and second (linkable
    // mode 2 or fixed mode 0).
    HResult addStLinkIcon(int row, const ZorvanChInfo& first, const ZorvanChInfo& second, bool fixed);
    void clearStLinkIcons();
    QAction* action(ContextAction which) const;
    // The one facade registration of the view for the relation parameters
    // of input channels, mixes and matrices (only while the facade is
    // started; a stop forgets it, the icons made afresh after the start
    // register again).
    void watchLinks();
    void unwatchLinks();

    CellAction m_lastAction;
    int m_coveredWidth = 0;
    int m_coveredColumns = 0;
    ZorvanEditorInputListModel* m_model = nullptr;
    ZorvanEditorInputListTableHeader* m_header = nullptr;
    ZorvanEditorInputListTableLabel* m_chLabel = nullptr;
    ZorvanEditorInputListTableLabel* m_colorLabel = nullptr;
    ZorvanEditorInputListTableLabel* m_iconLabel = nullptr;
    ZorvanEditorInputListTableLabel* m_nameLabel = nullptr;
    // Extra labels of the table: (first column, last column, label).
    struct ExtraLabel {
        int first;
        int last;
        ZorvanEditorInputListTableLabel* label;
        int kind;
    };
    QVector<ExtraLabel> m_extraLabels;
    QScrollBar* m_vBar = nullptr;
    QScrollBar* m_hBar = nullptr;
    QVector<QPointer<QAction>> m_actions;
    QMenu* m_menu = nullptr;
    QVector<ZorvanEditorInputListStLinkIcon*> m_icons;
    class LinkWatch;
    std::unique_ptr<LinkWatch> m_linkWatch;
    bool m_stLinkPending = false;
    bool m_stLinkIconsHidden = false;
    std::uint32_t m_stLinkPasses = 0;
    ZorvanMMSLinkControl m_links;
    std::unique_ptr<MMSFUNC::FieldCollectionForQZ> m_fields;
    ZorvanEditorInputListChIdIndicator* m_chDelegate = nullptr;
    ZorvanEditorInputListIconMenuDelegate* m_iconDelegate = nullptr;
    ZorvanEditorInputListNameEditorDelegate* m_nameDelegate = nullptr;
    ZorvanEditorInputListCellDelegate* m_cellDelegate = nullptr;
};

}  // namespace ZORVAN
