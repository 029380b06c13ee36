/*
 * Builds the library and scene manager window and passes its actions on to the page of the tab
 * shown. setupUi makes the widgets first, since both pages are constructed on that form; the
 * signals are connected only once both pages exist. Tab 0 is the library and tab 1 the scenes, and
 * the same numbers index the waiting bank notices. A bank is read when its list changes while its
 * tab is visible, when its tab comes up and when the window is shown again; a notice during a
 * mouse press is put off by a timer.
 */
#include "ZorvanEditorLibrarySceneManagerWnd.h"

#include "ZorvanEditorFileManagerLibraryPage.h"
#include "ZorvanEditorFileManagerScenePage.h"
#include "ZorvanEditorTableView.h"

#include "ZorvanEditorWindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHash>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace ZORVAN {

namespace {

// A failing result for the two page makers, which the constructor tests with hlib_failed.
constexpr HResult kZlsmFail = 0x80000000u;
// How often a bank notice that came while the mouse button was held looks
// again whether the button is up.
constexpr int kZlsmNoticeRetryMs = 150;

// The glyph of picture in colour (its shape kept by its alpha); a null
// pixmap for a picture that is not there.
QPixmap zlsmTinted(const QString& picture, const QColor& colour)
{
    const QPixmap source(picture);
    if (source.isNull()) {
        return source;
    }
    // A new pixmap's contents are undefined, so it is cleared first; otherwise stray pixels would
    // show through where the glyph is transparent.
    QPixmap tinted(source.size());
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.drawPixmap(0, 0, source);
    // SourceIn keeps the alpha already drawn and takes the colour from the fill: a pixel of alpha
    // 0 stays clear, one of alpha 128 gets the colour at about half strength, and an opaque one
    // gets it in full. The glyph must therefore be drawn before the mode is set.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), colour);
    return tinted;
}

// The tools' glyphs are drawn for the console's dark screens (a pale glyph,
// a darker one when off); on the manager's light tool bar that reads the
// wrong way round. They take the text colours of the window's palette: a
// working tool as dark as text, one that is off as faint as disabled text.
//
// Each icon is built once and shared by every window (per palette: a
// changed palette builds its own).
QIcon zlsmIcon(const char* normal, const char* disabled)
{
    const QString prefix = QStringLiteral(":/Editor/LibSceneManager/");
    const QPalette palette = QApplication::palette();
    // Kept for the life of the process without a lock, so this may be called on the main thread
    // only, as pixmaps require anyway.
    static QHash<QString, QIcon> built;
    // Both picture names and both text colours are in the key. Alpha is part of the colour names
    // (HexArgb), so palettes that differ only in opacity do not share an icon.
    const QString key = QLatin1String(normal) + QLatin1Char('|') + QLatin1String(disabled) + QLatin1Char('|') +
                        palette.color(QPalette::Active, QPalette::WindowText).name(QColor::HexArgb) +
                        palette.color(QPalette::Disabled, QPalette::WindowText).name(QColor::HexArgb);
    const auto kept = built.constFind(key);
    if (kept != built.constEnd()) {
        return kept.value();
    }
    const QPixmap on = zlsmTinted(prefix + QLatin1String(normal), palette.color(QPalette::Active, QPalette::WindowText));
    QPixmap off = zlsmTinted(prefix + QLatin1String(disabled), palette.color(QPalette::Disabled, QPalette::WindowText));
    // Without a picture of its own for the off state, the normal glyph is used in the disabled
    // text colour, so the tool still looks faint.
    if (off.isNull()) {
        off = zlsmTinted(prefix + QLatin1String(normal), palette.color(QPalette::Disabled, QPalette::WindowText));
    }
    QIcon icon;
    // Off and On get the same pictures, so a checked state would not change the icon. Giving the
    // disabled picture explicitly keeps Qt from deriving a greyed one from the normal picture.
    for (QIcon::State state : {QIcon::Off, QIcon::On}) {
        icon.addPixmap(on, QIcon::Normal, state);
        icon.addPixmap(on, QIcon::Active, state);
        icon.addPixmap(off, QIcon::Disabled, state);
    }
    if (!on.isNull()) {
        // An icon without its picture (the pictures not registered yet) is
        // not kept.
        built.insert(key, icon);
    }
    return icon;
}

// Makes one of the flat buttons beside the path line. The 24 pixel icon leaves 4 pixels on each
// side of the 32 pixel button, and the style removes the border until the mouse is over it. The
// button takes no focus, so a click leaves the keyboard with the table, which onMenuDirup depends
// on.
QPushButton* zlsmFolderButton(QWidget* parent, const QString& name, const char* normal, const char* disabled)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(32, 32);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(24, 24));
    button->setIcon(zlsmIcon(normal, disabled));
    button->setStyleSheet(QStringLiteral("QPushButton:!hover    { border-style: none  }"));
    return button;
}

