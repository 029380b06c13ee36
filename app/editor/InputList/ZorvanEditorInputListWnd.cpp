/*
 * Runs the Input List window: a tool bar above three tabs, one page each for inputs, outputs and
 * DCAs. The window owns the actions, hands them to the pages and sends a triggered one to the page
 * of the current tab; the pages report back which tool bar buttons apply and ask for confirmation
 * before a change. Position, screen and the confirmation tick are written to the settings on
 * closing and read by restoreWindowSettings. The window also listens to the parameter facade:
 * while that is stopped, m_memoryGone keeps copy, paste and default disabled.
 */
#include "InputList/ZorvanEditorInputListWnd.h"

#include "InputList/ZorvanEditorInputListPage.h"
#include "InputList/ZorvanEditorInputListTables.h"
#include "ZorvanEditorSetting.h"
#include "ZorvanEditorWindowPlacement.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDataStream>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>

namespace ZORVAN {

namespace {

// Failure value of the methods here; success is 0.
constexpr HResult kIlwFail = 0x80000000u;
// A title bar this high must lie on a screen for the window to be reachable.
constexpr int kIlwTitleHeight = 30;
// Far beyond any desktop: a saved rectangle this large is no geometry.
constexpr int kIlwLargest = 1 << 16;

// The tool bar's pictures, each read once: an icon made of files would read
// every file again for each mode and state it serves, and would first look
// up the type of each (the names carry no suffix) in the desktop's MIME
// database, which the first look-up of the process loads whole.
QIcon ilwIcon(const char* enabled, const char* disabled)
{
    const QPixmap normal(QString::fromLatin1(enabled));
    const QPixmap off(QString::fromLatin1(disabled));
    QIcon icon;
    // Both states get the same pair of pictures, so a button looks alike whether on or off. With
    // an explicit disabled picture Qt does not derive a greyed one itself.
    for (QIcon::State state : {QIcon::On, QIcon::Off}) {
        icon.addPixmap(normal, QIcon::Normal, state);
        icon.addPixmap(off, QIcon::Disabled, state);
    }
    return icon;
}

bool ilwSaneRect(const QRect& r)
{
    // isValid() rejects empty and inverted rectangles. Left and top may be negative, as they are
    // on a screen to the left of or above the main one.
    return r.isValid() && r.width() < kIlwLargest && r.height() < kIlwLargest && std::abs(r.x()) < kIlwLargest &&
           std::abs(r.y()) < kIlwLargest;
}

}  // namespace

// The question box of showConfirmation. OK is the default button, so Enter accepts the change.
ZorvanEditorInputListDialog::ZorvanEditorInputListDialog(QWidget* parent) : QMessageBox(parent)
{
    setModal(true);
    setWindowTitle(QString());
    setFixedSize(350, 300);
    setSizeGripEnabled(false);
    setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    setDefaultButton(QMessageBox::Ok);
}

// Decodes the bytes that closeEvent got from saveGeometry(), without touching the window. The out
// parameter is written only on success, so a caller keeps its values when the data is empty, cut
// short or implausible.
HResult readInputListSavedGeometry(const QByteArray& bytes, InputListSavedGeometry& out)
{
    QDataStream stream(bytes);
    // The stream version fixes how the rectangles are encoded and has to agree with the one
    // saveGeometry() writes with.
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    stream >> magic >> major >> minor;
    // Empty input ends here, because reading past the end sets the stream status. Layouts 1 to 3
    // are understood; a later one could order its fields differently.
    if (stream.status() != QDataStream::Ok || magic != 0x1D9D0CBu || major < 1 || major > 3) {
        return kIlwFail;
    }
    InputListSavedGeometry g;
    qint32 screen = 0;
    quint8 maximized = 0;
    quint8 fullScreen = 0;
    stream >> g.frame >> g.normal >> screen >> maximized >> fullScreen;
    // The width is not kept, but it must be read to bring the stream to the rectangle that follows
    // it in layout 3.
    if (major > 1) {
        qint32 screenWidth = 0;
        stream >> screenWidth;
    }
    if (major > 2) {
        QRect restored;
        stream >> restored;
        // This rectangle replaces the normal one only for a window that was neither maximized nor
        // full screen. Otherwise the normal rectangle stays, so the window does not come back with
        // the size of the whole screen.
        if (stream.status() == QDataStream::Ok && ilwSaneRect(restored) && maximized == 0 && fullScreen == 0) {
            g.normal = restored;
        }
    }
    // One check covers all reads since the header, as a failed stream keeps its status.
    if (stream.status() != QDataStream::Ok || !ilwSaneRect(g.normal)) {
        return kIlwFail;
    }
    // A negative screen number becomes 0, the first screen.
    g.screen = std::max(0, static_cast<int>(screen));
    g.maximized = maximized != 0;
    g.fullScreen = fullScreen != 0;
    out = g;
    return 0;
}

ZorvanEditorInputListWnd::ZorvanEditorInputListWnd(QWidget* parent) : QMainWindow(parent)
{
    setMinimumSize(512, 400);
    const QRect area = desktop();
    // The window may grow to the bounds of all screens together; 1366 x 768 applies when no screen
    // is known.
    setMaximumSize(area.isEmpty() ? QSize(1366, 768) : area.size());
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setWindowTitle(tr("Input List"));
    setWindowFlags((windowFlags() & ~(Qt::WindowFullscreenButtonHint | Qt::WindowContextHelpButtonHint)) |
                   Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    m_toolBar = new QToolBar(this);
    m_toolBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    // The actions must exist before the tool bar can take them, and before createTabs, which
    // passes them on to the pages.
    if (!hlib_failed(createActions())) {
        m_toolBar->addAction(m_actions[kCopy]);
        m_toolBar->addAction(m_actions[kPaste]);
        m_toolBar->addAction(m_actions[kDefault]);
        // The expanding spacer takes up the free width and so pushes the confirmation tick and its
        // label to the right end.
        m_spacer = new QWidget(m_toolBar);
        m_spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        m_toolBar->addWidget(m_spacer);
        m_toolBar->addAction(m_actions[kConfirm]);
        m_toolBar->addWidget(new QLabel(tr("Enable Confirmation "), m_toolBar));
    }
    m_toolBar->show();
    (void)createTabs();

    // Whatever the clipboard held before the window was built is dropped. Without the hook the
    // clipboard is left alone. Listening to the facade starts after this, when actions and pages
    // are in place for its calls.
    if (InputList::Seams::instance().clipboard) {
        QClipboard* clipboard = InputList::Seams::instance().clipboard();
        if (clipboard != nullptr) {
            clipboard->clear(QClipboard::Clipboard);
        }
    }
    (void)PEEL::PeelParameterFacade::instance().addStateListener(this);
}

// Must be undone here, or the facade would go on calling a window that no longer exists.
ZorvanEditorInputListWnd::~ZorvanEditorInputListWnd()
{
    (void)PEEL::PeelParameterFacade::instance().removeStateListener(this);
}

// The window has no parent, so no parent object deletes it and the caller has to see to that.
QWidget* ZorvanEditorInputListWnd::make() { return new ZorvanEditorInputListWnd(nullptr); }

HResult ZorvanEditorInputListWnd::createActions()
{
    // A second call keeps the existing actions, so nothing is created or connected twice.
    if (!m_actions.isEmpty()) {
        return 0;
    }
    auto* copy = new QAction(ilwIcon(":/Editor/InputList/btn_copy_enable", ":/Editor/InputList/btn_copy_disable"),
                             tr("Copy"), this);
    copy->setShortcut(QKeySequence::Copy);
    copy->setToolTip(tr("Copy"));
    auto* paste = new QAction(
        ilwIcon(":/Editor/InputList/btn_paste_enable", ":/Editor/InputList/btn_paste_disable"), tr("Paste"), this);
    paste->setShortcut(QKeySequence::Paste);
    paste->setToolTip(tr("Paste"));
    auto* reset = new QAction(ilwIcon(":/Editor/InputList/btn_dataDefault_enable",
                                      ":/Editor/InputList/btn_dataDefault_disable"),
                              tr("Default"), this);
    reset->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_0));
    reset->setToolTip(tr("Default"));
    const QPixmap checkOn(QStringLiteral(":/Editor/InputList/check_on"));
    const QPixmap checkOff(QStringLiteral(":/Editor/InputList/check_off"));
    QIcon checkIcon;
    checkIcon.addPixmap(checkOn, QIcon::Normal, QIcon::On);
    checkIcon.addPixmap(checkOn, QIcon::Selected, QIcon::On);
    checkIcon.addPixmap(checkOff, QIcon::Normal, QIcon::Off);
    checkIcon.addPixmap(checkOff, QIcon::Selected, QIcon::Off);
    auto* confirm = new QAction(checkIcon, QString(), this);
    confirm->setToolTip(tr("Enable confirmation"));
    confirm->setCheckable(true);
    confirm->setChecked(true);
    auto* select = new QAction(tr("Select channel"), this);
    // The text is a placeholder: updateStLinkActions of the table views words both entries for the
    // selected channel.
    auto* previous = new QAction(QStringLiteral("default name"), this);
    auto* next = new QAction(QStringLiteral("default name"), this);
    for (QAction* link : {previous, next}) {
        link->setCheckable(true);
        link->setChecked(true);
    }
    // Disabled until a page reports through setToolBarIconState that there is something to act on.
    for (QAction* a : {copy, paste, reset}) {
        a->setEnabled(false);
    }
    // The order must match the WindowAction values, since the list is indexed with them.
    // onFacadeStarted also relies on the select and link actions coming last.
    m_actions = {copy, paste, reset, confirm, select, previous, next};
    (void)connect(copy, &QAction::triggered, this, &ZorvanEditorInputListWnd::setCopyAction);
    (void)connect(paste, &QAction::triggered, this, &ZorvanEditorInputListWnd::setPasteAction);
    (void)connect(reset, &QAction::triggered, this, &ZorvanEditorInputListWnd::setDefaultAction);
    (void)connect(select, &QAction::triggered, this, &ZorvanEditorInputListWnd::setChSelected);
    // These three are not on the tool bar, so they are added to the window itself.
    addAction(select);
    addAction(previous);
    addAction(next);
    return 0;
}

