#include "HeadlessCommand.h"

#include "shared/logging/LogLineEscaping.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

HeadlessCommand::Registration::Registration(const std::string& name, const std::string& summary, Run run)
{
    registry()[name] = Entry{summary, std::move(run)};
}

std::map<std::string, HeadlessCommand::Entry>& HeadlessCommand::registry()
{
    static std::map<std::string, Entry> commands;
    return commands;
}

const std::map<std::string, HeadlessCommand::Entry>& HeadlessCommand::all()
{
    return registry();
}

namespace {

bool outputLost = false;

// Standard output's buffer pushed out, and any failure of it or of the
// writes before it said once.
void flushOutput()
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return;
    const int reason = errno;
    if (!outputLost)
        writeError(std::string("vuruvizid-headless: the result could not be written to standard output: ")
                   + (reason != 0 ? std::strerror(reason) : "write error"));
    outputLost = true;
}

} // namespace

void writeOutput(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    flushOutput();
}

bool resultWritten()
{
    return !outputLost;
}

namespace {

// The serializer's output put straight into standard output's buffer: a
// scan's result runs to megabytes, and building it as one string first cost
// a copy at every doubling and a page fault for every new page.
class StandardOutputAdapter final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    void write_character(char c) override { ::putc_unlocked(c, stdout); }
    void write_characters(const char* text, std::size_t length) override { ::fwrite_unlocked(text, 1, length, stdout); }
};

} // namespace

void writeJson(const nlohmann::json& json)
{
    // What json.dump(2, ' ', false, replace) would return, written as it is made.
    nlohmann::detail::serializer<nlohmann::json> serializer(std::make_shared<StandardOutputAdapter>(), ' ',
                                                            nlohmann::json::error_handler_t::replace);
    serializer.dump(json, true, false, 2);
    std::fputc('\n', stdout);
    flushOutput();
}

void writeError(const std::string& text)
{
    // The text may carry names from outside (a command, a file, a log line's
    // path): escaped as the log escapes them, so that none drives the
    // terminal or forges a line of its own.
    const QByteArray line = escapedLogLine(QString::fromStdString(text)).toUtf8();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fputc('\n', stderr);
}
