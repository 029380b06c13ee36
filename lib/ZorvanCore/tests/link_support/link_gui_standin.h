#pragma once

#include <QByteArray>
#include <QObject>

// Stand-ins for the console GUI system and its developer console window, as
// the debug-console thread reaches them: an object named "GUISystem" whose
// invokable getDebugConsoleWindow answers a window with the signal keyInput
// and the slot output.
namespace linktest {

class StandInConsoleWindow : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  QByteArray shown;

 Q_SIGNALS:
  void keyInput(const QByteArray& bytes);

 public Q_SLOTS:
  void output(const QByteArray& bytes) { shown.append(bytes); }
};

class StandInGUISystem : public QObject {
  Q_OBJECT
 public:
  // Named "GUISystem"; window may be null (no console window).
  StandInGUISystem(QObject* parent, StandInConsoleWindow* window);
  Q_INVOKABLE linktest::StandInConsoleWindow* getDebugConsoleWindow() const { return m_window; }

 private:
  StandInConsoleWindow* m_window;
};

}  // namespace linktest
