/*
 * Gathers the name plates below a view into a caller's list and invalidates them together. The
 * list holds plain pointers and owns nothing, so it must not be refreshed after its plates are
 * deleted.
 */
#include "ZorvanChNamePlates.h"

#include "Widget_ChNamePlate.h"

namespace ZORVAN {

HResult collectChNamePlates(std::vector<Widget_ChNamePlate*>& plates, QWidget* view)
{
    if (view == nullptr) {
        return 0;
    }
    const QList<Widget_ChNamePlate*> found = view->findChildren<Widget_ChNamePlate*>();
    plates.reserve(plates.size() + static_cast<std::size_t>(found.size()));
    for (Widget_ChNamePlate* plate : found) {
        plates.push_back(plate);
    }
    return 0;
}

HResult refreshChNamePlates(const std::vector<Widget_ChNamePlate*>& plates)
{
    for (Widget_ChNamePlate* plate : plates) {
        if (plate != nullptr) {
            (void)plate->invalidate();
        }
    }
    return 0;
}

}  // namespace ZORVAN
