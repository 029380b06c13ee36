/*
 * Shows whether the link to the console is up, its name and the progress of the directory sync,
 * and opens the connect or disconnect pop-up from one button. onNotify stores the editor state in
 * m_lastState, from which the button and the labels work out their text as they paint. Counter
 * changes arrive in modelValueChangedEvent, and followCounts starts or stops a single timer for
 * the running dots. The label painters record what they drew, and labelsStale compares that with
 * the current values to tell when the timer may stop.
 */
#include "Connect/View_EditorConnect.h"

#include "Views/view_EditorFace.h"
#include "ZorvanClientGUI.h"

#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <QPainter>
#include <QTimerEvent>

namespace ZORVAN {

namespace {

// paintConnectButton chooses between these two faces by the state, which is why kEcButton below
// carries neither text nor pictures.
const EditorFaceProperty kEcOffline = {7, "#dfdfdf", nullptr, nullptr, 2, ":/Editor/Connect/connect_bt_offline",
                                       ":/Editor/Connect/connect_bt_offline_handled"};
const EditorFaceProperty kEcOnline = {7, "#306A0D", nullptr, nullptr, 2, ":/Editor/Connect/connect_bt_online",
                                      ":/Editor/Connect/connect_bt_online_handled"};

const UIWidgets::LabelProperty kEcNameLabel = {false, 7, "white", 132, "---", HVariant(std::int32_t(0)), 1,
                                               "transparent"};
const UIWidgets::LabelProperty kEcPlainLabel = {false, 7, "#B4B4B4", 129, "", HVariant(std::int32_t(0)), 0, nullptr};
const UIWidgets::ButtonStateProperty kEcButton = {
    2, false, "", 132, 1, {{HVariant(std::int32_t(0)), 7, "#dfdfdf", nullptr, nullptr, 0, nullptr, nullptr}, {}}, 0};

// The constructor finds the children by these names and stops wiring at the first one it misses,
// so a name changed here must change there too.
const ZorvanWidgetDescriptor kEcTable[] = {
    {kZwLabel, "LabelDeviceName", 0, 9, 141, 96, 71, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kEcNameLabel, nullptr},
    {kZwButton, "ButtonConnect", 0, 9, 87, 96, 48, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr,
     &kEcButton, nullptr},
    {kZwLabel, "LabelStatusName", 0, 40, 240, 46, 20, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr,
     &kEcPlainLabel, nullptr},
    {kZwLabel, "LabelSynchronizing", 0, 40, 260, 46, 20, nullptr, nullptr, nullptr, false, false, false, nullptr,
     nullptr, &kEcPlainLabel, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr, nullptr},
};

// Indexed by the dot phase, 0 to 3.
const char* const kEcDots[4] = {"", ".", "..", "..."};

// The eight directory-sync counters of the connection's first session.
const char* const kEcSceneCounters[4] = {"DirSyncFrom:0/SceneList:%1/InitSyncNum:0",
                                         "DirSyncFrom:0/SceneList:%1/RequestedNum:0",
                                         "DirSyncTo:0/SceneList:%1/InitSyncNum:0",
                                         "DirSyncTo:0/SceneList:%1/RequestedNum:0"};
const char* const kEcLibraryCounters[4] = {"DirSyncFrom:0/LibraryList:%1/InitSyncNum:0",
                                           "DirSyncFrom:0/LibraryList:%1/RequestedNum:0",
                                           "DirSyncTo:0/LibraryList:%1/InitSyncNum:0",
                                           "DirSyncTo:0/LibraryList:%1/RequestedNum:0"};

// The address of a directory-sync counter of session index.
QString ecCounterAddress(const char* pattern, int index)
{
    // The index fills the place of %1: the first scene pattern with index 1 gives
    // "/ConsoleStatus/CommSession:0/DirSyncFrom:0/SceneList:1/InitSyncNum:0".
    return QStringLiteral("/ConsoleStatus/CommSession:0/") + QString::fromLatin1(pattern).arg(QString::number(index));
}

// Set by tests only (main thread); 0 keeps kAnimationMs.
int g_connectAnimationMs = 0;

}  // namespace

View_EditorConnect::View_EditorConnect(UIWidgets::ViewInfo* info, QWidget* parent) : UIWidgets::View(info, parent)
{
    setObjectName(QStringLiteral("View_EditorConnect"));
    const QRect layer = EditorViewSupport::layerRect(*this);
    // A layer without a size of its own falls back to the panel's normal 114 x 310.
    setFixedSize(layer.isEmpty() ? QSize(114, 310) : layer.size());
    (void)EditorViewSupport::buildTable(this, kEcTable);
    m_button = findChild<UIWidgets::PAButton*>(QStringLiteral("ButtonConnect"));
    // Each missing child ends the constructor early. The counters are then not registered and the
    // later label pointers stay null, which the timer code tests for.
    if (m_button == nullptr) {
        return;
    }
    (void)connect(m_button, &UIWidgets::PAButton::released, this, &View_EditorConnect::releaseButtonConnect);
    (void)connect(m_button, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_EditorConnect::paintConnectButton);
    m_deviceLabel = findChild<UIWidgets::PALabel*>(QStringLiteral("LabelDeviceName"));
    if (m_deviceLabel == nullptr) {
        return;
    }
    (void)connect(m_deviceLabel, &UIWidgets::PAWidget::delegatePaintEvent, this,
                  &View_EditorConnect::paintDeviceNameLabel);
    m_statusLabel = findChild<UIWidgets::PALabel*>(QStringLiteral("LabelStatusName"));
    if (m_statusLabel == nullptr) {
        return;
    }
    (void)connect(m_statusLabel, &UIWidgets::PAWidget::delegatePaintEvent, this,
                  &View_EditorConnect::paintLabelStatusNameEvent);
    m_countLabel = findChild<UIWidgets::PALabel*>(QStringLiteral("LabelSynchronizing"));
    if (m_countLabel == nullptr) {
        return;
    }
    (void)connect(m_countLabel, &UIWidgets::PAWidget::delegatePaintEvent, this,
                  &View_EditorConnect::paintLabelSynchronizingEvent);
    // The counters are the view's own parameters: the memory tells the view
    // when one changes, and nothing needs to look at them meanwhile.
    QStringList counters;
    // Two indexes, two lists and four patterns make 16 addresses. Their order is free, since
    // modelValueChangedEvent ignores the slot and all counts are read again by address.
    for (int index = 0; index < 2; ++index) {
        for (const char* const* list : {kEcSceneCounters, kEcLibraryCounters}) {
            for (int i = 0; i < 4; ++i) {
                counters << ecCounterAddress(list[i], index);
            }
        }
    }
    (void)setParameterList(counters);
}

View_EditorConnect::~View_EditorConnect() = default;

HResult View_EditorConnect::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = UIWidgets::View::onOpen(rect, args);
    if (hlib_failed(r)) {
        return r;
    }
    // The position is fixed and does not come from the given rectangle; it is set after the base
    // class has opened the view.
    move(4, 160);
    return 0;
}

