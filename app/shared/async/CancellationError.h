#pragma once

#include <stdexcept>

// Thrown at a cancellation point once the run it belongs to has been cancelled.
// Every layer that catches errors checks for this type first: a cancelled run is
// reported as cancelled, never as failed.
class CancellationError : public std::runtime_error {
public:
    CancellationError() : std::runtime_error("The operation was cancelled") {}
};
