/*
 * Lays six tab buttons from a table on a bar and does the painting for them through their
 * delegatePaintEvent signals, partly in the buttons and partly in the bar's own paintEvent. The
 * bar follows parameters by slot number. A change of the tab parameter reaches
 * modelValueChangedEvent, which opens or closes the matching view, while the other slots refresh
 * the scene number, meter banks or account area. Painting reads m_sceneNumber, m_meterIds and the
 * parameters afresh each time, so most handlers just request an update. Timers and the meter
 * ticker run from onOpen until killTimers, and the constructor must fill m_barX before the meters
 * are painted.
 */
#include "View_ToolBar.h"

#include "ZorvanMeterTicker.h"

#include "Widget_Meter.h"
#include "ZorvanGUISystem.h"
#include "ZorvanWidgetFactory.h"

#include "TempModelData.h"
#include "ZorvanChInfo.h"
#include "ZorvanMeterPool.h"
#include "ZorvanProductInfo.h"
#include "ZorvanUserLevel.h"
#include "gui_PAButton.h"
#include "gui_Painting.h"
#include "wmsg_WarningManager.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTime>
#include <QTimeLine>
#include <QTimerEvent>

#include <algorithm>

namespace ZORVAN {

namespace {

// Tab buttons: two states, 0 and the tab value; only colours, the look
// comes from the tool bar's painting.
#define ZTB_TAB(value)                                                                                     \
    {                                                                                                      \
        1, true, nullptr, 0x84, 2,                                                                         \
            {{HVariant(std::uint32_t(0)), 0, "white", nullptr, nullptr, 1, "lightgray", "lightgray"},    \
             {HVariant(std::uint32_t(value)), 0, "white", nullptr, nullptr, 1, "cyan", "cyan"}},          \
            0                                                                                              \
    }

const UIWidgets::ButtonStateProperty kZtbScene = ZTB_TAB(1);
// The scene key's title stands this far right of the number's left edge; on
// two lines it is 20 pixels apart.
constexpr int kZtbSceneTitleLeft = 78;
constexpr int kZtbSceneTitleLineSpacing = 20;
const UIWidgets::ButtonStateProperty kZtbMeter = ZTB_TAB(2);
const UIWidgets::ButtonStateProperty kZtbRecorder = ZTB_TAB(4);
const UIWidgets::ButtonStateProperty kZtbMonitor = ZTB_TAB(5);
const UIWidgets::ButtonStateProperty kZtbSystem = ZTB_TAB(6);
const UIWidgets::ButtonStateProperty kZtbAccount = ZTB_TAB(7);

#undef ZTB_TAB

// The third column is the tab value that tabButton looks up. No row has tab 3, yet the parameter
// can still hold 3: openTabView then opens View_ServiceRack and no button is highlighted. The
// positions assume a bar 800 pixels wide, as the last button ends at 642 + 158 = 800. The kZwEnd
// row closes the table.
const ZorvanWidgetDescriptor kZtbTable[] = {
    {kZwButton, "Scene", 1, 1, 0, 244, 45, View_ToolBar::kTabAddress, nullptr, nullptr, true, false, false, nullptr,
     nullptr, &kZtbScene, nullptr},
    {kZwButton, "Meter", 2, 254, 0, 218, 44, View_ToolBar::kTabAddress, nullptr, nullptr, true, false, false,
     nullptr, nullptr, &kZtbMeter, nullptr},
    {kZwButton, "Recorder", 4, 488, 1, 50, 44, View_ToolBar::kTabAddress, nullptr, nullptr, true, false, false,
     nullptr, nullptr, &kZtbRecorder, nullptr},
    {kZwButton, "Monitor", 5, 538, 1, 50, 44, View_ToolBar::kTabAddress, nullptr, nullptr, true, false, false,
     nullptr, nullptr, &kZtbMonitor, nullptr},
    {kZwButton, "System", 6, 588, 1, 50, 44, View_ToolBar::kTabAddress, nullptr, nullptr, true, false, false,
     nullptr, nullptr, &kZtbSystem, nullptr},
    {kZwButton, "AccountAndMessage", 7, 642, 1, 158, 44, View_ToolBar::kTabAddress, nullptr, nullptr, true, false,
     false, nullptr, nullptr, &kZtbAccount, nullptr},
    {kZwEnd, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr, nullptr,
     nullptr},
};

// The view each tab opens (index = tab value); null for none.
const char* const kZtbTabViews[8] = {nullptr,
                                     "View_ServiceScene",
                                     "View_ServiceMeter",
                                     "View_ServiceRack",
                                     "View_ServiceRecorder",
                                     "View_ServiceMonitor",
                                     "View_SettingMenu",
                                     "View_SettingLogin"};

// The glyph of the glyph tabs (4 recorder, 5 monitor, 6 system), completed
// with "on" or "off".
const char* const kZtbTabGlyphs[3] = {":/ToolBar/toolbar_recorder_", ":/ToolBar/toolbar_monitor_",
                                      ":/ToolBar/toolbar_system_"};

// The plate number indexes both kZtbPlates and kZtbPlateColours, so it must stay within 0 to 3.
struct ZtbMessage {
    int plate;  // plate colour row
    const char* text;
};
// The index is the result of currentMessage, so the order here must match the order of its return
// values. For example 2 gives "Oscillator" on plate 2, the yellow one.
const ZtbMessage kZtbMessages[4] = {{1, "Access"}, {2, "CUE"}, {2, "Oscillator"}, {2, "Quick Config"}};

// The plates of the account area: gray, orange, yellow, blue (images 14 to
// 17 of the tool bar's image table).
const char* const kZtbPlates[4] = {":/ToolBar/toolBar_base_gray", ":/ToolBar/toolBar_base_orange",
                                   ":/ToolBar/toolBar_base_yellow", ":/ToolBar/toolbar_msg_blue"};
// Fallback colours in the same order as kZtbPlates. drawPlate uses them when the picture's size
// does not suit the plate.
const char* const kZtbPlateColours[4] = {"#4a4e54", "#c8721e", "#b8a21a", "#2f64c0"};

// While one of these views is topmost, areaContent shows the user or the CPU load in place of a
// message.
const QStringList& ztbLoginViews()
{
    static const QStringList l{QStringLiteral("View_SettingLogin"),        QStringLiteral("View_SettingUserAccount"),
                               QStringLiteral("View_KeyboardUserPassword"), QStringLiteral("View_SettingUserLevel"),
                               QStringLiteral("View_KeyboardUserNameComment"),
                               QStringLiteral("View_KeyboardAuthorization")};
    return l;
}

bool ztbIsEditor()
{
    return ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor;
}

// A picture fitted, its aspect kept, into the rectangle; nothing when it is
// missing.
void ztbDrawFitted(QPainter& painter, const QRect& rect, const QString& path)
{
    QPixmap scratch;
    const QPixmap& pix = UIWidgets::GUIResourceCache::instance().pixmap(scratch, path);
    if (pix.isNull()) {
        return;
    }
    // A picture of 56 by 28 in a rectangle of 28 by 28 becomes 28 by 14 and is placed 7 pixels
    // down, so the spare space is split evenly above and below.
    const QSize size = pix.size().scaled(rect.size(), Qt::KeepAspectRatio);
    const QRect target(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2,
                       size.width(), size.height());
    // The smoothing hint is confined to this picture, since the painter belongs to the caller and
    // goes on drawing with it.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawPixmap(target, pix);
    painter.restore();
}

QString ztbText(const HVariant& value)
{
    // A value without text becomes an empty string, which updateSceneNumber and sceneTitleLines
    // both treat as nothing given.
    return value.toString() != nullptr ? QString::fromUtf8(value.toString()) : QString();
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

View_ToolBar::View_ToolBar(UIWidgets::ViewInfo* info, QWidget* parent) : UIWidgets::View(info, parent)
{
    setObjectName(QStringLiteral("View_ToolBar"));
    // The default holds when there is no view info, or when its layer is null or has an empty
    // rectangle. Otherwise the layer's size is taken.
    QSize size(800, 46);
    if (info != nullptr) {
        const UIWidgets::ViewLayer* l = guiSystem()->layer(info->layerName());
        if (!l->isNull() && !l->rect().isEmpty()) {
            size = l->rect().size();
        }
    }
    setFixedSize(size);

    ZorvanWidgetFactory factory;
    (void)factory.create(this, kZtbTable);
    // Made before the loop below, because the Scene button connects to it there. A loop count of 0
    // repeats until stopped, and the sine curve runs from 0 up to 1 and back to 0 within one
    // period, so the brightness does not jump where the loop restarts.
    m_blink = new QTimeLine(kBlinkMs, this);
    m_blink->setUpdateInterval(100);
    m_blink->setLoopCount(0);
    m_blink->setEasingCurve(QEasingCurve(QEasingCurve::SineCurve));
    // The factory must have run first, since the buttons are found as children and told apart by
    // object name. Scene, Meter and AccountAndMessage get their own paint slots. The remaining
    // tabs get paintIgnore, and being non-opaque they let the glyphs drawn by the bar's paintEvent
    // show through.
    for (auto* button : findChildren<UIWidgets::PAButton*>()) {
        (void)button->setOpaque(false);
        (void)connect(button, &UIWidgets::PAButton::confirmStateChange, this, &View_ToolBar::confirmStateChangeEvent);
        const QString name = button->objectName();
        if (name == QLatin1String("Scene")) {
            m_scene = button;
            (void)connect(button, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_ToolBar::paintScene);
            (void)connect(m_blink, &QTimeLine::valueChanged, button, [button](qreal) { button->update(); });
        } else if (name == QLatin1String("Meter")) {
            m_meter = button;
            (void)connect(button, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_ToolBar::paintMeter);
        } else if (name == QLatin1String("AccountAndMessage")) {
            // The slot numbers given to this button, 1 to 4, are its own and are separate from the
            // bar's. currentMessage reads them through m_account, so renumbering here means
            // changing it there too.
            m_account = button;
            (void)connect(button, &UIWidgets::PAWidget::delegatePaintEvent, this,
                          &View_ToolBar::paintAccountAndMessage);
            (void)button->setParameterName(QStringLiteral("/Status/USBStorage:0/ConnectStatus:0"), 1, false);
            (void)button->setParameterName(QStringLiteral("/Volatile/Oscillator:0/On:0"), 2, false);
            (void)button->setParameterName(QStringLiteral("/Volatile/Cue:0/ActiveCategory:0"), 3, false);
            (void)button->setParameterName(QStringLiteral("/Status/QuickConfig:0/Patching:0"), 4, false);
        } else {
            (void)connect(button, &UIWidgets::PAWidget::delegatePaintEvent, this, &View_ToolBar::paintIgnore);
            (void)connect(button, &UIWidgets::PAButton::stateChanged, this, &View_ToolBar::stateChanged);
        }
    }
    // Remembers whether the registration succeeded, so that the destructor removes the callback
    // only if there is one.
    m_sceneCallback = !hlib_failed(ZorvanSceneFacade::instance().addCallback(this));

    (void)setParameterName(QLatin1String(kTabAddress), 2, false);
    (void)setParameterName(QStringLiteral("/Setup/Scene:0/LastScene:0"), 3, false);
    (void)setParameterName(QStringLiteral("/ConsoleSetup/Scene:0/SelectedScene:0"), 4, false);
    (void)setParameterName(QStringLiteral("/Setup/Scene:0/EditFlag:0"), 5, false);
    (void)setParameterName(QStringLiteral("/Setup/Meter:0/Output:0/Point:0"), 6, false);
    // What the account area shows, followed here as well: a change repaints
    // it and starts its poll.
    (void)setParameterName(QStringLiteral("/Status/USBStorage:0/ConnectStatus:0"), 7, false);
    (void)setParameterName(QStringLiteral("/Volatile/Oscillator:0/On:0"), 8, false);
    (void)setParameterName(QStringLiteral("/Volatile/Cue:0/ActiveCategory:0"), 9, false);
    (void)setParameterName(QStringLiteral("/Status/QuickConfig:0/Patching:0"), 10, false);
    (void)setParameterName(QStringLiteral("/StaticSetup/UserAccount:0/CurrentUserIndex:0"), 11, false);
    // The real ids come from chooseMeterIds, which runs in onRefresh and when the metering point
    // in slot 6 changes.
    m_meterIds.fill(METER_ID_NONE);
    // Each tick repaints just the Meter button and not the whole bar. onOpen starts the ticker and
    // killTimers stops it.
    m_meterTicker = new ZorvanMeterTicker(this, kMeterPeriodMs, [this] {
        if (m_meter != nullptr) {
            m_meter->update();
        }
    });

    // Bar positions: mono groups one bar every 7 pixels, stereo groups a
    // pair every step.
    auto mono = [](int base, int count) {
        // mono(8, 3) gives 8, 15 and 22. The bars are drawn 5 pixels wide, which leaves a gap of
        // 2.
        QVector<int> x;
        for (int i = 0; i < count; ++i) {
            x.push_back(base + 7 * i);
        }
        return x;
    };
    auto stereo = [](int base, int step, int channels) {
        // stereo(70, 12, 4) gives 70, 75, 82 and 87: two pairs, each of two bars 4 pixels wide
        // with 1 pixel between them. An odd channel count would leave its last channel without a
        // bar, because channels / 2 rounds down.
        QVector<int> x;
        for (int p = 0; p < channels / 2; ++p) {
            x.push_back(base + step * p);
            x.push_back(base + step * p + 5);
        }
        return x;
    };
    // Positions are in the Meter button's coordinates. The index in each list is also the channel
    // index that paintMeter hands to levelAt, so a list's order and length decide which levels are
    // shown.
    m_barX[kGroupMix] = mono(8, ZorvanChInfo::getMixCount());
    m_barX[kGroupStMix] = stereo(70, 12, ZorvanChInfo::getStMixCount());
    m_barX[kGroupStereo] = stereo(147, 13, ZorvanChInfo::getStereoCount());
    m_barX[kGroupMono] = mono(159, ZorvanChInfo::getMonoCount());
    m_barX[kGroupMonitor] = stereo(167, 12, ZorvanChInfo::getMonitorCount());
    m_barX[kGroupMatrix] = mono(184, ZorvanChInfo::getMatrixCount());

    UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
    for (const char* path : {":/ToolBar/toolbar_bg", ":/ToolBar/toolbar_meter_mono", ":/ToolBar/toolbar_meter_stereo",
                             ":/ToolBar/toolbar_meter_over_mono", ":/ToolBar/toolbar_meter_over_stereo"}) {
        (void)cache.addPixmap(QLatin1String(path), true);
    }
    // In the editor the account area cannot be clicked, though it still shows messages and the
    // user.
    if (ztbIsEditor() && m_account != nullptr) {
        m_account->setClickable(false);
    }
    // The sampler's existence is the switch for the CPU display: while it is null, onOpen starts
    // no CPU timer and areaContent never chooses the CPU load.
    if (ZorvanProductInfo::getInstance().isCpuLoadEnabled()) {
        m_cpu = std::make_unique<ZorvanCpuLoadSampler>();
    }
    (void)connect(this, &View_ToolBar::updated, this, static_cast<void (QWidget::*)()>(&QWidget::update));
}

// The callback must be withdrawn here, or the scene facade would keep a pointer to a destroyed
// bar.
View_ToolBar::~View_ToolBar()
{
    killTimers();
    if (m_sceneCallback) {
        (void)ZorvanSceneFacade::instance().removeCallback(this);
    }
}

// Returns null when no button carries the tab value, as for 0 and 3, so callers check the result
// before using it.
UIWidgets::PAButton* View_ToolBar::tabButton(int tab) const
{
    for (auto* button : findChildren<UIWidgets::PAButton*>()) {
        if (static_cast<int>(button->tag()) == tab) {
            return button;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// View operations

void View_ToolBar::killTimers()
{
    if (m_meterTicker != nullptr) {
        m_meterTicker->stop();
    }
    // Zeroing the id matters as much as killing the timer: followAccountArea starts a new poll
    // only when m_accountTimer is 0, and a second call of this method then finds nothing left to
    // kill.
    for (int* id : {&m_accountTimer, &m_cpuTimer}) {
        if (*id != 0) {
            killTimer(*id);
            *id = 0;
        }
    }
}

// Decides whether the account poll has to go on. On the console it does without end, as the clock
// shows seconds. In the editor, with a cue active and tab 1 open, it goes on because a login
// screen could come up and hide the message. With no tab open and no login screen on top it ends.
bool View_ToolBar::accountAreaChanges()
{
    if (!ztbIsEditor()) {
        return true;  // the console's clock
    }
    // A login screen on top changes the user shown and hides a message;
    // one can come on top only from a tab's screens. Otherwise only the
    // parameters shown change it, and they repaint it themselves.
    QString top;
    auto* gui = dynamic_cast<ZorvanGUISystem*>(guiSystem());
    // The order of the tests matters: top is read only after getTopmostViewName has succeeded in
    // filling it. With a GUI system of another type the cast gives null and no login screen is
    // assumed.
    const bool loginOnTop = gui != nullptr && gui->getTopmostViewName(top) && ztbLoginViews().contains(top);
    return loginOnTop || (currentMessage() >= 0 && selectedTab() != 0);
}

// Called after each parameter change to revive a poll that timerEvent has ended. The test for 0
// prevents a second timer, which would overwrite the first one's id and leave that timer running
// with nothing to stop it.
void View_ToolBar::followAccountArea()
{
    if (m_accountTimer == 0 && isVisible() && accountAreaChanges()) {
        m_accountTimer = startTimer(kAccountPeriodMs, Qt::CoarseTimer);
    }
}

HResult View_ToolBar::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = UIWidgets::View::onOpen(rect, args);
    // Clears timers left from an earlier opening before their ids are overwritten below.
    killTimers();
    m_meterTicker->start();
    // One poll at the start; it goes on only while the area can change.
    m_accountTimer = startTimer(kAccountPeriodMs, Qt::CoarseTimer);
    if (m_cpu != nullptr) {
        m_cpuTimer = startTimer(kCpuPeriodMs, Qt::CoarseTimer);
        m_cpu->reset();
    }
    // The disabled recorder tab is darkened by paintIgnore. This is done at each opening, after
    // the base class has handled it.
    if (ztbIsEditor()) {
        if (UIWidgets::PAButton* recorder = tabButton(4)) {
            recorder->setEnabled(false);
        }
    }
    return r;
}

// Reads the current values instead of waiting for a change to be reported. It returns 0 even when
// chooseMeterIds finds no metering point, in which case the earlier ids stay.
HResult View_ToolBar::onRefresh()
{
    (void)updateSceneNumber();
    (void)chooseMeterIds();
    return 0;
}

HResult View_ToolBar::onClose()
{
    killTimers();
    // killTimers does not cover the time line, which loops without end and would go on asking for
    // repaints of the scene key. updateSceneNumber starts it again if a different scene is still
    // selected.
    m_blink->stop();
    return UIWidgets::View::onClose();
}

HResult View_ToolBar::onNotify(QVariantMap& args)
{
    const HResult r = UIWidgets::View::onNotify(args);
    // After a recall the last scene is copied over the selected one, so that the two agree and
    // updateSceneNumber ends the blinking.
    if (args.value(QStringLiteral("_NotificationType")).toString() == QLatin1String("_Recalled")) {
        HVariant last;
        (void)value(last, 3);
        (void)setValue(last, 4);
        (void)updateSceneNumber();
    }
    return r;
}

// The slot numbers are those given to setParameterName in the constructor. Whatever the slot, the
// account area is repainted afterwards and its poll started again if needed, because messages and
// the login state may depend on the change.
HResult View_ToolBar::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    switch (slot) {
    case 2: {
        unsigned char tag = 0;
        const HVariant tab = data.getValue(false, &tag);
        // The tag comes with the value and marks who wrote it. A write tagged kOwnTabTag only
        // moves the highlight, and no view is opened or closed for it.
        if (tag != kOwnTabTag) {
            (void)openTabView(tab.toInt());
        }
        update();
        break;
    }
    // A new last scene becomes the selected scene too. Writing slot 4 may bring this event back
    // with slot 4, which only refreshes the number, so the two cases cannot chase each other.
    case 3: {
        HVariant last;
        (void)value(last, 3);
        (void)setValue(last, 4);
        (void)updateSceneNumber();
        break;
    }
    case 4:
    case 5:
        (void)updateSceneNumber();
        break;
    case 6:
        (void)chooseMeterIds();
        update();
        break;
    // Slots 7 to 11 end up here: they need no work beyond repainting, as the account area reads
    // its values when it is painted.
    default:
        update();
        break;
    }
    if (m_account != nullptr) {
        m_account->update();
    }
    followAccountArea();
    return 0;
}

// Slot 2 holds the tab parameter. 0 means that no tab is open.
int View_ToolBar::selectedTab() const { return intValue(2); }

HResult View_ToolBar::openTabView(int tab)
{
    UIWidgets::IGUISystem* gui = guiSystem();
    // Tab 0 closes what is open on the service layer instead of opening something.
    if (tab == 0) {
        return gui->closeView(QStringLiteral("LayerService"), QString(), true);
    }
    // Keeps the index inside kZtbTabViews, which has entries for 0 to 7. Other values are ignored
    // and reported as success.
    if (tab < 1 || tab > 7) {
        return 0;
    }
    return gui->openView(QLatin1String(kZtbTabViews[tab]), QVariantMap(), true);
}

// The title and the lock mark are looked up in the scene list during painting, so a repaint is
// enough to bring them up to date.
void View_ToolBar::onSceneListChanged() { update(); }

// Emits a signal instead of calling update directly. The constructor connects it to update with
// Qt's automatic connection type, so a call made on another thread is queued to the bar's own
// thread.
void View_ToolBar::onRecPlayEvent(int code)
{
    if (code >= 2 && code <= 5) {
        Q_EMIT updated();
    }
}

// The on and off glyphs of these tabs are drawn by the bar and not by the button, so the bar
// itself has to be repainted.
void View_ToolBar::stateChanged(UIWidgets::PAButton*) { update(); }

// Every button asks here before it changes state, and clearing confirmed refuses the change. Where
// it is left alone, the value the button passed in stands.
void View_ToolBar::confirmStateChangeEvent(UIWidgets::PAButton*, bool& confirmed)
{
    HVariant lock;
    // The volatile lock is read on the console only, and just the value 1 counts as locked. In the
    // editor isConsoleLocked alone decides.
    const bool volatileLock = !ztbIsEditor() && !hlib_failed(valueOf(lock, QStringLiteral("/Volatile/ConsoleLock:0/Lock:0"))) &&
                              lock.toInt() == 1;
    if (ZorvanUserLevel::isConsoleLocked() || volatileLock) {
        confirmed = false;
        (void)WMSG::showWarning("WMID_LOGIN_ERROR");
    }
}

void View_ToolBar::timerEvent(QTimerEvent* event)
{
    const int id = event->timerId();
    // m_accountTimer is 0 while no poll runs, so the test for 0 keeps an idle poll from matching.
    // The area is repainted before the check below, so the last tick still draws the state on
    // which the poll ends.
    if (id == m_accountTimer && id != 0) {
        if (m_account != nullptr) {
            m_account->update();
        }
        if (!accountAreaChanges()) {
            killTimer(m_accountTimer);
            m_accountTimer = 0;
        }
    } else if (id == m_cpuTimer) {
        (void)runCpuSampler();
    } else {
        UIWidgets::View::timerEvent(event);
    }
}

// ---------------------------------------------------------------------------
// Scene number

bool View_ToolBar::isSceneBlinking() const { return m_blink->state() == QTimeLine::Running; }

HResult View_ToolBar::updateSceneNumber()
{
    HVariant last;
    HVariant selected;
    (void)value(last, 3);
    (void)value(selected, 4);
    const QString lastText = ztbText(last);
    const QString selectedText = ztbText(selected);
    if (selectedText.isEmpty() || selectedText == lastText) {
        m_sceneNumber = lastText.isEmpty() ? QStringLiteral("???") : lastText;
        m_blink->stop();
        // Stopping alone would leave the number at whatever brightness it had reached. Time 0 sets
        // the curve back to 0, which paintScene turns into full opacity.
        m_blink->setCurrentTime(0);
    } else {
        m_sceneNumber = selectedText;
        // QTimeLine warns when it is started while already running, and this method is called
        // repeatedly during a blink.
        if (m_blink->state() != QTimeLine::Running) {
            m_blink->start();
        }
    }
    if (m_scene != nullptr) {
        m_scene->update();
    }
    return 0;
}

QString View_ToolBar::sceneTitle() const
{
    static const QRegularExpression number(QStringLiteral("^[AB]\\d{2}$"));
    if (!number.match(m_sceneNumber).hasMatch()) {
        return QString();
    }
    // Kept in a variable because both lookups below take a pointer into its bytes.
    const QByteArray name = m_sceneNumber.toLatin1();
    IKeySceneList* list = ZorvanSceneFacade::instance().sceneListOfName(name.constData());
    if (list == nullptr) {
        return QString();
    }
    const KeySceneHandle handle = list->findItem(name.constData());
    if (!handle.isValid()) {
        return QString();
    }
    HVariant title;
    if (hlib_failed(list->getValue(handle, "Info/Title", &title))) {
        return QString();
    }
    return ztbText(title);
}

// ---------------------------------------------------------------------------
// Meter bridge

int View_ToolBar::meteringPointOf(int setting)
{
    // Setting 0 gives point 4, setting 1 gives 23 and setting 2 gives 25. Anything else gives -1,
    // which chooseMeterIds turns into a failure.
    static const int kPoints[3] = {4, 23, 25};
    return setting >= 0 && setting <= 2 ? kPoints[setting] : -1;
}

HResult View_ToolBar::chooseMeterIds()
{
    // A slot without model data is treated like an unknown setting. The method then leaves before
    // touching m_meterIds, so the bridge goes on showing the banks chosen earlier.
    const int point = modelData(6) != nullptr ? meteringPointOf(intValue(6)) : -1;
    if (point < 0) {
        return 0x80000000u;
    }
    m_meterIds[kGroupMix] = ZorvanMeterPool::getMeterId(5, point);
    m_meterIds[kGroupStMix] = ZorvanMeterPool::getMeterId(6, point);
    m_meterIds[kGroupStereo] = ZorvanMeterPool::getMeterId(7, point);
    m_meterIds[kGroupMono] = ZorvanMeterPool::getMeterId(8, point);
    // The monitor group stays on point 23 whatever the setting, while the other groups follow it.
    m_meterIds[kGroupMonitor] = ZorvanMeterPool::getMeterId(9, 23);
    m_meterIds[kGroupMatrix] = ZorvanMeterPool::getMeterId(10, point);
    return 0;
}

// The level is an index into the scale's table of heights and not a height itself. With 10
// positions a level of 14 is cut to index 9, the top of the scale. A negative level or a missing
// scale gives 0, and paintMeter then draws no bar.
int View_ToolBar::barHeight(int level, bool stereo)
{
    const MeterStyle& scale = Widget_Meter::getMeterScale(stereo ? 2 : 1);
    if (scale.positions == nullptr || scale.positionCount == 0 || level < 0) {
        return 0;
    }
    const auto index = std::min(static_cast<std::uint32_t>(level), scale.positionCount - 1);
    return scale.positions[index];
}

// ---------------------------------------------------------------------------
// Account area

int View_ToolBar::currentMessage()
{
    // The tests run in order of priority and the first hit wins: with a cue active and the
    // oscillator on, the result is 1, "CUE". The storage and quick config tests are skipped in the
    // editor, which can therefore return only 1, 2 or -1.
    if (m_account == nullptr) {
        return -1;
    }
    const bool editor = ztbIsEditor();
    if (!editor && m_account->intValue(1) > 2) {
        return 0;
    }
    if (m_account->intValue(3) != 0) {
        return 1;
    }
    if (m_account->intValue(2) == 1) {
        return 2;
    }
    if (!editor && m_account->intValue(4) != 0) {
        return 3;
    }
    return -1;
}

// A message comes first unless a login screen is on top. After that the CPU load takes the place
// of the user name wherever the sampler exists.
View_ToolBar::AreaContent View_ToolBar::areaContent()
{
    QString top;
    auto* gui = dynamic_cast<ZorvanGUISystem*>(guiSystem());
    const bool loginOnTop = gui != nullptr && gui->getTopmostViewName(top) && ztbLoginViews().contains(top);
    if (currentMessage() >= 0 && !loginOnTop) {
        return AreaContent::Message;
    }
    return m_cpu != nullptr ? AreaContent::CpuLoad : AreaContent::Account;
}

QString View_ToolBar::areaText()
{
    switch (areaContent()) {
    case AreaContent::Message:
        // The index cannot be -1 here, because areaContent answers Message only when
        // currentMessage is at least 0.
        return QLatin1String(kZtbMessages[currentMessage()].text);
    case AreaContent::CpuLoad: {
        HVariant load;
        const int tenths = hlib_failed(valueOf(load, QLatin1String(kCpuLoadAddress))) || !load.isValid()
                               ? -1
                               : static_cast<int>(load.toInt());
        // The stored load is in tenths, so 375 is shown as 37, padded to three places. A missing
        // value needs its own branch because -1 / 10 is 0 in C++ and would look like an idle
        // processor.
        return QStringLiteral("CPU: %1").arg(tenths < 0 ? -1 : tenths / 10, 3);
    }
    case AreaContent::Account:
    default: {
        HVariant user;
        (void)valueOf(user, QStringLiteral("/StaticSetup/UserAccount:0/CurrentUserIndex:0"));
        // Index 0, which also stands in for a value that is not valid, has a fixed name. Other
        // users are looked up by index, so 3 reads the UserName of Account:3.
        const std::int32_t index = user.isValid() ? user.toInt() : 0;
        if (index == 0) {
            return QStringLiteral("Administrator");
        }
        HVariant name;
        (void)valueOf(name, QStringLiteral("/Security/UserAccount:0/QZ:0/Account:%1/UserName:0").arg(index));
        return ztbText(name);
    }
    }
}

int View_ToolBar::runCpuSampler()
{
    if (m_cpu == nullptr) {
        return -1;
    }
    // A negative sample means there is nothing to store, and the previous value stays. Otherwise
    // the percentage is stored in tenths, 37 as 370, because areaText and the painting divide it
    // by 10 again.
    const int load = m_cpu->sample();
    if (load >= 0) {
        (void)setValueOf(QLatin1String(kCpuLoadAddress), HVariant(static_cast<std::uint32_t>(load * 10)));
        if (m_account != nullptr) {
            m_account->update();
        }
    }
    return load;
}

// ---------------------------------------------------------------------------
// Painting

void View_ToolBar::drawHighlight(QPainter& painter, const QRect& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect).adjusted(1.5, 2.5, -1.5, -1.5), 5, 5);
    painter.fillPath(path, QColor(QStringLiteral("#353b44")));
    // The bar along the bottom is 3 pixels high and leaves one row free beneath it: in a key 45
    // pixels high it covers rows 41 to 43. It is inset by 6 pixels at each side.
    painter.fillRect(QRect(rect.left() + 6, rect.bottom() - 3, rect.width() - 12, 3), QColor(QStringLiteral("#f0b43c")));
    painter.restore();
}

void View_ToolBar::drawPlate(QPainter& painter, int plate, const QRect& rect)
{
    // A plate picture drawn as it stands when it has the plate's shape;
    // else the plate in its colour.
    const QString path = QLatin1String(kZtbPlates[plate]);
    const QSize size = UIWidgets::pixmapSize(path);
    // The picture is drawn unscaled from the top left corner, so it must be at least as wide as
    // the plate and at most 2 pixels higher. For the account plate of 128 by 18 that allows
    // heights up to 20.
    if (size.width() >= rect.width() && size.height() <= rect.height() + 2) {
        (void)UIWidgets::drawPixmap(painter, rect.topLeft(), path);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath p;
    p.addRoundedRect(QRectF(rect), 4, 4);
    painter.fillPath(p, QColor(QLatin1String(kZtbPlateColours[plate])));
    painter.restore();
}

void View_ToolBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QStringLiteral("#101215")));
    (void)UIWidgets::drawBackground(painter, rect(), 3, ":/ToolBar/toolbar_bg");
    const int tab = selectedTab();
    // Tab 3 has no button and 0 means none open, so neither gets a highlight. The other tabs are
    // marked here, beneath their buttons.
    if (tab >= 1 && tab <= 7 && tab != 3) {
        if (UIWidgets::PAButton* b = tabButton(tab)) {
            drawHighlight(painter, b->geometry());
        }
    }
    // The glyph tabs.
    for (int t = 4; t <= 6; ++t) {
        UIWidgets::PAButton* b = tabButton(t);
        if (b == nullptr) {
            continue;
        }
        const QString glyph =
            QLatin1String(kZtbTabGlyphs[t - 4]) + (tab == t ? QLatin1String("on") : QLatin1String("off"));
        // The offset places the square of 28 pixels around the middle of the tab, 1 pixel higher
        // than centred. For the recorder tab the centre is 512, 22 and the square starts at 498,
        // 7.
        ztbDrawFitted(painter, QRect(b->geometry().center() - QPoint(14, 15), QSize(28, 28)), glyph);
    }
    // Separators between the areas.
    painter.setPen(QColor(QStringLiteral("#2e3238")));
    // Each line stands in a gap of the button table: 249 between Scene, which ends at 244, and
    // Meter, which starts at 254; 480 before the recorder tab and 640 before the account area.
    for (int x : {249, 480, 640}) {
        painter.drawLine(x, 8, x, 37);
    }
}

