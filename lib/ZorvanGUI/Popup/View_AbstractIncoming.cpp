/*
 * Base of the dialogs that slide up from below the screen, with a title and Cancel, OK or Close
 * buttons. Opening and closing run one animation forwards or backwards and return kLater while it
 * moves; its finished signal then calls opened or closed. Cancel and Close both end in onCancel,
 * OK ends in onDone, and by default both ask the GUI system to close the view's layer. The button
 * mode decides which buttons are shown and is applied again at each refresh.
 */
#include "View_AbstractIncoming.h"

#include "ZorvanWidgetFactory.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

namespace ZORVAN {

namespace {

const QPoint kIncomingBelow(0, 480);  // just below the 800 x 480 screen
const QPoint kIncomingShown(0, 46);   // the top-left corner of "LayerIncoming"

// Set by tests only (main thread); 0 keeps the console's times.
int g_incomingSlideMs = 0;
int g_incomingButtonLockMs = 0;

// Every button of the frame: a push button of one state, its picture and
// the picture's "_handled" form.
UIWidgets::ButtonStateProperty incomingButton(const char* image, const char* handled)
{
    return UIWidgets::ButtonStateProperty{
        2, false, "", 132, 1,
        {UIWidgets::StateProperty{HVariant(std::int32_t(0)), 0, "white", nullptr, nullptr, 2, image, handled},
         UIWidgets::StateProperty{HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr}},
        0};
}

const UIWidgets::ButtonStateProperty& incomingCancel()
{
    // The widget record holds just the address of this property, so it is a static built at first
    // use and not a temporary.
    static const UIWidgets::ButtonStateProperty r =
        incomingButton(":/Setting/Background/stt_btn_cancel", ":/Setting/Background/stt_btn_cancel_handled");
    return r;
}

const UIWidgets::ButtonStateProperty& incomingOk()
{
    static const UIWidgets::ButtonStateProperty r =
        incomingButton(":/Setting/Background/stt_btn_ok", ":/Setting/Background/stt_btn_ok_handled");
    return r;
}

const UIWidgets::ButtonStateProperty& incomingClose()
{
    static const UIWidgets::ButtonStateProperty r =
        incomingButton(":/Setting/Background/stt_btn_close", ":/Setting/Background/stt_btn_close_handled");
    return r;
}

const UIWidgets::LabelProperty kIncomingTitle = {false, 0, "white", 132, "", HVariant(std::int32_t(0)), 1, "black"};

// Fills in what differs between the widgets of this frame; the remaining fields of the descriptor
// are the same for each of them.
ZorvanWidgetDescriptor incomingRecord(std::uint32_t type, const char* name, int x, int y, int w, int h,
                                      const void* properties)
{
    return ZorvanWidgetDescriptor{type,    name,    0,       x,    y,    w,       h,       nullptr, nullptr,
                                  nullptr, true,    false,   true, nullptr, nullptr, properties, nullptr};
}

}  // namespace

void View_AbstractIncoming::setTimesForTests(int slideMs, int buttonLockMs)
{
    g_incomingSlideMs = slideMs;
    g_incomingButtonLockMs = buttonLockMs;
}

View_AbstractIncoming::View_AbstractIncoming(UIWidgets::ViewInfo* info, QWidget* parent)
    : ZorvanView(info, parent), m_slide(nullptr)
{
    // The size of the layer; the incoming layer's own size when the view
    // stands outside a GUI system that knows it.
    const UIWidgets::ViewLayer* layer =
        info != nullptr ? incomingGUI()->layer(info->layerName()) : nullptr;
    if (layer != nullptr && !layer->isNull() && !layer->rect().isEmpty()) {
        setFixedSize(layer->rect().size());
    } else {
        // 434 is 480 - 46: with its top at the shown position the view reaches exactly to the
        // bottom of the screen.
        setFixedSize(800, 434);
    }
    setObjectName(QStringLiteral("View_AbstractIncoming"));
    // OK (709 to 789) and Close (739 to 789) share the right corner, and the title runs under all
    // the buttons over the full width. The modes therefore never show OK and Close together. The
    // kZwEnd record closes the table.
    const ZorvanWidgetDescriptor table[] = {
        incomingRecord(kZwButton, "CancelButton", 11, 11, 80, 54, &incomingCancel()),
        incomingRecord(kZwButton, "OKButton", 709, 11, 80, 54, &incomingOk()),
        incomingRecord(kZwLabel, "TitleLabel", 0, 12, 800, 38, &kIncomingTitle),
        incomingRecord(kZwButton, "CloseButton", 739, 11, 50, 54, &incomingClose()),
        incomingRecord(kZwEnd, nullptr, 0, 0, 0, 0, nullptr),
    };
    ZorvanWidgetFactory factory;
    (void)factory.create(this, table);
    // The buttons are looked up by the names in the table; a lookup may give null, so each later
    // use checks the pointer.
    m_cancel = findChild<UIWidgets::PAButton*>(QStringLiteral("CancelButton"));
    m_ok = findChild<UIWidgets::PAButton*>(QStringLiteral("OKButton"));
    m_close = findChild<UIWidgets::PAButton*>(QStringLiteral("CloseButton"));
    if (m_cancel != nullptr) {
        connect(m_cancel, &UIWidgets::PAButton::released, this, &View_AbstractIncoming::cancel);
    }
    if (m_ok != nullptr) {
        connect(m_ok, &UIWidgets::PAButton::released, this, &View_AbstractIncoming::done);
    }
    if (m_close != nullptr) {
        connect(m_close, &UIWidgets::PAButton::released, this, &View_AbstractIncoming::cancel);
    }
    m_slide.setTargetObject(this);
    m_slide.setPropertyName(QByteArrayLiteral("pos"));
    m_slide.setDuration(kSlideMs);
    // Start and end are never swapped; the direction alone decides whether the view rises or
    // sinks.
    m_slide.setStartValue(kIncomingBelow);
    m_slide.setEndValue(kIncomingShown);
    (void)setTitle(QStringLiteral("Untitled"));
}

View_AbstractIncoming::~View_AbstractIncoming()
{
    // Stopped and cut off first, so that no step or finished signal reaches the view while it is
    // being taken down.
    m_slide.stop();
    m_slide.disconnect();
}

// Finds a GUI system even when the view does not stand in a GUI window: first the window's own,
// then the application's child object "GUISystem", and last the null system, so callers use the
// result without a check.
UIWidgets::IGUISystem* View_AbstractIncoming::incomingGUI() const
{
    if (qobject_cast<UIWidgets::Window*>(window()) != nullptr) {
        return guiSystem();
    }
    if (qApp != nullptr) {
        if (auto* gui = dynamic_cast<UIWidgets::IGUISystem*>(qApp->findChild<QObject*>(QStringLiteral("GUISystem")))) {
            return gui;
        }
    }
    return UIWidgets::NullGUISystem::instance();
}

UIWidgets::PALabel* View_AbstractIncoming::titleLabel() const
{
    return findChild<UIWidgets::PALabel*>(QStringLiteral("TitleLabel"));
}

void View_AbstractIncoming::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    (void)UIWidgets::drawPixmap(painter, QPoint(0, 0), QStringLiteral(":/Service/svc_bg"));
}

