/*
 * Shows a channel's ON switch and blinks it while a DCA or mute group silences a channel that is
 * on. updateAddresses() binds the slots for the channel and the sends-on-fader target, then the
 * evaluators cache two mute flags: bit value 1 for DCA, 2 for mute group. Model changes refresh
 * them, blinkNeed() combines them with the live slots, and faceIndex() and setState() decide what
 * is drawn and what a press does. Blinking buttons share one timer, so each share taken must be
 * given back once.
 */
#include "Widget_FaderOnButton.h"

#include "gui_Painting.h"
#include "mmsf_FieldCollection.h"
#include "mmsf_MMSAddress.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>
#include <string>

namespace ZORVAN {

// ---------------------------------------------------------------------------
// Blink timer

ZorvanChOnBlinkTimer* ZorvanChOnBlinkTimer::instance()
{
    // The application object is the parent and deletes the timer with itself. The QPointer then
    // reads null instead of dangling, and a later call makes a new timer.
    static QPointer<ZorvanChOnBlinkTimer> timer;
    if (timer.isNull()) {
        timer = new ZorvanChOnBlinkTimer(QCoreApplication::instance());
    }
    return timer.data();
}

ZorvanChOnBlinkTimer::~ZorvanChOnBlinkTimer()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

HResult ZorvanChOnBlinkTimer::acquire()
{
    // The first share starts the timer. If startTimer() fails it returns 0, and the next acquire
    // tries again.
    if (m_timerId == 0) {
        m_timerId = startTimer(kPeriodMs, Qt::CoarseTimer);
    }
    ++m_users;
    return 0;
}

HResult ZorvanChOnBlinkTimer::releaseShare()
{
    // A release without a running timer or a counted share is refused, so this call cannot take
    // the count below zero.
    if (m_timerId == 0 || m_users <= 0) {
        return 0x80000000u;
    }
    if (--m_users == 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    return 0;
}

void ZorvanChOnBlinkTimer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId || m_timerId == 0) {
        QObject::timerEvent(event);
        return;
    }
    // The phase flips before the signal, so a receiver that reads phase() already gets the new
    // beat.
    m_phase = 1 - m_phase;
    Q_EMIT blink();
}

// ---------------------------------------------------------------------------
// Button

Widget_FaderOnButton::Widget_FaderOnButton(QWidget* parent, const ZorvanChInfo& channel,
                                           const std::vector<UIWidgets::FaceStyle>& faces, int mode, int holdTime)
    : UIWidgets::PAButton(parent, 0, QString(), holdTime), m_channel(channel), m_faces(faces), m_mode(mode)
{
    setObjectName(QStringLiteral("Widget_FaderOnButton"));
    // State i and face i share an index, which lets faceIndex() return state() directly as a face
    // number.
    for (std::size_t i = 0; i < m_faces.size(); ++i) {
        const UIWidgets::FaceStyle& f = m_faces[i];
        const QByteArray colour = f.textColor.name().toUtf8();
        (void)addState(HVariant(static_cast<std::int32_t>(i)), f.fontId, colour.constData(), f.icon, f.iconHandled,
                       f.backgroundType, f.background, f.backgroundHandled);
    }
    (void)setParameterName(QStringLiteral("/ConsoleSetup/Common:0/SendsOnFader:0/TargetBus:0"), 4, true);
    (void)setParameterName(QStringLiteral("/Mixing/DCA/Fader/On"), 5, true);
    (void)connect(ZorvanChOnBlinkTimer::instance(), &ZorvanChOnBlinkTimer::blink, this,
                  static_cast<void (QWidget::*)()>(&QWidget::update));
    (void)setOpaque(false);
}

Widget_FaderOnButton::~Widget_FaderOnButton()
{
    // A button that goes while it blinks gives its share back, so that the
    // beat stops with the last blinking button.
    if (m_blinking) {
        (void)ZorvanChOnBlinkTimer::instance()->releaseShare();
        m_blinking = false;
    }
}

HResult Widget_FaderOnButton::setChInfo(const ZorvanChInfo& channel)
{
    m_channel = channel;
    return updateAddresses();
}

