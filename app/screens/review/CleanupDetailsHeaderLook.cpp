/*
 * Derives the remove button's title, state and style for the review header from three writable
 * inputs: the selection count, whether a fix runs, and that fix's progress. Each setter drops an
 * unchanged value and otherwise emits changed, which re-reads every derived property.
 */
#include "CleanupDetailsHeaderLook.h"

#include <QCoreApplication>

CleanupDetailsHeaderLook::CleanupDetailsHeaderLook(QObject* parent)
    : QObject(parent)
{
}

QString CleanupDetailsHeaderLook::countText(int count)
{
    // For example, 999 gives "999" and 1000 gives "999+"; negative counts pass through as digits.
    return count < 1000 ? QString::number(count) : QStringLiteral("999+");
}

QString CleanupDetailsHeaderLook::removeTitleFor(int selectedCount, bool isFixing)
{
    if (isFixing)
        return QCoreApplication::translate("CleanupDetailsHeader", "Removing...");
    // While fixing, the title shows no count.
    return QCoreApplication::translate("CleanupDetailsHeader", "Remove Selected (%1)").arg(countText(selectedCount));
}

void CleanupDetailsHeaderLook::setSelectedCount(int count)
{
    if (count == m_selectedCount)
        return;
    m_selectedCount = count;
    emit changed();
}

void CleanupDetailsHeaderLook::setIsFixing(bool isFixing)
{
    if (isFixing == m_isFixing)
        return;
    m_isFixing = isFixing;
    emit changed();
}

void CleanupDetailsHeaderLook::setFixProgress(double progress)
{
    if (progress == m_fixProgress)
        return;
    m_fixProgress = progress;
    emit changed();
}

ActionButtonState::Value CleanupDetailsHeaderLook::buttonState() const
{
    // A running fix outranks the selection: the button is in progress even with nothing selected.
    if (m_isFixing)
        return ActionButtonState::InProgress;
    return m_selectedCount > 0 ? ActionButtonState::Normal : ActionButtonState::Disabled;
}

ActionButtonStyle::Value CleanupDetailsHeaderLook::buttonStyle() const
{
    return m_isFixing ? ActionButtonStyle::Normal : ActionButtonStyle::NormalShadow;
}
