// Screens built ahead: the persistent screens a user opens all the time are
// built, hidden, once the memory is ready (before the console screen shows
// at the editor's start, in the idle time otherwise), so that their first
// opening costs what a second one does; their pictures are decoded beside
// them on a thread of the resource cache, and the console fonts are
// resolved after them (with them before the console screen shows, a few a
// slice otherwise).
#include "ZorvanGUISystem.h"

#include "ZorvanGUIResources.h"

#include "gui_Painting.h"
#include "gui_View.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <chrono>

namespace ZORVAN {

namespace {

qint64 aheadNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The console fonts are resolved a few in a slice of at most this long (one
// font takes well under it).
constexpr int kAheadFontSliceMs = 4;

// Console font id resolved as its first text would resolve it: the font
// matched and loaded, and the glyphs the screens show most rasterised into
// the glyph cache that every later paint in this thread draws from (the
// fonts of the resource cache hold their engines for the life of the GUI).
void aheadResolveFont(int id)
{
    static const QString sample = QStringLiteral(
        "0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz -+.,:;/%()[]<>#&'_=");
    const QFont font = UIWidgets::GUIResourceCache::instance().font(id);
    const QFontMetrics metrics(font);
    QImage scratch(qMax(1, metrics.horizontalAdvance(sample)), qMax(1, metrics.height()),
                   QImage::Format_ARGB32_Premultiplied);
    if (scratch.isNull()) {
        return;
    }
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPoint(0, metrics.ascent()), sample);
}

}  // namespace

void ZorvanGUISystem::setViewsToBuildAhead(const QStringList& views)
{
    stopBuildingAhead();
    m_aheadViews = views;
    m_aheadNext = 0;
    if (m_mmsState == 1) {
        startBuildingAhead();
    }
}

void ZorvanGUISystem::startBuildingAhead()
{
    if (m_shutDown || m_aheadTimer != 0 || m_aheadViews.isEmpty() ||
        m_aheadNext >= m_aheadViews.size() + kConsoleFontCount) {
        return;
    }
    m_aheadTimer = startTimer(kAheadStepMs, Qt::CoarseTimer);
    if (!m_aheadPictures.isEmpty()) {
        UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
        // The end of the decoding ends the building at once rather than at
        // the next step (the steps wait behind the console screen's first
        // show, and a press made then would find the building still on).
        // The call is posted by name from the decoding thread, which Qt does
        // not know: a call object made there would be shared with this
        // thread through Qt's event queue, unseen by ThreadSanitizer.
        cache.setOnDecodedAhead(
            [this] { (void)QMetaObject::invokeMethod(this, "onPicturesDecodedAhead", Qt::QueuedConnection); });
        cache.decodeAhead(m_aheadPictures);
        m_aheadDecoding = true;
    }
    // The console screen does not show yet: the screens are built and the
    // console fonts resolved now, before it does (a user's press can come
    // as soon as it shows, and a step under way then would keep it
    // waiting: a slice of fonts takes several ms on a busy machine). The
    // pictures follow on their thread, the steps only wait for them.
    bool modelReady = false;
    for (ModelFramework::ModelCore* core : m_cores) {
        modelReady = modelReady || core != nullptr;
    }
    if (m_productState != 1 && modelReady) {
        while (buildNextViewAhead()) {
        }
        while (m_aheadNext < m_aheadViews.size() + kConsoleFontCount) {
            aheadResolveFont(m_aheadNext++ - m_aheadViews.size());
        }
    }
}

void ZorvanGUISystem::stopBuildingAhead()
{
    killTimer(m_aheadTimer);
}

void ZorvanGUISystem::endBuildingAhead()
{
    stopBuildingAhead();
    m_aheadNext = 0;
    if (m_aheadDecoding) {
        UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
        cache.stopDecodingAhead();
        cache.setOnDecodedAhead(nullptr);
        m_aheadDecoding = false;
    }
}

void ZorvanGUISystem::onPicturesDecodedAhead()
{
    if (m_aheadTimer != 0) {
        buildAheadStep();
    }
}

void ZorvanGUISystem::noteUserInput()
{
    m_lastInputMs = aheadNowMs();
}

void ZorvanGUISystem::buildAheadStep()
{
    bool modelReady = false;
    for (ModelFramework::ModelCore* core : m_cores) {
        modelReady = modelReady || core != nullptr;
    }
    if (m_shutDown || !modelReady) {
        stopBuildingAhead();
        return;
    }
    // A user at work goes first: the next screen or font waits for a quiet
    // moment (the end below, a look at the decoding, keeps nobody waiting).
    const bool userAtWork = m_lastInputMs >= 0 && aheadNowMs() - m_lastInputMs < kAheadQuietMs;
    if (userAtWork && m_aheadNext < m_aheadViews.size() + kConsoleFontCount) {
        return;
    }
    if (buildNextViewAhead()) {
        return;  // one screen a step
    }
    // Then the console fonts every screen draws its texts in, a few a step:
    // a user's press waits for one step at the most.
    if (m_aheadNext < m_aheadViews.size() + kConsoleFontCount) {
        const auto t0 = std::chrono::steady_clock::now();
        while (m_aheadNext < m_aheadViews.size() + kConsoleFontCount &&
               std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(kAheadFontSliceMs)) {
            aheadResolveFont(m_aheadNext++ - m_aheadViews.size());
        }
        return;
    }
    // Built once the pictures they show first are decoded as well.
    if (UIWidgets::GUIResourceCache::instance().isDecodingAhead()) {
        return;
    }
    stopBuildingAhead();
    Q_EMIT viewsBuiltAhead();
}

bool ZorvanGUISystem::buildNextViewAhead()
{
    while (m_aheadNext < m_aheadViews.size()) {
        const QString name = m_aheadViews.at(m_aheadNext++);
        UIWidgets::ViewHolder* holder = viewHolder(name);
        // Only a view its holder keeps between openings is worth building;
        // one that is built already (opened by the user) is left alone.
        if (holder == nullptr || !holder->isPersistent() || holder->view() != nullptr) {
            continue;
        }
        const auto t0 = std::chrono::steady_clock::now();
        // Pictures the build asks for (sizes, say) set nothing in motion,
        // and those the screen keeps no copy of wait in their tables until
        // it is shown.
        UIWidgets::GUIResourceCache& cache = UIWidgets::GUIResourceCache::instance();
        cache.setBuildingAhead(true);
        const bool built = !hlib_failed(holder->instantiate()) && holder->view() != nullptr;
        if (built) {
            // Style, palette and font of every widget resolved now, not at
            // the first show.
            holder->view()->ensurePolished();
        }
        cache.setBuildingAhead(false);
        if (!built) {
            continue;
        }
        m_aheadMs.insert(name,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        return true;
    }
    return false;
}

}  // namespace ZORVAN
