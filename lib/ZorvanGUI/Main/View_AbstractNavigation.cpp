/*
 * Lets a navigation view use addresses that follow the selected channel: the macro becomes the
 * address text of the channel held at that moment, so an address expanded earlier does not move
 * along by itself.
 */
#include "View_AbstractNavigation.h"

namespace ZORVAN {

void expandSelectedChannelMacro(QString& address, const ZorvanChInfo& channel)
{
    static const QString kMacro = QStringLiteral("#SEL_CH");
    if (!address.contains(kMacro)) {
        return;
    }
    address.replace(kMacro, QString::fromStdString(channel.getText(ZorvanChInfo::kStyleAddress)));
}

View_AbstractNavigation::View_AbstractNavigation(UIWidgets::ViewInfo* info, QWidget* parent)
    : View_AbstractMain(info, parent)
{
    setObjectName(QStringLiteral("View_AbstractNavigation"));
}

View_AbstractNavigation::~View_AbstractNavigation() = default;

bool View_AbstractNavigation::expandAddress(QObject*, QString& address)
{
    expandSelectedChannelMacro(address, m_selectedChannel);
    return true;
}

// The inherited closing does not run here.
HResult View_AbstractNavigation::onClose() { return 0; }

}  // namespace ZORVAN
