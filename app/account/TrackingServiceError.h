/*
 * Defines the partner-tracking client's exception, made only through its three factories; it
 * carries its case and, for server errors, the HTTP status.
 */
#pragma once

#include <stdexcept>
#include <string>

// The partner-tracking client's own failures, in declaration order.
class TrackingServiceError : public std::runtime_error {
public:
    enum class Case { serverError, invalidURL, invalidResponse };

    static TrackingServiceError serverError(int statusCode) { return TrackingServiceError(Case::serverError, statusCode); }
    // Cases without a status store 0.
    static TrackingServiceError invalidURL() { return TrackingServiceError(Case::invalidURL, 0); }
    static TrackingServiceError invalidResponse() { return TrackingServiceError(Case::invalidResponse, 0); }

    Case errorCase() const { return m_case; }
    // statusCode carries meaning only for serverError.
    int statusCode() const { return m_statusCode; }

private:
    // The what() text names the case, with the status for server errors: serverError(503) reads
    // "TrackingServiceError.serverError(503)".
    TrackingServiceError(Case errorCase, int statusCode)
        : std::runtime_error(errorCase == Case::serverError ? "TrackingServiceError.serverError("
                                                                  + std::to_string(statusCode) + ")"
                             : errorCase == Case::invalidURL ? "TrackingServiceError.invalidURL"
                                                              : "TrackingServiceError.invalidResponse")
        , m_case(errorCase)
        , m_statusCode(statusCode)
    {
    }

    Case m_case;
    int m_statusCode;
};