QPushButton* zlsmBankButton(QWidget* parent, const QString& name, const QString& picture, int x)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    // Placed by hand, because the parent has no layout: the callers give x as 0 and 122, so two
    // buttons of 122 pixels fill the 244 wide bank strip side by side.
    button->setGeometry(x, 0, 122, 45);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(true);
    // Exclusive among the checkable buttons of the same parent, so the two banks of one tab switch
    // each other off without touching the other tab's pair.
    button->setAutoExclusive(true);
    // The one arg call fills every %1, so picture is a path without its ending: a path ending in
    // "bankA" gives "bankA_off", "bankA_on" and the two "_handled" forms used while the button is
    // held down. The four pictures must exist under exactly these endings.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-image: url(%1_off); }"
                                         "QPushButton:checked { border-image: url(%1_on); }"
                                         "QPushButton:pressed { border-image: url(%1_off_handled); }"
                                         "QPushButton:pressed:checked { border-image: url(%1_on_handled); }")
                              .arg(picture));
    return button;
}

}  // namespace

// ---------------------------------------------------------------------------
// Form

ZorvanEditorLibrarySceneManagerDesign::Tab ZorvanEditorLibrarySceneManagerDesign::buildTab(QWidget* parent,
                                                                                           bool library)
{
    // Goes into most object names, so that the two tabs' widgets can be told apart, for example
    // "buttonDirUpLibrary" and "buttonDirUpScene".
    const QString kind = library ? QStringLiteral("Library") : QStringLiteral("Scene");
    Tab tab;
    tab.page = new QWidget(parent);
    tab.page->setObjectName(library ? QStringLiteral("tabLibrary") : QStringLiteral("tabScene"));
    auto* outer = new QGridLayout(tab.page);
    outer->setObjectName(library ? QStringLiteral("gridLayout") : QStringLiteral("gridLayout_3"));
    outer->setContentsMargins(10, 6, 10, 10);
    // Nothing is added to the splitter by a call: it takes in the widgets made as its children, in
    // the order they are made. The PC pane must therefore be created before the console pane to
    // stand on the left.
    tab.splitter = new ZorvanEditorSplitter(tab.page);
    tab.splitter->setObjectName(QStringLiteral("splitter") + kind);
    tab.splitter->setOrientation(Qt::Horizontal);
    tab.splitter->setHandleWidth(10);
    tab.splitter->setFrameShape(QFrame::NoFrame);
    outer->addWidget(tab.splitter, 0, 0);

    // The PC pane.
    tab.pcPane = new QWidget(tab.splitter);
    tab.pcPane->setObjectName(QStringLiteral("base") + kind + QStringLiteral("PC"));
    auto* pcOuter = new QGridLayout(tab.pcPane);
    pcOuter->setSpacing(0);
    // The 5 pixels on the right here match the 5 on the left of the console pane, so the
    // splitter's handle has equal room on both sides.
    pcOuter->setContentsMargins(0, 0, 5, 0);
    tab.pcGrid = new QGridLayout();
    tab.pcGrid->setObjectName(QStringLiteral("gridLayout") + kind + QStringLiteral("PC"));
    tab.pcGrid->setSpacing(0);
    tab.pcGrid->setContentsMargins(0, 0, 0, 0);
    pcOuter->addLayout(tab.pcGrid, 1, 0);
    // As wide as the five columns it spans in the next row: 32 + 32 + 8 + 32 + 4 = 108 pixels for
    // the three buttons and two gaps. If a button's size or a gap changes, this width must follow,
    // or the top row stretches the columns apart.
    tab.pcGrid->addItem(new QSpacerItem(108, 24, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0, 1, 5);
    tab.dirBack = zlsmFolderButton(tab.pcPane, QStringLiteral("buttonDirBack") + kind, "btn_back", "btn_back_disable");
    tab.dirForward =
        zlsmFolderButton(tab.pcPane, QStringLiteral("buttonDirForward") + kind, "btn_forward", "btn_forward_disable");
    tab.dirUp = zlsmFolderButton(tab.pcPane, QStringLiteral("buttonDirUp") + kind, "btn_parentfolder",
                                 "btn_parentfolder_disable");
    tab.path = new QLineEdit(tab.pcPane);
    tab.path->setObjectName(QStringLiteral("lineEditPath") + kind);
    tab.pcGrid->addWidget(tab.dirBack, 1, 0);
    tab.pcGrid->addWidget(tab.dirForward, 1, 1);
    tab.pcGrid->addItem(new QSpacerItem(8, 32, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 2);
    tab.pcGrid->addWidget(tab.dirUp, 1, 3);
    tab.pcGrid->addItem(new QSpacerItem(4, 24, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 4);
    // Column 5 is the only one without a fixed width, so the path line takes the room that the
    // buttons leave.
    tab.pcGrid->addWidget(tab.path, 1, 5);

    // The console pane on its dark ground.
    tab.consolePane = new QWidget(tab.splitter);
    tab.consolePane->setObjectName(library ? QStringLiteral("baseLIbraryTF") : QStringLiteral("baseSceneTF"));
    auto* consoleBox = new QVBoxLayout(tab.consolePane);
    consoleBox->setSpacing(0);
    consoleBox->setContentsMargins(5, 0, 0, 0);
    auto* ground = new QWidget(tab.consolePane);
    ground->setObjectName(library ? QStringLiteral("widget_2") : QStringLiteral("widget"));
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // ground would show what lies behind it.
    ground->setAutoFillBackground(true);
    QPalette dark = ground->palette();
    // All three groups are set, otherwise the pane would change its colours when the window loses
    // focus or is disabled. Widgets created under the ground inherit the palette unless they set
    // their own colours.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (QPalette::ColorRole role : {QPalette::Button, QPalette::Light, QPalette::Midlight, QPalette::Dark,
                                         QPalette::Mid, QPalette::Base, QPalette::Window, QPalette::Shadow,
                                         QPalette::AlternateBase}) {
            dark.setColor(group, role, Qt::black);
        }
        // Disabled text becomes black on black, so it disappears instead of turning grey.
        const QColor text = group == QPalette::Disabled ? Qt::black : Qt::white;
        dark.setColor(group, QPalette::WindowText, text);
        dark.setColor(group, QPalette::Text, text);
        dark.setColor(group, QPalette::ButtonText, text);
        dark.setColor(group, QPalette::BrightText, Qt::white);
        dark.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 220));
        dark.setColor(group, QPalette::ToolTipText, Qt::black);
    }
    ground->setPalette(dark);
    consoleBox->addWidget(ground);
    auto* groundGrid = new QGridLayout(ground);
    groundGrid->setSpacing(0);
    groundGrid->setContentsMargins(0, 0, 0, 0);
    tab.consoleGrid = new QGridLayout();
    tab.consoleGrid->setObjectName(QStringLiteral("gridLayout") + kind + QStringLiteral("TF"));
    tab.consoleGrid->setSpacing(0);
    tab.consoleGrid->setContentsMargins(10, 0, 10, 10);
    groundGrid->addLayout(tab.consoleGrid, 0, 0);
    // Two equal spacers in columns 0 and 2 share the spare width, which keeps the bank strip in
    // column 1 centred. They also hold the row at 56 pixels; the strip is 45 tall and aligned to
    // the top, so 11 pixels stay free below it.
    tab.consoleGrid->addItem(new QSpacerItem(5, 56, QSizePolicy::Minimum, QSizePolicy::Fixed), 0, 0);
    tab.consoleGrid->addItem(new QSpacerItem(5, 56, QSizePolicy::Minimum, QSizePolicy::Fixed), 0, 2);
    auto* banks = new QWidget(ground);
    banks->setObjectName(QStringLiteral("base") + kind + QStringLiteral("Bank"));
    // Having no layout, the strip has no size hint of its own; the minimum size set next (two
    // buttons of 122 by 45) is what gives it its place in the grid.
    banks->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    banks->setMinimumSize(244, 45);
    banks->setStyleSheet(QStringLiteral("background-color: rgba(36, 36, 36, 255);\n"));
    const QString pictures = library ? QStringLiteral(":/Service/Library/") + QLatin1String("lib_bt_bank")
                                     : QStringLiteral(":/Service/Scene/") + QLatin1String("scn_bt_bank");
    tab.bankA = zlsmBankButton(banks, QStringLiteral("button") + kind + QStringLiteral("A"), pictures + QLatin1Char('A'), 0);
    tab.bankB = zlsmBankButton(banks, QStringLiteral("button") + kind + QStringLiteral("B"), pictures + QLatin1Char('B'), 122);
    // Exclusive buttons do not check one by themselves, so bank A is chosen here and from then on
    // one of the two is down.
    tab.bankA->setChecked(true);
    if (!library) {
        // The scene list's bank pictures carry no words (the console's scene
        // screen writes them over its keys): the keys name their banks.
        for (QPushButton* key : {tab.bankA, tab.bankB}) {
            key->setText(key == tab.bankA ? QStringLiteral("BANK A") : QStringLiteral("BANK B"));
            QFont font = key->font();
            font.setPixelSize(20);
            font.setBold(true);
            key->setFont(font);
            // setStyleSheet replaces the whole sheet, so the picture rules are put in front again;
            // with the colour rules alone the keys would lose their bank pictures.
            key->setStyleSheet(key->styleSheet() + QStringLiteral("QPushButton { color: #dadada; }"
                                                                  "QPushButton:checked { color: #181818; }"));
        }
    }
    tab.consoleGrid->addWidget(banks, 0, 1, Qt::AlignTop | Qt::AlignHCenter);
    return tab;
}

