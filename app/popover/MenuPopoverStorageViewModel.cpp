/*
 * Keeps the page's copy of the service model and rebuilds the view from it. Each published model,
 * and each changed disk reading, goes through apply, which replaces the overview card, updates the
 * step rows and emits modelChanged. User actions turn a step's raw name into an id, then either
 * call the service or pass a Cleanup route to the main window's callback.
 */
#include "popover/MenuPopoverStorageViewModel.h"

#include "popover/MenuPopoverStorageStepLook.h"

MenuPopoverStorageViewModel::MenuPopoverStorageViewModel(std::shared_ptr<MenuPopoverStorageService> service,
                                                         std::optional<DiskSpace> diskSpace,
                                                         OpenCleanupPage openCleanupPage, QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_diskSpace(diskSpace)
    , m_openCleanupPage(std::move(openCleanupPage))
{
    // Before any published model, the card has disk figures only and the rows show the initial
    // model's steps.
    m_overview = std::make_unique<MenuPopoverStorageOverviewCardViewModel>(m_diskSpace, std::nullopt);
    m_steps.setSteps(m_model.steps, m_model.moduleState);
    // Each model the service publishes, the current one first, reaches apply.
    m_cancellables.push_back(m_service->modelPublisher().subscribe(
        [this](const MenuPopoverStorageModel& model) { apply(model); }));
}

void MenuPopoverStorageViewModel::apply(const MenuPopoverStorageModel& model)
{
    m_model = model;
    // The old card may still be bound by the page until it reads the new one.
    auto previous = std::move(m_overview);
    m_overview = std::make_unique<MenuPopoverStorageOverviewCardViewModel>(m_diskSpace, m_model.scanResults);
    m_steps.setSteps(m_model.steps, m_model.moduleState);
    Q_EMIT modelChanged();
    // The old card is deleted through the event loop after modelChanged, not at once.
    if (previous)
        previous.release()->deleteLater();
}

void MenuPopoverStorageViewModel::setDiskSpace(std::optional<DiskSpace> diskSpace)
{
    // An unchanged reading does nothing. Otherwise the stored model is applied again, so only the
    // card's disk figures differ.
    if (diskSpace == m_diskSpace)
        return;
    m_diskSpace = diskSpace;
    apply(m_model);
}

QString MenuPopoverStorageViewModel::totalNumber() const
{
    // The number and the unit are split from one formatted sum of every step's payload.
    return MenuPopoverStorageStepLook::splitSize(MenuPopoverStorageStepLook::totalReclaimable(m_model.steps)).number;
}

QString MenuPopoverStorageViewModel::totalUnit() const
{
    return MenuPopoverStorageStepLook::splitSize(MenuPopoverStorageStepLook::totalReclaimable(m_model.steps)).unit;
}

void MenuPopoverStorageViewModel::startScan()
{
    // The page always asks for a sequential scan.
    m_service->startScan(StorageScanMode::sequential);
}

const StorageStepModel* MenuPopoverStorageViewModel::stepOf(StorageStepID id) const
{
    for (const StorageStepModel& step : m_model.steps) {
        if (step.id == id)
            return &step;
    }
    return nullptr;
}

void MenuPopoverStorageViewModel::fix(const QString& step)
{
    const auto id = storageStepIDFrom(step);
    // Unknown step names are ignored.
    if (!id)
        return;
    // A service that does not clean in the popover makes this act like the Review link.
    if (m_service->cleansInPlace())
        m_service->fix(*id);
    else
        review(step);
}

void MenuPopoverStorageViewModel::review(const QString& step)
{
    const auto id = storageStepIDFrom(step);
    // Without a callback the request does nothing.
    if (id && m_openCleanupPage)
        m_openCleanupPage(reviewRoute(*id));
}

void MenuPopoverStorageViewModel::open(const QString& step)
{
    const auto id = storageStepIDFrom(step);
    const StorageStepModel* model = id ? stepOf(*id) : nullptr;
    // A step name that is missing from the model does nothing, as does a missing callback.
    if (!model || !m_openCleanupPage)
        return;
    if (MenuPopoverStorageStepLook::openAction(*model) == MenuPopoverStorageStepLook::OpenAction::review)
        m_openCleanupPage(reviewRoute(*id));
    else
        m_openCleanupPage(Routes::Cleanup::Route::home());
}
