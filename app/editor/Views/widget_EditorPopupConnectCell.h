#pragma once

#include "gui_PATable.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>

class QMouseEvent;
class QPaintEvent;
class QTimerEvent;

namespace UIWidgets {
class PABase;
}

namespace ZORVAN {

class Widget_Label;

// One console found on the network, as the connect pop-up lists it.
struct EditorConsoleEntry {
    QString name;
    QString ipAddress;  // dotted
    std::array<std::uint8_t, 6> macAddress{};
    bool sameModel = false;  // the console's model is the edited model
    bool full = false;       // the console takes no further connection
    QString modelName;
};

// One row of the console list: name, a mark for a console that takes no
// further connection, and IP address. A tap emits pressed then released; a
// press held 300 ms emits pressed at once (and again on every move while
// held) and released on release; a press that moves 10 pixels or more
// before the hold is dropped and emits nothing, so that the list under it
// scrolls (every press, move and release is passed on to the list). The
// table sets the tag to the row. Rows of another model are disabled. Qt
// main thread only.
class Widget_EditorPopupConnectCell : public UIWidgets::PATableCell {
    Q_OBJECT
public:
    static constexpr int kHoldMs = 300;
    static constexpr int kDragDistance = 10;
    enum TouchState : std::int32_t { kIdle = 0, kPressed = 1, kDragging = 2, kHeld = 3 };

    Widget_EditorPopupConnectCell(const QSize& size, QWidget* parent);
    ~Widget_EditorPopupConnectCell() override;

    HResult setEntry(const EditorConsoleEntry& entry);
    const EditorConsoleEntry& entry() const { return m_entry; }
    std::int32_t touchState() const { return m_touchState; }

    // The mark of a console that takes no further connection: its picture
    // (the selected row's own on a selected row), drawn at
    // kUnconnectableMarkAt of the row's status column.
    static QString unconnectableMarkPicture(bool selected);
    static constexpr QPoint kUnconnectableMarkAt{0, 10};

Q_SIGNALS:
    void pressed(uint32_t index);
    void released(uint32_t index);

public Q_SLOTS:
    void paintLabelMixerName(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintLabelIPAddress(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);
    void paintBaseStatus(UIWidgets::PAWidget& widget, QPaintEvent& event, bool& returnConsumed);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void stopHoldTimer();

    Widget_Label* m_nameLabel = nullptr;
    UIWidgets::PABase* m_statusBase = nullptr;
    Widget_Label* m_addressLabel = nullptr;
    EditorConsoleEntry m_entry;
    QPoint m_pressPoint;
    int m_holdTimer = 0;
    std::int32_t m_touchState = kIdle;
};

}  // namespace ZORVAN
