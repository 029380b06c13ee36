#pragma once

#include "hlib_result.h"

#include <QRect>
#include <QString>

class QWidget;

namespace UIWidgets {
class PABase;
}

namespace ZORVAN {

// A fixed picture of a console screen: a UIWidgets::PABase child of parent
// at rect with one face (state value 0, picture background), not clickable,
// not debuggable, not opaque and transparent for the mouse. The widget keeps
// its own copy of the path. Answers 0 (out, when given, receives the
// widget, owned by parent), or 0x80000000 without a parent.
HResult createImageWidget(QWidget* parent, const QRect& rect, const QString& imagePath,
                          UIWidgets::PABase** out = nullptr);

}  // namespace ZORVAN
