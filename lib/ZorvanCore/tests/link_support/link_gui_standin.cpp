/*
 * Stores the given window and sets the name it is found by.
 */
#include "link_gui_standin.h"

namespace linktest {

StandInGUISystem::StandInGUISystem(QObject* parent, StandInConsoleWindow* window) : QObject(parent), m_window(window) {
  setObjectName(QStringLiteral("GUISystem"));
}

}  // namespace linktest
