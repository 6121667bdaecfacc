#include "support/VirtualDisplay.h"

#include "support/Patience.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QtGlobal>

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace testsupport {

namespace {

// Starts Xvfb on a display it picks itself and returns that display's number,
// or an empty text when it could not start.
QByteArray startPrivateServer()
{
    int numberPipe[2];
    if (::pipe(numberPipe) != 0)
        return {};
    const pid_t server = ::fork();
    if (server < 0)
        return {};
    if (server == 0) {
        // The server ends with the test process, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(numberPipe[0]);
        const std::string fd = std::to_string(numberPipe[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                 "-ac", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(numberPipe[1]);
    // A loaded machine starts the server late; one that never names its
    // display has hung.
    QByteArray number;
    QDeadlineTimer deadline(patience());
    pollfd readable{numberPipe[0], POLLIN, 0};
    char c = 0;
    while (::poll(&readable, 1, int(deadline.remainingTime())) == 1 && ::read(numberPipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(numberPipe[0]);
    return c == '\n' ? number : QByteArray();
}

QByteArray sharedServerNumber(const QString& numberFile)
{
    QFile file(numberFile);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "No virtual display: %s is missing (run the test through CTest)\n",
                     qPrintable(numberFile));
        return {};
    }
    return file.readAll().trimmed();
}

} // namespace

void useVirtualDisplay()
{
    QByteArray number;
    if (qEnvironmentVariableIsSet("VURUVIZID_PRIVATE_DISPLAY"))
        number = startPrivateServer();
    else if (const QString numberFile = qEnvironmentVariable("VURUVIZID_VIRTUAL_DISPLAY_FILE"); !numberFile.isEmpty())
        number = sharedServerNumber(numberFile);
    else
        return;
    if (number.isEmpty())
        std::fprintf(stderr, "No virtual display could be had\n");
    else
        qputenv("DISPLAY", ":" + number);
}

} // namespace testsupport
