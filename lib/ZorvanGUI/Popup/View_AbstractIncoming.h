#pragma once

#include "ZorvanView.h"

#include <QPropertyAnimation>

namespace UIWidgets {
class PAButton;
class PALabel;
}  // namespace UIWidgets

namespace ZORVAN {

// The frame of every pop-up of the layer "LayerIncoming": the service
// background, a title bar, Cancel and OK or a single Close button, a 200 ms
// slide-in from the bottom edge of the screen when the view opens and the
// reverse slide when it closes. After OK the buttons stay unclickable for
// one second whatever onDone does. A derived screen decides its title, its
// button mode and what Cancel and OK do. Qt main thread only.
class View_AbstractIncoming : public ZorvanView {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 200;
    static constexpr int kButtonLockMs = 1000;
    // Button modes: Cancel and OK, Cancel only, Close only.
    enum ButtonMode : int { kCancelAndOk = 0, kCancelOnly = 1, kCloseOnly = 2 };

    View_AbstractIncoming(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_AbstractIncoming() override;

    // Test hook: slides that start from rest and button locks that start
    // from now on last these times (ms) instead; 0 gives back kSlideMs or
    // kButtonLockMs. Lets tests that open many pop-ups wait for each slide
    // without waiting out the console's pace; the product never calls it.
    static void setTimesForTests(int slideMs, int buttonLockMs);

    // Slides in; 10 while the slide runs (opened() completes the open), 0
    // when the view stands in place already, or the base's failure.
    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onRefresh() override;
    // Slides out; 10 while the slide runs (closed() completes the close), 0
    // when the view is below the screen already, or the base's failure.
    HResult onClose() override;
    HResult onNotify(QVariantMap& args) override;
    bool isBookmarkable() const override { return false; }

    // What Cancel and Close do, and what OK does; both close the view.
    virtual HResult onCancel();
    virtual HResult onDone();

    // A mode equal to the stored one does nothing; 0.
    HResult setButtonMode(int mode);
    int buttonMode() const { return m_buttonMode; }
    // Shows, hides and raises the buttons by the mode; any other mode leaves
    // them as they are; 0.
    HResult applyButtonMode();
    // An empty title hides the title label; a ":/" path shows that picture.
    HResult setTitle(const QString& text);
    // Asks the GUI system (posted) to close whatever stands in this view's
    // layer; 0.
    HResult closeSelf();

    // The GUI system of the window holding the view; where that window is
    // not a GUI-system window (the editor's frame), the application's
    // "GUISystem"; the do-nothing GUI system when there is neither.
    UIWidgets::IGUISystem* incomingGUI() const;

    UIWidgets::PAButton* okButton() const { return m_ok; }
    UIWidgets::PAButton* cancelButton() const { return m_cancel; }
    UIWidgets::PAButton* closeButton() const { return m_close; }
    UIWidgets::PALabel* titleLabel() const;
    const QPropertyAnimation& slideAnimation() const { return m_slide; }

public Q_SLOTS:
    void cancel(UIWidgets::PAButton* button);
    void done(UIWidgets::PAButton* button);
    void timeoutButtonDisable();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setButtonsClickable(bool on);
    void runSlide();

    int m_buttonMode = 0;
    QPropertyAnimation m_slide;
    UIWidgets::PAButton* m_ok = nullptr;
    UIWidgets::PAButton* m_cancel = nullptr;
    UIWidgets::PAButton* m_close = nullptr;
};

}  // namespace ZORVAN
