#pragma once

#include "CardTexts.h"

#include "design/DashboardComponentStatus.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace dashboardcards {

// The details a row's popover explains (the design system's DetailsPopoverVM
// is made from it when the row is shown).
struct RowDetails {
    DashboardComponentStatus::Value status = DashboardComponentStatus::NotAvailable;
    QString message;
    // The title as styled text around the given highlight colour.
    std::function<QString(const QColor& highlight)> titleBuilder;
    // The highlight colour's role; its colour comes from the scheme in use.
    DSColor::Text highlightRole = DSColor::Text::Warning;
};

// One reading on the back of a battery row: a label over a coloured value.
struct BatteryColumn {
    QString label;
    QString value;
    DSColor::Text valueColor = DSColor::Text::Positive;

    bool operator==(const BatteryColumn&) const = default;
};

// One sub-step row of a card back, before it is turned into a row view. `id`
// is the sub-step's raw name ("junkFiles", "ram"); it picks the icon and title.
struct SubstepRowModel {
    QString id;
    DashboardComponentStatus::Value status = DashboardComponentStatus::NotAvailable;
    std::optional<StyledText> subtitle;
    std::optional<StyledText> actionTitle;
    std::function<void()> onTap = [] {};
    // A row with these has a back of its own showing the three readings.
    std::optional<std::vector<BatteryColumn>> flipBackContent;
    std::optional<RowDetails> details;
};

// A row as it is drawn: what the shared row builder makes of a model.
struct SubstepRowView {
    static constexpr double kMinimumHeight = 49;
    static constexpr double kFlipBackHeight = 110;

    QString id;
    QString iconName;
    QString title;
    StyledText subtitle;
    DashboardComponentStatus::Value status = DashboardComponentStatus::NotAvailable;
    std::optional<StyledText> actionTitle;
    // A row with a back: its own onTap is dropped, a tap turns it over.
    bool isFlipRow = false;
    std::vector<BatteryColumn> backContent;
    std::optional<RowDetails> details;
    double minHeight = kMinimumHeight;
    double backHeight = kFlipBackHeight;
    std::function<void()> onTap = [] {};

    // A good row without an action link: drawn with the accent border and glow.
    bool isAccented() const { return status == DashboardComponentStatus::Good && !actionTitle; }
};

// The back status of a row with a back, by status: "Critical", "Warning",
// "Good", "Not Available" in their colours.
StyledText backStatusText(DashboardComponentStatus::Value status);

// The row's height: never below 49 points.
double rowHeight(double requestedMinimum);

// The shared row builder of both card backs: the provider gives the icon and
// the title of each sub-step.
template<typename Provider>
SubstepRowView makeRowView(const Provider& provider, const SubstepRowModel& model)
{
    SubstepRowView view;
    view.id = model.id;
    view.iconName = provider.iconName(model.id, model.status);
    view.title = provider.title(model.id);
    view.subtitle = model.subtitle.value_or(StyledText{QString(), DSColor::Text::Text80});
    view.status = model.status;
    view.actionTitle = model.actionTitle;
    view.details = model.details;
    if (model.flipBackContent) {
        view.isFlipRow = true;
        view.backContent = *model.flipBackContent;
        view.backHeight = SubstepRowView::kFlipBackHeight;
        return view;
    }
    view.onTap = model.onTap;
    view.minHeight = SubstepRowView::kMinimumHeight;
    return view;
}

} // namespace dashboardcards