void ZorvanEditorLibrarySceneManagerDesign::setupUi(QMainWindow* window)
{
    if (window->objectName().isEmpty()) {
        window->setObjectName(QStringLiteral("ZorvanEditorLibrarySceneManagerDesign"));
    }
    window->resize(945, 693);
    window->setContextMenuPolicy(Qt::NoContextMenu);
    window->setWindowTitle(QStringLiteral("Manage Library/Scene"));
    // Makes one action owned by the window. A null normal name leaves it without an icon, and
    // disabled is then not looked at. The shortcut does nothing until the action is added to a
    // widget: the tool bar takes some of the actions, and the window's constructor adds the rest.
    const auto action = [window](const char* name, const char* text, const QKeySequence& keys, const char* normal,
                                 const char* disabled) {
        auto* a = new QAction(window);
        a->setObjectName(QLatin1String(name));
        a->setText(QLatin1String(text));
        a->setShortcut(keys);
        if (normal != nullptr) {
            a->setIcon(zlsmIcon(normal, disabled));
        }
        return a;
    };
    actionNewFolder = action("actionNewFolder", "New Folder", QKeySequence(QStringLiteral("Ctrl+N")), "btn_makedir",
                             "btn_makedir_disable");
    actionNewFolder->setToolTip(QStringLiteral("New Folder"));
    actionExtract_qzf = action("actionExtract_qzf", "Extract .qzf", QKeySequence(QStringLiteral("Ctrl+O")), "btn_unzip",
                               "btn_unzil_disable");
    actionCopy = action("actionCopy", "Copy", QKeySequence(QStringLiteral("Ctrl+C")), "btn_copy", "btn_copy_disable");
    actionCut = action("actionCut", "Cut", QKeySequence(QStringLiteral("Ctrl+X")), "btn_cut", "btn_cut_disable");
    actionPaste =
        action("actionPaste", "Paste", QKeySequence(QStringLiteral("Ctrl+V")), "btn_paste", "btn_pasete_disable");
    // The shortcuts of actionDelete and actionDirUp are only first values; the window's
    // constructor replaces both after setupUi.
    actionDelete = action("actionDelete", "Delete", QKeySequence(QStringLiteral("Ctrl+Backspace")), "btn_delete",
                          "btn_delete_disable");
    actionSelect_All = action("actionSelect_All", "SelectAll", QKeySequence(QStringLiteral("Ctrl+A")), "btn_selectall",
                              "btn_selectall_disable");
    actionFind = action("actionFind", "Find", QKeySequence(QStringLiteral("Ctrl+F")), nullptr, nullptr);
    actionDirUp = action("actionDirUp", "DirUp", QKeySequence(QStringLiteral("Ctrl+Up")), "btn_parentfolder",
                         "btn_parentfolder_disable");
    actionDirDown = action("actionDirDown", "DirDown", QKeySequence(QStringLiteral("Ctrl+Down")), nullptr, nullptr);
    actionDirDown->setToolTip(QStringLiteral("DirDown"));

    auto* central = new QWidget(window);
    central->setObjectName(QStringLiteral("centralwidget"));
    auto* grid = new QGridLayout(central);
    grid->setObjectName(QStringLiteral("gridLayout_13"));
    tabLibraryScene = new QTabWidget(central);
    tabLibraryScene->setObjectName(QStringLiteral("tabLibraryScene"));
    // Set on the tab widget before its tabs exist, so the pages inherit it. The console ground
    // sets its own palette over it.
    QPalette palette = tabLibraryScene->palette();
    palette.setColor(QPalette::Active, QPalette::Base, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::Base, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(237, 237, 237));
    tabLibraryScene->setPalette(palette);
    QFont font = tabLibraryScene->font();
    font.setPointSize(12);
    tabLibraryScene->setFont(font);
    // Clicking a tab does not move the keyboard focus to the tab widget.
    tabLibraryScene->setFocusPolicy(Qt::NoFocus);
    tabLibraryScene->setUsesScrollButtons(false);
    tabLibraryScene->setDocumentMode(false);
    // Given before the tabs are built: their widgets take the style as they
    // come, instead of all being styled again.
    tabLibraryScene->setStyleSheet(
        QStringLiteral("QTabWidget::pane { border-width: 1px; border-color: rgb(0, 0, 0); border-style: double; "
                       "background: transparent; }"));
    grid->addWidget(tabLibraryScene, 0, 0);
    // The order of the two addTab calls below fixes the tab numbers: library 0, scene 1.
    // currentPage, onPageChanged and the notice flags are written for exactly this order.
    library = buildTab(tabLibraryScene, true);
    scene = buildTab(tabLibraryScene, false);
    (void)tabLibraryScene->addTab(library.page, QStringLiteral("Library"));
    (void)tabLibraryScene->addTab(scene.page, QStringLiteral("Scene"));
    window->setCentralWidget(central);

    toolBar = new QToolBar(window);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setContextMenuPolicy(Qt::NoContextMenu);
    toolBar->setIconSize(QSize(24, 24));
    toolBar->setBaseSize(1024, 700);
    toolBar->setWindowTitle(QString());
    window->addToolBar(Qt::TopToolBarArea, toolBar);
    // Being on the tool bar also makes an action's shortcut work in the window, so the actions
    // left out here (find, up and down) need the addAction calls in the window's constructor.
    toolBar->addAction(actionNewFolder);
    toolBar->addSeparator();
    toolBar->addAction(actionExtract_qzf);
    toolBar->addSeparator();
    toolBar->addAction(actionCopy);
    toolBar->addAction(actionCut);
    toolBar->addAction(actionPaste);
    toolBar->addSeparator();
    toolBar->addAction(actionDelete);
    toolBar->addSeparator();
    toolBar->addAction(actionSelect_All);
    // The window's constructor goes back to tab 0 after making the pages. Both changes come before
    // currentChanged is connected, so neither of them runs onPageChanged.
    tabLibraryScene->setCurrentIndex(1);
}