void View_ToolBar::paintIgnore(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    // Claims the painting as done, so the button does not draw its own look over the glyph that
    // the bar has already painted beneath it.
    returnConsumed = true;
    if (!widget.isEnabled()) {
        QPainter painter(&widget);
        // Black at 70 percent opacity dims the glyph of a disabled tab without hiding it.
        painter.setOpacity(0.7);
        painter.fillRect(widget.rect(), Qt::black);
    }
}

// Returns no line for an empty title, one if it fits the width, and otherwise two at most, which
// is all paintScene has room for.
QStringList View_ToolBar::sceneTitleLines(const QString& title)
{
    if (title.isEmpty()) {
        return {};
    }
    const int narrow = kSceneTitleLineWidth;
    if (UIWidgets::textFits(title, kSceneTitleFont, narrow)) {
        return {title};
    }
    QStringList lines = UIWidgets::wrapTextAtWords(title, kSceneTitleFont, narrow);
    if (lines.size() <= 2) {
        return lines;
    }
    // Broken between its words the title would take more lines than the key
    // shows: the first line is filled and the rest goes on the second, so
    // that no letter is hidden.
    const QString first = UIWidgets::elideText(title, kSceneTitleFont, narrow, QString());
    // Relies on the first line being an exact beginning of the title, which is why elideText gets
    // an empty ending: with an ellipsis added, its size would no longer tell where the rest
    // starts. A title of 20 letters with 12 on the first line leaves 8 for the second.
    return {first, title.mid(first.size())};
}

