#pragma once

#include "shared/model/JunkFileCategory.h"

#include <QString>

#include <optional>

// A chip of the junk review's filter panel: every category, or one.
class JunkFilterButtonID {
public:
    static JunkFilterButtonID all() { return JunkFilterButtonID(std::nullopt); }
    static JunkFilterButtonID category(JunkFileCategory category) { return JunkFilterButtonID(category); }
    // The id whose description() is `text`, or none.
    static std::optional<JunkFilterButtonID> fromDescription(const QString& text);

    bool isAll() const { return !m_category; }
    std::optional<JunkFileCategory> junkCategory() const { return m_category; }
    // "All", or "Category(" + the category's raw value + ")".
    QString description() const;

    bool operator==(const JunkFilterButtonID&) const = default;

private:
    explicit JunkFilterButtonID(std::optional<JunkFileCategory> category)
        : m_category(category)
    {
    }

    std::optional<JunkFileCategory> m_category;
};