// ---------------------------------------------------------------------------
// Window

ZorvanEditorLibrarySceneManagerWnd::ZorvanEditorLibrarySceneManagerWnd(QWidget* parent) : QMainWindow(parent)
{
    // Set before the window is first shown, because a change of modality has no effect on a window
    // already visible.
    setWindowModality(Qt::ApplicationModal);
    m_form.setupUi(this);
    setWindowFlags((windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowContextHelpButtonHint |
                                      Qt::WindowFullscreenButtonHint)) |
                   Qt::CustomizeWindowHint);
    // The library page is made first, and if it fails the scene page is not tried. Returning here
    // leaves the actions, the tab signal and the timer unconnected; the other methods test a page
    // for null before using it.
    if (hlib_failed(createLibraryPage()) || hlib_failed(createScenePage())) {
        return;
    }
    m_form.tabLibraryScene->setCurrentIndex(0);
    // Single shot: the timer stops before its signal goes out, so readBankOnNotice can start it
    // again from inside the timeout while the button is still held.
    m_noticeRetry.setSingleShot(true);
    m_noticeRetry.setInterval(kZlsmNoticeRetryMs);
    connect(&m_noticeRetry, &QTimer::timeout, this, &ZorvanEditorLibrarySceneManagerWnd::readWaitingBanks);
    connect(m_form.tabLibraryScene, &QTabWidget::currentChanged, this,
            &ZorvanEditorLibrarySceneManagerWnd::onPageChanged);
    connect(m_form.actionNewFolder, &QAction::triggered, this, &ZorvanEditorLibrarySceneManagerWnd::onMenuNewFolder);
    connect(m_form.actionCopy, &QAction::triggered, this, &ZorvanEditorLibrarySceneManagerWnd::onMenuCopy);
    connect(m_form.actionCut, &QAction::triggered, this, &ZorvanEditorLibrarySceneManagerWnd::onMenuCut);
    connect(m_form.actionPaste, &QAction::triggered, this, &ZorvanEditorLibrarySceneManagerWnd::onMenuPaste);
    connect(m_form.actionSelect_All, &QAction::triggered, this, &ZorvanEditorLibrarySceneManagerWnd::onMenuSelectAll);
    connect(m_form.actionExtract_qzf, &QAction::triggered, this,
            &ZorvanEditorLibrarySceneManagerWnd::onMenuExtractQZF);
    connect(m_form.actionDelete, &QAction::triggered, this, &ZorvanEditorLibrarySceneManagerWnd::onMenuDelete);
    // Delete takes the place of Ctrl+Backspace, and Backspace that of Ctrl+Up. Backspace is a
    // common key, which is why onMenuDirup looks at the focus before it leaves the folder.
    m_form.actionDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    m_form.actionDirUp->setShortcut(QKeySequence(Qt::Key_Backspace));
    connect(m_form.actionFind, &QAction::triggered, this, &ZorvanEditorLibrarySceneManagerWnd::onMenuFind);
    connect(m_form.actionDirUp, &QAction::triggered, this, &ZorvanEditorLibrarySceneManagerWnd::onMenuDirup);
    // "DirDown" works like "Find": anywhere in the window, for the PC table.
    connect(m_form.actionDirDown, &QAction::triggered, this, &ZorvanEditorLibrarySceneManagerWnd::onMenuDirDown);
    // These three are not on the tool bar. An action's shortcut works only through a widget it was
    // added to, so without these calls the keys would do nothing.
    addAction(m_form.actionFind);
    addAction(m_form.actionDirUp);
    addAction(m_form.actionDirDown);
}

