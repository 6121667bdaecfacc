/*
 * Turns the schedule file's bytes into entries and back with nlohmann::json. Reading is lenient
 * item by item: each list item becomes an entry or is counted as skipped. Only a text that is not
 * a JSON list yields no entries at all. A request's delaySeconds is not stored; the absolute
 * fireDate takes its place.
 */
#include "notifications/StoredSchedule.h"

#include <nlohmann/json.hpp>

namespace storedschedule {

namespace {

// A text field of a stored entry: absent reads as empty; anything but a
// string (a number, null) makes the entry unreadable.
std::optional<QString> textField(const nlohmann::json& item, const char* name)
{
    const auto found = item.find(name);
    if (found == item.end())
        return QString();
    if (!found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// One entry of the stored schedule, or nothing when a field has the wrong
// type.
std::optional<Entry> entryOf(const nlohmann::json& item)
{
    if (!item.is_object())
        return std::nullopt;
    const auto fireDate = item.find("fireDate");
    // fireDate and identifier are required, while the three text fields may be absent.
    if (fireDate == item.end() || !fireDate->is_number())
        return std::nullopt;
    const auto identifier = item.find("identifier");
    if (identifier == item.end() || !identifier->is_string())
        return std::nullopt;
    const auto title = textField(item, "title");
    const auto body = textField(item, "body");
    const auto category = textField(item, "categoryIdentifier");
    if (!title || !body || !category)
        return std::nullopt;
    NotificationRequest request;
    request.identifier = QString::fromStdString(identifier->get<std::string>());
    request.title = *title;
    request.body = *body;
    request.categoryIdentifier = *category;
    return Entry{request, Date(fireDate->get<double>())};
}

} // namespace

Reading read(const QByteArray& contents)
{
    // With exceptions turned off, malformed JSON parses to a discarded value, which is not an
    // array, so entries stays nothing.
    const nlohmann::json list = nlohmann::json::parse(contents.toStdString(), nullptr, false);
    Reading reading;
    if (!list.is_array())
        return reading;
    // From here on, entries holds a list, which is empty for "[]". For
    // [{"identifier":"a","fireDate":5},{"identifier":3,"fireDate":5}] it holds one entry with
    // empty title, body and category, and skipped is 1.
    reading.entries.emplace();
    for (const nlohmann::json& item : list) {
        if (auto entry = entryOf(item))
            reading.entries->push_back(std::move(*entry));
        else
            ++reading.skipped;
    }
    return reading;
}

QByteArray written(const std::vector<Entry>& entries)
{
    nlohmann::json list = nlohmann::json::array();
    for (const Entry& entry : entries) {
        list.push_back({{"identifier", entry.request.identifier.toStdString()},
                        {"title", entry.request.title.toStdString()},
                        {"body", entry.request.body.toStdString()},
                        {"categoryIdentifier", entry.request.categoryIdentifier.toStdString()},
                        {"fireDate", entry.fireDate.secondsSinceReferenceDate()}});
    }
    return QByteArray::fromStdString(list.dump());
}

} // namespace storedschedule
