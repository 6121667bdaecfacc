#pragma once

#include <QString>

#include <optional>

// Carried by every navigation request. The main window does not read it: the
// leave guard of the section on screen alone decides whether the user is asked.
class ConfirmPolicy {
public:
    enum class Case { always, automatic, never };

    static ConfirmPolicy always(std::optional<QString> message = std::nullopt) { return {Case::always, message}; }
    static ConfirmPolicy automatic() { return {Case::automatic, std::nullopt}; }
    static ConfirmPolicy never() { return {Case::never, std::nullopt}; }

    Case kind() const { return m_kind; }
    const std::optional<QString>& message() const { return m_message; }

    bool operator==(const ConfirmPolicy& other) const = default;

private:
    ConfirmPolicy(Case kind, std::optional<QString> message)
        : m_kind(kind)
        , m_message(std::move(message))
    {
    }

    Case m_kind;
    std::optional<QString> m_message;
};
