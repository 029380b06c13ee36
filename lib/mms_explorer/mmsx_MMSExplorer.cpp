/*
 * Puts the explorer window together and moves models, parameters and snapshots between its parts.
 * MMSExplorer::addModel wraps a model, keeps the wrapper in m_models and lends the raw pointer to
 * the tree and to the monitoring list, so releaseModels has to empty both before it clears the
 * map. A tree leaf travels to the list as model name, address and depth, either directly through
 * addToMonitor or as a drag payload. The tree also pairs each model with an image file picked in a
 * combo box in column 1, which the load and store actions use. The toolbar slider writes to the
 * parameter bound to it, and the snapshot buttons walk the slots of a store that someone else
 * owns.
 */
#include "mmsx_MMSExplorer.h"

#include "mmsx_ExplorerDialogs.h"
#include "mmsx_ExplorerPrompts.h"
#include "mmsx_MonitoringParameterList.h"
#include "mmsx_SnapshotList.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <vector>

namespace UI {

namespace {

// The lowest int, so callers recognise a failure with a plain "< 0" test.
constexpr int kMmsxFailedCode = static_cast<int>(0x80000000u);
const char* const kMmsxDesign = "MMSExplorerDesign";

// The strings belong to the translation context of the form, not to that of the class, so tr()
// would look them up in the wrong place.
QString mmsxTr(const char* text) { return QCoreApplication::translate(kMmsxDesign, text); }

// Model name, address and depth of a model-tree item (model name first).
bool mmsxItemPath(QTreeWidgetItem* item, QString* model, QString* address, int* depth)
{
    // On a null item the three outputs stay as the caller set them.
    if (item == nullptr) {
        return false;
    }
    // The walk runs from the item up to its root, hence the prepending. For b below a below model
    // M the texts are M, a, b: the model is M, the address "a/b" and the depth 2. The model item
    // itself gives an empty address and depth 0.
    QStringList texts;
    for (QTreeWidgetItem* p = item; p != nullptr; p = p->parent()) {
        texts.prepend(p->text(0));
    }
    *model = texts.takeFirst();
    *address = texts.join(QLatin1Char('/'));
    *depth = texts.size();
    return true;
}

// A free name typed for a new data file: one plain name, nothing that
// leaves the data folder.
bool mmsxPlainFileName(const QString& name)
{
    // Trimming serves the emptiness test alone; a name with outer spaces is kept as typed. A zero
    // character is refused because C file calls would end the path there.
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('\0'));
}

}  // namespace

// ---------------------------------------------------------------------------
// Model tree

ModelParameterList::ModelParameterList(QWidget* parent, const QString& dataFolder)
    : QTreeWidget(parent), m_dataFolder(dataFolder)
{
    setColumnCount(2);
    setHeaderLabels({QCoreApplication::translate("ModelParameterList", "Parameter"),
                     QCoreApplication::translate("ModelParameterList", "Filename")});
    // Column 0 takes 200 of these pixels, which leaves up to 150 for the file name and its
    // chooser.
    setMaximumWidth(350);
    setColumnWidth(0, 200);
    connect(this, &QTreeWidget::currentItemChanged, this, &ModelParameterList::showCurrentChooser);
}

// Only top-level items are entered in the map, so a parameter item gives null. find is used
// because operator[] would add an empty entry for each item asked about.
IExplorerModelDataCollection* ModelParameterList::wrapperOf(QTreeWidgetItem* item) const
{
    const auto it = m_wrappers.find(item);
    return it != m_wrappers.end() ? it->second : nullptr;
}

// Choosers are set on model items alone; for a parameter item itemWidget gives null and the cast
// passes that on.
QComboBox* ModelParameterList::fileChooser(QTreeWidgetItem* item) const
{
    return item != nullptr ? qobject_cast<QComboBox*>(itemWidget(item, 1)) : nullptr;
}