HResult View_EditorConnect::onRefresh() { return UIWidgets::View::onRefresh(); }

HResult View_EditorConnect::onClose() { return UIWidgets::View::onClose(); }

HResult View_EditorConnect::onNotify(QVariantMap& args)
{
    const HResult r = UIWidgets::View::onNotify(args);
    // The presence of either key is enough, its value is not read. This comes before the state is
    // looked at, so a notification that carries both a reason and state 0 already counts as an
    // expected end.
    if (args.contains(QStringLiteral("_Disconnect")) || args.contains(QStringLiteral("_DisconnectedReason"))) {
        m_disconnectExpected = true;
    }
    const QVariant stateValue = args.value(QStringLiteral("_EditorState"));
    if (!stateValue.isValid()) {
        return r;
    }
    const std::uint32_t state = stateValue.toUInt();
    // A state told twice has no effect, so a repeated 0 does not open the pop-up again. The same
    // holds for a 0 before any connection, as m_lastState starts at 0.
    if (state == m_lastState) {
        return r;
    }
    // What the panel shows follows only whether the link is up (6, and any
    // state past it as its own): the steps of a connection below it leave
    // the panel as it was, and a repaint would render the canvas for nothing
    // (the last one inside the memories' synchronisation).
    const auto shown = [](std::uint32_t s) { return s < 6 ? 0u : s; };
    // Must be worked out before m_lastState is overwritten. Going from 3 to 5 compares 0 with 0
    // and repaints nothing; 5 to 6 compares 0 with 6 and does.
    const bool looksOther = shown(state) != shown(m_lastState);
    m_lastState = state;
    // Stopped for each new state; state 6 starts it again through followCounts, with the dots back
    // at phase 0.
    stopAnimation();
    if (state == 6) {
        m_phase = 0;
        followCounts();
        // Linked: a reason that arrived after the previous attempt had
        // already ended says nothing about this link.
        m_disconnectExpected = false;
    }
    if (state == 0) {
        // Two cases keep the pop-up from opening: an end that was announced, and an attempt that
        // failed while the connect pop-up is still on screen, as when the state goes from 3 back
        // to 0.
        if (!m_disconnectExpected && !connectPopupShown()) {
            if (UIWidgets::IGUISystem* gui = guiSystem()) {
                (void)gui->openView(QStringLiteral("View_EditorPopupConnect"), QVariantMap(), true);
            }
        }
        // The announcement covers one end only; the next drop is judged afresh.
        m_disconnectExpected = false;
    }
    if (looksOther) {
        update();
    }
    return r;
}