HResult ZorvanEditorInputListWnd::createTabs()
{
    // Created without a parent; addTab below gives them to the tab widget, which then owns them.
    m_pages[0] = new ZorvanEditorInputListInputTablePage();
    m_pages[1] = new ZorvanEditorInputListOutputTablePage();
    m_pages[2] = new ZorvanEditorInputListDCATablePage();
    for (ZorvanEditorInputListPage* p : m_pages) {
        (void)p->fitToContents();
        (void)p->setContextActions(m_actions);
    }
    m_tabs = new QTabWidget(this);
    m_tabs->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    (void)m_tabs->addTab(m_pages[0], tr("Input"));
    (void)m_tabs->addTab(m_pages[1], tr("Output"));
    (void)m_tabs->addTab(m_pages[2], tr("DCA"));
    m_tabs->show();
    // Direct connections matter for dataWillBeChanged: its bool is a reference that
    // showConfirmation fills in, and the page needs the answer when the emit returns. The tab
    // signals are connected after the tabs were added, so the selection of the first tab does not
    // reach the slots.
    for (ZorvanEditorInputListPage* p : m_pages) {
        (void)connect(p, &ZorvanEditorInputListPage::dataWillBeChanged, this,
                      &ZorvanEditorInputListWnd::showConfirmation, Qt::DirectConnection);
        (void)connect(p, &ZorvanEditorInputListPage::toolBarActionStateChanged, this,
                      &ZorvanEditorInputListWnd::setToolBarIconState, Qt::DirectConnection);
    }
    (void)connect(m_tabs, &QTabWidget::currentChanged, this, &ZorvanEditorInputListWnd::updateToolBarIconState);
    (void)connect(m_tabs, &QTabWidget::currentChanged, this, &ZorvanEditorInputListWnd::updatePageSize);
    return 0;
}