ZorvanEditorLibrarySceneManagerWnd::~ZorvanEditorLibrarySceneManagerWnd()
{
    // The pages go first, while the form's widgets they were built on still exist; the base class
    // destroys those afterwards. The pointers are cleared so that a signal arriving in between
    // finds null instead of a deleted page.
    delete m_libraryPage;
    m_libraryPage = nullptr;
    delete m_scenePage;
    m_scenePage = nullptr;
}

QWidget* ZorvanEditorLibrarySceneManagerWnd::make(QWidget* parent)
{
    // A given parent owns the window; with a null parent the caller must delete it.
    return new ZorvanEditorLibrarySceneManagerWnd(parent);
}

HResult ZorvanEditorLibrarySceneManagerWnd::createLibraryPage()
{
    auto* page = new ZorvanEditorFileManagerLibraryPage(this, m_form);
    // A page without its PC model counts as failed. It is deleted before m_libraryPage is set, so
    // the member does not point to a half-built page.
    if (page->pcModel() == nullptr) {
        delete page;
        return kZlsmFail;
    }
    m_libraryPage = page;
    // onUpdateMenus acts on the page of the tab shown, not on the sender, so a change in the
    // hidden page does not put its own states on the shared actions.
    connect(page, &ZorvanEditorFileManagerAbstractPage::updateTableViewItem, this,
            &ZorvanEditorLibrarySceneManagerWnd::onUpdateMenus);
    return 0;
}