// Adds one top-level item for the model, with its parameter tree below it and its file chooser
// beside it. The wrapper is borrowed and has to outlive the item or be let go through
// releaseModels.
int ModelParameterList::addModel(IExplorerModelDataCollection* wrapper)
{
    if (wrapper == nullptr) {
        return kMmsxFailedCode;
    }
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, QString::fromUtf8(wrapper->getName()));
    // Checked from the start, so the load and store actions include a new model until the user
    // unticks it.
    item->setCheckState(0, Qt::Checked);
    item->setIcon(0, QIcon(QStringLiteral(":/MMSExplorer/realIcon")));
    auto* chooser = new QComboBox();
    // Positions in the chooser carry meaning: 0 is no file, 1 is "new...", 2 the separator and 3
    // onwards the files found. fileAssignChanged and filePath test these numbers, so an entry
    // added in front would break both.
    chooser->addItem(QString());
    chooser->addItem(tr("new..."));
    setItemWidget(item, 1, chooser);
    // Hidden until its item becomes the current one; showCurrentChooser then reveals it.
    chooser->hide();
    // Connected after the first entries are in: adding an entry to an empty combo box moves its
    // index from -1 to 0, and that signal would otherwise run fileAssignChanged for whichever item
    // is current.
    connect(chooser, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, chooser](int index) { fileAssignChanged(chooser->itemText(index)); });
    // Has to stand before refreshFileList, which finds the wrapper through this map and fails
    // without it.
    m_wrappers[item] = wrapper;
    (void)buildChildren(item, QString(), wrapper);
    (void)refreshFileList(item);
    return 0;
}

// Builds the items below one node by calling itself for each child. The path grows with a trailing
// slash, "" then "a/" then "a/b/", and the recursion ends where the wrapper reports no children.
// addModel ignores the result, so a branch that fails leaves a shorter tree, not a missing model.
int ModelParameterList::buildChildren(QTreeWidgetItem* parent, const QString& path,
                                      IExplorerModelDataCollection* wrapper)
{
    int error = 0;
    const int count = wrapper->getChildCount(path, &error);
    if (error < 0) {
        return kMmsxFailedCode;
    }
    for (int i = 0; i < count; ++i) {
        QString name;
        // A child whose name cannot be read is left out together with what lies below it; its
        // siblings still appear.
        if (wrapper->getChildName(path, i, &name) < 0) {
            continue;
        }
        auto* child = new QTreeWidgetItem(parent);
        child->setText(0, name);
        (void)buildChildren(child, path + name + QLatin1Char('/'), wrapper);
    }
    return 0;
}

// Reads the data folder anew and rebuilds the chooser from entry 2 on, leaving the two fixed
// entries in place.
int ModelParameterList::refreshFileList(QTreeWidgetItem* item)
{
    QComboBox* chooser = fileChooser(item);
    IExplorerModelDataCollection* wrapper = wrapperOf(item);
    if (chooser == nullptr || wrapper == nullptr) {
        return kMmsxFailedCode;
    }
    const QString model = QString::fromUtf8(wrapper->getName());
    QDir dir(m_dataFolder);
    // Name filters ignore letter case.
    const QStringList files = dir.entryList({item->text(0) + QStringLiteral(" - *.hmp")}, QDir::Files, QDir::Name);
    // Removing the selected entry changes the current index. Unblocked, that would run
    // fileAssignChanged, which works on the current tree item and not on the item given here.
    const QSignalBlocker quiet(chooser);
    // Each removal moves the rest up by one, so index 2 is removed again and again until the two
    // fixed entries remain.
    while (chooser->count() > 2) {
        chooser->removeItem(2);
    }
    chooser->insertSeparator(2);
    // The loop copies each name because it is cut down in place: for model M, "M - lead.hmp" is
    // offered as "lead". filePath puts both parts back.
    for (QString name : files) {
        name.remove(model + QStringLiteral(" - "));
        name.remove(QStringLiteral(".hmp"));
        chooser->addItem(name);
    }
    return 0;
}

// Runs when a chooser's index changes. It takes the current item as the one meant, which works
// because only the current item's chooser is visible. The choice is copied to column 1, where it
// stays readable once the chooser hides; "new..." then goes on to ask for a name and save.
void ModelParameterList::fileAssignChanged(const QString& text)
{
    QTreeWidgetItem* item = currentItem();
    if (item == nullptr) {
        return;
    }
    item->setText(1, text);
    QComboBox* chooser = fileChooser(item);
    if (chooser == nullptr || chooser->currentIndex() != 1) {
        return;
    }
    IExplorerModelDataCollection* wrapper = wrapperOf(item);
    if (wrapper == nullptr) {
        return;
    }
    // Shows the fixed start of the path in the prompt, so the user types just the last part,
    // without model name or extension.
    const QString label = m_dataFolder + QLatin1Char('/') + QString::fromUtf8(wrapper->getName()) + QStringLiteral(" - ");
    QString name;
    // Without a name the chooser stays on entry 1, for which filePath gives no path, so a later
    // store or load passes this model over.
    if (!explorerPrompts().text(this, tr("New file name"), label, &name)) {
        return;
    }
    // Checked before the name enters the chooser, by the same test that filePath applies later.
    if (!mmsxPlainFileName(name)) {
        explorerWarning("\"%s\" is no plain file name", name.toUtf8().constData());
        return;
    }
    chooser->addItem(name);
    // Selecting the new entry emits currentIndexChanged and so enters this method a second time,
    // now with the typed name; that inner call fills column 1 and returns because the index is no
    // longer 1. The selection also has to precede the save, since filePath reads the chooser's
    // current text.
    chooser->setCurrentIndex(chooser->count() - 1);
    (void)runFileAction(this, tr("New file name"), [this, item] { (void)saveFile(item); });
}

