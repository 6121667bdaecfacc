// The three cleanup scanners over $HOME: junk, large-old, duplicates.
#include "HeadlessCommand.h"

#include "cleanup/DuplicateFilesScanner.h"
#include "cleanup/HomeFolderCheck.h"
#include "cleanup/JunkScanner.h"
#include "cleanup/LargeOldFilesScanner.h"
#include "platform/HomeFolder.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace {

// Takes ownership of the scanner, which the coroutine frame keeps alive across the awaited scan.
// Exit code 2 marks a usage error and 1 a home the scanners cannot use.
QCoro::Task<int> runScanner(std::unique_ptr<FileScannerProviding> scanner, const QStringList& arguments)
{
    if (!arguments.isEmpty()) {
        writeError("vuruvizid-headless: this command takes no arguments");
        co_return 2;
    }
    // The scanners would find nothing under such a home; say why instead.
    if (const auto reason = unusableHomeReason(platform::homeFolderPath())) {
        writeError(*reason);
        co_return 1;
    }
    // The token is made here and handed to nothing else, so nothing cancels this scan and it runs
    // to its end.
    const FileScannerScanResult result = co_await scanner->scan(CancellationToken());
    writeJson(nlohmann::json(result));
    // Returns 0 whatever the scan found; the JSON alone carries the scanner's result.
    co_return 0;
}

// Each registration builds a new scanner only when its command runs, then hands it to runScanner
// with the command's arguments.
const HeadlessCommand::Registration junk("junk", "measure the junk folders", [](const QStringList& arguments) {
    return runScanner(std::make_unique<JunkScanner>(
                          UnifiedLogger(QStringLiteral("CleanupService"), QStringLiteral("JunkScanner")), false),
                      arguments);
});

const HeadlessCommand::Registration largeOld("large-old", "list large and old files of $HOME",
                                             [](const QStringList& arguments) {
                                                 return runScanner(std::make_unique<LargeOldFilesScanner>(), arguments);
                                             });

const HeadlessCommand::Registration duplicates("duplicates", "find duplicate files in $HOME",
                                               [](const QStringList& arguments) {
                                                   return runScanner(std::make_unique<DuplicateFilesScanner>(), arguments);
                                               });

} // namespace
