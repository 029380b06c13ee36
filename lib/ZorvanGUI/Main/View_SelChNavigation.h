#pragma once

#include "View_AbstractNavigation.h"

#include <QMetaType>
#include <QVariant>

#include <cstdint>

namespace ZORVAN {

// The navigation strip of "LayerNavigation" beside the selected-channel
// pages; here the layout type the pages ask for in "ViewType".
class View_SelChNavigation {
public:
    // Beside a module page, or beside the selected-channel overview.
    enum VIEWTYPE : std::int32_t { kBesideModulePage = 0, kBesideSelChView = 1 };
    // "ViewType" of view arguments: its value when it holds the type or a
    // number, else 0.
    static VIEWTYPE viewTypeOf(const QVariant& value)
    {
        if (value.userType() == qMetaTypeId<VIEWTYPE>()) {
            return value.value<VIEWTYPE>() == kBesideSelChView ? kBesideSelChView : kBesideModulePage;
        }
        bool ok = false;
        const int v = value.toInt(&ok);
        return ok && v == kBesideSelChView ? kBesideSelChView : kBesideModulePage;
    }
};

}  // namespace ZORVAN

Q_DECLARE_METATYPE(ZORVAN::View_SelChNavigation::VIEWTYPE)