// The empty result belongs to the kinds that updateAddresses() puts in group mode 2, where both
// evaluators return before they would build a path from it.
QString Widget_FaderOnButton::collection() const
{
    switch (m_channel.getKind()) {
    case ZorvanChInfo::kInput:
    case ZorvanChInfo::kInput2: return QStringLiteral("InputChannel");
    case ZorvanChInfo::kStIn: return QStringLiteral("StInChannel");
    case ZorvanChInfo::kFxRtn: return QStringLiteral("FxRtnChannel");
    default: return QString();
    }
}

int Widget_FaderOnButton::channelLevel() const
{
    std::string name;
    std::int32_t index = -1;
    if (hlib_failed(m_channel.getCollection(&name, &index))) {
        return -1;
    }
    return index;
}

namespace {

// Reads one element straight from the console memory (the model is not
// touched, so this is safe while a model change is being delivered).
// Unreadable values count as 0.
std::int32_t readElement(std::uint32_t field, const char* root, const char* path, std::int32_t i0, std::int32_t i1,
                         std::int32_t i2)
{
    static const MMSFUNC::FieldCollectionForQZ fields;
    MMSFUNC::MMSAddress address;
    if (hlib_failed(address.setAddress(&fields, field, root, path)) ||
        hlib_failed(address.setIndices(i0, i1, i2, 0, 0))) {
        // Zero is not neutral for the callers: evaluateDCA() takes an unreadable assignment as not
        // assigned, but an unreadable DCA switch as off, which mutes.
        return 0;
    }
    HVariant v;
    if (hlib_failed(address.getValue(&v))) {
        return 0;
    }
    return v.toInt();
}

}  // namespace

bool Widget_FaderOnButton::sendsOnFaderActive() const
{
    const std::int32_t kind = m_channel.getKind();
    // The range test depends on the enum order of the kinds between kInput and kFxRtn.
    return m_mode == kSendsOnFader && kind >= ZorvanChInfo::kInput && kind <= ZorvanChInfo::kFxRtn &&
           intValue(4) != 0;
}

void Widget_FaderOnButton::updateSendsOnFaderState()
{
    if (m_mode != kSendsOnFader) {
        return;
    }
    // The unsigned cast lets one min() cover both ends: 20 and -1 both become 16.
    m_target = static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(intValue(4)), 16u));
    // Targets 15 and 16 are the FX buses. For an FX return aimed at one of them the button is
    // unlinked and disabled, setState() ignores presses, and faceIndex() gives a steady face 1.
    m_fxReturnToFx = (m_target == 15 || m_target == 16) && m_channel.getKind() == ZorvanChInfo::kFxRtn;
    (void)setStateLinked(!m_fxReturnToFx);
    setEnabled(!m_fxReturnToFx);
}