// Moves the view in the direction the caller has already set. A slide caught on its way keeps its
// current time: closing after a quarter of the way up takes a quarter of the duration to go back
// down. The duration is set just for a slide that starts from rest.
void View_AbstractIncoming::runSlide()
{
    switch (m_slide.state()) {
    case QAbstractAnimation::Stopped:
        m_slide.setDuration(g_incomingSlideMs > 0 ? g_incomingSlideMs : kSlideMs);
        m_slide.start();
        break;
    case QAbstractAnimation::Paused:
        m_slide.resume();
        break;
    case QAbstractAnimation::Running:
        // Turned round at the place where it stands.
        m_slide.pause();
        m_slide.resume();
        break;
    }
}

HResult View_AbstractIncoming::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = ZorvanView::onOpen(rect, args);
    if (hlib_failed(r)) {
        return r;
    }
    setGeometry(rect);
    // A view closed through OK may still have its buttons locked, so they are released at each
    // opening.
    setButtonsClickable(true);
    m_slide.setDirection(QAbstractAnimation::Forward);
    // Removes the handler of an earlier slide; when an opening turns a closing round, closed must
    // not be called at the end of it.
    m_slide.disconnect();
    // Already up: there is nothing to wait for, so 0 reports the opening as complete and opened is
    // not called from here.
    if (m_slide.currentValue() == m_slide.endValue()) {
        return 0;
    }
    connect(&m_slide, &QAbstractAnimation::finished, this, &View_AbstractIncoming::opened);
    runSlide();
    return kLater;
}

