#pragma once

#include "gui_View.h"

class QMouseEvent;
class QPaintEvent;
class QResizeEvent;

namespace ZORVAN {

// The base of the editor's modal pop-ups. It covers its layer
// ("LayerEditorPopup", the whole window), dims everything under it with
// black at alpha 192 and, while it is open, switches the editor GUI's input
// and the window's menus off; presses on the dimmed part do nothing. A
// subclass ends the pop-up by closing its layer and emitting canceled.
// Without an object named "GUISystem" the pop-up opens and closes without
// touching the editor's input state. Qt main thread only.
class View_EditorAbstractPopup : public UIWidgets::View {
    Q_OBJECT
public:
    View_EditorAbstractPopup(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_EditorAbstractPopup() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;

    bool dims() const { return m_dim; }

Q_SIGNALS:
    void canceled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_dim = true;
};

}  // namespace ZORVAN
