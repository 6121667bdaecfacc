/*
 * Mirrors source into value one event-loop turn later, merging rapid changes into a single settle:
 * flipping true then false before it runs leaves value unchanged and emits nothing.
 */
#include "design/DeferredFlag.h"

DeferredFlag::DeferredFlag(QObject* parent)
    : QObject(parent)
{
}

void DeferredFlag::setSource(bool source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    if (m_pending)
        return;
    m_pending = true;
    // Posted to this object, so it goes with it.
    QMetaObject::invokeMethod(this, &DeferredFlag::settle, Qt::QueuedConnection);
}

void DeferredFlag::settle()
{
    m_pending = false;
    if (m_value == m_source)
        return;
    m_value = m_source;
    emit valueChanged();
}