void View_ToolBar::paintScene(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = true;
    QPainter painter(&widget);
    const bool on = selectedTab() == 1;
    const QColor colour(on ? QStringLiteral("#e8e8e8") : QStringLiteral("#b4b4b4"));
    // Unselected, the key covers the bar's background with black. Selected, it paints the same
    // highlight that the bar draws beneath it.
    if (!on) {
        painter.fillRect(widget.rect(), Qt::black);
    } else {
        drawHighlight(painter, widget.rect());
    }
    const QRect base = widget.rect().adjusted(10, 0, 0, 0);
    (void)UIWidgets::drawText(painter, base.adjusted(0, -2, 0, 0), QStringLiteral("SCENE"), 2, colour,
                              Qt::AlignLeft | Qt::AlignTop);
    painter.save();
    // Turns the blink value into an opacity between 1.0 and 0.3: 0 gives 1.0, 0.5 gives 0.65 and 1
    // gives 0.3. The number therefore fades but never vanishes, and it is fully opaque when the
    // time line rests at 0. The surrounding save and restore keep the title and marks from fading
    // too.
    painter.setOpacity((1.0 - m_blink->currentValue()) * 0.7 + 0.3);
    // The number's baseline 4 pixels above the button's bottom edge: the
    // console font's line is taller than the button, its capitals are not.
    painter.setFont(UIWidgets::GUIResourceCache::instance().font(15));
    painter.setPen(colour);
    painter.drawText(QPoint(base.left(), widget.height() - 4), m_sceneNumber);
    painter.restore();

    static const QRegularExpression number(QStringLiteral("^[AB]\\d{2}$"));
    if (!number.match(m_sceneNumber).hasMatch()) {
        return;
    }
    const QByteArray name = m_sceneNumber.toLatin1();
    IKeySceneList* list = ZorvanSceneFacade::instance().sceneListOfName(name.constData());
    // A missing list gives an invalid handle instead of a call through null, and both cases leave
    // just below.
    const KeySceneHandle handle = list != nullptr ? list->findItem(name.constData()) : KeySceneHandle();
    if (list == nullptr || !handle.isValid()) {
        return;
    }
    HVariant title;
    if (!hlib_failed(list->getValue(handle, "Info/Title", &title))) {
        const QRect titleRect = base.adjusted(kZtbSceneTitleLeft, 0, 0, 0);
        const QStringList lines = sceneTitleLines(ztbText(title));
        // A single line is centred vertically, while two lines are set from the top with a fixed
        // spacing.
        if (lines.size() == 1) {
            (void)UIWidgets::drawText(painter, titleRect, lines.first(), kSceneTitleFont, colour,
                                      Qt::AlignLeft | Qt::AlignVCenter);
        } else if (!lines.isEmpty()) {
            // Two pixels up, as the key's word "SCENE": the second line's
            // letters end clear of the selected tab's bar along the bottom.
            const QRect twoLines(titleRect.topLeft() - QPoint(0, 2), QSize(kSceneTitleLineWidth, titleRect.height()));
            (void)UIWidgets::drawText(painter, twoLines, lines.join(QLatin1Char('\n')), kSceneTitleFont, colour,
                                      Qt::AlignLeft | Qt::AlignTop, kZtbSceneTitleLineSpacing);
        }
    }
    HVariant protect;
    // The lock mark covers rows 21 to 40 at the right end of the key. The edit mark is moved up by
    // 20 to rows 1 to 20, so the two can show together without overlapping.
    const QRect markRect(219, 21, 20, 20);
    if (!hlib_failed(list->getValue(handle, "Info/Protect", &protect)) && protect.toInt() != 0) {
        ztbDrawFitted(painter, markRect, QStringLiteral(":/ToolBar/toolbar_scene_lock"));
    }
    // The edit flag comes from the bar's slot 5 and not from the scene list, but this point is
    // reached only for a scene that was found.
    if (intValue(5) != 0) {
        ztbDrawFitted(painter, markRect.translated(0, -20), QStringLiteral(":/ToolBar/toolbar_scene_edit"));
    }
}

