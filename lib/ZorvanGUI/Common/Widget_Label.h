#pragma once

#include "gui_PALabel.h"

#include <QTimeLine>

namespace ZORVAN {

// The console label: a text wider than the label is shown shortened with
// ".." and can scroll like a marquee, 20 pixels per second, the full text
// repeating every text width + 50 pixels. The text is measured when the text
// or the font changes, against the label's width at that time. Qt main
// thread.
class Widget_Label : public UIWidgets::PALabel {
    Q_OBJECT
    // True while the label scrolls a text wider than itself through its
    // width: the text is meant to leave the label at either side (the
    // screenshot scenes' overlap check reads it by name).
    Q_PROPERTY(bool marquee READ isMarquee)
public:
    static constexpr int kGap = 50;

    explicit Widget_Label(QWidget* parent = nullptr);
    ~Widget_Label() override;

    HResult setText(const QString& text) override;
    HResult setFontId(std::int32_t id) override;
    HResult setBackground(const HVariant& value, std::int32_t backgroundType, const char* background) override;

    // 0x80000000 while scrolling already; starts only for a text wider than
    // the label and a non-zero mode. Answers 0 otherwise.
    HResult startScroll(int mode);
    // 0x80000000 when not scrolling; the marquee stays where it is.
    HResult stopScroll();
    HResult resetScroll();
    qreal scrollProgress() const;
    HResult setScrollProgress(qreal fraction);

    const QString& elidedText() const { return m_elidedText; }
    int scrollWidth() const { return m_scrollWidth; }
    int scrollMode() const { return m_scrollMode; }
    const QTimeLine& timeLine() const { return *m_scrollTimeLine; }
    bool isScrolling() const { return m_scrollTimeLine->state() != QTimeLine::NotRunning; }
    bool isMarquee() const { return isScrolling() && m_scrollMode == 1 && width() < m_scrollWidth; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void measure();

    QString m_elidedText;
    int m_scrollMode = 0;
    int m_scrollWidth = 0;
    QTimeLine* m_scrollTimeLine;
    std::int32_t m_backgroundType = 0;
    QString m_background;
};

}  // namespace ZORVAN
