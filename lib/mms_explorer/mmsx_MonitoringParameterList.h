#pragma once

// The explorer's monitoring list: one row per chosen parameter with its
// address, value and attributes, updated live and editable in place; its
// cell delegate; the value slider of the tool bar. Qt main thread only.

#include "mmsx_ExplorerModelData.h"
#include "mms_types.h"

#include <QItemDelegate>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QTreeWidget>

#include <map>
#include <string>
#include <vector>

class QIODevice;

namespace UI {

class MMSExplorer;
class MonitoringParameterList;

// What the list holds, and so what a list file can hold: the list takes at
// most kListRowsMax rows (a row more is refused, as is an address range
// that would make more), so a list it writes always opens again. That is
// six times the most rows one parameter adds through the address dialog
// (640: every element of an input channel's sub-group assignments in the
// largest model), and each row is updated live.
constexpr int kListRowsMax = 4096;

constexpr int listIndexDigits(std::uint32_t n) { return n < 10 ? 1 : 1 + listIndexDigits(n / 10); }

// The longest address a row shows (getAddress): "/" and the root's name,
// then for each level below the root (MMS::MAX_LEVELS at most) "/", a name,
// ":" and an index below MMS::MAX_ARRAY; a name has at most
// MMS::NAME_SIZE - 1 bytes. That is 174 characters.
constexpr int kListNameMax = static_cast<int>(MMS::NAME_SIZE - 1);
constexpr int kListAddressMax =
    1 + kListNameMax + static_cast<int>(MMS::MAX_LEVELS) * (1 + kListNameMax + 1 + listIndexDigits(MMS::MAX_ARRAY - 1));
// The largest list file: every row's address and its line end (CR LF when
// written on Windows). A larger file is refused before a byte of it is read.
constexpr qint64 kListFileMax = static_cast<qint64>(kListRowsMax) * (kListAddressMax + 2);

// Column 7 (hidden) keeps the type code that a written value is read with.
enum MonitoringColumn { kColAddress = 0, kColCurrent, kColMax, kColMin, kColDefault, kColState, kColType, kColCode };

class MonitoringParameterListItem : public QTreeWidgetItem, public IExplorerModelDataObserver {
public:
    // Appends itself to the list; without data result gets 0x80000000.
    MonitoringParameterListItem(IExplorerModelData* data, MonitoringParameterList* list, int* result);
    ~MonitoringParameterListItem() override;
    MonitoringParameterListItem(const MonitoringParameterListItem&) = delete;
    MonitoringParameterListItem& operator=(const MonitoringParameterListItem&) = delete;

    int updateAll();
    void setHexMode(bool hex);
    int increment();
    int decrement();
    void resetValueColor();
    int onChangeData(IExplorerModelData* sender, unsigned reason) override;

    IExplorerModelData* data() const { return m_data; }
    int typeCode() const { return text(kColCode).toInt(); }

    // The mode shared by every row.
    static bool hexMode();
    static void setSharedHexMode(bool hex);

private:
    int step(int direction);

    IExplorerModelData* m_data;
};

class ItemDelegate : public QItemDelegate {
    Q_OBJECT
public:
    using QItemDelegate::QItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // The text of the line edit that finished last (empty when none).
    QString editorText() const { return m_editor != nullptr ? m_editor->text() : QString(); }
Q_SIGNALS:
    void editingFinished();

private:
    mutable QPointer<QLineEdit> m_editor;
};

// Follows the selected integer row. Positions set by the program write
// nothing; only the engineer's moves reach the explorer's
// paramsliderChanged. A range that does not fit the slider's integers
// leaves it disabled.
class ParameterSlider : public QSlider, public IExplorerModelDataObserver {
    Q_OBJECT
public:
    ParameterSlider(Qt::Orientation orientation, MMSExplorer* explorer);
    ~ParameterSlider() override;

    int bind(IExplorerModelData* data);
    int refresh();
    int onChangeData(IExplorerModelData* sender, unsigned reason) override;
    IExplorerModelData* bound() const { return m_data; }

private:
    bool setPosition(const HVariant& value);

    MMSExplorer* m_explorer;
    IExplorerModelData* m_data = nullptr;
    bool m_fits = false;
    bool m_unsigned = false;
};

class MonitoringParameterList : public QTreeWidget {
    Q_OBJECT
public:
    MonitoringParameterList(MMSExplorer* explorer, ParameterSlider* slider);
    ~MonitoringParameterList() override;

    int registerModel(IExplorerModelDataCollection* model);
    // Forgets every model and deletes every row (the models are going).
    void releaseModels();
    int addParameter(const QString& model, const QString& address, unsigned depth);
    int addItem(const QString& model, const QString& address);
    int readdressItem(MonitoringParameterListItem* row);
    int editValue(MonitoringParameterListItem* row);
    int pasteAddress();
    int refreshAll();
    int writeList(QIODevice* file);
    // Reads list-file text from the device's current position: at most
    // kListFileMax bytes and kListRowsMax lines of at most kListAddressMax
    // characters (a line end of "\n" or "\r\n" aside). Anything larger is
    // refused before a row is added: 0x80000000 with why (optional) telling
    // the engineer what was refused. Otherwise the rows of the lines are
    // appended: 1 when every line was read, 0 when a line with no part ended
    // the reading early. Rows that no longer fit the list are not added; why
    // then says how many.
    int readList(QIODevice* file, QString* why = nullptr);
    // The relative addresses that the address dialog gives for a path
    // without indices and its start indices; empty when cancelled or
    // unresolvable.
    QStringList expandAddress(int mode, const QString& model, const QString& address,
                              const std::vector<unsigned>& start, int count);

    MonitoringParameterListItem* row(int i) const;
    const QString& listFile() const { return m_listFile; }
    const QString& copiedAddress() const { return m_copied; }
    ParameterSlider* slider() const { return m_slider; }
    bool hasModel(const QString& name) const { return m_models.count(name.toStdString()) != 0; }

public Q_SLOTS:
    void open();
    void save();
    void saveAs();
    void toHex(bool checked);
    void resetColor();
    void sortAscend();
    void sortDescend();
    void doubleClicked(QTreeWidgetItem* item, int column);
    void pressed(QTreeWidgetItem* item, int column);
    void modelitemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void currentDataEdited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void deleteRow(MonitoringParameterListItem* row);
    IExplorerModelDataCollection* model(const QString& name) const;

    MMSExplorer* m_explorer;
    ParameterSlider* m_slider;
    ItemDelegate* m_delegate = nullptr;
    QString m_listFile;
    MonitoringParameterListItem* m_edited = nullptr;
    std::map<std::string, IExplorerModelDataCollection*> m_models;
    QString m_copied;
};

// The payload of a "tamrik/modelnode" drag: model name, address, depth.
QByteArray writeModelNodePayload(const QString& model, const QString& address, const QString& depth);
// False when the data are not three whole texts; nothing read past the data.
bool readModelNodePayload(const QByteArray& data, QString* model, QString* address, QString* depth);
// One list-file line: 1 with model and address, 0 for a line with no part
// (ends the reading).
int parseListLine(const QString& line, QString* model, QString* address);

}  // namespace UI