QAction* ZorvanEditorInputListWnd::windowAction(WindowAction which) const
{
    // Gives null while the list is still empty, so callers have to check the result.
    return which < m_actions.size() ? m_actions[which] : nullptr;
}

ZorvanEditorInputListPage* ZorvanEditorInputListWnd::page(int index) const
{
    return index >= 0 && index < 3 ? m_pages[index] : nullptr;
}

ZorvanEditorInputListPage* ZorvanEditorInputListWnd::currentPage() const
{
    return m_tabs != nullptr ? qobject_cast<ZorvanEditorInputListPage*>(m_tabs->currentWidget()) : nullptr;
}

// The list comes from a replaceable hook. Without one it is empty, and the callers treat that as
// "no screen known".
QVector<QRect> ZorvanEditorInputListWnd::screens() const
{
    const InputList::Seams& seams = InputList::Seams::instance();
    return seams.screens ? seams.screens() : QVector<QRect>();
}

// Bounding rectangle of all screens: two of 1920 x 1080 side by side give 3840 x 1080. It may
// include areas that no screen covers.
QRect ZorvanEditorInputListWnd::desktop() const
{
    QRect all;
    for (const QRect& r : screens()) {
        all = all.united(r);
    }
    return all;
}

// Gives the index of the first screen holding the point, or -1 if it lies on none.
int ZorvanEditorInputListWnd::screenAt(const QPoint& point) const
{
    const QVector<QRect> list = screens();
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].contains(point)) {
            return i;
        }
    }
    return -1;
}

