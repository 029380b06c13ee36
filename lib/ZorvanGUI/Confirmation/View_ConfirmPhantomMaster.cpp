/*
 * Asks for confirmation and, on OK, inverts the phantom master value in the model.
 */
#include "View_ConfirmPhantomMaster.h"

#include "TempModelData.h"

namespace ZORVAN {

View_ConfirmPhantomMaster::View_ConfirmPhantomMaster(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractConfirmation(info, parent)
{
}

View_ConfirmPhantomMaster::~View_ConfirmPhantomMaster() = default;

HResult View_ConfirmPhantomMaster::onOpen(const QRect& rect, QVariantMap& args)
{
    const HResult r = View_AbstractConfirmation::onOpen(rect, args);
    (void)setButtonMode(1);
    (void)setTitleIcon(1);
    (void)setMessage(QLatin1String(kMessage));
    return r;
}

HResult View_ConfirmPhantomMaster::onDone()
{
    ModelFramework::TempModelData data;
    if (!hlib_failed(resolveParameter(data, QLatin1String(kPhantomMasterAddress))) && data.isValid()) {
        // Read when OK is pressed, not when the dialog opens, so a change made meanwhile is what
        // gets inverted. Only 0 becomes 1; any other value becomes 0.
        const std::int32_t on = data.getValue().toInt();
        (void)data.setValue(HVariant(static_cast<std::int32_t>(on == 0 ? 1 : 0)), 0);
    }
    return closeSelf();
}

}  // namespace ZORVAN
