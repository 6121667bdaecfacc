#include "HeadlessCommand.h"

#include <nlohmann/json.hpp>

#include <cstdio>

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

void writeOutput(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void writeJson(const nlohmann::json& json)
{
    writeOutput(json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

void writeError(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}
