#pragma once

#include <optional>
#include <vector>

// How the values that several views publish under one key combine, in view
// order: a later present value wins, an absent one never erases a present one.
// The two navigation keys (leave guard, will-leave handler) both combine so.
template<typename Value>
struct PreferenceKey {
    using Optional = std::optional<Value>;

    static Optional defaultValue() { return std::nullopt; }
    static void reduce(Optional& value, const Optional& next)
    {
        if (next)
            value = next;
    }
    static Optional combine(const std::vector<Optional>& inViewOrder)
    {
        Optional value = defaultValue();
        for (const Optional& next : inViewOrder)
            reduce(value, next);
        return value;
    }
};