// Applies the saved rectangle first and then corrects it step by step: position after a change of
// screens, reachability of the title bar, and size. Without usable geometry it returns early and
// the confirmation tick keeps its present state.
HResult ZorvanEditorInputListWnd::restoreWindowSettings()
{
    const ZorvanEditorSetting& settings = ZorvanEditorSetting::instance();
    InputListSavedGeometry saved;
    if (hlib_failed(readInputListSavedGeometry(settings.inputListGeometry, saved))) {
        return kIlwFail;
    }
    setGeometry(saved.normal);
    const QVector<QRect> list = screens();
    const int n = list.size();
    const int savedCount = settings.inputListScreenCount;
    const int savedNum = std::max(0, settings.inputListScreenNum);
    const QPoint home = (n > 0 ? list.first().topLeft() : QPoint(0, 0)) + QPoint(80, 50);
    // The saved place is given up if the number of screens changed or its corner now lies on
    // another screen or on none. Saved with two screens and opened with one, the window goes to
    // (80, 50) on the first screen. A place saved with a single screen is kept, subject to the
    // check below.
    if ((savedCount != n || screenAt(saved.normal.topLeft()) != savedNum) && savedCount != 1) {
        move(home);
    }
    // A window whose title bar lies on no screen (the screen it was saved
    // on is gone or smaller now) could not be reached to move it.
    const QRect title(pos(), QSize(std::max(1, width()), kIlwTitleHeight));
    const bool reachable = std::any_of(list.begin(), list.end(), [&](const QRect& r) { return r.intersects(title); });
    if (!reachable) {
        move(home);
    }
    const QRect area = desktop();
    if (!area.isEmpty() && (saved.normal.width() > area.width() || saved.normal.height() > area.height())) {
        // The margins match the home offset: on a 1920 x 1080 desktop the size becomes 1840 x
        // 1030, which placed at (80, 50) ends exactly at the desktop's edge.
        setGeometry(geometry().x(), geometry().y(), area.width() - 80, area.height() - 50);
    }
    if (windowAction(kConfirm) != nullptr) {
        windowAction(kConfirm)->setChecked(settings.inputListConfirmActState);
    }
    return 0;
}

// Whether the window is about to appear is determined before the base call, since isVisible()
// changes in it. Hiding, or showing a window already visible, does not move it.
void ZorvanEditorInputListWnd::setVisible(bool visible)
{
    // The place its opener gave it, or the one saved, is kept where the
    // screen holds the whole window.
    const bool showing = visible && !isVisible();
    if (showing) {
        ZorvanEditorWindowPlacement::keepOnScreen(this);
    }
    QMainWindow::setVisible(visible);
    if (showing) {
        // Again with the frame the window got, where it is known now.
        ZorvanEditorWindowPlacement::keepOnScreen(this);
    }
}

void ZorvanEditorInputListWnd::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // A resize can arrive while the constructor is still running, before both children exist.
    if (m_toolBar == nullptr || m_tabs == nullptr || width() < 0 || height() < 0) {
        return;
    }
    // The children are laid out by hand. The tabs keep 20 pixels to the left, right and bottom and
    // start 20 below the 36 high bar: a 512 x 400 window gives tabs of 472 x 324, ending at y =
    // 380.
    m_toolBar->setGeometry(0, 0, width(), 36);
    m_tabs->setGeometry(20, 56, width() - 40, height() - 76);
}

void ZorvanEditorInputListWnd::closeEvent(QCloseEvent* event)
{
    ZorvanEditorSetting& settings = ZorvanEditorSetting::instance();
    settings.inputListGeometry = saveGeometry();
    const QVector<QRect> list = screens();
    // With no screen known the earlier values stay. Otherwise they are what restoreWindowSettings
    // compares with the screens it finds; a window whose corner is on no screen is stored as
    // screen 0.
    if (!list.isEmpty()) {
        settings.inputListScreenNum = std::max(0, screenAt(pos()));
        settings.inputListScreenCount = list.size();
    }
    if (windowAction(kConfirm) != nullptr) {
        settings.inputListConfirmActState = windowAction(kConfirm)->isChecked();
    }
    QMainWindow::closeEvent(event);
}

// Only the input page reads its parameters again, and not while the facade is stopped.
void ZorvanEditorInputListWnd::updateView()
{
    if (m_pages[0] != nullptr && !m_memoryGone) {
        m_pages[0]->updateParams();
    }
    update();
}

