/*
 * Drives the shared clip player for one circle according to its state. appeared marks the circle
 * ready; after that, setState and appeared start the loop in Scan and stop it in Home, and
 * disappeared stops it. The loop is an end observer that seeks back and plays again. Holding that
 * observer marks that this circle has played, and stopLoop and the destructor remove it. The still
 * output gets the clip's first picture when it is set and when a loop stops, so Home needs no
 * player.
 */
#include "DashboardHomeVideoController.h"

#include "DashboardClip.h"

#include <QCoreApplication>

DashboardHomeVideoController::DashboardHomeVideoController(QObject* parent)
    : QObject(parent)
{
}

DashboardHomeVideoController::~DashboardHomeVideoController()
{
    removeEndObserver();
}

VideoPlayback& DashboardHomeVideoController::player()
{
    // Made only when first needed, so a circle that stays in Home never makes the shared player.
    if (!m_player)
        m_player = &DashboardClip::player();
    return *m_player;
}

void DashboardHomeVideoController::setState(VideoState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
    updatePlayback();
}

void DashboardHomeVideoController::setVideoOutput(QObject* output)
{
    if (m_videoOutput == output)
        return;
    m_videoOutput = output;
    emit videoOutputChanged();
    if (m_isReady && output && playsClip())
        player().showOn(output);
}

void DashboardHomeVideoController::setStillOutput(DashboardVideoStillFrame* output)
{
    if (m_stillOutput == output)
        return;
    m_stillOutput = output;
    emit stillOutputChanged();
    if (output)
        output->setPicture(DashboardClip::firstPicture());
}

void DashboardHomeVideoController::appeared()
{
    if (!m_isReady) {
        m_isReady = true;
        emit isReadyChanged();
    }
    updatePlayback();
}

void DashboardHomeVideoController::disappeared()
{
    stopLoop();
}

void DashboardHomeVideoController::updatePlayback()
{
    if (!m_isReady)
        return;
    if (playsClip())
        startLoop();
    else
        stopLoop();
}

void DashboardHomeVideoController::startLoop()
{
    VideoPlayback& video = player();
    if (m_videoOutput)
        video.showOn(m_videoOutput);
    video.seekToStart();
    video.play();
    // Starting again while looping, as appeared twice in Scan does, replays from the start but
    // adds no second observer.
    if (m_endObserver)
        return;
    const QPointer<DashboardHomeVideoController> self(this);
    m_endObserver = video.addEndObserver([self] {
        // From the event loop, after the player has settled on its last frame.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                // The queued call can run after this controller is gone or after its loop has
                // stopped; in either case it does nothing.
                if (!self || !self->m_endObserver)
                    return;
                self->player().seekToStart();
                self->player().play();
            },
            Qt::QueuedConnection);
    });
}

void DashboardHomeVideoController::stopLoop()
{
    // A circle that never looped never made or moved the player: the still
    // circle leaves it alone.
    if (!m_endObserver)
        return;
    if (m_videoOutput)
        player().stopShowingOn(m_videoOutput);
    // The circle the pictures were painted into stands on the first again.
    if (m_stillOutput)
        m_stillOutput->setPicture(DashboardClip::firstPicture());
    removeEndObserver();
    player().seekToStart();
    player().pause();
}

void DashboardHomeVideoController::removeEndObserver()
{
    if (!m_endObserver)
        return;
    if (m_player)
        m_player->removeEndObserver(*m_endObserver);
    m_endObserver.reset();
}
