/*
 * Shows the slots of a snapshot store as a table in a dialog and passes the engineer's choices
 * back to that store. The constructor builds the widgets, fills the rows and only then connects
 * the signals, so the first fill triggers no handler. A click or a selection change sets
 * m_current, which both buttons act on, and an edited name returns through the model's change
 * signal to be written to the store. Row number and slot number are the same thing here, and
 * m_filling marks table changes made by the code rather than by the engineer.
 */
#include "mmsx_SnapshotList.h"

#include "mmsx_MMSExplorer.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <vector>

namespace UI {

namespace {

const char* const kSnapshotDesign = "SnapshotListDesign";

QString snapshotTr(const char* text) { return QCoreApplication::translate(kSnapshotDesign, text); }

// Pads to at least three digits: slot 7 becomes "007", while 1234 stays "1234".
QString slotNumber(int slot) { return QStringLiteral("%1").arg(slot, 3, 10, QLatin1Char('0')); }

}  // namespace

SnapshotList::SnapshotList(ISnapshotAccess* store, QWidget* parent) : QDialog(parent), m_store(store)
{
    buildForm();
    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels({snapshotTr("Number"), snapshotTr("Name"), snapshotTr("ID")});
    fillRows();
    // Has to come before the selection connection below, because the view gets its selection model
    // for this model here.
    m_view->setModel(m_model);
    m_storeButton->setEnabled(false);
    m_recallButton->setEnabled(false);
    // Still needed beside the selection signal: clicking a row that is already selected changes no
    // selection, yet should refresh the buttons.
    connect(m_view, &QTreeView::clicked, this, &SnapshotList::currentChanged);
    // Keys move the marked row too: the buttons always act on the row the
    // engineer sees marked.
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) {
                if (!selected.indexes().isEmpty()) {
                    currentChanged(selected.indexes().first());
                }
            });
    connect(m_model, &QStandardItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) { dataChanged(first, last); });
    connect(m_storeButton, &QPushButton::clicked, this, &SnapshotList::storeButtonPressed);
    connect(m_recallButton, &QPushButton::clicked, this, &SnapshotList::recallButtonPressed);
}

void SnapshotList::buildForm()
{
    setObjectName(QStringLiteral("SnapshotListDesign"));
    resize(500, 485);
    setWindowTitle(snapshotTr("Select Snapshot"));
    auto* grid = new QGridLayout(this);
    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("mp_snapshotList"));
    m_view->setRootIsDecorated(false);
    grid->addWidget(m_view, 0, 0);
    auto* buttons = new QHBoxLayout();
    m_storeButton = new QPushButton(snapshotTr("store"), this);
    m_storeButton->setObjectName(QStringLiteral("mp_storebutton"));
    m_recallButton = new QPushButton(snapshotTr("recall"), this);
    m_recallButton->setObjectName(QStringLiteral("mp_recallbutton"));
    m_closeButton = new QPushButton(snapshotTr("close"), this);
    m_closeButton->setObjectName(QStringLiteral("m_closebutton"));
    buttons->addWidget(m_storeButton);
    buttons->addWidget(m_recallButton);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(m_closeButton);
    grid->addLayout(buttons, 1, 0);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

void SnapshotList::fillRows()
{
    if (m_store == nullptr) {
        return;
    }
    // Clamped to 0..kMaxSlots: an answer of -1 gives no rows, one of 20000 gives 10000.
    const int count = std::min(std::max(m_store->getCount(0), 0), kMaxSlots);
    m_idLength = std::min(std::max(m_store->getIdLength(0), 0), kMaxIdLength);
    if (m_idLength == 0) {
        return;
    }
    m_filling = true;
    for (int slot = 0; slot < count; ++slot) {
        const bool used = isUsed(slot);
        const QString id = used ? slotId(slot) : QString();
        // Free slots get a row too, with empty name and ID, so that the row number stays equal to
        // the slot number.
        setRow(slot, used ? slotName(id) : QString(), id, used);
    }
    m_filling = false;
}

