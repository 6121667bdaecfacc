/*
 * Turns one card's CardPresentation into the values QML binds to. setPresentation stores a new
 * presentation and emits changed only when it differs, and every getter derives its value from the
 * stored presentation. Images resolve through cardImage, and front values fall back to an empty
 * CardFront.
 */
#include "ResultCardPresenter.h"

#include "CardAssets.h"
#include "CardProgress.h"

namespace dashboardcards {

ResultCardPresenter::ResultCardPresenter(DashboardMainStep area, QObject* parent)
    : QObject(parent)
    , m_rows(new SubstepRowListModel(this))
{
    m_presentation.area = area;
}

void ResultCardPresenter::setPresentation(CardPresentation presentation)
{
    // Equal presentations emit nothing, so a refresh that changes nothing does not make QML
    // re-evaluate bindings.
    if (presentation == m_presentation)
        return;
    m_presentation = std::move(presentation);
    emit changed();
}

QString ResultCardPresenter::cardState() const
{
    const std::string_view text = rawValue(m_presentation.state);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString ResultCardPresenter::area() const
{
    const auto text = rawValue(m_presentation.area);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QUrl ResultCardPresenter::backgroundSource() const
{
    return cardImage(m_presentation.backgroundImage);
}

QUrl ResultCardPresenter::hoverSource() const
{
    return cardImage(m_presentation.hoverImage);
}

int ResultCardPresenter::progressPercent() const
{
    return dashboardcards::progressPercent(m_presentation.progress);
}

QUrl ResultCardPresenter::statusIconSource() const
{
    return cardImage(frontValue().iconName);
}

const CardFront& ResultCardPresenter::frontValue() const
{
    static const CardFront none;
    // A shared default-constructed front stands in when there is none, so front getters return
    // empty values instead of dereferencing an empty optional.
    return m_presentation.front ? *m_presentation.front : none;
}

QString ResultCardPresenter::backStatNumber() const
{
    // Without a back statistic the number is empty; a statistic with no value splits an empty
    // string.
    if (!m_presentation.backStat)
        return {};
    return splitValueAndUnit(m_presentation.backStat->value.value_or(QString())).number;
}

QString ResultCardPresenter::backStatUnit() const
{
    if (!m_presentation.backStat)
        return {};
    return splitValueAndUnit(m_presentation.backStat->value.value_or(QString())).unit;
}

void ResultCardPresenter::flip()
{
    emit flipped();
}

} // namespace dashboardcards
