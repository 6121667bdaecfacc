#pragma once

#include <variant>

// The one summary state of the Security home page. `Warning` carries how many
// threats still wait for an action; the other five carry nothing.
struct SecurityViewState {
    enum class Kind { warning, initial, scanning, attention, clean, error };

    Kind kind = Kind::initial;
    int count = 0; // meaningful for `warning` only

    static SecurityViewState warning(int count) { return {Kind::warning, count}; }
    static SecurityViewState initial() { return {Kind::initial}; }
    static SecurityViewState scanning() { return {Kind::scanning}; }
    static SecurityViewState attention() { return {Kind::attention}; }
    static SecurityViewState clean() { return {Kind::clean}; }
    static SecurityViewState error() { return {Kind::error}; }

    bool operator==(const SecurityViewState& other) const
    {
        return kind == other.kind && (kind != Kind::warning || count == other.count);
    }
};
