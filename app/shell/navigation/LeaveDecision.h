#pragma once

#include <QString>

#include <optional>

// A section's answer to "may the user leave?": allow, or ask with a message.
class LeaveDecision {
public:
    static LeaveDecision allow() { return LeaveDecision(std::nullopt); }
    static LeaveDecision confirm(QString message) { return LeaveDecision(std::move(message)); }

    bool isConfirm() const { return m_message.has_value(); }
    // The message to show; empty for allow.
    QString message() const { return m_message.value_or(QString()); }
    // "allow", or confirm("<message>") as the decision line writes it.
    QString logDescription() const;

    bool operator==(const LeaveDecision& other) const = default;

private:
    explicit LeaveDecision(std::optional<QString> message)
        : m_message(std::move(message))
    {
    }

    std::optional<QString> m_message;
};
