#pragma once

#include <stdexcept>
#include <string>

// The home folder cannot be the scope of a cleanup: it is "/", holds system
// folders, is not a folder, or belongs to another user. Nothing is scanned or
// deleted; the text says which home and why.
class UnusableHomeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
