/*
 * Runs the update screen from one number, state: the owner or the two button handlers set it, and
 * refreshWidgets derives visibility, enabling, status text, bar position and message from it. A
 * new state, count or lock flag therefore reaches the widgets when refreshWidgets is called, not
 * when the member is assigned. showStateMessage is a separate step that opens the dialog belonging
 * to a state. Start and abort requests both leave through sendUpdateRequest.
 */
#include "View_UpdateFirmwares.h"

#include "ZorvanUpdateAccessor.h"
#include "gui_GUISystem.h"
#include "gui_PAButton.h"
#include "gui_PALabel.h"
#include "gui_PASlider2.h"
#include "gui_Painting.h"

#include <algorithm>
#include <cmath>

namespace ZORVAN {

namespace {

// Visible and enabled per widget: message label, second widget, status
// label, progress bar, update button, cancel button.
struct UfwShown {
    // The six positions must keep the order of the widgets array in refreshWidgets, which is read
    // with the same index.
    bool visible[6];
    bool enabled[6];
};

// The row number is the state, so the rows must stay in step with the 0 to 7 test in
// refreshWidgets. Two enabled flags are only defaults that refreshWidgets replaces: the update
// button in state 2 and the cancel button in state 3. Status label and bar show in states 3, 4 and
// 7, the same states in which progressRatio counts.
constexpr UfwShown kUfwStates[8] = {
    {{true, true, false, false, true, true}, {false, false, false, false, false, false}},
    {{true, true, false, false, true, true}, {true, true, false, false, false, false}},
    {{true, true, false, false, true, true}, {true, true, false, false, true, true}},
    {{true, true, true, true, false, true}, {true, true, true, true, false, false}},
    {{true, true, true, true, false, true}, {true, true, true, true, false, false}},
    {{true, true, false, false, true, true}, {true, true, false, false, false, false}},
    {{true, true, false, false, true, true}, {true, true, false, false, false, false}},
    {{true, true, true, true, false, true}, {true, true, false, false, false, false}},
};

constexpr const char* kUfwLocked =
    "QB48-K card is locked.\nTo update, first unlock the QB48-K card\nusing Dante Controller and retry.";
constexpr const char* kUfwFileFound =
    "QB48-K update file found.\n\"%0\"\nTo update, touch the update button.\nThe update may take up to 15 minutes.";
constexpr const char* kUfwRetry = "Error Occurred During QB48-K Firmware Update.\nPlease Try Again.";
constexpr const char* kUfwFinished = "Update Finished.\nPlease Remove USB Storage and Restart the Mixer.";
constexpr const char* kUfwCanceled = "Update Canceled.\nPlease Remove USB Storage and Restart the Mixer.";
constexpr const char* kUfwFailed =
    "Error Occurred During QB48-K Firmware Update.\nPlease Restart the Mixer and Rewrite Firmware Using\n"
    "Fallsafe Recovery in Dante Firmware Update Manager.";

// Whether the accessor of the card lets a running update be aborted.
bool ufwAbortAllowed()
{
    ZorvanUpdateAccessor* accessor = getUpdateAccessor(View_UpdateFirmwares::kUpdateTargetCard);
    return accessor != nullptr && !accessor->isBusy();
}

}  // namespace

View_UpdateFirmwares::View_UpdateFirmwares(UIWidgets::ViewInfo* info, QWidget* parent) : ZorvanView(info, parent)
{
    setObjectName(QStringLiteral("View_UpdateFirmwares"));
}

View_UpdateFirmwares::~View_UpdateFirmwares() = default;

float View_UpdateFirmwares::progressRatio() const
{
    if (state != 3 && state != 4 && state != 7) {
        return 0.0f;
    }
    // Tested before the comparison below, because 0 of 0 would otherwise count as complete and
    // fill the bar before a total is known.
    if (totalCount == 0) {
        return 0.0f;
    }
    if (doneCount >= totalCount) {
        return 1.0f;
    }
    return static_cast<float>(static_cast<double>(doneCount) / static_cast<double>(totalCount));
}

QString View_UpdateFirmwares::statusText() const
{
    if (state == 4) {
        return QStringLiteral("Updating... Done");
    }
    if (state == 3 || state == 7) {
        // Rounded to the nearest percent and padded to three characters, so the text keeps its
        // length as the number grows: 1 of 3 gives " 33%". Rounding also means that 999 of 1000
        // already reads "100%", while "Done" waits for state 4.
        const int percent = static_cast<int>(std::lround(static_cast<double>(progressRatio()) * 100.0));
        return QStringLiteral("Updating... %1%").arg(percent, 3);
    }
    return QString();
}

HResult View_UpdateFirmwares::showFileMessage(bool locked)
{
    if (messageLabel == nullptr) {
        return 0x80000000u;
    }
    if (locked) {
        (void)messageLabel->setText(QLatin1String(kUfwLocked));
    } else {
        // The name is shortened to kFileNameWidth before it is put into the text, so a long file
        // name cannot widen its line of the message.
        const QString name = UIWidgets::elideText(fileName, 10, kFileNameWidth, QStringLiteral("..."));
        QString text = QLatin1String(kUfwFileFound);
        text.replace(QLatin1String("%0"), name);
        (void)messageLabel->setText(text);
    }
    messageLabel->update();
    return 0;
}

void View_UpdateFirmwares::refreshWidgets()
{
    if (state >= 0 && state <= 7) {
        const UfwShown& shown = kUfwStates[state];
        QWidget* const widgets[6] = {messageLabel, secondWidget, statusLabel, progressBar, updateButton, cancelButton};
        for (int i = 0; i < 6; ++i) {
            if (widgets[i] == nullptr) {
                // The widgets are guarded pointers that the owner sets, so one that is not set or
                // already deleted is passed over and the others are still updated.
                continue;
            }
            widgets[i]->setVisible(shown.visible[i]);
            bool enabled = shown.enabled[i];
            if (i == 4 && state == 2) {
                // A locked card keeps the update button visible but disabled, while the message
                // below tells how to unlock it.
                enabled = !cardLocked;
            } else if (i == 5 && state == 3) {
                // Whether an abort is possible is asked from the accessor at each refresh, so the
                // button changes only when refreshWidgets runs again.
                enabled = ufwAbortAllowed();
            }
            widgets[i]->setEnabled(enabled);
        }
        if (statusLabel != nullptr) {
            (void)statusLabel->setText(statusText());
        }
    }
    // This part also runs for a state outside 0 to 7: the ratio is then 0 and the bar returns to
    // its start. With a travel of 200 and 1 of 4 done, the position is 50.
    if (progressBar != nullptr) {
        const double ratio = std::min(1.0, static_cast<double>(progressRatio()));
        progressBar->setPosition(static_cast<int>(std::lround(progressBar->travelLength() * ratio)));
    }
    (void)showFileMessage(cardLocked && state != 0 && state != 3 && state != 4);
}

void View_UpdateFirmwares::showStateMessage()
{
    QVariantMap args;
    switch (state) {
    case 6:
        args.insert(QStringLiteral("_Message"), QLatin1String(kUfwRetry));
        break;
    case 4:
    case 5:
    case 7:
        // The closing messages of states 4, 5 and 7 open only while the gate is 0 or holds one of
        // these three states. The retry message of state 6 does not pass the gate.
        if (messageGate != 0 && messageGate != 4 && messageGate != 5 && messageGate != 7) {
            return;
        }
        args.insert(QStringLiteral("_Message"),
                    QLatin1String(state == 4 ? kUfwFinished : state == 5 ? kUfwCanceled : kUfwFailed));
        args.insert(QStringLiteral("_Type"), QStringLiteral("ButtonNone"));
        break;
    default:
        return;
    }
    args.insert(QStringLiteral("_Size"), QStringLiteral("Wide"));
    (void)guiSystem()->openView(QStringLiteral("View_ConfirmUpdateFirmware"), args, true);
    // Going back to state 1 makes the retry message appear once per error, since state 1 has no
    // message of its own.
    if (state == 6) {
        state = 1;
    }
}

void View_UpdateFirmwares::onDone(UIWidgets::PAButton* pButton)
{
    (void)pButton;
    // State 3 hides the update button, and it is applied before the request leaves, so the button
    // is gone by the time the start is sent.
    state = 3;
    refreshWidgets();
    update();
    (void)sendUpdateRequest(true);
}

HResult View_UpdateFirmwares::sendUpdateRequest(bool start)
{
    ZorvanUpdateAccessor* accessor = getUpdateAccessor(kUpdateTargetCard);
    if (accessor == nullptr) {
        return 0x80000000u;
    }
    return start ? accessor->requestStart(false) : accessor->requestAbort(false);
}

void View_UpdateFirmwares::onCancel(UIWidgets::PAButton* pButton)
{
    (void)pButton;
    // A running update is tested first, so resetOnCancel and keepOpen have no say during state 3:
    // the screen stays, shows state 5 and sends the abort.
    if (state == 3) {
        state = 5;
        refreshWidgets();
        update();
    } else if (resetOnCancel) {
        state = 0;
        showStateMessage();
        refreshWidgets();
        update();
        // The reset path is the only one that leaves without sending an abort request.
        return;
    } else if (!keepOpen) {
        // Closed at once (the screen's holder keeps it), then the abort.
        (void)guiSystem()->closeView(QStringLiteral("LayerDiag"), QStringLiteral("View_UpdateFirmwares"), false);
    } else {
        state = 5;
        refreshWidgets();
        update();
    }
    (void)sendUpdateRequest(false);
}

}  // namespace ZORVAN
