/*
 * Base for the sections' review hosts: it keeps the back callback, reveals files in the file
 * manager, and turns the subclass's flow status into isFixing and the fixEnded signal the reviews
 * listen to.
 */
#include "ReviewHost.h"

#include "platform/dbus/FileManagerReveal.h"
#include "shared/formatting/LinuxWording.h"

#include <QCoreApplication>
#include <QDesktopServices>

ReviewHost::ReviewHost(std::function<void()> backOneStep, QObject* parent)
    : QObject(parent)
    , m_backOneStep(std::move(backOneStep))
{
}

ReviewHost::~ReviewHost() = default;

void ReviewHost::backOneStep() const
{
    // An empty callback makes the back button do nothing.
    if (m_backOneStep)
        m_backOneStep();
}

QString ReviewHost::revealTitle()
{
    return QCoreApplication::translate("CleanupReview", onLinux(QStringLiteral("Show in Finder")).toUtf8().constData());
}

QString ReviewHost::duplicatesConfirmMessage() const
{
    return QCoreApplication::translate("CleanupReview", "Are you sure you want to clean the selected? This action is "
                                                        "permanent and the files cannot be recovered from the Trash.");
}

bool ReviewHost::revealInFileManager(const QString& path)
{
    // Built on first use over the session bus and kept for later clicks; its fallback opens the
    // folder through QDesktopServices.
    if (!m_reveal)
        m_reveal = std::make_unique<FileManagerReveal>(QDBusConnection::sessionBus(),
                                                       [](const QUrl& folder) { QDesktopServices::openUrl(folder); });
    return m_reveal->reveal(path);
}

void ReviewHost::setStatus(ActionStatus status)
{
    const bool fixing = status == ActionStatus::fixing;
    // Only a change of the fixing flag counts: a repeated fixing status, or one non-fixing status
    // after another, emits nothing.
    if (fixing == m_isFixing)
        return;
    m_isFixing = fixing;
    emit isFixingChanged();
    // isFixingChanged goes out first; fixCompleted ends the fix as a success, and any other
    // non-fixing status ends it as a failure or cancel.
    if (!fixing)
        emit fixEnded(status == ActionStatus::fixCompleted);
}

void ReviewHost::setFixProgress(double progress)
{
    // Exact comparison, so only a changed value notifies.
    if (progress == m_fixProgress)
        return;
    m_fixProgress = progress;
    emit fixProgressChanged();
}
