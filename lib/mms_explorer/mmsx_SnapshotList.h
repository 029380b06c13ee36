#pragma once

// The explorer's snapshot list: every slot of a snapshot store as a row
// (number, name, identifier), the names of used slots editable in place,
// "store" into the current slot (making a free one used first) and "recall"
// of a used one. Works on the store it is given, which it does not own.
// Qt main thread only.

#include <QDialog>
#include <QString>

class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace UI {

class ISnapshotAccess;

class SnapshotList : public QDialog {
    Q_OBJECT
public:
    // Longest slot count, identifier and name taken from a store; a store
    // answering more is read that far only.
    static constexpr int kMaxSlots = 10000;
    static constexpr int kMaxIdLength = 4096;
    static constexpr int kMaxNameLength = 65536;

    // store may be null: the list is then empty and its buttons stay
    // disabled.
    SnapshotList(ISnapshotAccess* store, QWidget* parent);

    // For tests and scenes.
    QTreeView* view() const { return m_view; }
    QStandardItemModel* model() const { return m_model; }
    QPushButton* storeButton() const { return m_storeButton; }
    QPushButton* recallButton() const { return m_recallButton; }
    QPushButton* closeButton() const { return m_closeButton; }
    int currentRow() const { return m_current; }

public Q_SLOTS:
    void storeButtonPressed();
    void recallButtonPressed();
    void currentChanged(const QModelIndex& index);
    void dataChanged(const QModelIndex& first, const QModelIndex& last);

private:
    void buildForm();
    void fillRows();
    // The slot's identifier as the store gives it; empty when it gives none.
    QString slotId(int slot) const;
    QString slotName(const QString& id) const;
    bool isUsed(int slot) const;
    void setRow(int row, const QString& name, const QString& id, bool used);
    void updateButtons();

    ISnapshotAccess* m_store;
    int m_current = -1;
    int m_idLength = 0;
    bool m_filling = false;
    QTreeView* m_view = nullptr;
    QStandardItemModel* m_model = nullptr;
    QPushButton* m_storeButton = nullptr;
    QPushButton* m_recallButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};

}  // namespace UI
