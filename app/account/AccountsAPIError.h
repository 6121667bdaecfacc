/*
 * Declares the two error types the accounts client throws, each a runtime_error whose case is
 * picked through a static factory. The constructors are private, so a status code is set only by
 * badStatus and a decoding error only by decodingFailed; every other case carries 0 and no
 * decoding error.
 */
#pragma once

#include "shared/model/DecodingError.h"

#include <QString>

#include <optional>
#include <stdexcept>

// The accounts client's own failures. The two requests fail in their own
// enumerations; each case's number (its place in declaration order) is the
// code analytics receives.
class EndSessionError : public std::runtime_error {
public:
    enum class Case { badStatus, invalidURL };

    static EndSessionError badStatus(int statusCode) { return EndSessionError(Case::badStatus, statusCode); }
    static EndSessionError invalidURL() { return EndSessionError(Case::invalidURL, 0); }

    Case errorCase() const { return m_case; }
    int statusCode() const { return m_statusCode; }
    // Here badStatus gives 0 and invalidURL gives 1, so reordering the enumeration changes the
    // codes analytics receives.
    int numericCode() const { return static_cast<int>(m_case); }

private:
    EndSessionError(Case errorCase, int statusCode);

    Case m_case;
    int m_statusCode;
};

class FetchAccountDataError : public std::runtime_error {
public:
    enum class Case { badStatus, decodingFailed, invalidURL };

    static FetchAccountDataError badStatus(int statusCode)
    {
        return FetchAccountDataError(Case::badStatus, statusCode, std::nullopt);
    }
    static FetchAccountDataError decodingFailed(DecodingError error)
    {
        // The status is 0 here because this error is raised only after a successful answer whose
        // body did not decode.
        return FetchAccountDataError(Case::decodingFailed, 0, std::move(error));
    }
    static FetchAccountDataError invalidURL() { return FetchAccountDataError(Case::invalidURL, 0, std::nullopt); }

    Case errorCase() const { return m_case; }
    int statusCode() const { return m_statusCode; }
    const std::optional<DecodingError>& decodingError() const { return m_decodingError; }
    // Here badStatus is 0, decodingFailed 1 and invalidURL 2.
    int numericCode() const { return static_cast<int>(m_case); }

private:
    FetchAccountDataError(Case errorCase, int statusCode, std::optional<DecodingError> decodingError);

    Case m_case;
    int m_statusCode;
    std::optional<DecodingError> m_decodingError;
};
