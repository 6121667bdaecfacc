/*
 * Builds each error's what() text from the type name, the case name and, when it is nonzero, the
 * status code. The case and its details are stored for the accessors.
 */
#include "account/AccountsAPIError.h"

namespace {

std::string describe(const char* type, const char* errorCase, int statusCode)
{
    // For example, badStatus with 503 gives "EndSessionError.badStatus(503)". A status of 0, which
    // every other case uses, adds nothing.
    std::string text = std::string(type) + "." + errorCase;
    if (statusCode != 0)
        text += "(" + std::to_string(statusCode) + ")";
    return text;
}

} // namespace

EndSessionError::EndSessionError(Case errorCase, int statusCode)
    : std::runtime_error(describe("EndSessionError", errorCase == Case::badStatus ? "badStatus" : "invalidURL",
                                  statusCode))
    , m_case(errorCase)
    , m_statusCode(statusCode)
{
}

// Any case other than badStatus or decodingFailed is named invalidURL in the text.
FetchAccountDataError::FetchAccountDataError(Case errorCase, int statusCode,
                                             std::optional<DecodingError> decodingError)
    : std::runtime_error(describe("FetchAccountDataError",
                                  errorCase == Case::badStatus        ? "badStatus"
                                  : errorCase == Case::decodingFailed ? "decodingFailed"
                                                                      : "invalidURL",
                                  statusCode))
    , m_case(errorCase)
    , m_statusCode(statusCode)
    , m_decodingError(std::move(decodingError))
{
}