void View_ToolBar::paintMeter(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = true;
    QPainter painter(&widget);
    if (selectedTab() == 2) {
        drawHighlight(painter, widget.rect());
    }
    const ZorvanMeterPool& pool = ZorvanMeterPool::getInstance();
    // The strip pictures are used where they have the bridge's strip
    // height; otherwise the bars are drawn.
    QPixmap monoScratch;
    QPixmap stereoScratch;
    UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
    const QPixmap& monoStrip = cache.pixmap(monoScratch, QStringLiteral(":/ToolBar/toolbar_meter_mono"));
    const QPixmap& stereoStrip = cache.pixmap(stereoScratch, QStringLiteral(":/ToolBar/toolbar_meter_stereo"));
    for (int g = 0; g < kGroupCount; ++g) {
        const int id = m_meterIds[static_cast<std::size_t>(g)];
        // The id is checked against the number of banks before the pool is asked, so a group
        // without a chosen bank is skipped and the others are still drawn.
        const METERPOOL::MeterBank* bank =
            id >= 0 && static_cast<std::uint32_t>(id) < pool.getBankCount() ? pool.getBank(static_cast<std::uint32_t>(id))
                                                                             : nullptr;
        if (bank == nullptr || bank->levels() == nullptr) {
            continue;
        }
        // These three groups were laid out in pairs by the constructor. The flag chooses the
        // strip, the bar width and the scale together, and they must agree with that layout.
        const bool stereo = g == kGroupStMix || g == kGroupStereo || g == kGroupMonitor;
        const QPixmap& strip = stereo ? stereoStrip : monoStrip;
        const bool useStrip = !strip.isNull() && strip.height() == 32;
        const int width = stereo ? 4 : 5;
        const QVector<int>& xs = m_barX[static_cast<std::size_t>(g)];
        for (int i = 0; i < xs.size(); ++i) {
            const int level = bank->levelAt(static_cast<std::uint32_t>(i));
            const int h = barHeight(level, stereo);
            const int x = xs.at(i);
            if (h > 0) {
                if (useStrip) {
                    // Takes the lower part of the strip so that the bar grows upwards from a fixed
                    // foot. With h = 20, rows 12 to 31 of the picture land on rows 24 to 43 of the
                    // key.
                    painter.drawPixmap(QPoint(x, 44 - h), strip, QRect(0, 32 - h, width, h));
                } else {
                    // A rectangle made from two points includes both corners, so this covers the
                    // same columns and rows as the strip picture would.
                    painter.fillRect(QRect(QPoint(x, 44 - h), QPoint(x + width - 1, 43)), Qt::yellow);
                }
            }
            // The over mark sits on rows 5 to 8 and depends on the level alone, so it appears even
            // where no bar is drawn.
            if (isOverLevel(level)) {
                painter.fillRect(QRect(QPoint(x, 5), QPoint(x + width - 1, 8)), Qt::magenta);
            }
        }
    }
}