void View_EditorConnect::releaseButtonConnect(UIWidgets::PAButton* button)
{
    UIWidgets::IGUISystem* gui = guiSystem();
    if (button == nullptr || gui == nullptr) {
        return;
    }
    // States 1 to 5 belong to an attempt under way and lead to the disconnect pop-up too; the name
    // passed is then "----", because deviceNameText gives the real one only above 5.
    if (m_lastState == 0) {
        (void)gui->openView(QStringLiteral("View_EditorPopupConnect"), QVariantMap(), true);
    } else {
        const QVariantMap args{{QStringLiteral("_MixerName"), deviceNameText()}};
        (void)gui->openView(QStringLiteral("View_EditorPopupDisconnect"), args, true);
    }
}

bool View_EditorConnect::connectPopupShown() const
{
    // Opening it again would restart a pop-up that is still waiting.
    ZorvanClientGUI* gui = EditorViewSupport::clientGUI();
    UIWidgets::View* popup = gui != nullptr ? gui->currentViewOfLayer(QStringLiteral("LayerEditorPopup")) : nullptr;
    // A view that is still the layer's current one but hidden does not count as shown.
    return popup != nullptr && popup->isVisible() && popup->objectName() == QLatin1String("View_EditorPopupConnect");
}

QString View_EditorConnect::deviceNameText() const
{
    ZorvanClientGUI* gui = EditorViewSupport::clientGUI();
    if (gui != nullptr && m_lastState > 5) {
        return gui->deviceName();
    }
    return QStringLiteral("----");
}

void View_EditorConnect::syncCounts(std::int64_t* scenes, std::int64_t* libraries) const
{
    std::int64_t a = 0;
    std::int64_t b = 0;
    auto read = [this](const char* pattern, int index) -> std::int64_t {
        HVariant v;
        // A counter that cannot be read adds nothing to the sum.
        if (hlib_failed(valueOf(v, ecCounterAddress(pattern, index)))) {
            return 0;
        }
        return v.toInt();
    };
    // Each result sums eight counters, four patterns over two indexes. With 3 and 2 in two scene
    // counters and 1 in a library counter, scenes is 5, libraries is 1 and countText shows "6".
    for (int index = 0; index < 2; ++index) {
        for (const char* p : kEcSceneCounters) {
            a += read(p, index);
        }
        for (const char* p : kEcLibraryCounters) {
            b += read(p, index);
        }
    }
    if (scenes != nullptr) {
        *scenes = a;
    }
    if (libraries != nullptr) {
        *libraries = b;
    }
}

bool View_EditorConnect::syncing() const
{
    // Tests for exactly 6, not for 6 and above as the button does: a higher state shows ONLINE but
    // no sync text.
    if (m_lastState != 6) {
        return false;
    }
    std::int64_t a = 0;
    std::int64_t b = 0;
    syncCounts(&a, &b);
    return a != 0 || b != 0;
}

QString View_EditorConnect::statusText() const
{
    // The mask keeps the index within the four entries; phase 2 gives "Sync..".
    return syncing() ? QStringLiteral("Sync") + QLatin1String(kEcDots[m_phase & 3]) : QString();
}

QString View_EditorConnect::countText() const
{
    if (m_lastState != 6) {
        return QString();
    }
    std::int64_t a = 0;
    std::int64_t b = 0;
    syncCounts(&a, &b);
    return a != 0 || b != 0 ? QString::number(a + b) : QString();
}

