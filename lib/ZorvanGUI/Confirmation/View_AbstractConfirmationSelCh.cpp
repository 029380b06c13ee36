/*
 * Closes a confirmation unanswered when the parameter in slot 0 changes or a matching notification
 * arrives; both ways end in closeOwnLayer and call neither onCancel nor onDone.
 */
#include "View_AbstractConfirmationSelCh.h"

namespace ZORVAN {

View_AbstractConfirmationSelCh::View_AbstractConfirmationSelCh(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractConfirmation(info, parent)
{
    (void)setParameterName(QStringLiteral("/ConsoleSetup/Common:0/SelectedCH:0"), 0);
}

View_AbstractConfirmationSelCh::~View_AbstractConfirmationSelCh() = default;

HResult View_AbstractConfirmationSelCh::closeOwnLayer()
{
    UIWidgets::IGUISystem* gui = guiSystem();
    if (gui == nullptr || viewInfo() == nullptr) {
        return 0;
    }
    // Posted: whatever stands in the layer then goes.
    return gui->closeView(viewInfo()->layerName(), QString(), true);
}

// Slot 0 is the selected channel bound in the constructor. The new value is not looked at: any
// change reported for it closes the layer.
HResult View_AbstractConfirmationSelCh::modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData&)
{
    if (slot == 0) {
        (void)closeOwnLayer();
    }
    return 0;
}

HResult View_AbstractConfirmationSelCh::onNotify(QVariantMap& args)
{
    // A hidden view leaves before the arguments are read.
    if (!isVisible()) {
        return 8;
    }
    const QString type = args.value(QStringLiteral("_NotificationType")).toString();
    bool close = type == QLatin1String("_Recalled") || type == QLatin1String("_ProjectChanged");
    // A page change counts only in the listed layers: "LayerMain" closes the confirmation, a layer
    // name not in the table leaves it open.
    if (type == QLatin1String("_PageChanged")) {
        static const char* const kMainLayers[] = {"LayerIncoming", "LayerChView", "LayerLibrarySub",
                                                  "LayerLibrary",  "LayerService", "LayerMain"};
        const QString layer = args.value(QStringLiteral("_LayerName")).toString();
        for (const char* name : kMainLayers) {
            close = close || layer == QLatin1String(name);
        }
    }
    if (close) {
        (void)closeOwnLayer();
    }
    return 0;
}

}  // namespace ZORVAN
