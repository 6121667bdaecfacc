/*
 * Maps the three health states to a word and a colour role. `title` gives the translated word,
 * while the header look shows the untranslated word from `headerWord`. The header look stores one
 * status and emits `changed` only when it actually changes.
 */
#include "popover/MenuPopoverHealthStatus.h"

#include "popover/PopoverTexts.h"

#include <QCoreApplication>

QString MenuPopoverHealthStatus::title(Value status)
{
    // Translates the English header word itself, so the translated title and the header word
    // cannot drift apart.
    return QCoreApplication::translate("MenuPopoverHealthStatus", headerWord(status).toUtf8().constData());
}

QString MenuPopoverHealthStatus::headerWord(Value status)
{
    switch (status) {
    case Good:
        return QStringLiteral("Good");
    case Warning:
        return QStringLiteral("Warning");
    case Critical:
        return QStringLiteral("Critical");
    }
    // A value outside the enumeration falls back to Good, matching the colour fallback below.
    return QStringLiteral("Good");
}

DSColor::Text MenuPopoverHealthStatus::headerColorRole(Value status)
{
    switch (status) {
    case Good:
        return DSColor::Text::Positive;
    case Warning:
        return DSColor::Text::Warning;
    case Critical:
        return DSColor::Text::Critical;
    }
    return DSColor::Text::Positive;
}

void MenuPopoverHealthHeaderLook::setStatus(MenuPopoverHealthStatus::Value status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT changed();
}

QString MenuPopoverHealthHeaderLook::leadText()
{
    return PopoverTexts::healthLead();
}
