#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

// Why a stored record could not be read. The kinds follow the coder that wrote
// the scan-history file originally, so log lines stay comparable across builds.
// Thrown inside the JSON readers; `decodeJson` catches it and hands it back as a
// value, so callers never see a partly built record.
class DecodingError : public std::exception {
public:
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };

    DecodingError(Kind kind, std::string description, std::vector<std::string> codingPath = {});

    static DecodingError typeMismatch(std::string_view expected, std::string_view found);
    static DecodingError keyNotFound(std::string_view key);
    static DecodingError valueNotFound(std::string_view expected);
    static DecodingError dataCorrupted(std::string description);

    Kind kind() const { return m_kind; }
    const std::string& description() const { return m_description; }
    // Member names and "Index N" entries from the document's root to the failing value.
    const std::vector<std::string>& codingPath() const { return m_codingPath; }
    std::string codingPathText() const;

    // Readers of enclosing values add their key on the way out.
    void prependPath(std::string component);

    const char* what() const noexcept override { return m_message.c_str(); }

private:
    void rebuildMessage();

    Kind m_kind;
    std::string m_description;
    std::vector<std::string> m_codingPath;
    std::string m_message;
};

std::string_view kindName(DecodingError::Kind kind);
