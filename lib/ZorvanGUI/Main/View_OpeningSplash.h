#pragma once

#include "gui_View.h"

#include <QPixmap>
#include <QStringList>
#include <QTimeLine>
#include <QVector>

namespace ZORVAN {

// The full-screen view shown while the GUI starts ("LayerLogin", a new
// instance per opening). On the console firmware it plays the start-up
// slides (1500 ms each, revealed row by row in the first 300 ms); elsewhere
// it is black ("QZ is Starting Up..." except in the editor). Either way it
// tells the "GUIBridge" thread that the GUI is up ("GUIState" 1), retrying
// every 200 ms until that thread exists. Qt main thread only.
class View_OpeningSplash : public UIWidgets::View {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 1500;
    static constexpr int kRevealMs = 300;
    static constexpr int kWaitMs = 200;

    View_OpeningSplash(UIWidgets::ViewInfo* info, QWidget* parent);
    ~View_OpeningSplash() override;

    HResult onOpen(const QRect& rect, QVariantMap& args) override;
    HResult onClose() override;

    // Start-up slide paths of the product's "/Opening" folder for a model
    // ("^\d{2}<suffix>.png", name order).
    static QStringList openingImages(const QString& folder, std::uint32_t model);
    // True once "GUIState" 1 was committed.
    bool signalled() const { return m_signalled; }
    int slideCount() const { return m_paths.size(); }
    int timeLineDuration() const { return m_timeLine.duration(); }

public Q_SLOTS:
    void updateSlideShow();
    void finishedSlideShow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void loadSlides();
    bool signalGUI();

    QStringList m_paths;
    QVector<QPixmap> m_slides;
    QPixmap m_blank;
    QTimeLine m_timeLine;
    int m_nextToLoad = 0;
    int m_lastShown = -1;
    int m_slideTimer = 0;
    int m_waitTimer = 0;
    bool m_signalled = false;
};

}  // namespace ZORVAN