HResult View_AbstractIncoming::onRefresh()
{
    const HResult r = ZorvanView::onRefresh();
    if (hlib_failed(r)) {
        return r;
    }
    (void)applyButtonMode();
    return 0;
}

HResult View_AbstractIncoming::onClose()
{
    const HResult r = ZorvanView::onClose();
    if (hlib_failed(r)) {
        return r;
    }
    // Mirror of onOpen: the view sinks to the start value, and one that is already below the
    // screen is closed at once.
    m_slide.setDirection(QAbstractAnimation::Backward);
    m_slide.disconnect();
    if (m_slide.currentValue() == m_slide.startValue()) {
        return 0;
    }
    connect(&m_slide, &QAbstractAnimation::finished, this, &View_AbstractIncoming::closed);
    runSlide();
    return kLater;
}

HResult View_AbstractIncoming::onNotify(QVariantMap& args)
{
    return ZorvanView::onNotify(args);
}

HResult View_AbstractIncoming::onCancel()
{
    return closeSelf();
}

HResult View_AbstractIncoming::onDone()
{
    return closeSelf();
}

// The mode is stored even if it is unknown, but applyButtonMode then leaves the buttons as they
// are.
HResult View_AbstractIncoming::setButtonMode(int mode)
{
    if (mode != m_buttonMode) {
        m_buttonMode = mode;
        (void)applyButtonMode();
    }
    return 0;
}

HResult View_AbstractIncoming::applyButtonMode()
{
    bool cancel = false;
    bool ok = false;
    bool close = false;
    switch (m_buttonMode) {
    case kCancelAndOk:
        cancel = ok = true;
        break;
    case kCancelOnly:
        cancel = true;
        break;
    case kCloseOnly:
        close = true;
        break;
    default:
        return 0;
    }
    const std::pair<UIWidgets::PAButton*, bool> rows[] = {{m_cancel, cancel}, {m_ok, ok}, {m_close, close}};
    for (const auto& row : rows) {
        if (row.first == nullptr) {
            continue;
        }
        row.first->setVisible(row.second);
        if (row.second) {
            // The title label overlaps the buttons, so a shown button is brought to the front to
            // be drawn and pressed above it.
            row.first->raise();
        }
    }
    return 0;
}

// An empty text hides the label instead of showing an empty one; a later text brings it back.
HResult View_AbstractIncoming::setTitle(const QString& text)
{
    UIWidgets::PALabel* label = titleLabel();
    if (label == nullptr) {
        return 0;
    }
    if (text.isEmpty()) {
        label->hide();
        return 0;
    }
    (void)label->setText(text);
    label->show();
    return 0;
}

// Closes by layer name through the GUI system, which the view needs its info for; without an info
// nothing happens.
HResult View_AbstractIncoming::closeSelf()
{
    if (viewInfo() == nullptr) {
        return 0;
    }
    (void)incomingGUI()->closeView(viewInfo()->layerName(), QString(), true);
    return 0;
}

void View_AbstractIncoming::setButtonsClickable(bool on)
{
    for (UIWidgets::PAButton* b : {m_close, m_cancel, m_ok}) {
        if (b != nullptr) {
            b->setClickable(on);
        }
    }
}

void View_AbstractIncoming::cancel(UIWidgets::PAButton* /*button*/)
{
    (void)onCancel();
}

void View_AbstractIncoming::done(UIWidgets::PAButton* /*button*/)
{
    // Locked before onDone runs, so a second quick press cannot confirm twice. The timer unlocks
    // the buttons again for a dialog whose onDone leaves it open, and having this view as its
    // context it is dropped when the view is destroyed.
    setButtonsClickable(false);
    QTimer::singleShot(g_incomingButtonLockMs > 0 ? g_incomingButtonLockMs : kButtonLockMs, this,
                       &View_AbstractIncoming::timeoutButtonDisable);
    (void)onDone();
}

void View_AbstractIncoming::timeoutButtonDisable()
{
    setButtonsClickable(true);
}

}  // namespace ZORVAN
