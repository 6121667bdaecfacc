#include "ReviewHost.h"

ReviewHost::ReviewHost(std::function<void()> backOneStep, QObject* parent)
    : QObject(parent)
    , m_backOneStep(std::move(backOneStep))
{
}

ReviewHost::~ReviewHost() = default;

void ReviewHost::backOneStep() const
{
    if (m_backOneStep)
        m_backOneStep();
}

void ReviewHost::setStatus(ActionStatus status)
{
    const bool fixing = status == ActionStatus::fixing;
    if (fixing == m_isFixing)
        return;
    m_isFixing = fixing;
    emit isFixingChanged();
    if (!fixing)
        emit fixEnded(status == ActionStatus::fixCompleted);
}

void ReviewHost::setFixProgress(double progress)
{
    if (progress == m_fixProgress)
        return;
    m_fixProgress = progress;
    emit fixProgressChanged();
}
