/*
 * Paints and paces the start-up screen, then reports that the GUI is up. The constructor gathers
 * the slide paths and preloads the first pixmaps; onOpen starts a QTimeLine that drives painting
 * and a 100 ms timer that loads further slides. When the time line finishes, or at once when there
 * are no slides, a second timer calls signalGUI until it succeeds. Painting, loading and repaint
 * requests all derive the slide index from the time line's current time divided by kSlideMs.
 */
#include "View_OpeningSplash.h"

#include "AbstractThread.h"
#include "ThreadRepository.h"
#include "ZorvanProductInfo.h"

#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QTimerEvent>

namespace ZORVAN {

View_OpeningSplash::View_OpeningSplash(UIWidgets::ViewInfo* info, QWidget* parent) : UIWidgets::View(info, parent)
{
    setObjectName(QStringLiteral("View_OpeningSplash"));
    setFixedSize(800, 480);
    ZorvanProductInfo& product = ZorvanProductInfo::getInstance();
    if (product.getApplicationType() == ZorvanProductInfo::kAppFirmware) {
        m_paths = openingImages(QString::fromStdString(product.getOpeningDirectory()), product.getModel(0));
    }
    if (!m_paths.isEmpty()) {
        m_slides.resize(m_paths.size());
        m_timeLine.setDuration(m_paths.size() * kSlideMs);
        m_timeLine.setUpdateInterval(66);
        m_timeLine.setLoopCount(1);
        m_timeLine.setCurrentTime(0);
        (void)connect(&m_timeLine, &QTimeLine::valueChanged, this, &View_OpeningSplash::updateSlideShow);
        (void)connect(&m_timeLine, &QTimeLine::finished, this, &View_OpeningSplash::finishedSlideShow);
        for (int i = 0; i < 4; ++i) {
            loadSlides();
        }
        m_blank = QPixmap(800, 480);
        m_blank.fill(Qt::black);
    }
}

View_OpeningSplash::~View_OpeningSplash() = default;

// The suffix decides which names pass: the rack needs 01_QZRACK.png, another known model takes
// both 01.png and 01 followed by an underscore and its own name, and an unknown model takes the
// plain 01.png.
QStringList View_OpeningSplash::openingImages(const QString& folder, std::uint32_t model)
{
    QString suffix;
    if (model == ZorvanProductInfo::kModelQZRack) {
        suffix = QStringLiteral("_QZRACK");
    } else if (model != ZorvanProductInfo::kModelUnknown) {
        suffix = QStringLiteral("(_%1)?").arg(QRegularExpression::escape(QLatin1String(ZorvanProductInfo::modelName(model))));
    }
    const QRegularExpression pattern(QStringLiteral("^\\d{2}%1.png").arg(suffix));
    QStringList out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QStringList(QStringLiteral("*.png")), QDir::Files, QDir::Name)) {
        if (pattern.match(name).hasMatch()) {
            out.push_back(dir.absoluteFilePath(name));
        }
    }
    return out;
}

HResult View_OpeningSplash::onOpen(const QRect&, QVariantMap&)
{
    if (!m_paths.isEmpty()) {
        m_timeLine.start();
        m_slideTimer = startTimer(100, Qt::CoarseTimer);
    } else {
        m_waitTimer = startTimer(kWaitMs, Qt::CoarseTimer);
    }
    return 0;
}

HResult View_OpeningSplash::onClose()
{
    m_timeLine.stop();
    if (m_slideTimer != 0) {
        killTimer(m_slideTimer);
        m_slideTimer = 0;
    }
    if (m_waitTimer != 0) {
        killTimer(m_waitTimer);
        m_waitTimer = 0;
    }
    return 0;
}

void View_OpeningSplash::updateSlideShow()
{
    // m_lastShown changes only when a slide is painted in full, so this slot keeps asking for
    // repaints through the reveal and then pauses: slide 1 is repainted from 1500 ms until a paint
    // at 1800 ms or later, then not again.
    if (m_timeLine.currentTime() / kSlideMs > m_lastShown) {
        update();
    }
}

void View_OpeningSplash::finishedSlideShow()
{
    if (m_slideTimer != 0) {
        killTimer(m_slideTimer);
        m_slideTimer = 0;
    }
    if (m_waitTimer == 0) {
        m_waitTimer = startTimer(kWaitMs, Qt::CoarseTimer);
    }
}

void View_OpeningSplash::loadSlides()
{
    const int current = m_timeLine.currentTime() / kSlideMs;
    // One load per call spreads the decoding over timer ticks. The index moves on even when a load
    // fails; paintEvent then draws m_blank for the null pixmap.
    if (m_nextToLoad < m_paths.size() && m_nextToLoad <= current + 10) {
        (void)m_slides[m_nextToLoad].load(m_paths.at(m_nextToLoad));
        ++m_nextToLoad;
    }
    // The slide before the current one is kept because the reveal draws over it: at slide 5,
    // slides 0 to 3 are freed.
    for (int i = 0; i < current - 1 && i < m_slides.size(); ++i) {
        m_slides[i] = QPixmap();
    }
}

bool View_OpeningSplash::signalGUI()
{
    TMS::AbstractThread* bridge = TMS::findThread("GUIBridge");
    if (bridge == nullptr || bridge->isNull()) {
        return false;
    }
    HResult r = bridge->setSystemInfo("GUIState", 0, HVariant(static_cast<std::uint32_t>(1)));
    r |= bridge->commitSystemInfo();
    // The merged result covers the commit too, so a failure there leaves the wait timer running
    // for another try.
    m_signalled = !hlib_failed(r);
    return m_signalled;
}

void View_OpeningSplash::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_slideTimer) {
        // Loading waits until the reveal is over, because decoding an image on this thread would
        // make it stutter.
        if (m_timeLine.currentTime() % kSlideMs > kRevealMs) {
            loadSlides();
        }
        return;
    }
    if (event->timerId() == m_waitTimer) {
        if (signalGUI()) {
            killTimer(m_waitTimer);
            m_waitTimer = 0;
        }
        return;
    }
    UIWidgets::View::timerEvent(event);
}

void View_OpeningSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_paths.isEmpty()) {
        p.fillRect(rect(), Qt::black);
        if (ZorvanProductInfo::getInstance().getApplicationType() != ZorvanProductInfo::kAppEditor) {
            QFont font = p.font();
            font.setPointSize(12);
            p.setFont(font);
            p.setPen(QColor(QStringLiteral("#bebebe")));
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("QZ is Starting Up..."));
        }
        return;
    }
    const int time = m_timeLine.currentTime();
    const int current = time / kSlideMs;
    // At the end the time equals the duration: three slides give 4500 / 1500 = 3, one past the
    // last index.
    if (current >= m_slides.size()) {
        return;
    }
    const int phase = (time % kSlideMs) / kRevealMs;
    const QPixmap& image = m_slides.at(current).isNull() ? m_blank : m_slides.at(current);
    if (phase < 1) {
        const QPixmap& previous =
            current > 0 && !m_slides.at(current - 1).isNull() ? m_slides.at(current - 1) : m_blank;
        p.drawPixmap(0, 0, previous);
        // Number of new rows drawn in each band of three: none at 50 ms, one at 150 ms, two at 250
        // ms. From 300 ms the whole image is drawn below.
        const int rows = (time % kSlideMs) * 3 / kRevealMs;
        for (int y = 0; y < 480 && rows > 0; y += 3) {
            p.drawPixmap(0, y, image, 0, y, 800, rows);
        }
        return;
    }
    p.drawPixmap(0, 0, image);
    m_lastShown = current;
}

}  // namespace ZORVAN