// Also ends quietly for index -1, which the tab widget reports when it has no current tab.
void ZorvanEditorInputListWnd::updateToolBarIconState(int index)
{
    auto* p = m_tabs != nullptr ? qobject_cast<ZorvanEditorInputListPage*>(m_tabs->widget(index)) : nullptr;
    if (p == nullptr) {
        return;
    }
    setToolBarIconState(p->toolBarActionState());
}

void ZorvanEditorInputListWnd::updatePageSize(int index)
{
    auto* p = m_tabs != nullptr ? qobject_cast<ZorvanEditorInputListPage*>(m_tabs->widget(index)) : nullptr;
    if (p == nullptr) {
        return;
    }
    const QSize size = p->size();
    // Resizing to the size it already has would do nothing, so the page is shrunk first to force a
    // new layout. The icons and titles are placed afterwards, when the final size is back.
    p->resize(0, 0);
    p->resize(size);
    p->updateStIconPosition();
    p->updateTitleHeaderPosition();
}

// Answers through the reference: true lets the page go on with its change, false stops it. With
// the confirmation tick off the answer is true without a question.
void ZorvanEditorInputListWnd::showConfirmation(bool& checked, const QString& message)
{
    QAction* confirm = windowAction(kConfirm);
    if (confirm == nullptr || !confirm->isChecked()) {
        checked = true;
        return;
    }
    const InputList::Seams& seams = InputList::Seams::instance();
    // A hook, when set, answers in place of the message box, so no dialog opens.
    if (seams.confirm) {
        checked = seams.confirm(this, message);
        return;
    }
    ZorvanEditorInputListDialog box(this);
    box.setText(message);
    box.setIcon(QMessageBox::Question);
    // Blocks in its own event loop until the user answers. Any result other than the two buttons
    // leaves the caller's value as it was.
    const int answer = box.exec();
    if (answer == QMessageBox::Ok) {
        checked = true;
    } else if (answer == QMessageBox::Cancel) {
        checked = false;
    }
}

// The actions belong to the window, not to a page, so this and the next three slots look up the
// current tab when triggered. Without a page they do nothing.
void ZorvanEditorInputListWnd::setCopyAction()
{
    if (ZorvanEditorInputListPage* p = currentPage()) {
        p->copy();
    }
}

void ZorvanEditorInputListWnd::setPasteAction()
{
    if (ZorvanEditorInputListPage* p = currentPage()) {
        p->paste();
    }
}

void ZorvanEditorInputListWnd::setDefaultAction()
{
    if (ZorvanEditorInputListPage* p = currentPage()) {
        p->setDefault();
    }
}

void ZorvanEditorInputListWnd::setChSelected()
{
    if (ZorvanEditorInputListPage* p = currentPage()) {
        p->selectChannel();
    }
}

// Combines what the page allows with the facade's state, so a page reporting while the facade is
// stopped cannot enable a button.
void ZorvanEditorInputListWnd::setToolBarIconState(InputList::ToolBarActionState state)
{
    if (m_actions.size() < kActionCount) {
        return;
    }
    m_actions[kCopy]->setEnabled(state.copy && !m_memoryGone);
    m_actions[kPaste]->setEnabled(state.paste && !m_memoryGone);
    m_actions[kDefault]->setEnabled(state.reset && !m_memoryGone);
}

void ZorvanEditorInputListWnd::onFacadeStopping()
{
    // Set before the pages are told, so that a state they report in response already finds it.
    m_memoryGone = true;
    for (ZorvanEditorInputListPage* p : m_pages) {
        if (p != nullptr) {
            p->onMemoryStopped();
        }
    }
    for (QAction* a : m_actions) {
        // The confirmation tick stays usable, as it is only a setting of this window.
        if (a != windowAction(kConfirm)) {
            a->setEnabled(false);
        }
    }
}

void ZorvanEditorInputListWnd::onFacadeStarted()
{
    // Cleared first; otherwise updateToolBarIconState below would leave the three buttons
    // disabled.
    m_memoryGone = false;
    for (ZorvanEditorInputListPage* p : m_pages) {
        if (p != nullptr) {
            p->onMemoryStarted();
        }
    }
    // Starts after the tool bar actions. Copy, paste and default follow the state of the current
    // page instead, and the confirmation tick was not disabled.
    for (int i = kSelectChannel; i < m_actions.size(); ++i) {
        m_actions[i]->setEnabled(true);
    }
    if (m_tabs != nullptr) {
        updateToolBarIconState(m_tabs->currentIndex());
    }
    update();
}

}  // namespace ZORVAN
