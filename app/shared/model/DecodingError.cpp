/*
 * Builds decoding failures and their text: construction and every path change recompose the
 * message that what() returns, as the kind name, then the coding path joined with dots in
 * brackets, then the description. Readers of enclosing values call prependPath while the error
 * travels outward, so the path grows from the failing value back to the root.
 */
#include "shared/model/DecodingError.h"

#include <utility>

DecodingError::DecodingError(Kind kind, std::string description, std::vector<std::string> codingPath)
    : m_kind(kind), m_description(std::move(description)), m_codingPath(std::move(codingPath))
{
    rebuildMessage();
}

DecodingError DecodingError::typeMismatch(std::string_view expected, std::string_view found)
{
    return DecodingError(Kind::typeMismatch,
                         "Expected to decode " + std::string(expected) + " but found " + std::string(found)
                             + " instead.");
}

DecodingError DecodingError::keyNotFound(std::string_view key)
{
    return DecodingError(Kind::keyNotFound, "No value associated with key \"" + std::string(key) + "\".");
}

DecodingError DecodingError::valueNotFound(std::string_view expected)
{
    return DecodingError(Kind::valueNotFound,
                         "Expected " + std::string(expected) + " value but found null instead.");
}

DecodingError DecodingError::dataCorrupted(std::string description)
{
    return DecodingError(Kind::dataCorrupted, std::move(description));
}

std::string DecodingError::codingPathText() const
{
    std::string text;
    // Example: ["large", "Index 0", "files"] gives "large.Index 0.files"; an empty path gives an
    // empty text, so the message shows "[]".
    for (const auto& component : m_codingPath) {
        if (!text.empty())
            text += '.';
        text += component;
    }
    return text;
}

void DecodingError::prependPath(std::string component)
{
    m_codingPath.insert(m_codingPath.begin(), std::move(component));
    // Reassigns the message, so a what() pointer taken before this call may no longer be valid.
    rebuildMessage();
}

void DecodingError::rebuildMessage()
{
    m_message = std::string(kindName(m_kind)) + " at [" + codingPathText() + "]: " + m_description;
}

std::string_view kindName(DecodingError::Kind kind)
{
    switch (kind) {
    case DecodingError::Kind::typeMismatch: return "typeMismatch";
    case DecodingError::Kind::valueNotFound: return "valueNotFound";
    case DecodingError::Kind::keyNotFound: return "keyNotFound";
    case DecodingError::Kind::dataCorrupted: return "dataCorrupted";
    }
    // Reached only by a value cast from outside the four named cases.
    return "unknown";
}
