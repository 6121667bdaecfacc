/*
 * Turns each StorageStepModel into the roles the steps card reads. roleData works out every role
 * on request from the step and the stored module state, through the StorageStepLook rules.
 * setSteps stores the module state and then hands the steps to the row-list base, whose comparison
 * decides which rows are refreshed.
 */
#include "popover/MenuPopoverStorageStepListModel.h"

#include "popover/MenuPopoverStorageStepLook.h"

using namespace MenuPopoverStorageStepLook;

MenuPopoverStorageStepListModel::MenuPopoverStorageStepListModel(QObject* parent)
    : RowListModel({{StepRole, "step"},           {TitleRole, "title"},           {IsTrashRole, "isTrash"},
                    {IconRole, "iconName"},       {SpinningRole, "spinning"},     {DoneRole, "done"},
                    {HasSizeRole, "hasSize"},     {SizeNumberRole, "sizeNumber"}, {SizeUnitRole, "sizeUnit"},
                    {StatusTextRole, "statusText"}, {StatusColorRole, "statusColor"}, {StatusTrailingRole, "statusTrailing"},
                    {LinkTitleRole, "linkTitle"}, {LockedRole, "locked"},         {StateRole, "stepState"}},
                   parent)
{
}

QVariant MenuPopoverStorageStepListModel::roleData(const StorageStepModel& step, int role) const
{
    const bool isTrash = step.id == StorageStepID::trashBin;
    // The trash step is a row and the others are cards. The presentation changes only the status,
    // whose "Clean" is trailing in a row.
    const Presentation presentation = isTrash ? Presentation::row : Presentation::card;
    switch (role) {
    case StepRole:
        return rawValue(step.id);
    case TitleRole:
        return title(step.id);
    case IsTrashRole:
        return isTrash;
    case IconRole:
        return iconName(step.id, step.state);
    case SpinningRole:
        return isSpinning(step.state);
    case DoneRole:
        return isDone(step.state);
    case HasSizeRole:
        return step.payload.has_value();
    case SizeNumberRole:
        // Number and unit both come from one formatted text. Without a payload both are empty,
        // matching HasSizeRole false.
        return step.payload ? splitSize(step.payload->reclaimableBytes).number : QString();
    case SizeUnitRole:
        return step.payload ? splitSize(step.payload->reclaimableBytes).unit : QString();
    case StatusTextRole:
        return status(step.state, presentation).text;
    case StatusColorRole:
        // The color role reaches QML as its enum's integer value.
        return int(status(step.state, presentation).colorRole);
    case StatusTrailingRole:
        return status(step.state, presentation).trailing;
    case LinkTitleRole:
        return link(step.id, step.state).title;
    case LockedRole:
        // The lock reads m_module, which is not part of the step, so it can change while the step
        // stays equal.
        return isInteractionLocked(step.state, m_module);
    case StateRole:
        return int(step.state);
    default:
        return {};
    }
}

void MenuPopoverStorageStepListModel::setSteps(const std::vector<StorageStepModel>& steps, StorageModuleState::Value module)
{
    const bool moduleChanged = module != m_module;
    // Stored before the rows are replaced, so every refreshed row's roleData reads the new module.
    m_module = module;
    // Every step's lock follows the module, so a new module tells every row.
    replaceRowsInPlace(steps, [moduleChanged](const StorageStepModel& shown, const StorageStepModel& next) {
        return !moduleChanged && shown == next;
    });
}
