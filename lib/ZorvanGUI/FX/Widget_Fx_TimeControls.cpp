// The time-related behaviour of the effect page: the tempo group (the
// "Sync" button and the BPM display fed by the console's tap interval), the
// note symbols beside the note-valued parameters, and the delay-time
// readouts of the output delay, which open the delay-time keyboard when
// released while they hold the focus.

#include "Widget_Fx.h"

#include "Popup/Widget_FocusableLabel.h"

#include "ZorvanProductInfo.h"
#include "ZorvanUserLevel.h"
#include "expr_NumericKinds.h"
#include "gui_GUISystem.h"
#include "gui_PALabel.h"
#include "gui_Painting.h"
#include "wmsg_WarningManager.h"

#include <QApplication>
#include <QPainter>

#include <cstring>

namespace ZORVAN {

namespace {

// Group number handed to the user-level check in releasedDelayTime; a user without this permission
// on the channel gets a warning instead of the keyboard.
constexpr std::uint32_t kFxtPermissionFxGroup = 3;

// The unit expressions of the readouts: one object of each, shared by every
// page and kept until the program ends.
struct FxtUnitExpressions {
    Expression::DelayTimeFrameExpression frame;
    Expression::DelayTimeMeterExpression meter;
    Expression::DelayTimeFeetExpression feet;
    Expression::DelayTimeExpression ms;
};

// The readout labels are handed raw pointers into this object, so it must outlive them. It is
// allocated once on first use and never deleted, which keeps it alive even while other statics are
// being destroyed at exit.
FxtUnitExpressions& fxtUnits()
{
    static FxtUnitExpressions* units = new FxtUnitExpressions();
    return *units;
}

// One delay-time readout. The suffix links three names: the placeholder "Base" + suffix in the
// layout, the label "FLabel" + suffix that replaces it, and the unit word that releasedDelayTime
// reads back out of the label's name. The unit is a function, so that building the table creates
// no expression objects.
struct FxtReadout {
    const char* suffix;
    const char* address;
    Expression::IExpression* (*unit)();
};

// Four rows share one address, because the same delay parameter is shown in four units. Each
// suffix must match a placeholder of the output delay layout in ZorvanFxLayouts.cpp; a row without
// one is skipped.
const FxtReadout kFxtReadouts[] = {
    {"DelayLFrame", "$DelayL", [] { return static_cast<Expression::IExpression*>(&fxtUnits().frame); }},
    {"DelayLMeter", "$DelayL", [] { return static_cast<Expression::IExpression*>(&fxtUnits().meter); }},
    {"DelayLFeet", "$DelayL", [] { return static_cast<Expression::IExpression*>(&fxtUnits().feet); }},
    {"DelayLMS", "$DelayL", [] { return static_cast<Expression::IExpression*>(&fxtUnits().ms); }},
    {"DelayRFrame", "$DelayR", [] { return static_cast<Expression::IExpression*>(&fxtUnits().frame); }},
    {"DelayRMeter", "$DelayR", [] { return static_cast<Expression::IExpression*>(&fxtUnits().meter); }},
    {"DelayRFeet", "$DelayR", [] { return static_cast<Expression::IExpression*>(&fxtUnits().feet); }},
    {"DelayRMS", "$DelayR", [] { return static_cast<Expression::IExpression*>(&fxtUnits().ms); }},
};

// Note bases by effect type, ended by null.
const char* const* fxtNoteBases(int type)
{
    static const char* const none[] = {nullptr};
    static const char* const mono[] = {"BaseMonoDelayNote", nullptr};
    static const char* const stereo[] = {"StereoDelay_NoteL", "StereoDelay_NoteR", nullptr};
    static const char* const lcr[] = {"DelayLcr_NoteL", "DelayLcr_NoteC", "DelayLcr_NoteR", "DelayLcr_NoteFeedback",
                                      nullptr};
    static const char* const echo[] = {"Echo_NoteL", "Echo_NoteR", "Echo_NoteFeedbackL", "Echo_NoteFeedbackR",
                                       nullptr};
    static const char* const pingPong[] = {"BasePingPongDelayNote", nullptr};
    static const char* const chorus[] = {"Chorus_Note", nullptr};
    static const char* const flange[] = {"Flange_Note", nullptr};
    static const char* const symphonic[] = {"Symphonic_Note", nullptr};
    static const char* const phaser[] = {"Phaser_Note", nullptr};
    static const char* const delayRev[] = {"DelayRev_Note", nullptr};
    static const char* const dualPitch[] = {"DualPitch_Note1", "DualPitch_Note2", nullptr};
    switch (type) {
    case 7: return mono;
    case 8: return stereo;
    case 10: return lcr;
    case 11: return echo;
    case 12: return pingPong;
    case 13: return chorus;
    case 14: return flange;
    case 15: return symphonic;
    case 16: return phaser;
    case 18: return delayRev;
    case 19: return dualPitch;
    default: return none;
    }
}

}  // namespace

// The position in the table is the parameter value: 0 gives the dashed line, 9 the quarter note
// and 14 the tie. Values outside 0 to 14 give null, which paintBaseNote takes as nothing to draw.
const char* Widget_Fx::noteImage(int value)
{
    static const char* const kImages[15] = {
        ":/FX/FX_icon_note_dashedline",  ":/FX/FX_icon_note_32nd3",   ":/FX/FX_icon_note_16th3",
        ":/FX/FX_icon_note_16th",        ":/FX/FX_icon_note_8th3",    ":/FX/FX_icon_note_dotted16",
        ":/FX/FX_icon_note_8th",         ":/FX/FX_icon_note_quarter3", ":/FX/FX_icon_note_dotted8th",
        ":/FX/FX_icon_note_quarter",     ":/FX/FX_icon_note_dottedquarter", ":/FX/FX_icon_note_half",
        ":/FX/FX_icon_note_dottedhalf",  ":/FX/FX_icon_note_whole",   ":/FX/FX_icon_note_tie",
    };
    return value >= 0 && value < 15 ? kImages[value] : nullptr;
}

QString Widget_Fx::bpmText(std::uint32_t intervalMs)
{
    // No tap yet (or a damaged value): no tempo to show.
    if (intervalMs == 0) {
        return QString();
    }
    // Milliseconds per beat become beats per minute by whole-number division, which cuts the
    // fraction: 500 gives 120, and 700 gives 85 rather than 85.7.
    return QString::number(60000u / intervalMs);
}

// Hooks paintBaseNote to each note base found under the page, so the layout's widgets must exist
// before this runs. Call it once per set of widgets, because a second call would connect the same
// bases again and paint them twice.
HResult Widget_Fx::connectNoteBases()
{
    for (const char* const* name = fxtNoteBases(m_effectType); *name != nullptr; ++name) {
        auto* base = findChild<UIWidgets::PABase*>(QLatin1String(*name));
        if (base != nullptr) {
            connect(base, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_Fx::paintBaseNote);
        }
    }
    return 0;
}

// Binds the sync and tap parameters to the page's own slots and remembers the two BPM labels. It
// has to run before updateTempoEnabled, which needs the sync slot, and after the header widgets
// have been created. For types without tempo it does nothing and still reports success.
HResult Widget_Fx::setupTempoControls()
{
    if (!hasTempo(m_effectType)) {
        return 0;
    }
    (void)ensureSlot(kSyncSlot);
    (void)setParameterName(QStringLiteral("$SyncOn"), kSyncSlot, true);
    m_bpmLabel = findChild<UIWidgets::PALabel*>(QStringLiteral("LabelBPM"));
    m_bpmValueLabel = findChild<UIWidgets::PALabel*>(QStringLiteral("LabelBPMValue"));
    // The tap interval is bound only when there is a label to show it; paintLabelBPMVAlue
    // therefore checks that the slot exists before reading it.
    if (m_bpmValueLabel != nullptr) {
        (void)ensureSlot(kTapSlot);
        (void)setParameterName(QStringLiteral("/ConsoleSetup/Tap:0/Interval:0"), kTapSlot, true);
        connect(m_bpmValueLabel, &UIWidgets::PAWidget::delegatePaintEvent, this, &Widget_Fx::paintLabelBPMVAlue);
    }
    // The editor shows the "Sync" button but no BPM.
    if (ZorvanProductInfo::getInstance().getApplicationType() == ZorvanProductInfo::kAppEditor) {
        for (UIWidgets::PALabel* label : {m_bpmLabel, m_bpmValueLabel}) {
            if (label != nullptr) {
                label->hide();
            }
        }
    }
    return 0;
}

// Greys the BPM caption and value while sync is off. It fails with 0x80000000 for a type without
// tempo or before the sync slot has been made, and leaves the labels as they were.
HResult Widget_Fx::updateTempoEnabled()
{
    if (!hasTempo(m_effectType) || slotCount() <= kSyncSlot) {
        return 0x80000000u;
    }
    const bool on = intValue(kSyncSlot) != 0;
    for (UIWidgets::PALabel* label : {m_bpmLabel, m_bpmValueLabel}) {
        if (label != nullptr) {
            label->setEnabled(on);
        }
    }
    return 0;
}

HResult Widget_Fx::createDelayTimeLabels()
{
    // Only the output delay, type 9, has the placeholders that are replaced here.
    if (m_effectType != EffectType::kSingleDelay) {
        return 0;
    }
    (void)fxtUnits();
    auto* contents = findChild<UIWidgets::PABase*>(QStringLiteral("BaseScrollAreaContents"));
    if (contents == nullptr) {
        return 0x80000000u;
    }
    for (const FxtReadout& row : kFxtReadouts) {
        const QString suffix = QLatin1String(row.suffix);
        // For the suffix "DelayLMeter" this finds "BaseDelayLMeter". The base only reserves the
        // place: its geometry goes to the new label, and then it is deleted.
        auto* base = findChild<UIWidgets::PABase*>(QStringLiteral("Base") + suffix);
        if (base == nullptr) {
            continue;
        }
        auto* label = new Widget_FocusableLabel(contents);
        label->setGeometry(base->geometry());
        (void)label->setFontId(11);
        label->setObjectName(QStringLiteral("FLabel") + suffix);
        (void)label->setParameterName(QLatin1String(row.address), 0, true);
        (void)label->setExpression(row.unit(), 0, true);
        connect(label, &Widget_FocusableLabel::releasedOnFocus, this, &Widget_Fx::releasedDelayTime);
        // The two frame readouts also take the console's frame preference in slot 1; the other
        // units need nothing beyond the delay itself.
        if (suffix.contains(QLatin1String("Frame"))) {
            (void)label->setParameterName(QStringLiteral("/ConsoleSetup/Preference:0/Delay:0/Frame:0"), 1, true);
        }
        // Qt keeps a child hidden when it is added to a parent that is already visible, so the
        // label has to be shown explicitly.
        label->show();
        // The geometry has been copied by now, so the placeholder can go. Once it is gone a
        // repeated call finds no base and makes no second label.
        delete base;
    }
    return 0;
}

// Refreshes the text from the tap slot at paint time, so the tempo follows the console without a
// handler of its own. While the slot is missing or has no data the label keeps its last text.
void Widget_Fx::paintLabelBPMVAlue(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& handled)
{
    auto* label = qobject_cast<UIWidgets::PALabel*>(&widget);
    if (label == nullptr || slotCount() <= kTapSlot || modelData(kTapSlot) == nullptr) {
        return;
    }
    (void)label->setText(bpmText(static_cast<std::uint32_t>(intValue(kTapSlot))));
    handled = false;
}

void Widget_Fx::paintBaseNote(UIWidgets::PAWidget& widget, QPaintEvent& /*event*/, bool& /*handled*/)
{
    // The base never paints its own face: an unbound base or a value
    // outside the list shows nothing.
    if (widget.slotCount() == 0 || widget.modelData(0) == nullptr) {
        return;
    }
    const char* image = noteImage(widget.intValue(0));
    if (image == nullptr) {
        return;
    }
    QPainter painter(&widget);
    // A disabled widget draws its note at 30 percent opacity, to match its greyed surroundings.
    if (!widget.isEnabled()) {
        painter.setOpacity(0.3);
    }
    UIWidgets::FaceStyle face;
    face.backgroundType = 2;
    face.background = image;
    (void)UIWidgets::drawFace(painter, painter.viewport(), 0, QString(), face, false);
}

// Opens the keyboard for the parameter behind the released label. The permission check comes
// first, so a refused user sees the warning and nothing opens; with an invalid channel there is
// nothing to check and the call goes on.
void Widget_Fx::releasedDelayTime(Widget_FocusableLabel* label)
{
    ZorvanUserLevelFacade userLevel;
    if (m_channel.isValid() && !userLevel.isChannelOperationPermitted(m_channel, kFxtPermissionFxGroup)) {
        (void)WMSG::showWarning("WMID_PERMISSION_DENIED");
        return;
    }
    if (label == nullptr || qApp == nullptr) {
        return;
    }
    // The GUI system is found by object name among the application's children. The dynamic_cast is
    // needed to get from the QObject found there to the interface.
    auto* gui = dynamic_cast<UIWidgets::IGUISystem*>(qApp->findChild<QObject*>(QStringLiteral("GUISystem")));
    if (gui == nullptr) {
        return;
    }
    QString unit;
    const QString name = label->objectName();
    // The unit is read back from the label's name, ignoring case: "FLabelDelayLMS" gives "ms". A
    // name with none of the four words leaves the unit null.
    for (const char* candidate : {"frame", "meter", "feet", "ms"}) {
        if (name.contains(QLatin1String(candidate), Qt::CaseInsensitive)) {
            unit = QLatin1String(candidate);
            break;
        }
    }
    if (label->slotCount() == 0 || label->modelData(0) == nullptr) {
        return;
    }
    QVariantMap args;
    args.insert(QStringLiteral("_Title"), QStringLiteral("DelayTime"));
    args.insert(QStringLiteral("_Unit"), unit);
    args.insert(QStringLiteral("_MMSAddress"), label->parameterName(0));
    // The kind travels under its own registered meta type, not as a plain int, so a reader of the
    // arguments has to extract it as KindEnum.
    args.insert(QStringLiteral("_FX_KIND"),
                QVariant(qMetaTypeId<EffectType::KindEnum>(), &m_fxKind));
    args.insert(QStringLiteral("_FX_ID"), QVariant(m_fxId));
    (void)gui->openView(QStringLiteral("View_KeyboardDelayTime"), args, true);
}

}  // namespace ZORVAN