HResult Widget_FaderOnButton::updateAddresses()
{
    m_muteFlags = 0;
    updateSendsOnFaderState();
    const QString t1 = QString::fromStdString(m_channel.getText(ZorvanChInfo::kStyleRelativeAddress));
    QString on;
    if (m_channel.getKind() == ZorvanChInfo::kMonitor) {
        on = QStringLiteral("/Setup/Monitor:0/Out:0/On:0");
    } else {
        on = QStringLiteral("/Mixing/") + t1;
        if (sendsOnFaderActive()) {
            // Targets 1 to 8 map to mixes 0 to 7, 9 to 14 to the even stereo mix indices 0 to 10
            // (target 11 gives 2 * 2 = 4), and 15 and 16 to FX 0 and 1. Target 0 does not get
            // here, since sendsOnFaderActive() needs a nonzero value.
            const int t = std::min(static_cast<int>(static_cast<std::uint32_t>(intValue(4))), 16);
            if (t >= 1 && t <= 8) {
                on += QStringLiteral("/ToMix:%1/On:0").arg(t - 1);
            } else if (t >= 9 && t <= 14) {
                on += QStringLiteral("/ToStMix:%1/On:0").arg(2 * (t - 9));
            } else {
                on += QStringLiteral("/ToFX:%1/On:0").arg(t - 15);
            }
        } else {
            on += QLatin1String("/Fader:0/On:0");
        }
    }
    (void)setParameterName(on, 0, true);
    // The group mode selects the kMasters row in evaluateMuteGroup(), and 2 switches both
    // evaluators off, so it must be set before they run.
    const std::int32_t kind = m_channel.getKind();
    if (kind == ZorvanChInfo::kInput || kind == ZorvanChInfo::kInput2 || kind == ZorvanChInfo::kStIn) {
        m_groupMode = 0;
    } else if (kind == ZorvanChInfo::kFxRtn) {
        m_groupMode = 1;
    } else {
        m_groupMode = 2;
    }
    if (m_groupMode != 2) {
        // The two assignment addresses carry no channel index. A change on slot 6 or 7 therefore
        // only prompts an evaluator, which reads this channel's own elements itself.
        const QString c = collection();
        (void)setParameterName(QStringLiteral("/Mixing/") + c + QLatin1String("/DCAGroup/Assign"), 6, true);
        (void)setParameterName(QStringLiteral("/Mixing/") + c + QLatin1String("/MuteGroup/Assign"), 7, true);
        (void)setParameterName(QStringLiteral("/Setup/MuteMaster/On"), 1, true);
        (void)setParameterName(QStringLiteral("/Setup/MuteSafe:0/") + t1 + QLatin1String("/On:0"), 2, true);
        (void)setParameterName(QStringLiteral("/Volatile/MuteTemporaryOff:0/") + t1 + QLatin1String("/On:0"), 3, true);
    }
    // Both flags must be current before the blink share is settled, because blinkNeed() reads
    // them.
    evaluateDCA();
    evaluateMuteGroup();
    updateBlinkShare();
    update();
    return 0;
}

void Widget_FaderOnButton::evaluateDCA()
{
    // Cleared first, so that every early return below means not muted by a DCA.
    m_muteFlags &= static_cast<std::uint8_t>(~1u);
    if (m_groupMode == 2) {
        return;
    }
    const int c = channelLevel();
    if (c < 0) {
        return;
    }
    const QByteArray path = (collection() + QLatin1String("/DCAGroup/Assign")).toLatin1();
    const std::int32_t count = ZorvanChInfo::getDCACount();
    for (std::int32_t i = 0; i < count; ++i) {
        // One assigned DCA that is off is enough. A channel assigned to DCA 0 (on) and DCA 2 (off)
        // passes i = 0 and sets the flag at i = 2.
        if (readElement(0, "Mixing", path.constData(), c, i, 0) != 0 &&
            readElement(0, "Mixing", "DCA/Fader/On", i, 0, 0) == 0) {
            m_muteFlags |= 1u;
            return;
        }
    }
}

void Widget_FaderOnButton::evaluateMuteGroup()
{
    m_muteFlags &= static_cast<std::uint8_t>(~2u);
    // Slot 2 is the channel's mute-safe switch; while it is set no master can mute the channel.
    if (m_groupMode == 2 || boolValue(2)) {
        return;
    }
    const int c = channelLevel();
    // Row 0 serves inputs and stereo inputs, row 1 FX returns. Masters 0 and 1 mute their whole
    // row without any assignment; masters 2 to 5 mute only channels assigned to group b - 2, so
    // master 4 looks at assignment 2.
    static const int kMasters[2][5] = {{0, 2, 3, 4, 5}, {1, 2, 3, 4, 5}};
    const QByteArray path = (collection() + QLatin1String("/MuteGroup/Assign")).toLatin1();
    for (int b : kMasters[m_groupMode]) {
        if (readElement(3, "Setup", "MuteMaster/On", b, 0, 0) == 0) {
            continue;
        }
        if (b < 2) {
            m_muteFlags |= 2u;
            return;
        }
        if (c >= 0 && readElement(0, "Mixing", path.constData(), c, b - 2, 0) != 0) {
            m_muteFlags |= 2u;
            return;
        }
    }
}