void View_ToolBar::paintAccountAndMessage(UIWidgets::PAWidget& widget, QPaintEvent&, bool& returnConsumed)
{
    returnConsumed = true;
    QPainter painter(&widget);
    const bool on = selectedTab() == 7;
    if (on) {
        drawHighlight(painter, widget.rect());
    }
    const QColor colour(on ? QStringLiteral("#e8e8e8") : QStringLiteral("#cccccc"));
    // Only the console shows a clock. It is read again at each repaint, and the account poll keeps
    // it moving.
    if (!ztbIsEditor()) {
        const QTime now = QTime::currentTime();
        const int hour = now.hour();
        const int minute = now.minute();
        const int second = now.second();
        HVariant format;
        (void)valueOf(format, QStringLiteral("/StaticSetup/DateTime:0/TimeFormat:0"));
        QString clock;
        if (format.toInt() != 0) {
            // Hours 0 and 12 both show as 12, and 13 shows as 1. Five past midnight is thus
            // "12:05:00 AM" in this format and "0:05:00" in the other, as the hour is not padded
            // in either.
            const int h12 = hour % 12 == 0 ? 12 : hour % 12;
            clock = QStringLiteral("%1:%2:%3 %4")
                        .arg(h12)
                        .arg(minute, 2, 10, QLatin1Char('0'))
                        .arg(second, 2, 10, QLatin1Char('0'))
                        .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
        } else {
            clock = QStringLiteral("%1:%2:%3").arg(hour).arg(minute, 2, 10, QLatin1Char('0')).arg(second, 2, 10,
                                                                                                  QLatin1Char('0'));
        }
        (void)UIWidgets::drawText(painter, widget.rect().adjusted(0, 1, -13, 0), clock, 12, colour,
                                  Qt::AlignRight | Qt::AlignTop);
    }
    const QRect plate(15, 24, 128, 18);
    // areaText calls areaContent itself, so the text and the branch chosen below follow the same
    // rules and have to be kept in step.
    const QString text = areaText();
    switch (areaContent()) {
    case AreaContent::Message: {
        drawPlate(painter, kZtbMessages[currentMessage()].plate, plate);
        (void)UIWidgets::drawText(painter, widget.rect().adjusted(0, 23, 0, 0), text, 10, Qt::white,
                                  Qt::AlignHCenter | Qt::AlignVCenter);
        break;
    }
    case AreaContent::CpuLoad: {
        drawPlate(painter, 0, plate);
        HVariant load;
        (void)valueOf(load, QLatin1String(kCpuLoadAddress));
        const int percent = load.toInt() / 10;
        // The division drops the tenths before the limits are tested: 599 counts as 59 and stays
        // white, 600 turns yellow and 900 turns red.
        const QColor c = percent >= 90 ? QColor(Qt::red) : (percent >= 60 ? QColor(Qt::yellow) : QColor(Qt::white));
        (void)UIWidgets::drawText(painter, QRect(18, 22, widget.width() - 18, 22), text, 12, c,
                                  Qt::AlignHCenter | Qt::AlignTop);
        break;
    }
    case AreaContent::Account:
    default: {
        drawPlate(painter, 0, plate);
        ztbDrawFitted(painter, QRect(20, 25, 16, 16), QStringLiteral(":/ToolBar/toolbar_icon_user"));
        const QRect nameRect(QPoint(41, 21), QPoint(137, 44));
        int font = 10;
        // Tries size 10, then 8, and settles for 6 without measuring it. The 97 is the width of
        // nameRect, whose columns 41 to 137 are both included, so the two must be changed
        // together.
        if (!UIWidgets::textFits(text, font, 97)) {
            font = UIWidgets::textFits(text, 8, 97) ? 8 : 6;
        }
        (void)UIWidgets::drawText(painter, nameRect, text, font, Qt::white, Qt::AlignHCenter | Qt::AlignVCenter);
        break;
    }
    }
}

}  // namespace ZORVAN