// Turns the chosen entry into a full path: model M and entry "lead" give "M - lead.hmp" inside the
// data folder. An empty result means there is no file to work on, and fileName is then left
// untouched.
QString ModelParameterList::filePath(QTreeWidgetItem* item, QString* fileName) const
{
    QComboBox* chooser = fileChooser(item);
    IExplorerModelDataCollection* wrapper = wrapperOf(item);
    // The null tests come first because the later ones use the pointers. The separator has an
    // empty text, so the name test turns it down although its index is 2.
    if (chooser == nullptr || wrapper == nullptr || chooser->currentIndex() < 2 ||
        !mmsxPlainFileName(chooser->currentText())) {
        return QString();
    }
    *fileName = QString::fromUtf8(wrapper->getName()) + QStringLiteral(" - ") + chooser->currentText() +
                QStringLiteral(".hmp");
    return m_dataFolder + QLatin1Char('/') + *fileName;
}

// Answers the bare file name for the report to the user, or an empty text when no file is chosen
// or the wrapper fails to write.
QString ModelParameterList::saveFile(QTreeWidgetItem* item)
{
    QString name;
    const QString path = filePath(item, &name);
    // A path that is not empty proves that wrapperOf(item) found a wrapper, so the call after the
    // || needs no null test. Keep the two conditions in this order.
    if (path.isEmpty() || wrapperOf(item)->saveToFile(path) < 0) {
        return QString();
    }
    return name;
}

// The counterpart of saveFile, with the same empty text for "no file" and for a failed read.
QString ModelParameterList::loadFile(QTreeWidgetItem* item)
{
    QString name;
    const QString path = filePath(item, &name);
    if (path.isEmpty() || wrapperOf(item)->loadFromFile(path) < 0) {
        return QString();
    }
    return name;
}

// Gives one entry for each ticked model in tree order. A failure does not stop the loop but leaves
// an empty text in its place, which MMSExplorer::saveData skips.
QStringList ModelParameterList::saveCheckedFiles()
{
    QStringList out;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) {
            out.push_back(saveFile(item));
        }
    }
    return out;
}

// Works like saveCheckedFiles: unticked models add no entry, failed ones an empty text.
QStringList ModelParameterList::loadCheckedFiles()
{
    QStringList out;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) {
            out.push_back(loadFile(item));
        }
    }
    return out;
}

void ModelParameterList::releaseModels()
{
    // The map goes before the items, so a slot set off by clear() can no longer get at a wrapper.
    m_wrappers.clear();
    clear();
}

void ModelParameterList::paintEvent(QPaintEvent* event)
{
    QTreeWidget::paintEvent(event);
}

void ModelParameterList::showCurrentChooser()
{
    // Only the current model's chooser shows; the others leave their
    // column-1 text visible. (Done when the current item changes, not while
    // painting: showing a widget there would paint again.)
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (QWidget* w = itemWidget(item, 1)) {
            // The current item may be a parameter below a model. Then no top-level item matches
            // and every chooser hides.
            const bool current = item == currentItem();
            w->setVisible(current);
            w->setEnabled(current);
        }
    }
}

// ---------------------------------------------------------------------------
// The window

