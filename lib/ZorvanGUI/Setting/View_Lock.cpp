/*
 * Answers an unlock by asking for the authorization keyboard when slot 2 holds a text, then by
 * closing the login layer.
 */
#include "View_Lock.h"

#include "gui_GUISystem.h"

namespace ZORVAN {

View_Lock::View_Lock(UIWidgets::ViewInfo* info, QWidget* parent) : View_AbstractService(info, parent)
{
    setObjectName(QStringLiteral("View_Lock"));
}

View_Lock::~View_Lock() = default;

void View_Lock::unlocked()
{
    UIWidgets::IGUISystem* gui = guiSystem();
    if (gui == nullptr) {
        return;
    }
    HVariant text;
    // The order matters: the slot must be bound and read successfully before its text is tested
    // for null and then for empty.
    if (modelData(2) != nullptr && !hlib_failed(value(text, 2)) && text.toString() != nullptr &&
        text.toString()[0] != '\0') {
        QVariantMap args;
        args.insert(QStringLiteral("_UserAccountIndex"), modelData(3) != nullptr ? intValue(3) : -1);
        args.insert(QStringLiteral("_Mode"), 3);
        (void)gui->openView(QStringLiteral("View_KeyboardAuthorization"), args, true);
    }
    (void)gui->closeView(QStringLiteral("LayerLogin"), QString(), true);
}

}  // namespace ZORVAN
