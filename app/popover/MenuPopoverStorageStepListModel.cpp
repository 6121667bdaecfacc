#include "popover/MenuPopoverStorageStepListModel.h"

#include "popover/MenuPopoverStorageStepLook.h"

using namespace MenuPopoverStorageStepLook;

int MenuPopoverStorageStepListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_steps.size());
}

QVariant MenuPopoverStorageStepListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_steps.size()))
        return {};
    const StorageStepModel& step = m_steps[size_t(index.row())];
    const bool isTrash = step.id == StorageStepID::trashBin;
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
        return step.payload ? splitSize(step.payload->reclaimableBytes).number : QString();
    case SizeUnitRole:
        return step.payload ? splitSize(step.payload->reclaimableBytes).unit : QString();
    case StatusTextRole:
        return status(step.state, presentation).text;
    case StatusColorRole:
        return int(status(step.state, presentation).colorRole);
    case StatusTrailingRole:
        return status(step.state, presentation).trailing;
    case LinkTitleRole:
        return link(step.id, step.state).title;
    case LockedRole:
        return isInteractionLocked(step.state, m_module);
    case StateRole:
        return int(step.state);
    default:
        return {};
    }
}

QHash<int, QByteArray> MenuPopoverStorageStepListModel::roleNames() const
{
    return {{StepRole, "step"},           {TitleRole, "title"},           {IsTrashRole, "isTrash"},
            {IconRole, "iconName"},       {SpinningRole, "spinning"},     {DoneRole, "done"},
            {HasSizeRole, "hasSize"},     {SizeNumberRole, "sizeNumber"}, {SizeUnitRole, "sizeUnit"},
            {StatusTextRole, "statusText"}, {StatusColorRole, "statusColor"}, {StatusTrailingRole, "statusTrailing"},
            {LinkTitleRole, "linkTitle"}, {LockedRole, "locked"},         {StateRole, "stepState"}};
}

void MenuPopoverStorageStepListModel::setSteps(const std::vector<StorageStepModel>& steps, StorageModuleState::Value module)
{
    const bool moduleChanged = module != m_module;
    m_module = module;
    const size_t common = std::min(steps.size(), m_steps.size());
    for (size_t index = 0; index < common; ++index) {
        if (m_steps[index] == steps[index] && !moduleChanged)
            continue;
        m_steps[index] = steps[index];
        Q_EMIT dataChanged(this->index(int(index)), this->index(int(index)));
    }
    if (steps.size() > m_steps.size()) {
        beginInsertRows({}, int(m_steps.size()), int(steps.size()) - 1);
        m_steps.insert(m_steps.end(), steps.begin() + qsizetype(m_steps.size()), steps.end());
        endInsertRows();
    } else if (steps.size() < m_steps.size()) {
        beginRemoveRows({}, int(steps.size()), int(m_steps.size()) - 1);
        m_steps.resize(steps.size());
        endRemoveRows();
    }
}
