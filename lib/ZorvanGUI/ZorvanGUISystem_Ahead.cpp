// Screens built ahead: the persistent screens a user opens all the time are
// built, hidden, in the idle time after the memory is ready, so that their
// first opening costs what a second one does.
#include "ZorvanGUISystem.h"

#include "gui_Painting.h"
#include "gui_View.h"

#include <chrono>

namespace ZORVAN {

namespace {

qint64 aheadNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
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
    if (m_shutDown || m_aheadTimer != 0 || m_aheadNext >= m_aheadViews.size()) {
        return;
    }
    m_aheadTimer = startTimer(kAheadStepMs, Qt::CoarseTimer);
    if (!m_aheadPictures.isEmpty()) {
        UIWidgets::GUIResourceCache::instance().decodeAhead(m_aheadPictures);
        m_aheadDecoding = true;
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
        UIWidgets::GUIResourceCache::instance().stopDecodingAhead();
        m_aheadDecoding = false;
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
    // A user at work goes first: the next screen waits for a quiet moment.
    if (m_lastInputMs >= 0 && aheadNowMs() - m_lastInputMs < kAheadQuietMs) {
        return;
    }
    while (m_aheadNext < m_aheadViews.size()) {
        const QString name = m_aheadViews.at(m_aheadNext++);
        UIWidgets::ViewHolder* holder = viewHolder(name);
        // Only a view its holder keeps between openings is worth building;
        // one that is built already (opened by the user) is left alone.
        if (holder == nullptr || !holder->isPersistent() || holder->view() != nullptr) {
            continue;
        }
        const auto t0 = std::chrono::steady_clock::now();
        if (hlib_failed(holder->instantiate()) || holder->view() == nullptr) {
            continue;
        }
        // Style, palette and font of every widget resolved now, not at the
        // first show.
        holder->view()->ensurePolished();
        m_aheadMs.insert(name, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        return;  // one screen a step
    }
    // Built once the pictures they show first are decoded as well.
    if (UIWidgets::GUIResourceCache::instance().isDecodingAhead()) {
        return;
    }
    stopBuildingAhead();
    Q_EMIT viewsBuiltAhead();
}

}  // namespace ZORVAN
