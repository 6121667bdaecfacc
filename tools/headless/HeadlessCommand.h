#pragma once

#include <QCoroTask>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <string>

// One command of the headless driver. A command writes its result to standard
// output and its errors to standard error, and returns the process exit code.
// A new command is one source file holding a static HeadlessCommand::Registration.
class HeadlessCommand {
public:
    using Run = std::function<QCoro::Task<int>(const QStringList& arguments)>;

    struct Registration {
        Registration(const std::string& name, const std::string& summary, Run run);
    };

    struct Entry {
        std::string summary;
        Run run;
    };

    static const std::map<std::string, Entry>& all();

private:
    static std::map<std::string, Entry>& registry();
};

// Writes `text` and a line break to standard output, flushing it. A result
// that does not reach standard output (a full disk, a closed stream) is said
// on standard error, once, and resultWritten() tells it from then on.
void writeOutput(const std::string& text);
// Writes `json` indented, as writeOutput does; a text that is not valid UTF-8
// is written with U+FFFD in place of its bad bytes rather than failing.
void writeJson(const nlohmann::json& json);
// Whether all written to standard output so far reached it: a command whose
// result was lost has failed, whatever it did.
bool resultWritten();
// Writes `text` as one line to standard error, its control characters
// escaped as the log escapes them.
void writeError(const std::string& text);
