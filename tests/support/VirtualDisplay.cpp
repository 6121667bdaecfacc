#include "support/VirtualDisplay.h"

#include <QFile>
#include <QtGlobal>

#include <cstdio>

namespace testsupport {

void useSharedVirtualDisplay()
{
    const QString numberFile = qEnvironmentVariable("VURUVIZID_VIRTUAL_DISPLAY_FILE");
    if (numberFile.isEmpty())
        return;
    QFile file(numberFile);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "No virtual display: %s is missing (run the test through CTest)\n",
                     qPrintable(numberFile));
        return;
    }
    qputenv("DISPLAY", ":" + file.readAll().trimmed());
}

} // namespace testsupport
