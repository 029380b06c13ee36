#pragma once

#include "InputList/ZorvanEditorInputListSupport.h"

#include "hlib_result.h"

#include <QModelIndex>
#include <QString>
#include <QVector>
#include <QWidget>

class QAction;

namespace ZORVAN {

class ZorvanEditorInputListModel;
class ZorvanEditorInputListTableView;

// One tab of the input-list window: a table model and two views over it, the
// main view filling the page and the frozen view over its left edge showing
// CH, ICON and NAME, sharing one selection, their scroll bars coupled. The
// tool bar's actions pass to the main view. Qt main thread only.
class ZorvanEditorInputListPage : public QWidget {
    Q_OBJECT
public:
    explicit ZorvanEditorInputListPage(QWidget* parent = nullptr);

    virtual HResult setContextActions(const QVector<QAction*>& actions);
    virtual void setDefault();
    virtual void copy();
    virtual void paste();
    virtual void selectChannel();
    virtual InputList::ToolBarActionState toolBarActionState() const;
    QString rowMimeKey() const;

    // Rows and columns sized to their contents, title labels and link icons
    // placed: 0, or 0x80000000 without views.
    HResult fitToContents();
    // The width of columns first to last by their kinds' size hints.
    int columnsWidth(int first, int last) const;

    // The memory went (tables take no input) or came back (tables refreshed
    // and their link icons made afresh over the new rows).
    void onMemoryStopped();
    void onMemoryStarted();

    ZorvanEditorInputListModel* model() const { return m_model; }
    ZorvanEditorInputListTableView* mainView() const { return m_mainView; }
    ZorvanEditorInputListTableView* frozenView() const { return m_frozenView; }

Q_SIGNALS:
    void dataWillBeChanged(bool& checked, const QString& message);
    void toolBarActionStateChanged(InputList::ToolBarActionState state);

public Q_SLOTS:
    void updateParams();
    void moveCursorToHiddenIndex(const QModelIndex& hideIndex);
    void changeCurrentTable();
    void scrollTableView();
    void updateTableGeometry();
    void updateTitleHeaderPosition();
    void updateStIconPosition();

protected:
    // Per table: model, main view and frozen view.
    virtual HResult createModelAndViews() = 0;
    // Lays the views out and couples them; called by the subclass's
    // constructor after createModelAndViews.
    HResult setupViews();
    int scrollBarAllowance() const;

    void resizeEvent(QResizeEvent* event) override;

    ZorvanEditorInputListModel* m_model = nullptr;
    ZorvanEditorInputListTableView* m_mainView = nullptr;
    ZorvanEditorInputListTableView* m_frozenView = nullptr;
};

}  // namespace ZORVAN