void View_EditorConnect::paintConnectButton(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    // Set before anything else, so the early return below reports the painting as handled too.
    returnConsumed = true;
    auto* button = qobject_cast<UIWidgets::PAButton*>(&widget);
    if (button == nullptr) {
        return;
    }
    const bool online = m_lastState >= 6;
    QPainter p(&widget);
    (void)drawEditorFace(p, widget.rect(), 132, online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE"),
                         online ? kEcOnline : kEcOffline, button->isPressed());
}

void View_EditorConnect::paintDeviceNameLabel(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = true;
    QPainter p(&widget);
    (void)UIWidgets::drawText(p, widget.rect(), deviceNameText(), 7, QColor(QStringLiteral("#FFFFFF")), 8228);
}

void View_EditorConnect::paintLabelStatusNameEvent(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = true;
    const QString text = statusText();
    // Recorded for labelsStale: as long as "Sync" is on screen, one more painting is needed to
    // clear it.
    m_statusShown = !text.isEmpty();
    if (!text.isEmpty()) {
        // The phase moves with each painting, not with the timer, so a repaint from elsewhere also
        // moves the dots. The text was taken before, so phase 0 paints "Sync" and phase 3 paints
        // "Sync..." and wraps to 0.
        m_phase = (m_phase + 1) % 4;
    }
    QPainter p(&widget);
    (void)UIWidgets::drawText(p, widget.rect(), text, 7, QColor(QStringLiteral("#B4B4B4")), 129);
}

void View_EditorConnect::paintLabelSynchronizingEvent(UIWidgets::PAWidget& widget, QPaintEvent&,
                                                      bool& returnConsumed)
{
    returnConsumed = true;
    // Kept as drawn, so that followCounts and labelsStale can see when the number on screen is out
    // of date.
    m_countShown = countText();
    QPainter p(&widget);
    (void)UIWidgets::drawText(p, widget.rect(), m_countShown, 7, QColor(QStringLiteral("#B4B4B4")), 2);
}

HResult View_EditorConnect::modelValueChangedEvent(std::uint32_t, ModelFramework::IModelData&)
{
    // Only the labels change with the counters: the panel is not repainted.
    followCounts();
    return 0;
}

bool View_EditorConnect::labelsStale() const
{
    // When the last counter falls to 0, syncing is false but m_statusShown is still true, so the
    // timer runs on. Its next step repaints both labels empty, and the step after that finds
    // nothing stale and stops.
    return syncing() || m_statusShown || countText() != m_countShown;
}

void View_EditorConnect::stopAnimation()
{
    // An id of 0 means no timer; isAnimating relies on it, so the id must be cleared together with
    // the timer.
    if (m_timer != 0) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void View_EditorConnect::setAnimationMsForTests(int ms)
{
    g_connectAnimationMs = ms;
}

int View_EditorConnect::animationMs()
{
    return g_connectAnimationMs > 0 ? g_connectAnimationMs : kAnimationMs;
}

void View_EditorConnect::followCounts()
{
    if (m_lastState != 6 || !labelsStale()) {
        stopAnimation();
        return;
    }
    // A running timer is kept. Restarting it on each counter change would push the next step away
    // again and again and hold the dots still.
    if (m_timer == 0) {
        m_timer = startTimer(animationMs(), Qt::CoarseTimer);
    }
    // A new count shows at once, not at the next step.
    if (m_countLabel != nullptr && countText() != m_countShown) {
        m_countLabel->update();
    }
}

void View_EditorConnect::showEvent(QShowEvent* event)
{
    UIWidgets::View::showEvent(event);
    // Hidden, the panel was told of no change.
    followCounts();
}

void View_EditorConnect::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer || m_timer == 0) {
        UIWidgets::View::timerEvent(event);
        return;
    }
    ++m_steps;
    // The dots run while the folders are mirrored; once the last count is
    // cleared and painted so, the timer stops until a counter changes.
    if (!labelsStale()) {
        stopAnimation();
        return;
    }
    // update only schedules a painting, so m_statusShown and m_countShown change after this step
    // and are judged at the next one.
    if (m_statusLabel != nullptr) {
        m_statusLabel->update();
    }
    if (m_countLabel != nullptr) {
        m_countLabel->update();
    }
}

void View_EditorConnect::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    (void)UIWidgets::drawBackground(p, rect(), 2, QStringLiteral(":/Editor/Connect/connect_bg"));
}

}  // namespace ZORVAN
