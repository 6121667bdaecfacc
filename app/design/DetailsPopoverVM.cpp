/*
 * Stores the finding's status, message and two callbacks; the title is rebuilt at each call to
 * title(), with the highlight of the scheme asked for.
 */
#include "design/DetailsPopoverVM.h"

#include <utility>

DetailsPopoverVM::DetailsPopoverVM(DashboardComponentStatus::Value status, QString message,
                                   TitleBuilder titleBuilder, HighlightColor highlightColor, QObject* parent)
    : QObject(parent)
    , m_status(status)
    , m_message(std::move(message))
    , m_titleBuilder(std::move(titleBuilder))
    , m_highlightColor(std::move(highlightColor))
{
}

QString DetailsPopoverVM::title(DSColor::ColorScheme scheme) const
{
    // With no builder there is no title, and the highlight is never asked for.
    if (!m_titleBuilder)
        return {};
    // With no highlight callback, the scheme's Text100 colour is used.
    const QColor highlight = m_highlightColor ? m_highlightColor(scheme) : DSColor::color(DSColor::Text::Text100, scheme);
    return m_titleBuilder(highlight);
}
