#pragma once

#include "Views/view_EditorAbstractPopup.h"

namespace UIWidgets {
class PABase;
class PAButton;
class PALabel;
}  // namespace UIWidgets

namespace ZORVAN {

// Asks before ending the link: "Disconnect <console>?" with Disconnect and
// Cancel over the dimmed window. Disconnect tells the connection panel that
// the user ends the link (so that it does not reopen the connect pop-up),
// sends one "Disconnect" to "Sync" and closes. Qt main thread only.
class View_EditorPopupDisconnect : public View_EditorAbstractPopup {
    Q_OBJECT
public:
    View_EditorPopupDisconnect(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_EditorPopupDisconnect() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;

    UIWidgets::PABase* base() const { return m_base; }
    UIWidgets::PALabel* messageLabel() const { return m_message; }

public Q_SLOTS:
    void releaseButton(UIWidgets::PAButton* button);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void closePopup();

    UIWidgets::PABase* m_base = nullptr;
    UIWidgets::PALabel* m_message = nullptr;
};

}  // namespace ZORVAN