MMSExplorer::MMSExplorer(int* result, const QString& dataFolder) : QMainWindow(nullptr)
{
    const QString folder = dataFolder.isEmpty() ? QDir::currentPath() : dataFolder;
    // Has to come first: it creates the actions and the toolbar that the rest of this constructor
    // looks up by object name.
    buildForm();
    // Made before the list, whose constructor takes the slider's pointer.
    m_slider = new ParameterSlider(Qt::Horizontal, this);
    m_slider->setMinimumWidth(200);
    m_slider->setMaximumHeight(40);
    // Sets minimum and maximum at once, so 200 by 30 is the size that holds.
    m_slider->setFixedSize(200, 30);
    m_tree = new ModelParameterList(this, folder);
    m_list = new MonitoringParameterList(this, m_slider);
    m_splitter = new QSplitter(this);
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_list);
    // Extra width goes to the list; the tree keeps its size when the window grows.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({350, 488});  // the tree at its widest: both its headers show
    setCentralWidget(m_splitter);

    QToolBar* bar = findChild<QToolBar*>(QStringLiteral("toolBar"));
    // The same dashes come back in setSnapshotStore when the store is taken away; they stand for
    // "no snapshot chosen".
    m_snapshotLabel = new QLabel(QStringLiteral("------------------"), this);
    m_snapshotLabel->setMinimumWidth(150);
    m_snapshotLabel->setMaximumHeight(30);
    m_snapshotLabel->setFrameShape(QFrame::Box);
    m_snapshotLabel->setFrameShadow(QFrame::Raised);
    m_snapshotLabel->setAlignment(Qt::AlignCenter);
    m_stepBox = new QGroupBox(this);
    m_stepBox->setMaximumSize(20, 45);
    auto* steps = new QVBoxLayout(m_stepBox);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(0);
    auto* down = new QToolButton(m_stepBox);
    down->setIcon(QIcon(QStringLiteral(":/MMSExplorer/Snapshot_DEC")));
    down->setMaximumSize(20, 20);
    auto* up = new QToolButton(m_stepBox);
    up->setIcon(QIcon(QStringLiteral(":/MMSExplorer/Snapshot_INC")));
    up->setMaximumSize(20, 20);
    steps->addWidget(down);
    steps->addWidget(up);
    // Connected to pressed, not clicked, so the step happens as the mouse button goes down.
    connect(down, &QToolButton::pressed, this, &MMSExplorer::decbuttonPressed);
    connect(up, &QToolButton::pressed, this, &MMSExplorer::incbuttonPressed);
    // With these filters the wheel steps through the snapshots over the label as well as over the
    // box; eventFilter compares against the same two pointers.
    m_snapshotLabel->installEventFilter(this);
    m_stepBox->installEventFilter(this);
    if (bar != nullptr) {
        // After the snapshot list action: the label and the step box.
        QAction* storeAction = action("action_snapshot_store");
        // insertWidget places a widget in front of the given action. buildForm puts the list
        // action directly before Store, so the order becomes list, label, step box, Store.
        bar->insertWidget(storeAction, m_snapshotLabel);
        bar->insertWidget(storeAction, m_stepBox);
        bar->addWidget(m_slider);
    }

    // The actions below are found by the names in buildForm's table. A name changed in one place
    // alone makes action() return null, and connect then makes no connection and merely prints a
    // warning.
    connect(m_tree, &QTreeWidget::itemPressed, this, &MMSExplorer::modelListItemPressed);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &MMSExplorer::modelitemDoubleClicked);
    connect(action("action_monitoring_open"), &QAction::triggered, m_list, &MonitoringParameterList::open);
    connect(action("action_monitoring_save"), &QAction::triggered, m_list, &MonitoringParameterList::save);
    connect(action("action_monitoring_save_as"), &QAction::triggered, m_list, &MonitoringParameterList::saveAs);
    connect(action("action_prm_load"), &QAction::triggered, this, &MMSExplorer::loadData);
    connect(action("action_prm_save"), &QAction::triggered, this, &MMSExplorer::saveData);
    connect(action("action_preview"), &QAction::toggled, this, &MMSExplorer::changeEditMode);
    connect(m_snapshotStore, &QAction::triggered, this, &MMSExplorer::store);
    connect(m_snapshotRecall, &QAction::triggered, this, &MMSExplorer::recall);
    connect(m_snapshotList, &QAction::triggered, this, &MMSExplorer::openSnapshotlist);
    connect(action("action_refresh"), &QAction::triggered, this, &MMSExplorer::refresh);
    connect(action("action_toHex"), &QAction::toggled, m_list, &MonitoringParameterList::toHex);
    connect(action("action_resetColor"), &QAction::triggered, m_list, &MonitoringParameterList::resetColor);
    connect(action("action_sortAscend"), &QAction::triggered, m_list, &MonitoringParameterList::sortAscend);
    connect(action("action_sortDescend"), &QAction::triggered, m_list, &MonitoringParameterList::sortDescend);
    connect(action("action_search_open"), &QAction::triggered, this, &MMSExplorer::searchParameter);
    if (result != nullptr) {
        *result = 0;
    }
}

// The release has to be explicit. Members such as m_models are destroyed before the QWidget base
// deletes the child widgets, so without it the rows and the slider would still hold data of
// wrappers that are gone.
MMSExplorer::~MMSExplorer()
{
    // Rows and the slider let go of their parameters before the wrappers go.
    releaseModels();
}