HResult ZorvanEditorLibrarySceneManagerWnd::createScenePage()
{
    auto* page = new ZorvanEditorFileManagerScenePage(this, m_form);
    // The same rule as for the library page: m_scenePage is set only once the page has its PC
    // model.
    if (page->pcModel() == nullptr) {
        delete page;
        return kZlsmFail;
    }
    m_scenePage = page;
    connect(page, &ZorvanEditorFileManagerAbstractPage::updateTableViewItem, this,
            &ZorvanEditorLibrarySceneManagerWnd::onUpdateMenus);
    return 0;
}

ZorvanEditorFileManagerAbstractPage* ZorvanEditorLibrarySceneManagerWnd::currentPage() const
{
    // The numbers follow the order in which setupUi adds the tabs. With no current tab the index
    // is -1 and the result is null, so callers must test it.
    switch (m_form.tabLibraryScene->currentIndex()) {
    case 0:
        return m_libraryPage;
    case 1:
        return m_scenePage;
    default:
        return nullptr;
    }
}

void ZorvanEditorLibrarySceneManagerWnd::onLibraryListChanged() { readBankOnNotice(0); }

void ZorvanEditorLibrarySceneManagerWnd::onSceneListChanged() { readBankOnNotice(1); }

// Reads the bank of one tab (0 library, 1 scene) after its list changed, or leaves a flag for
// later. Several notices during one press set the same flag, so the bank is read once when the
// button is up. If the button is held for 400 ms after the first notice, the timer looks at about
// 150 and 300 ms, starts again each time, and the read comes at about 450 ms.
void ZorvanEditorLibrarySceneManagerWnd::readBankOnNotice(int tab)
{
    ZorvanEditorFileManagerAbstractPage* page = tab == 0 ? m_libraryPage : m_scenePage;
    // A hidden window or tab reads its bank when it shows (showEvent,
    // onPageChanged): nothing to do now.
    if (page == nullptr || !isVisible() || m_form.tabLibraryScene->currentIndex() != tab) {
        return;
    }
    if ((QApplication::mouseButtons() & Qt::LeftButton) != 0) {
        // A press or a drag may hold rows of the table: the bank is read
        // once the button is up.
        m_noticeWaiting[tab] = true;
        // A timer already running is left alone: restarting it with every notice could put the
        // read off again and again while notices keep coming.
        if (!m_noticeRetry.isActive()) {
            m_noticeRetry.start();
        }
        return;
    }
    // A direct read also settles a notice still waiting, so a timer that is already running finds
    // nothing left to do for this tab.
    m_noticeWaiting[tab] = false;
    (void)page->refreshQZList();
}