bool Widget_FaderOnButton::blinkNeed() const
{
    // The temporary-off switch in slot 3 lifts only the mute-group part; a DCA that is off keeps
    // the button blinking. A channel that is itself off does not blink.
    return boolValue(0) && (mutedByDCA() || (mutedByMuteGroup() && !boolValue(3)));
}

void Widget_FaderOnButton::updateBlinkShare()
{
    const bool need = blinkNeed();
    ZorvanChOnBlinkTimer* timer = ZorvanChOnBlinkTimer::instance();
    // Acts only when the need changes. m_blinking records the share held, so repeated calls
    // neither take a second one nor return one twice.
    if (need && !m_blinking) {
        (void)timer->acquire();
    } else if (!need && m_blinking) {
        (void)timer->releaseShare();
    }
    m_blinking = need;
}

HResult Widget_FaderOnButton::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data)
{
    const HResult r = UIWidgets::PAButton::modelValueChangedEvent(slot, data);
    // Slots 0 and 3 do not alter the mute flags, but blinkNeed() reads them, so the share is
    // settled after a change on any slot.
    if (slot == 1 || slot == 2 || slot == 7) {
        evaluateMuteGroup();
    } else if (slot == 5 || slot == 6) {
        evaluateDCA();
    }
    updateBlinkShare();
    update();
    return r;
}

HResult Widget_FaderOnButton::setState(int index, bool confirm)
{
    // With a bus target the press works on the send's own switch, so the DCA and mute-group rules
    // below are skipped.
    const bool sendsTarget = m_mode == kSendsOnFader && m_target != 0;
    if (sendsTarget) {
        if (m_fxReturnToFx) {
            return 0;
        }
    } else if (m_mode == kMuteAware || m_mode == kSendsOnFader) {
        // The DCA check comes first: a press then changes nothing, even if a mute group also mutes
        // the channel.
        if (mutedByDCA()) {
            return 0;
        }
        // While a mute group holds the channel, the press toggles the temporary-off switch and
        // leaves the channel's ON value alone. The result is 0 here too, as for an ignored press.
        if (mutedByMuteGroup()) {
            (void)setValue(HVariant(static_cast<std::int32_t>(boolValue(3) ? 0 : 1)), 3);
            updateBlinkShare();
            update();
            return 0;
        }
    }
    (void)UIWidgets::PAButton::setState(index, confirm);
    updateBlinkShare();
    return 0;
}

int Widget_FaderOnButton::faceIndex() const
{
    if (!m_channel.isInputSide() && !m_channel.isOutputSide()) {
        return -1;
    }
    if (m_mode == kSendsOnFader && m_target != 0) {
        return m_fxReturnToFx ? 1 : state();
    }
    // The timer's phase is the face index here, so buttons blinking together show the same face.
    if (blinkNeed()) {
        return ZorvanChOnBlinkTimer::instance()->phase();
    }
    // Under a mute group the face follows the temporary-off switch instead of ON. If a channel
    // that is on blinks and a press sets slot 3 to 1, blinking ends and face 1 stays, unless a DCA
    // mutes it too.
    return mutedByMuteGroup() ? (boolValue(3) ? 1 : 0) : (boolValue(0) ? 1 : 0);
}

void Widget_FaderOnButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect vp = painter.viewport();
    const int index = faceIndex();
    if (index < 0) {
        if (!m_faces.empty()) {
            (void)UIWidgets::drawBackground(painter, vp, m_faces[0].backgroundType,
                                            QString::fromLatin1(m_faces[0].background));
        }
        return;
    }
    if (!isEnabled()) {
        // The grey is filled before the opacity drops, so it stays solid and only the face drawn
        // over it fades to 30 percent.
        painter.fillRect(vp, QColor(QStringLiteral("#444444")));
        painter.setOpacity(0.3);
    }
    // An index beyond the supplied faces draws no face, which guards against a list shorter than
    // the two blink phases.
    if (index < static_cast<int>(m_faces.size())) {
        (void)UIWidgets::drawFace(painter, vp, 132, QStringLiteral("ON"), m_faces[static_cast<std::size_t>(index)],
                                  isHandled());
    }
}

}  // namespace ZORVAN