// Searches all descendants of the window by object name; an unknown name gives null.
QAction* MMSExplorer::action(const char* objectName) const
{
    return findChild<QAction*>(QLatin1String(objectName));
}

// Creates the actions from one table first, then hangs the same objects into menus and toolbar, so
// a change to an action's state shows in both places.
void MMSExplorer::buildForm()
{
    setObjectName(QLatin1String(kMmsxDesign));
    setWindowTitle(mmsxTr("MMS Explorer"));
    resize(838, 653);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A null shortcut, tip or icon leaves that property at Qt's default.
    struct Row {
        const char* name;
        const char* text;
        const char* shortcut;
        const char* tip;
        const char* icon;
        bool enabled;
        bool checkable;
    };
    // The first column is the key that action() searches for. The three snapshot actions start
    // disabled: setSnapshotStore enables the list, and stepSnapshot enables the other two once a
    // slot is chosen.
    const Row rows[] = {
        {"action_monitoring_open", "&Open", "Ctrl+O", nullptr, ":/MMSExplorer/Open_List", true, false},
        {"action_monitoring_save", "&Save", "Ctrl+S", nullptr, ":/MMSExplorer/Save_List", true, false},
        {"action_monitoring_save_as", "Save &As", "Ctrl+Shift+S", nullptr, ":/MMSExplorer/Save_List", true, false},
        {"action_prm_load", "&Load", nullptr, "Load data", ":/MMSExplorer/Load_Data", true, false},
        {"action_prm_save", "&Store", nullptr, "Store data", ":/MMSExplorer/Save_Data", true, false},
        {"action_Normal", "&Normal", nullptr, nullptr, nullptr, true, false},
        {"action_preview", "&Preview", nullptr, nullptr, nullptr, true, true},
        {"actionDD", "DD", nullptr, nullptr, nullptr, true, false},
        {"action_snapshot_store", "Store", nullptr, nullptr, ":/MMSExplorer/Snapshot_Store", false, false},
        {"action_snapshot_recall", "Recall", nullptr, nullptr, ":/MMSExplorer/Snapshot_Recall", false, false},
        {"action_snapshot", "Snapshot list", nullptr, "Snapshot", ":/MMSExplorer/SnapshotIcon", false, false},
        {"action_refresh", "Refresh", nullptr, "Refresh", ":/MMSExplorer/Refresh", true, false},
        {"action_toHex", "Hex", nullptr, "toHex", ":/MMSExplorer/To_Hex", true, true},
        {"action_resetColor", "ResetColor", nullptr, "ResetColor", ":/MMSExplorer/Set_Black", true, false},
        {"action_sortAscend", "Ascend", nullptr, "Ascend", ":/MMSExplorer/Sort_Ascend", true, false},
        {"action_sortDescend", "Descend", nullptr, "Descend", ":/MMSExplorer/Sort_Descend", true, false},
        {"action_search_open", "&Search", "Ctrl+F", nullptr, nullptr, true, false},
    };
    for (const Row& r : rows) {
        // The window as parent owns the action and also makes it visible to findChild.
        auto* a = new QAction(mmsxTr(r.text), this);
        a->setObjectName(QLatin1String(r.name));
        if (r.shortcut != nullptr) {
            // A shortcut takes effect once its action has been added to a widget; the menus
            // further down do that for all four rows that have one.
            a->setShortcut(QKeySequence(QLatin1String(r.shortcut)));
        }
        if (r.tip != nullptr) {
            a->setToolTip(mmsxTr(r.tip));
        }
        if (r.icon != nullptr) {
            a->setIcon(QIcon(QLatin1String(r.icon)));
        }
        a->setEnabled(r.enabled);
        a->setCheckable(r.checkable);
    }
    action("action_prm_save")->setIconText(mmsxTr("Store"));
    // Kept as members because their enabled state changes at run time; setSnapshotStore and
    // stepSnapshot use them without a null test.
    m_snapshotStore = action("action_snapshot_store");
    m_snapshotRecall = action("action_snapshot_recall");
    m_snapshotList = action("action_snapshot");

    auto* menus = new QMenuBar(this);
    menus->setObjectName(QStringLiteral("menubar"));
    QMenu* file = menus->addMenu(mmsxTr("&File"));
    file->setObjectName(QStringLiteral("menuFile"));
    file->addActions({action("action_monitoring_open"), action("action_monitoring_save"),
                      action("action_monitoring_save_as")});
    QMenu* edit = menus->addMenu(mmsxTr("&Edit"));
    edit->setObjectName(QStringLiteral("menuEdit"));
    edit->addAction(action("action_search_open"));
    QMenu* model = menus->addMenu(mmsxTr("&Model"));
    model->setObjectName(QStringLiteral("menu_Model"));
    model->addActions({action("action_prm_load"), action("action_prm_save")});
    QMenu* mode = model->addMenu(mmsxTr("&Mode"));
    mode->setObjectName(QStringLiteral("menu_mode"));
    mode->setEnabled(false);
    mode->setTearOffEnabled(false);
    mode->addAction(action("action_preview"));
    QMenu* snapshot = menus->addMenu(mmsxTr("&Snapshot"));
    snapshot->setObjectName(QStringLiteral("menu_Snapshot"));
    snapshot->addActions({m_snapshotStore, m_snapshotRecall, m_snapshotList});
    setMenuBar(menus);
    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("statusbar"));
    setStatusBar(status);

    auto* bar = new QToolBar(mmsxTr("toolBar"), this);
    // The constructor finds the bar by this name to add the label, the step box and the slider.
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, bar);
    bar->addAction(action("action_monitoring_open"));
    bar->addAction(action("action_monitoring_save"));
    bar->addSeparator();
    bar->addAction(action("action_prm_save"));
    bar->addAction(action("action_prm_load"));
    bar->addSeparator();
    // The constructor relies on the list action standing directly before Store.
    bar->addAction(m_snapshotList);
    bar->addAction(m_snapshotStore);
    bar->addAction(m_snapshotRecall);
    bar->addSeparator();
    bar->addAction(action("action_refresh"));
    bar->addAction(action("action_toHex"));
    bar->addAction(action("action_resetColor"));
    bar->addSeparator();
    bar->addAction(action("action_sortAscend"));
    bar->addAction(action("action_sortDescend"));
}

