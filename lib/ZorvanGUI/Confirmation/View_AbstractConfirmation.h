#pragma once

#include "gui_View.h"

class QPropertyAnimation;

namespace UIWidgets {
class PABase;
class PALabel;
class PAButton;
}  // namespace UIWidgets

namespace ZORVAN {

// The base of the confirmations: a darkened full-layer view with a 432 x 211
// panel holding a title icon, a message and either one Close button (mode
// 0) or Cancel and OK (mode 1). A button press disables the buttons for
// 1000 ms. Cancel runs onCancel, Close and OK run onDone; both default to
// closing the view (by its registered name, in its own layer). The panel
// slides up from below the screen into the centre as the view opens and
// back down as it closes (200 ms each); the opening or closing completes
// when the slide ends. Qt main thread only.
class View_AbstractConfirmation : public UIWidgets::View {
    Q_OBJECT
public:
    static constexpr int kButtonBlockMs = 1000;
    static constexpr int kSlideMs = 200;

    View_AbstractConfirmation(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_AbstractConfirmation() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    HResult onClose() override;
    HResult onNotify(QVariantMap& args) override;

    HResult setMessage(const QString& text);
    QString message() const;
    HResult setButtonMode(int mode);
    int buttonMode() const { return m_buttonMode; }
    HResult setTitleIcon(int type);
    HResult closeSelf();

    UIWidgets::PABase* panel() const { return m_panel; }
    UIWidgets::PAButton* closeButton() const { return m_close; }
    UIWidgets::PAButton* okButton() const { return m_ok; }
    UIWidgets::PAButton* cancelButton() const { return m_cancel; }
    UIWidgets::PALabel* messageLabel() const { return m_message; }
    QPropertyAnimation* slideAnimation() const { return m_slide; }

    virtual HResult onCancel();
    virtual HResult onDone();
    virtual HResult setButtonsEnabled(bool on);

public Q_SLOTS:
    void cancel(UIWidgets::PAButton* button);
    void cancel();
    void done(UIWidgets::PAButton* button);
    void done();
    void timeoutButtonDisable();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyButtonMode();

    QPropertyAnimation* m_slide = nullptr;
    // Set from the start of a close until the next opening: a view on its
    // way out no longer stands in its layer (a successor may), so what it
    // still has pending (a delayed close) closes nothing.
    bool m_leaving = false;
    UIWidgets::PABase* m_panel = nullptr;
    UIWidgets::PALabel* m_title = nullptr;
    UIWidgets::PALabel* m_message = nullptr;
    UIWidgets::PAButton* m_cancel = nullptr;
    UIWidgets::PAButton* m_close = nullptr;
    UIWidgets::PAButton* m_ok = nullptr;
    int m_buttonMode = 0;
};

}  // namespace ZORVAN
