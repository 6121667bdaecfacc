#include "HeadlessCommand.h"
#include "HeadlessHandover.h"

#include <QCoreApplication>
#include <QCoroTask>

#include <exception>
#include <string>

namespace {

// The command as a task that never throws: QCoro::waitFor quits its loop only
// when the awaited task returns, so an exception left inside it would keep the
// process waiting for ever with nothing said.
QCoro::Task<int> runReportingFailures(const std::string& name, const HeadlessCommand::Entry& command,
                                      QStringList arguments)
{
    try {
        auto running = command.run(arguments);
        co_return co_await running;
    } catch (const std::exception& error) {
        writeError("vuruvizid-headless: " + name + " failed: " + error.what());
    } catch (...) {
        writeError("vuruvizid-headless: " + name + " failed with an unknown error");
    }
    co_return 1;
}

void printUsage()
{
    writeError("usage: vuruvizid-headless COMMAND [ARGUMENTS]");
    writeError("commands:");
    for (const auto& [name, entry] : HeadlessCommand::all())
        writeError("  " + name + "  " + entry.summary);
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef VURUVIZID_HEADLESS_HANDOVER_PROGRAM
    // This program holds only the commands that need few libraries; the
    // program that holds them all runs the others, and lists them all.
    if (argc < 2 || !HeadlessCommand::all().contains(argv[1]))
        return runProgramBesideInstead(VURUVIZID_HEADLESS_HANDOVER_PROGRAM, argv);
#endif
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
    const int exitCode = QCoro::waitFor(runReportingFailures(name, command->second, std::move(arguments)));
    // What was done stays done, but a run whose result was lost has not
    // succeeded: nobody can tell what it found or did.
    return exitCode == 0 && !resultWritten() ? 1 : exitCode;
}