// Takes no ownership of the model itself but owns the wrapper made for it. The name the wrapper
// reports is the key, so two models of one name cannot stand side by side.
int MMSExplorer::addModel(ModelFramework::IModelDataCollection* model)
{
    if (model == nullptr) {
        return kMmsxFailedCode;
    }
    auto wrapper = std::make_unique<ExplorerModelDataCollection>(model);
    const std::string name = wrapper->getName();
    // The raw pointer is taken before the move further down; moving a unique_ptr leaves the object
    // where it is, so the pointer stays good.
    IExplorerModelDataCollection* raw = wrapper.get();
    auto it = m_models.find(name);
    if (it != m_models.end()) {
        // A second model of the same name replaces the first: its item
        // goes with it, so nothing reaches the old wrapper.
        for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i) {
            // Counting down keeps the indexes still to be visited right when an item is deleted.
            QTreeWidgetItem* item = m_tree->topLevelItem(i);
            // Compares wrappers, not texts, so exactly the item made for the old wrapper goes.
            if (m_tree->wrapperOf(item) == it->second.get()) {
                delete item;
            }
        }
    }
    // An earlier wrapper under this name is destroyed by the assignment, which is why its tree
    // item had to go first.
    m_models[name] = std::move(wrapper);
    if (m_tree->addModel(raw) < 0) {
        return kMmsxFailedCode;
    }
    (void)m_list->registerModel(raw);
    return 0;
}

// The order matters: rows and slider hold parameter data obtained from the wrappers, and the tree
// holds pointers to them, so the wrappers are destroyed last. A second call finds everything empty
// and changes nothing.
void MMSExplorer::releaseModels()
{
    if (m_list != nullptr) {
        m_list->releaseModels();
    }
    if (m_slider != nullptr) {
        (void)m_slider->bind(nullptr);
    }
    if (m_tree != nullptr) {
        m_tree->releaseModels();
    }
    m_models.clear();
}

// Reads each row and the slider anew from the models and answers 0 whatever the single reads
// report.
int MMSExplorer::refresh()
{
    (void)m_list->refreshAll();
    (void)m_slider->refresh();
    return 0;
}

// Accepts leaves only, since an item with children is a group and not a parameter.
int MMSExplorer::addToMonitor(QTreeWidgetItem* item)
{
    if (item == nullptr || m_list == nullptr || item->childCount() != 0) {
        return kMmsxFailedCode;
    }
    QString model;
    QString address;
    int depth = 0;
    (void)mmsxItemPath(item, &model, &address, &depth);
    // A model without any children passes the leaf test with depth 0. addParameter then gets no
    // addresses to expand and answers 0 without adding a row.
    return m_list->addParameter(model, address, static_cast<unsigned>(depth));
}

