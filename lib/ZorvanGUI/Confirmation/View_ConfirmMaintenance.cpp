/*
 * Runs four small dialogs that read their arguments in onOpen and act in onDone. The three
 * maintenance dialogs keep the chosen action in m_mode, where 0 means that OK changes nothing, and
 * close through one shared helper on OK and Cancel alike. Memory initialisation is the exception:
 * once its request is sent it stays open, and the matching notification ends it. The start-up help
 * has no mode; its check box holds the answer until the dialog is closed.
 */
#include "View_ConfirmMaintenance.h"

#include "ZorvanDeviceControlSenders.h"
#include "TempModelData.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"

#include <QMouseEvent>
#include <QTimer>

namespace ZORVAN {

namespace {

const char* const kCmLayer = "LayerDiagUpper";

// Closes the dialog of that name in the maintenance layer, at once.
HResult cmCloseInDiagLayer(View_AbstractConfirmation& view)
{
    UIWidgets::IGUISystem* gui = view.guiSystem();
    // Layer and view name together identify the dialog, so without the GUI system or the view info
    // nothing is closed and the caller gets a failure.
    if (gui == nullptr || view.viewInfo() == nullptr) {
        return 0x80000000u;
    }
    return gui->closeView(QLatin1String(kCmLayer), view.viewInfo()->viewName(), false);
}

// Indexed by the m_mode of the memory dialog. Entry 0 is null because mode 0 waits for no event,
// so check the range before indexing. A further memory type needs an entry here, a branch in
// onOpen, a case in onDone and a wider range check in onNotify.
const char* const kCmInitEvents[4] = {nullptr, "InitializeAllMemories", "InitializeCurrentMemories",
                                      "InitializeSlot"};


}  // namespace

// ---------------------------------------------------------------------------
// Memory initialisation

View_ConfirmInitializeMemory::View_ConfirmInitializeMemory(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractConfirmation(info, parent)
{
}

View_ConfirmInitializeMemory::~View_ConfirmInitializeMemory() = default;

HResult View_ConfirmInitializeMemory::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractConfirmation::onOpen(rect, args);
    if (hlib_failed(result)) {
        return result;
    }
    const QString type = args.value(QStringLiteral("_InitMemoryType")).toString();
    const char* message = nullptr;
    if (type == QLatin1String("AllMemory")) {
        m_mode = 1;
        message = "Initialize All Memories?";
    } else if (type == QLatin1String("CurrentMemory")) {
        m_mode = 2;
        message = "Initialize Current Memories?";
    } else if (type == QLatin1String("Slot")) {
        m_mode = 3;
        message = "Initialize QB48-K?\nIt may take up to 1 minute.";
    } else {
        // An unknown type still opens the dialog, but with mode 0: onDone then sends nothing and
        // just closes it.
        m_mode = 0;
        return result;
    }
    (void)setButtonMode(1);
    (void)setTitleIcon(1);
    (void)setMessage(QLatin1String(message));
    return result;
}

HResult View_ConfirmInitializeMemory::setButtonsEnabled(bool on)
{
    // A request to enable is ignored yet answered with 0, so no caller can bring OK back through
    // this method and start a second initialisation.
    if (on) {
        return 0;
    }
    for (UIWidgets::PAButton* b : {okButton(), cancelButton(), closeButton()}) {
        if (b != nullptr) {
            b->setEnabled(false);
        }
    }
    return 0;
}

HResult View_ConfirmInitializeMemory::onCancel() { return cmCloseInDiagLayer(*this); }

HResult View_ConfirmInitializeMemory::onDone()
{
    // Starts as a failure so that mode 0, which has no case below, takes the same way out as a
    // request that could not be sent.
    HResult sent = 0x80000000u;
    switch (m_mode) {
    case 1: sent = sendInitializeAll(); break;
    case 2: sent = sendInitializeCurrent(); break;
    case 3: sent = sendInitializeSlotCard(); break;
    default: break;
    }
    // Only a failed send closes the dialog here. After a successful one it has to stay visible,
    // because onNotify ignores events while it is hidden.
    if (hlib_failed(sent)) {
        return cmCloseInDiagLayer(*this);
    }
    (void)setButtonsEnabled(false);
    (void)setMessage(QStringLiteral("Initializing..."));
    return 0;
}

HResult View_ConfirmInitializeMemory::onNotify(QVariantMap& args)
{
    if (!isVisible()) {
        return 8;
    }
    const QString event = args.value(QStringLiteral("_View_Event")).toString();
    // The range test comes first and short-circuits, which keeps the null entry and indexes
    // outside the table away from QLatin1String.
    if (m_mode < 1 || m_mode > 3 || event != QLatin1String(kCmInitEvents[m_mode])) {
        return 8;
    }
    // The timer has this dialog as its context object, so it does not fire if the dialog is
    // destroyed before the delay is over. The delay leaves time to read the result:
    // "Initializing..." has become "Initializing... Done.".
    QTimer::singleShot(kDoneDelayMs, this, qOverload<>(&View_AbstractConfirmation::cancel));
    (void)setMessage(message() + QStringLiteral(" Done."));
    update();
    return 0;
}

// ---------------------------------------------------------------------------
// Port trims

View_ConfirmResetAllPortTrim::View_ConfirmResetAllPortTrim(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractConfirmation(info, parent)
{
}

View_ConfirmResetAllPortTrim::~View_ConfirmResetAllPortTrim() = default;

HResult View_ConfirmResetAllPortTrim::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractConfirmation::onOpen(rect, args);
    if (hlib_failed(result)) {
        return result;
    }
    // Cleared before the arguments are looked at, so each early return below leaves a dialog whose
    // OK writes nothing, even if an earlier opening had set a mode.
    m_mode = 0;
    const QString type = args.value(QStringLiteral("_PortType")).toString();
    bool ok = false;
    const uint count = args.value(QStringLiteral("_PortNum")).toUInt(&ok);
    if (!ok || !args.contains(QStringLiteral("_PortNum"))) {
        return result;
    }
    if (type == QLatin1String("Input")) {
        m_mode = 1;
        (void)setMessage(QStringLiteral("Rest All Input Port Trim?"));
    } else if (type == QLatin1String("Output")) {
        m_mode = 2;
        (void)setMessage(QStringLiteral("Rest All Output Port Trim?"));
    } else {
        return result;
    }
    // Stored only once both port type and count are known to be good, so a non-zero mode always
    // comes with its own count.
    m_portCount = static_cast<std::uint32_t>(count);
    (void)setButtonMode(1);
    (void)setTitleIcon(1);
    return result;
}

HResult View_ConfirmResetAllPortTrim::onCancel() { return cmCloseInDiagLayer(*this); }

HResult View_ConfirmResetAllPortTrim::onDone()
{
    if (m_mode == 1 || m_mode == 2) {
        // The port number is 0-based: a count of 3 writes InputPort:0, InputPort:1 and
        // InputPort:2. arg() returns a new string and leaves the pattern intact for the next
        // round.
        const QString pattern = m_mode == 1 ? QStringLiteral("/Calibration/PortTrim:0/InputPort:%1/Trim:0")
                                            : QStringLiteral("/Calibration/PortTrim:0/OmniOut:%1/Trim:0");
        for (std::uint32_t i = 0; i < m_portCount; ++i) {
            ModelFramework::TempModelData data;
            // Ports after the first one that fails keep their trims; those already written are not
            // rolled back.
            if (hlib_failed(resolveParameter(data, pattern.arg(i))) || !data.isValid()) {
                break;
            }
            (void)data.setValue(HVariant(static_cast<std::uint32_t>(data.getDefault().toInt())), 0);
        }
    }
    return cmCloseInDiagLayer(*this);
}

// ---------------------------------------------------------------------------
// Fader calibration

View_ConfirmFaderCalibration::View_ConfirmFaderCalibration(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractConfirmation(info, parent)
{
}

View_ConfirmFaderCalibration::~View_ConfirmFaderCalibration() = default;

HResult View_ConfirmFaderCalibration::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractConfirmation::onOpen(rect, args);
    if (hlib_failed(result)) {
        return result;
    }
    const QString type = args.value(QStringLiteral("_ConfirmType")).toString();
    // Only "CalibStart" raises this to 1. The error report leaves it at 0, so confirming the
    // report does not start a calibration.
    m_mode = 0;
    if (type == QLatin1String("CalibStart")) {
        m_mode = 1;
        (void)setButtonMode(1);
        (void)setTitleIcon(1);
        (void)setMessage(QStringLiteral("Are you sure?"));
    } else if (type == QLatin1String("CalibError")) {
        (void)setButtonMode(0);
        (void)setTitleIcon(1);
        (void)setMessage(QStringLiteral("Found faders requiring adjustment.\nPlease calibrate the faders again."));
    }
    return result;
}

HResult View_ConfirmFaderCalibration::onCancel() { return cmCloseInDiagLayer(*this); }

HResult View_ConfirmFaderCalibration::onDone()
{
    // If the progress address does not resolve, nothing is written and the dialog closes all the
    // same.
    if (m_mode == 1) {
        ModelFramework::TempModelData data;
        if (hlib_succeeded(resolveParameter(data, QStringLiteral("/Volatile/FaderCalib:0/Progress:0"))) &&
            data.isValid()) {
            (void)data.setValue(HVariant(std::uint32_t(91)), 0);
        }
    }
    return cmCloseInDiagLayer(*this);
}

// ---------------------------------------------------------------------------
// Start-up help

View_ConfirmStartupHelp::View_ConfirmStartupHelp(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractConfirmation(info, parent)
{
    // Without a panel there is no check box and m_checkBox stays null, which is why the methods
    // below test it. The two states added here, 0 and 1, are the values onDone compares against.
    if (panel() != nullptr) {
        m_checkBox = new UIWidgets::PAButton(panel());
        m_checkBox->setObjectName(QStringLiteral("CheckBox"));
        m_checkBox->setGeometry(56, 69, 40, 40);
        (void)m_checkBox->setStateLinked(false);
        (void)m_checkBox->addState(HVariant(std::int32_t(0)), 0, nullptr, nullptr, nullptr, 2,
                                   ":/Common/Button/bt_checkbox_off", ":/Common/Button/bt_checkbox_off_handled");
        (void)m_checkBox->addState(HVariant(std::int32_t(1)), 0, nullptr, nullptr, nullptr, 2,
                                   ":/Common/Button/bt_checkbox_on", ":/Common/Button/bt_checkbox_on_handled");
        (void)m_checkBox->setState(0, false);
    }
}

View_ConfirmStartupHelp::~View_ConfirmStartupHelp() = default;

HResult View_ConfirmStartupHelp::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult result = View_AbstractConfirmation::onOpen(rect, args);
    if (hlib_failed(result)) {
        return result;
    }
    (void)setButtonMode(0);
    (void)setTitleIcon(0);
    (void)setMessage(QStringLiteral("Don't Show the Help at Startup."));
    if (UIWidgets::PALabel* label = messageLabel()) {
        label->move(106, 76);
        // The clickable label widens the target to the text beside the box. Qt::UniqueConnection
        // matters because onOpen can run more than once: a second connection would pass each press
        // to the box twice.
        label->setClickable(true);
        (void)connect(label, &UIWidgets::PAWidget::delegateMouseEvent, this, &View_ConfirmStartupHelp::mouseMessage,
                      Qt::UniqueConnection);
    }
    // Each opening starts unticked, whatever was chosen before. Raising the box puts it above its
    // siblings in the panel, so the label cannot cover it.
    if (m_checkBox != nullptr) {
        (void)m_checkBox->setState(0, false);
        m_checkBox->raise();
    }
    return result;
}

void View_ConfirmStartupHelp::mouseMessage(UIWidgets::PAWidget& /*widget*/, QMouseEvent& event, bool& /*handled*/)
{
    if (m_checkBox == nullptr) {
        return;
    }
    // Qt delivers the second press of a double click as MouseButtonDblClick, not MouseButtonPress.
    // Treating both as a press gives each release its matching press, so two quick clicks on the
    // text count as two.
    if (event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick) {
        (void)m_checkBox->pressExternal();
    } else if (event.type() == QEvent::MouseButtonRelease) {
        (void)m_checkBox->releaseExternal();
    }
}

HResult View_ConfirmStartupHelp::onDone()
{
    ModelFramework::TempModelData data;
    if (hlib_succeeded(resolveParameter(data, QLatin1String(kShowAtStartupAddress))) && data.isValid()) {
        // The box asks not to show the help while the parameter says to show it, so the value is
        // inverted. Without a check box this counts as unticked and writes 1.
        const bool ticked = m_checkBox != nullptr && m_checkBox->state() == 1;
        (void)data.setValue(HVariant(std::uint32_t(ticked ? 0 : 1)), 0);
    }
    // The help layer is closed even when the preference could not be written, and before this
    // dialog closes itself.
    if (guiSystem() != nullptr) {
        (void)guiSystem()->closeView(QStringLiteral("LayerHelp"), QString(), true);
    }
    return closeSelf();
}

}  // namespace ZORVAN
