#pragma once

// The parameter-memory explorer: a developer's window with the model tree
// of every memory field on the left and the monitoring list on the right,
// field image files (".hmp") per model, monitor-list files (".alf"), search
// and a value slider. The console GUI system builds it when the developer
// setting asks for it, hands it each field's model when the memory is
// ready, and tells it to let go of them (releaseModels) before the models
// are deleted. Qt main thread only.

#include "mmsx_ExplorerModelData.h"

#include <QDir>
#include <QMainWindow>
#include <QTreeWidget>

#include <map>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QSplitter;
class QToolButton;

namespace UI {

class MMSExplorer;
class MonitoringParameterList;
class ParameterSlider;

// The snapshot store the explorer steps through (numbered slots, each free
// or used; a used one has a text identifier and a name). Nothing in the
// editor provides one: the snapshot controls then stay disabled.
class ISnapshotAccess {
public:
    virtual ~ISnapshotAccess() = default;
    virtual int getCount(int reserved) = 0;
    virtual int indexOf(const char* id, int reserved) = 0;
    virtual bool isUsed(int slot, int reserved) = 0;
    virtual int getIdLength(int reserved) = 0;
    virtual int getId(int slot, char* buffer, int size) = 0;
    virtual int setName(const char* id, const char* name) = 0;
    virtual int getNameLength(const char* id, int reserved) = 0;
    virtual int getName(const char* id, char* buffer, int size) = 0;
    virtual int create(int slot) = 0;
    virtual int recall(const char* id) = 0;
    virtual int store(const char* id) = 0;
    virtual int remove(const char* id) = 0;
};

class ModelParameterList : public QTreeWidget {
    Q_OBJECT
public:
    // dataFolder: where the field image files live, fixed for the list's
    // life.
    ModelParameterList(QWidget* parent, const QString& dataFolder);

    int addModel(IExplorerModelDataCollection* wrapper);
    int buildChildren(QTreeWidgetItem* parent, const QString& path, IExplorerModelDataCollection* wrapper);
    int refreshFileList(QTreeWidgetItem* item);
    QString loadFile(QTreeWidgetItem* item);
    QString saveFile(QTreeWidgetItem* item);
    QStringList loadCheckedFiles();
    QStringList saveCheckedFiles();
    // Forgets every model: the items go, the wrappers are not deleted here.
    void releaseModels();

    IExplorerModelDataCollection* wrapperOf(QTreeWidgetItem* item) const;
    QComboBox* fileChooser(QTreeWidgetItem* item) const;
    const QString& dataFolder() const { return m_dataFolder; }

public Q_SLOTS:
    void fileAssignChanged(const QString& text);
    void showCurrentChooser();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString filePath(QTreeWidgetItem* item, QString* fileName) const;

    QString m_dataFolder;
    std::map<QTreeWidgetItem*, IExplorerModelDataCollection*> m_wrappers;
};

class MMSExplorer : public QMainWindow {
    Q_OBJECT
public:
    // dataFolder: the folder of the field image files; empty takes the
    // current directory once, now.
    explicit MMSExplorer(int* result = nullptr, const QString& dataFolder = QString());
    ~MMSExplorer() override;

    int addModel(ModelFramework::IModelDataCollection* model);
    int addToMonitor(QTreeWidgetItem* item);

    // For tests and scenes.
    ModelParameterList* modelTree() const { return m_tree; }
    MonitoringParameterList* monitoringList() const { return m_list; }
    ParameterSlider* slider() const { return m_slider; }
    QLabel* snapshotLabel() const { return m_snapshotLabel; }
    QAction* action(const char* objectName) const;
    // A store for the snapshot controls (none in the editor); not owned.
    void setSnapshotStore(ISnapshotAccess* store);
    const QString& currentSnapshot() const { return m_currentSnapshot; }
    std::size_t modelCount() const { return m_models.size(); }

public Q_SLOTS:
    int refresh();
    void modelListItemPressed(QTreeWidgetItem* item, int column);
    void modelitemDoubleClicked(QTreeWidgetItem* item, int column);
    void changeEditMode(bool on);
    void saveData();
    void loadData();
    void searchParameter();
    void paramsliderChanged(int value);
    void openSnapshotlist();
    void store();
    void recall();
    void incbuttonPressed();
    void decbuttonPressed();
    // The models are going: the tree, the rows, the slider's binding and
    // the wrappers go first; the next addModel builds anew.
    void releaseModels();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void buildForm();
    void stepSnapshot(int direction);

    QSplitter* m_splitter = nullptr;
    ModelParameterList* m_tree = nullptr;
    MonitoringParameterList* m_list = nullptr;
    ParameterSlider* m_slider = nullptr;
    QAction* m_snapshotList = nullptr;
    QAction* m_snapshotStore = nullptr;
    QAction* m_snapshotRecall = nullptr;
    ISnapshotAccess* m_store = nullptr;
    QLabel* m_snapshotLabel = nullptr;
    QGroupBox* m_stepBox = nullptr;
    QString m_currentSnapshot;
    std::map<std::string, std::unique_ptr<IExplorerModelDataCollection>> m_models;
};

}  // namespace UI
