#include "platform/BrowserLauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

BrowserLauncher::BrowserLauncher(QString opener)
    : m_opener(std::move(opener))
{
}

BrowserLauncher::Outcome BrowserLauncher::open(const QUrl& address) const
{
    if (!address.isValid() || address.scheme().isEmpty())
        return Outcome::notAnAddress;
    const QString program = QDir::isAbsolutePath(m_opener) ? m_opener : QStandardPaths::findExecutable(m_opener);
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return Outcome::noOpener;
    QProcess process;
    process.setProgram(program);
    // One argument, never through a shell; with a scheme it cannot pass for an option.
    process.setArguments({address.toString(QUrl::FullyEncoded)});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached() ? Outcome::started : Outcome::notStarted;
}

std::function<bool(const QUrl&)> BrowserLauncher::asUrlOpener() const
{
    return [launcher = *this](const QUrl& address) { return launcher.open(address) == Outcome::started; };
}
