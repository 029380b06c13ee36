/*
 * Shows a progress bar and drives it from save and load notifications. The base dialog owns the
 * bar and turns percentages into positions; the derived one makes the close button an abort button
 * and decides from each notification whether to move the bar, finish or close. Aborting only asks
 * for the stop: the dialog stays until a notification says that the work has stopped. A load
 * pre-check notification instead hands over to another dialog.
 */
#include "View_ConfirmProgressBarSaveLoad.h"

#include "ZorvanFileListFacade.h"

#include "gui_PAButton.h"
#include "gui_PASlider2.h"

#include <QTimer>

namespace ZORVAN {

View_ConfirmProgressBar::View_ConfirmProgressBar(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractConfirmation(info, parent)
{
    // A slider used purely as a display: with the knob hidden and dragging off, the user cannot
    // move it and setProgress sets the position.
    m_bar = new UIWidgets::PASlider2(panel());
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    m_bar->setGeometry(59, 110, 320, 16);
    (void)m_bar->setBarFace(2, ":/Common/Confirmation/cfm_progressbar_fg");
    (void)m_bar->setBackgroundFace(2, ":/Common/Confirmation/cfm_progressbar_bg");
    (void)m_bar->setKnobVisible(false);
    m_bar->draggable = false;
}

std::uint32_t View_ConfirmProgressBar::percentOf(std::uint64_t current, std::uint64_t max)
{
    if (max == 0) {
        return 0;
    }
    // Rounds down, so 100 means that current has really reached max: 999 of 1000 gives 99, and
    // onNotify relies on this to tell a finished run from a stopped one. Its 32-bit inputs cannot
    // overflow the 64-bit product.
    const std::uint64_t percent = current * 100u / max;
    return percent > 100u ? 100u : static_cast<std::uint32_t>(percent);
}

HResult View_ConfirmProgressBar::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = View_AbstractConfirmation::onOpen(rect, args);
    (void)setButtonMode(0);
    (void)setTitleIcon(0);
    // A message passed by the opener is kept; the default text only fills the gap.
    if (!args.contains(QStringLiteral("_Message"))) {
        (void)setMessage(QStringLiteral("Progressing..."));
    }
    (void)setProgress(0);
    return r;
}

HResult View_ConfirmProgressBar::onDone() { return closeSelf(); }

HResult View_ConfirmProgressBar::setProgress(std::uint32_t percent)
{
    if (m_bar == nullptr) {
        return 0x80000000u;
    }
    const std::uint32_t p = percent > 100u ? 100u : percent;
    // Scales the percentage to the bar's travel: 37 percent of a travel of 300 is position 111.
    // The product is formed before the division, as p / 100 alone would be 0 below 100.
    m_bar->setPosition(static_cast<int>(static_cast<std::uint64_t>(p) *
                                        static_cast<std::uint64_t>(m_bar->travelLength()) / 100u));
    return 0;
}

View_ConfirmProgressBarSaveLoad::View_ConfirmProgressBarSaveLoad(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_ConfirmProgressBar(info, parent)
{
}

HResult View_ConfirmProgressBarSaveLoad::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = View_ConfirmProgressBar::onOpen(rect, args);
    if (closeButton() != nullptr) {
        // Must follow the base onOpen, which sets the button mode. Enabling is needed because an
        // abort or a finished run leaves the button disabled.
        closeButton()->setEnabled(true);
        closeButton()->setText(QStringLiteral("Abort"));
    }
    return r;
}

// Does not close, unlike the base version. The button is disabled so that the abort is requested
// once, and the stopped notification closes the dialog later.
HResult View_ConfirmProgressBarSaveLoad::onDone()
{
    ZorvanFileListFacade facade;
    (void)facade.abort();
    if (closeButton() != nullptr) {
        closeButton()->setEnabled(false);
    }
    return 0;
}

HResult View_ConfirmProgressBarSaveLoad::onNotify(QVariantMap& args)
{
    if (!isVisible()) {
        return 8;
    }
    const QString type = args.value(QStringLiteral("_NotificationType")).toString();
    if (type == QLatin1String("_ProgressSaveLoad")) {
        // "_Type" and "_FileName" are only required to be present; their values play no part here.
        for (const char* key : {"_Type", "_FileName", "_Result", "_IsStopped"}) {
            if (!args.contains(QLatin1String(key))) {
                return 8;
            }
        }
        // Going through a 64-bit number keeps the low 32 bits whether the result was stored signed
        // or unsigned: -2147483648 and 2147483648 both give 0x80000000.
        const auto result = static_cast<std::uint32_t>(args.value(QStringLiteral("_Result")).toLongLong());
        const bool stopped = args.value(QStringLiteral("_IsStopped")).toBool();
        if ((result & 0x80000000u) == 0) {
            if (!args.contains(QStringLiteral("_Current")) || !args.contains(QStringLiteral("_Max"))) {
                return 8;
            }
            const std::uint64_t current = args.value(QStringLiteral("_Current")).toUInt();
            const std::uint64_t max = args.value(QStringLiteral("_Max")).toUInt();
            const std::uint32_t percent = percentOf(current, max);
            (void)setProgress(percent);
            if (stopped) {
                if (closeButton() != nullptr) {
                    closeButton()->setEnabled(false);
                }
                // Stopped short of 100 means the run was cut off, so the dialog goes at once; a
                // complete run stays for one second to show " Done.".
                if (percent < 100u) {
                    (void)onCancel();
                } else {
                    QTimer::singleShot(1000, this, static_cast<void (View_AbstractConfirmation::*)()>(
                                                       &View_AbstractConfirmation::cancel));
                    (void)setMessage(message() + QStringLiteral(" Done."));
                }
            }
        } else if (stopped) {
            (void)onCancel();
        }
        // A failure that has not stopped yet leaves the bar where it is, but still counts as
        // handled.
        return 0;
    }
    if (type == QLatin1String("_NotifyLoadPreCheck")) {
        HResult r = 8;
        if (args.contains(QStringLiteral("_EstimatedLoadResult")) && guiSystem() != nullptr) {
            // The estimate is passed on unchanged for the next dialog to present. This dialog
            // closes either way, even when the estimate is absent and 8 is returned.
            const QVariantMap open{{QStringLiteral("_Mode"), QStringLiteral("loadOverflow")},
                                   {QStringLiteral("_EstimatedLoadResult"),
                                    args.value(QStringLiteral("_EstimatedLoadResult"))}};
            (void)guiSystem()->openView(QStringLiteral("View_ConfirmSaveLoad"), open, true);
            r = 0;
        }
        (void)closeSelf();
        return r;
    }
    return 8;
}

}  // namespace ZORVAN
