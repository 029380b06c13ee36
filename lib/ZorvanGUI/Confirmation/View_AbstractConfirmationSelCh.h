#pragma once

#include "View_AbstractConfirmation.h"

namespace ZORVAN {

// A confirmation about the selected channel: it closes itself, without
// acting, when another channel is selected, a scene is recalled, a project
// is loaded or a page of one of the main layers changes. Qt main thread only.
class View_AbstractConfirmationSelCh : public View_AbstractConfirmation {
    Q_OBJECT
public:
    View_AbstractConfirmationSelCh(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_AbstractConfirmationSelCh() override;

    HResult modelValueChangedEvent(std::uint32_t slot, ModelFramework::IModelData& data) override;
    // 8 while hidden (nothing done), else 0.
    HResult onNotify(QVariantMap& args) override;

private:
    HResult closeOwnLayer();
};

}  // namespace ZORVAN
