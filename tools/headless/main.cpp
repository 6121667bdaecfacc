#include "HeadlessCommand.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <exception>

namespace {

void printUsage()
{
    std::string usage = "usage: vuruvizid-headless COMMAND [ARGUMENTS]\ncommands:";
    for (const auto& [name, entry] : HeadlessCommand::all())
        usage += "\n  " + name + "  " + entry.summary;
    writeError(usage);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty()) {
        printUsage();
        return 2;
    }
    const std::string name = arguments.takeFirst().toStdString();
    const auto command = HeadlessCommand::all().find(name);
    if (command == HeadlessCommand::all().end()) {
        writeError("vuruvizid-headless: unknown command \"" + name + "\"");
        printUsage();
        return 2;
    }
    try {
        return QCoro::waitFor(command->second.run(arguments));
    } catch (const std::exception& error) {
        writeError("vuruvizid-headless: " + name + " failed: " + error.what());
        return 1;
    }
}
