#pragma once

#include "gui_View.h"

#include <QPropertyAnimation>

namespace ZORVAN {

// The strip at the bottom of the console screen showing the current warning
// of the strip class (level below 10): its category icon and its text. It
// slides up when the GUI system reports a warning and down when none is
// left; a click dismisses the current warning. Size and slide positions come
// from its layer ("LayerSysMessage"). Where the layer's band would cut a
// control of the screen under it (a key or a name plate reaching above the
// band), the strip's ground rises to that control's top and covers it whole.
// The message stands in the middle of the strip's height. Qt main thread.
class View_SystemMessage : public UIWidgets::View {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 300;

    View_SystemMessage(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_SystemMessage() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult slideIn();
    HResult slideOut();

    const QPropertyAnimation& animation() const { return m_slideAnimation; }
    const char* messageText() const { return m_messageText; }
    int messageLevel() const { return m_messageLevel; }
    // The icon the strip shows for a level.
    static const char* iconForLevel(int level);
    // The box the strip writes its message in: one line in font 12.
    static QRect textArea() { return QRect(75, 23, 685, 40); }
    // Where it writes it in the strip as it now stands: the same box in the
    // middle of the strip's height (its layer's, or more when it has risen).
    QRect messageArea() const;
    // The top (in the parent's coordinates) of the ground over band: band's
    // top, or higher where a visible control of the parent's other widgets
    // crosses it, up to kMaxRise pixels.
    static int coverTop(const QWidget* screen, const QRect& band, const QWidget* self);
    static constexpr int kMaxRise = 120;

public Q_SLOTS:
    void notifiedMessage();
    void closeMessage();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Sizes the strip and its slide's end over what it will lie on.
    void fitOverScreen();

    QRect m_band;
    QPropertyAnimation m_slideAnimation;
    char m_messageText[128] = {};
    int m_messageLevel = 0;
};

}  // namespace ZORVAN