// A press on a leaf starts a drag that carries the same three values addToMonitor would pass on.
void MMSExplorer::modelListItemPressed(QTreeWidgetItem* item, int)
{
    if (item == nullptr || item->childCount() != 0) {
        return;
    }
    QString model;
    QString address;
    int depth = 0;
    (void)mmsxItemPath(item, &model, &address, &depth);
    auto* data = new QMimeData();
    // MonitoringParameterList::dropEvent looks for this very format name and reads the payload
    // back with readModelNodePayload. The payload consists of three texts, so the depth goes as
    // decimal digits.
    data->setData(QStringLiteral("tamrik/modelnode"), writeModelNodePayload(model, address, QString::number(depth)));
    explorerPrompts().drag(this, data);
}

void MMSExplorer::modelitemDoubleClicked(QTreeWidgetItem* item, int) { (void)addToMonitor(item); }

void MMSExplorer::changeEditMode(bool) {}

void MMSExplorer::saveData()
{
    const QString title = tr("Store data to files");
    QString text;
    // The lambda fills text through a reference, and text is read only after runFileAction has
    // returned. A false answer ends the action without the closing message.
    if (!runFileAction(this, title, [this, &text] {
            for (const QString& name : m_tree->saveCheckedFiles()) {
                // Empty entries stand for ticked models with no file chosen or with a failed
                // write; they are left out of the message.
                if (!name.isEmpty()) {
                    text += name + QLatin1Char('\n');
                }
            }
        })) {
        return;
    }
    if (text.isEmpty()) {
        text = tr("No files were saved!");
    }
    explorerPrompts().message(this, title, text);
}

// Mirrors saveData: the message names just the files that were really read.
void MMSExplorer::loadData()
{
    const QString title = tr("Load data from files");
    QString text;
    if (!runFileAction(this, title, [this, &text] {
            for (const QString& name : m_tree->loadCheckedFiles()) {
                if (!name.isEmpty()) {
                    text += name + QLatin1Char('\n');
                }
            }
        })) {
        return;
    }
    if (text.isEmpty()) {
        text = tr("No files were loaded!");
    }
    explorerPrompts().message(this, title, text);
}

void MMSExplorer::searchParameter()
{
    if (m_tree == nullptr || m_list == nullptr) {
        return;
    }
    // Lives on the stack, so the window is gone as soon as run returns.
    SearchParameterWindow window;
    window.setModelList(m_tree);
    window.setMonitoringList(m_list);
    window.setModal(false);
    window.show();
    (void)explorerPrompts().run(&window);
}

// Carries a slider move into the bound parameter. The way back, ParameterSlider::onChangeData,
// moves the slider with its signals blocked, so a write does not come round here again.
void MMSExplorer::paramsliderChanged(int value)
{
    IExplorerModelData* data = m_slider != nullptr ? m_slider->bound() : nullptr;
    if (data == nullptr) {
        return;
    }
    const int code = data->getType();
    // The type code decides the form of the value: 1, 2 and 4 are written signed, 8, 16 and 32
    // unsigned, 64 as text. For the unsigned codes the slider's range starts at 0 or higher, so
    // the cast keeps the number.
    if (code == 1 || code == 2 || code == 4) {
        (void)data->setValue(HVariant(static_cast<std::int32_t>(value)));
    } else if (code == 8 || code == 16 || code == 32) {
        (void)data->setValue(HVariant(static_cast<std::uint32_t>(value)));
    } else if (code == 64) {
        // The value goes as decimal digits: 42 becomes the two characters "42" with length 2.
        const QByteArray text = QByteArray::number(value);
        (void)data->setValue(HVariant(text.constData(), text.size()));
    }
}

void MMSExplorer::setSnapshotStore(ISnapshotAccess* store)
{
    m_store = store;
    // A store enables the list action alone. Store and Recall wait until stepSnapshot has settled
    // on a slot, for they need an identifier to work on.
    m_snapshotList->setEnabled(store != nullptr);
    if (store == nullptr) {
        // Nothing to store into or recall from any more.
        m_currentSnapshot.clear();
        m_snapshotLabel->setText(QStringLiteral("------------------"));
        m_snapshotStore->setEnabled(false);
        m_snapshotRecall->setEnabled(false);
    }
}

