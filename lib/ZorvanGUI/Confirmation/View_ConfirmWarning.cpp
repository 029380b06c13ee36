#include "View_ConfirmWarning.h"

#include "gui_PALabel.h"
#include "wmsg_WarningManager.h"

namespace ZORVAN {

View_ConfirmWarning::View_ConfirmWarning(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractConfirmation(info, parent)
{
    // A warning's text (up to 100 characters) takes the panel's whole width
    // inside its border, in two lines.
    if (UIWidgets::PALabel* message = messageLabel()) {
        message->setGeometry(kMessageArea);
    }
}

View_ConfirmWarning::~View_ConfirmWarning() = default;

int View_ConfirmWarning::iconOfLevel(const QVariant& level)
{
    bool ok = false;
    const int v = level.toInt(&ok);
    if (!ok) {
        return 1;
    }
    return v == 0 ? 0 : (v == 2 ? 2 : 1);
}

HResult View_ConfirmWarning::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = View_AbstractConfirmation::onOpen(rect, args);
    if (hlib_failed(r)) {
        return r;
    }
    // The instance lives on: without a level the warning icon stands again.
    const auto it = args.constFind(QStringLiteral("_Level"));
    m_icon = it != args.constEnd() ? iconOfLevel(*it) : 1;
    (void)setTitleIcon(m_icon);
    return r;
}

HResult View_ConfirmWarning::onClose()
{
    // The warning shown here is acknowledged when the close begins, not when
    // the panel has slid out: a poll meanwhile would find it still standing
    // and open it again. The next pending one may come (the slide turns
    // round for it).
    (void)WMSG::WarningManager::getInstance().removeCurrentAlert();
    return View_AbstractConfirmation::onClose();
}

}  // namespace ZORVAN