void ZorvanEditorLibrarySceneManagerWnd::readWaitingBanks()
{
    for (int tab : {0, 1}) {
        if (m_noticeWaiting[tab]) {
            // Cleared before the call, because readBankOnNotice sets it again when the button is
            // still down; clearing it afterwards would lose the notice. If the tab has been hidden
            // meanwhile, the flag stays clear and the read is left to the next showing.
            m_noticeWaiting[tab] = false;
            readBankOnNotice(tab);
        }
    }
}

void ZorvanEditorLibrarySceneManagerWnd::onPageChanged(int index)
{
    // Both pages are needed, since one is switched on and the other off. An index other than 0 or
    // 1 makes both inactive, and currentPage then gives null.
    if (m_libraryPage == nullptr || m_scenePage == nullptr) {
        return;
    }
    (void)m_libraryPage->setActive(index == 0);
    (void)m_scenePage->setActive(index == 1);
    if (ZorvanEditorFileManagerAbstractPage* page = currentPage()) {
        // The banks' notices reach only the tab shown, and a console in
        // step changes the banks unannounced: the tab now shown reads its
        // bank (keeping the selected items selected), so that what the
        // user drops onto is what the bank holds.
        m_noticeWaiting[index == 0 ? 0 : 1] = false;
        (void)page->refreshQZList();
        (void)page->updateMenus();
    }
}

// Defines a slot that runs call on the page of the tab shown and does nothing when there is none.
// The name page inside call is the variable declared in the macro's if, so it must keep that name.
#define ZLSM_FORWARD(slot, call)                                        \
    void ZorvanEditorLibrarySceneManagerWnd::slot()                     \
    {                                                                   \
        if (ZorvanEditorFileManagerAbstractPage* page = currentPage()) { \
            call;                                                       \
        }                                                               \
    }