// Looks for the nearest used slot in the given direction and makes it the current one. With slots
// 1 and 3 used and 1 current, a step up passes 2 and lands on 3; a step down finds slot 0 unused
// and changes nothing. The search does not wrap round at either end.
void MMSExplorer::stepSnapshot(int direction)
{
    if (m_store == nullptr || (direction < 0 && m_currentSnapshot.isEmpty())) {
        return;
    }
    // Held in a local so that the pointer passed to indexOf stays valid during the call.
    const QByteArray current = m_currentSnapshot.toUtf8();
    // With nothing chosen yet a step up starts from -1, so slot 0 is the first one tested.
    int start = direction > 0 ? -1 : 0;
    if (!m_currentSnapshot.isEmpty()) {
        start = m_store->indexOf(current.constData(), 0);
    }
    if (direction < 0 && start <= 0) {
        return;
    }
    const int count = m_store->getCount(0);
    int found = -1;
    if (direction > 0) {
        for (int i = start + 1; i < count; ++i) {
            if (m_store->isUsed(i, 0)) {
                found = i;
                break;
            }
        }
    } else {
        for (int i = start - 1; i >= 0; --i) {
            if (m_store->isUsed(i, 0)) {
                found = i;
                break;
            }
        }
    }
    // No used slot that way: label, identifier and buttons keep their state.
    if (found < 0) {
        return;
    }
    const int idLength = m_store->getIdLength(0);
    if (idLength <= 0) {
        return;
    }
    // One byte more than the identifier needs, all zero. getId is told the length without that
    // byte, so a zero remains at the end for fromUtf8.
    std::vector<char> id(static_cast<std::size_t>(idLength) + 1, '\0');
    (void)m_store->getId(found, id.data(), idLength);
    m_currentSnapshot = QString::fromUtf8(id.data());
    const int nameLength = m_store->getNameLength(id.data(), 0);
    // A negative length counts as 0, which leaves a one-byte buffer and an empty name. Here the
    // size passed on includes the byte for the closing zero.
    std::vector<char> name(static_cast<std::size_t>(nameLength > 0 ? nameLength : 0) + 1, '\0');
    (void)m_store->getName(id.data(), name.data(), static_cast<int>(name.size()));
    // Slot 7 named Init reads "007: Init". The name is put in last, so a percent sign with a digit
    // inside it is not taken for a placeholder.
    m_snapshotLabel->setText(QStringLiteral("%1: %2").arg(found, 3, 10, QLatin1Char('0')).arg(QString::fromUtf8(name.data())));
    m_snapshotStore->setEnabled(true);
    m_snapshotRecall->setEnabled(true);
}

void MMSExplorer::incbuttonPressed() { stepSnapshot(1); }
void MMSExplorer::decbuttonPressed() { stepSnapshot(-1); }

void MMSExplorer::store()
{
    // The UTF-8 text is a temporary that lives until the call returns; a store that wants to keep
    // the identifier has to copy it.
    if (m_store != nullptr && !m_currentSnapshot.isEmpty()) {
        (void)m_store->store(m_currentSnapshot.toUtf8().constData());
    }
}

void MMSExplorer::recall()
{
    if (m_store != nullptr && !m_currentSnapshot.isEmpty()) {
        (void)m_store->recall(m_currentSnapshot.toUtf8().constData());
    }
}

void MMSExplorer::openSnapshotlist()
{
    // The snapshot list works on a store; the editor provides none, so the
    // action stays disabled there and this does nothing.
    if (m_store == nullptr) {
        return;
    }
    SnapshotList list(m_store, this);
    (void)explorerPrompts().run(&list);
}

void MMSExplorer::keyPressEvent(QKeyEvent* event)
{
    QMainWindow::keyPressEvent(event);
    // Return in the tree adds the current leaf to the list. In the monitoring list the key is used
    // up while a row is current, so it does not arrive here. Without a current tree item
    // addToMonitor gets null and refuses.
    if (event->key() == Qt::Key_Return && (event->modifiers() & Qt::KeypadModifier) == 0) {
        (void)addToMonitor(m_tree->currentItem());
    }
}

bool MMSExplorer::eventFilter(QObject* object, QEvent* event)
{
    // Other events, and wheel events of other objects, go straight on to the base class.
    if (event->type() == QEvent::Wheel && (object == m_snapshotLabel || object == m_stepBox)) {
        // Turning the wheel towards the user gives a negative delta and moves on to the next used
        // slot.
        if (static_cast<QWheelEvent*>(event)->angleDelta().y() < 0) {
            incbuttonPressed();
        } else {
            decbuttonPressed();
        }
    }
    return QMainWindow::eventFilter(object, event);
}

}  // namespace UI
