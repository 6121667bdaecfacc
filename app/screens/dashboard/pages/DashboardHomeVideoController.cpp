#include "DashboardHomeVideoController.h"

#include "QtMediaVideoPlayer.h"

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
    if (!m_player)
        m_player = &QtMediaVideoPlayer::shared();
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
    if (m_isReady && output)
        player().showOn(output);
}

void DashboardHomeVideoController::setStillOutput(DashboardVideoStillFrame* output)
{
    if (m_stillOutput == output)
        return;
    m_stillOutput = output;
    emit stillOutputChanged();
    if (output && !m_firstPicture.isNull())
        output->setPicture(m_firstPicture);
}

void DashboardHomeVideoController::appeared()
{
    if (!m_isReady) {
        m_isReady = true;
        emit isReadyChanged();
    }
    if (m_videoOutput)
        player().showOn(m_videoOutput);
    updatePlayback();
}

void DashboardHomeVideoController::disappeared()
{
    if (m_isReady && m_videoOutput)
        player().stopShowingOn(m_videoOutput);
    if (!m_isReady || m_state != VideoState::Scan)
        return;
    removeEndObserver();
    player().seekToStart();
    player().pause();
}

void DashboardHomeVideoController::updatePlayback()
{
    if (!m_isReady)
        return;
    VideoPlayback& video = player();
    if (m_state == VideoState::Home) {
        removeEndObserver();
        video.seekToStart();
        video.pause();
        showFirstPicture();
        return;
    }
    video.seekToStart();
    video.play();
    if (m_endObserver)
        return;
    const QPointer<DashboardHomeVideoController> self(this);
    m_endObserver = video.addEndObserver([self] {
        // From the event loop, after the player has settled on its last frame.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (!self || !self->m_endObserver)
                    return;
                self->player().seekToStart();
                self->player().play();
            },
            Qt::QueuedConnection);
    });
}

void DashboardHomeVideoController::removeEndObserver()
{
    if (!m_endObserver)
        return;
    if (m_player)
        m_player->removeEndObserver(*m_endObserver);
    m_endObserver.reset();
}

void DashboardHomeVideoController::showFirstPicture()
{
    if (!m_firstPicture.isNull())
        return;
    const QPointer<DashboardHomeVideoController> self(this);
    player().requestFirstPicture([self](const QImage& picture) {
        if (!self)
            return;
        self->m_firstPicture = picture;
        if (self->m_stillOutput)
            self->m_stillOutput->setPicture(picture);
    });
}