// One set of actions serves both tabs: the page is looked up at each trigger, so changing tabs
// needs no reconnecting.
ZLSM_FORWARD(onUpdateMenus, (void)page->updateMenus())
ZLSM_FORWARD(onMenuNewFolder, page->onMenuNewFolder())
ZLSM_FORWARD(onMenuExtractQZF, page->onMenuExtractQZF())
ZLSM_FORWARD(onMenuDelete, page->onMenuDelete())
ZLSM_FORWARD(onMenuCut, page->onMenuCut())
ZLSM_FORWARD(onMenuCopy, page->onMenuCopy())
ZLSM_FORWARD(onMenuPaste, page->onMenuPaste())
ZLSM_FORWARD(onMenuSelectAll, page->onMenuSelectAll())
ZLSM_FORWARD(onMenuFind, page->onMenuFind())
ZLSM_FORWARD(onMenuDirDown, page->onMenuDirDown())

#undef ZLSM_FORWARD

void ZorvanEditorLibrarySceneManagerWnd::onMenuDirup()
{
    ZorvanEditorFileManagerAbstractPage* page = currentPage();
    // The folder goes up only when the table named "FileTableView" has the focus. Without this
    // test Backspace would also leave the folder when pressed with the focus on the console table
    // or another widget of the window.
    QWidget* focus = focusWidget();
    if (page != nullptr && focus != nullptr && focus->objectName() == QLatin1String("FileTableView")) {
        page->onButtonDirUpPressed();
    }
}

void ZorvanEditorLibrarySceneManagerWnd::closeEvent(QCloseEvent* event)
{
    // Both pages are closed, not just the one shown, and before the base class handles the event.
    // They are not deleted here, so the window can be shown again; windowClosed goes out last,
    // when both pages are done.
    if (m_libraryPage != nullptr) {
        m_libraryPage->closePage();
    }
    if (m_scenePage != nullptr) {
        m_scenePage->closePage();
    }
    QMainWindow::closeEvent(event);
    Q_EMIT windowClosed();
}

void ZorvanEditorLibrarySceneManagerWnd::setVisible(bool visible)
{
    // Taken before the base call, after which isVisible has already changed. It is true only for a
    // change from hidden to shown, so setVisible(true) on an open window does not move it.
    const bool showing = visible && !isVisible();
    if (showing) {
        // The first showing centres the window over the editor's; every
        // showing keeps it within the screen's available area.
        if (!m_placed) {
            // Later showings skip the centring, so a window the user has moved opens again where
            // it was left.
            m_placed = true;
            ZorvanEditorWindowPlacement::centreOver(this, parentWidget(), size());
        } else {
            ZorvanEditorWindowPlacement::keepOnScreen(this);
        }
    }
    QMainWindow::setVisible(visible);
    if (showing) {
        // Again with the frame the window got, where it is known now.
        ZorvanEditorWindowPlacement::keepOnScreen(this);
    }
}

void ZorvanEditorLibrarySceneManagerWnd::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Remembered before the flag is set below: false on the first showing, true on each later one.
    // It decides at the end whether the bank is read again.
    const bool again = m_splitsHalved;
    if (!m_splitsHalved) {
        // The first showing gives the splitters their width: half each.
        m_splitsHalved = true;
        // Done here and not in the constructor, because the splitters get their real width only
        // when the window is laid out for showing. A page that was not made is skipped.
        for (ZorvanEditorFileManagerAbstractPage* page : {m_libraryPage, m_scenePage}) {
            if (page != nullptr) {
                (void)page->resetSplitter();
            }
        }
    }
    // Exactly one of the two pages is made active, matching the tab in front; this must come
    // before the read below, as in onPageChanged.
    const bool libraryTab = m_form.tabLibraryScene->currentIndex() == 0;
    if (m_libraryPage != nullptr) {
        (void)m_libraryPage->setActive(libraryTab);
    }
    if (m_scenePage != nullptr) {
        (void)m_scenePage->setActive(!libraryTab);
    }
    // The editor keeps the window between openings. The banks may have
    // changed while it was hidden (its list notices reach only the tab then
    // shown, none come while the editor's lists are not told, and a console
    // in step changes them unannounced): the console table of the tab shown
    // reads its bank again, keeping the selected items selected. The window
    // built just now has read both banks; the other tab reads its bank when
    // it is shown (onPageChanged).
    if (again) {
        if (ZorvanEditorFileManagerAbstractPage* page = currentPage()) {
            // The read that follows covers a notice still waiting for this tab, so the timer need
            // not read the same bank a second time.
            m_noticeWaiting[libraryTab ? 0 : 1] = false;
            (void)page->refreshQZList();
        }
    }
}

}  // namespace ZORVAN
