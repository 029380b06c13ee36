#pragma once

#include "hlib_result.h"

#include <vector>

class QWidget;

// The name plates of a screen, gathered once and refreshed together: the
// send pages, the setting screens and every other screen that lists channels
// on name plates call collectChNamePlates from their constructor and
// refreshChNamePlates when they are refreshed, so that renamed or recoloured
// channels show their new look. Qt main thread only.
namespace ZORVAN {

class Widget_ChNamePlate;

// Appends every Widget_ChNamePlate below view (recursive, any object name)
// to plates in search order; plates already there stay. 0.
HResult collectChNamePlates(std::vector<Widget_ChNamePlate*>& plates, QWidget* view);

// Marks every plate's cached texts stale and schedules its repaint
// (Widget_ChNamePlate::invalidate); null entries are skipped. 0.
HResult refreshChNamePlates(const std::vector<Widget_ChNamePlate*>& plates);

}  // namespace ZORVAN
