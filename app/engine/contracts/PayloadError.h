#pragma once

#include <stdexcept>

// Raised by the fix engine when the stored fix payload, or the fix intent,
// belongs to another area than the one being fixed.
class PayloadError : public std::runtime_error {
public:
    enum class Kind { invalidPayload };

    static PayloadError invalidPayload() { return PayloadError(Kind::invalidPayload); }

    Kind kind() const { return m_kind; }

private:
    explicit PayloadError(Kind kind)
        : std::runtime_error("invalidPayload")
        , m_kind(kind)
    {
    }

    Kind m_kind;
};
