#include "platform/BrowserLauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

BrowserLauncher::BrowserLauncher(QString opener)
    : m_opener(std::move(opener))
{
}

BrowserLauncher::Outcome BrowserLauncher::open(const QUrl& address, const std::function<void()>& whenNotOpened) const
{
    if (!address.isValid() || address.scheme().isEmpty())
        return Outcome::notAnAddress;
    const QString program = QDir::isAbsolutePath(m_opener) ? m_opener : QStandardPaths::findExecutable(m_opener);
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return Outcome::noOpener;
    // Not detached: its exit status is the only word that no browser took the
    // address. It lives until the opener ends, which may be when the browser
    // it started closes; it has no parent, so quitting the application leaves
    // that browser open.
    auto* process = new QProcess;
    process->setProgram(program);
    // One argument, never through a shell; with a scheme it cannot pass for an option.
    process->setArguments({address.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, whenNotOpened](int exitCode, QProcess::ExitStatus exitStatus) {
                         process->deleteLater();
                         const bool opened = exitStatus == QProcess::NormalExit && exitCode == 0;
                         if (!opened && whenNotOpened)
                             whenNotOpened();
                     });
    process->start();
    if (!process->waitForStarted()) {
        process->disconnect();
        delete process;
        return Outcome::notStarted;
    }
    return Outcome::started;
}

BrowserLauncher::UrlOpener BrowserLauncher::asUrlOpener() const
{
    return [launcher = *this](const QUrl& address, const std::function<void()>& whenNotOpened) {
        return launcher.open(address, whenNotOpened) == Outcome::started;
    };
}
