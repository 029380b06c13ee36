/*
 * Answers the parts of a table model that do not depend on rows: header texts, the lock picture,
 * the drag and drop actions, and defaults that a subclass overrides. Header answers rest on
 * m_headerTexts and m_protectColumn, which the class itself never fills here. Lines told during a
 * drop gather in m_toldAfterDrop until a timer shows them as one message.
 */
#include "ZorvanEditorAbstractQZModel.h"

#include "ZorvanEditorItemDelegates.h"
#include "ZorvanEditorSeams.h"

#include "DragDrop/ZorvanEditorDragDrop.h"

#include <QApplication>
#include <QPixmap>
#include <QTimer>

namespace ZORVAN {

ZorvanEditorAbstractQZModel::ZorvanEditorAbstractQZModel(QObject* parent) : QAbstractTableModel(parent) {}

ZorvanEditorAbstractQZModel::~ZorvanEditorAbstractQZModel() = default;

int ZorvanEditorAbstractQZModel::columnCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children, hence 0 columns below them.
    return parent.isValid() ? 0 : m_headerTexts.size();
}

QVariant ZorvanEditorAbstractQZModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // This range check is what lets the branches below call at() unchecked. It also means a
    // protect column without a header text gets no picture.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headerTexts.size()) {
        return QVariant();
    }
    if (role == Qt::DisplayRole) {
        return m_headerTexts.at(section);
    }
    // A header cut in a narrow table tells its whole text.
    if (role == Qt::ToolTipRole && !m_headerTexts.at(section).isEmpty()) {
        return m_headerTexts.at(section);
    }
    if (role == Qt::BackgroundRole && section == m_protectColumn) {
        // Loaded once: the header asks at every measure and paint.
        return ZorvanEditorItemDelegate::picture(QStringLiteral(":/Service/Scene/scn_title_lock"));
    }
    return QVariant();
}

QStringList ZorvanEditorAbstractQZModel::mimeTypes() const { return QStringList(); }

QMimeData* ZorvanEditorAbstractQZModel::mimeData(const QModelIndexList&) const { return nullptr; }

Qt::DropActions ZorvanEditorAbstractQZModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions ZorvanEditorAbstractQZModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

QString ZorvanEditorAbstractQZModel::filePath(const QModelIndex& index) const
{
    return index.data(kFilePathRole).toString();
}

bool ZorvanEditorAbstractQZModel::isProtected(const QModelIndex&) const { return false; }

QString ZorvanEditorAbstractQZModel::dragFileName(const QString& title, const QString& suffix)
{
    return ZorvanEditorDragDrop::fileNameForTitle(title, suffix);
}

void ZorvanEditorAbstractQZModel::tellAfterDrop(const QString& line)
{
    m_toldAfterDrop << line;
    // Only the line that makes the list non-empty starts the timer. Three lines told in one go
    // give one timer and one message of three lines.
    if (m_toldAfterDrop.size() == 1) {
        QTimer::singleShot(0, this, &ZorvanEditorAbstractQZModel::showToldAfterDrop);
    }
}

void ZorvanEditorAbstractQZModel::showToldAfterDrop()
{
    const QString text = m_toldAfterDrop.join(QLatin1Char('\n'));
    // Emptied before the message is shown, so that a line told while it is up brings the size to 1
    // again and gets its own timer.
    m_toldAfterDrop.clear();
    if (!text.isEmpty()) {
        ZorvanEditorSeams::instance().message(nullptr, QApplication::applicationName(), text);
    }
}

}  // namespace ZORVAN