QString SnapshotList::slotId(int slot) const
{
    if (m_store == nullptr || m_idLength <= 0) {
        return QString();
    }
    // One byte more than the store is told about, so the terminator set below never cuts a
    // full-length ID. If the store writes nothing, the zeroed buffer yields an empty string.
    std::vector<char> id(static_cast<std::size_t>(m_idLength) + 1, '\0');
    (void)m_store->getId(slot, id.data(), m_idLength);
    id.back() = '\0';
    return QString::fromUtf8(id.data());
}

QString SnapshotList::slotName(const QString& id) const
{
    if (m_store == nullptr || id.isEmpty()) {
        return QString();
    }
    const QByteArray key = id.toUtf8();
    const int length = std::min(std::max(m_store->getNameLength(key.constData(), 0), 0), kMaxNameLength);
    // Here the size passed on includes the terminator: a name length of 4 gives a buffer and a
    // size of 5.
    std::vector<char> name(static_cast<std::size_t>(length) + 1, '\0');
    (void)m_store->getName(key.constData(), name.data(), static_cast<int>(name.size()));
    name.back() = '\0';
    return QString::fromUtf8(name.data());
}

bool SnapshotList::isUsed(int slot) const { return m_store != nullptr && slot >= 0 && m_store->isUsed(slot, 0); }

void SnapshotList::setRow(int row, const QString& name, const QString& id, bool used)
{
    // The old flag is restored rather than cleared, since fillRows calls this with the flag
    // already set and needs it to last for the whole loop.
    const bool filling = m_filling;
    m_filling = true;
    auto* number = new QStandardItem(slotNumber(row));
    number->setEditable(false);
    auto* nameItem = new QStandardItem(name);
    // A free slot has no ID to rename by, so its name cell is locked.
    nameItem->setEditable(used);
    auto* idItem = new QStandardItem(id);
    idItem->setEditable(false);
    m_model->setItem(row, 0, number);
    m_model->setItem(row, 1, nameItem);
    m_model->setItem(row, 2, idItem);
    m_filling = filling;
}

void SnapshotList::updateButtons()
{
    // Storing needs only a marked row, used or free; recalling needs a used slot.
    m_storeButton->setEnabled(m_store != nullptr && m_current >= 0 && m_idLength > 0);
    m_recallButton->setEnabled(m_current >= 0 && isUsed(m_current));
}

void SnapshotList::currentChanged(const QModelIndex& index)
{
    if (!index.isValid()) {
        return;
    }
    m_current = index.row();
    updateButtons();
}

void SnapshotList::dataChanged(const QModelIndex& first, const QModelIndex& last)
{
    (void)last;
    if (m_filling || m_store == nullptr || !first.isValid() || first.column() != 1) {
        return;
    }
    // The ID comes from the edited row itself, not from m_current, so the rename reaches the slot
    // whose name was changed.
    const QStandardItem* idItem = m_model->item(first.row(), 2);
    const QString id = idItem != nullptr ? idItem->text() : QString();
    if (id.isEmpty()) {
        return;
    }
    (void)m_store->setName(id.toUtf8().constData(), first.data(Qt::DisplayRole).toString().toUtf8().constData());
}

void SnapshotList::recallButtonPressed()
{
    // Asked again at press time, because the store may have changed since the buttons were last
    // updated.
    if (m_current < 0 || !isUsed(m_current)) {
        return;
    }
    const QString id = slotId(m_current);
    if (!id.isEmpty()) {
        (void)m_store->recall(id.toUtf8().constData());
    }
}

void SnapshotList::storeButtonPressed()
{
    if (m_store == nullptr || m_current < 0 || m_idLength <= 0) {
        return;
    }
    if (isUsed(m_current)) {
        const QString id = slotId(m_current);
        if (!id.isEmpty()) {
            (void)m_store->store(id.toUtf8().constData());
        }
        return;
    }
    if (m_store->create(m_current) < 0) {
        return;  // the slot stays free
    }
    const QString id = slotId(m_current);
    if (id.isEmpty()) {
        return;
    }
    const QByteArray key = id.toUtf8();
    // Without a table row to show the new slot, it is removed from the store again.
    if (m_current >= m_model->rowCount()) {
        (void)m_store->remove(key.constData());
        return;
    }
    setRow(m_current, QString(), id, true);
    (void)m_store->store(key.constData());
    (void)m_store->setName(key.constData(), "");
    updateButtons();
}

}  // namespace UI
