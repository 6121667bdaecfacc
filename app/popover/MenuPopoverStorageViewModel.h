#pragma once

#include "popover/MenuPopoverStorageOverviewCardViewModel.h"
#include "popover/MenuPopoverStorageService.h"
#include "popover/MenuPopoverStorageStepListModel.h"
#include "shared/async/Subscription.h"
#include "shared/model/DiskSpace.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// The storage page: the service's latest model, the overview card made from
// it and the disk's figures, and the user's requests forwarded to the service
// or, for the reviews, to the main window. Made each time the page opens.
class MenuPopoverStorageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the popover when the storage page opens")

    Q_PROPERTY(StorageModuleState::Value moduleState READ moduleState NOTIFY modelChanged)
    Q_PROPERTY(MenuPopoverStorageOverviewCardViewModel* overview READ overview NOTIFY modelChanged)
    Q_PROPERTY(MenuPopoverStorageStepListModel* steps READ steps CONSTANT)
    // The header: "Start Scan" (enabled unless a scan runs) or the total line.
    Q_PROPERTY(bool showsStartButton READ showsStartButton NOTIFY modelChanged)
    Q_PROPERTY(bool startEnabled READ startEnabled NOTIFY modelChanged)
    // After a completed scan the header keeps the total line and offers
    // "Scan Again": a rescan keeps the old figures until it replaces them.
    Q_PROPERTY(bool offersRescan READ offersRescan NOTIFY modelChanged)
    Q_PROPERTY(QString totalNumber READ totalNumber NOTIFY modelChanged)
    Q_PROPERTY(QString totalUnit READ totalUnit NOTIFY modelChanged)

public:
    using OpenCleanupPage = std::function<void(Routes::Cleanup::Route)>;

    MenuPopoverStorageViewModel(std::shared_ptr<MenuPopoverStorageService> service,
                                std::optional<DiskSpace> diskSpace, OpenCleanupPage openCleanupPage,
                                QObject* parent = nullptr);

    const MenuPopoverStorageModel& model() const { return m_model; }
    StorageModuleState::Value moduleState() const { return m_model.moduleState; }
    MenuPopoverStorageOverviewCardViewModel* overview() const { return m_overview.get(); }
    MenuPopoverStorageStepListModel* steps() { return &m_steps; }
    bool showsStartButton() const { return m_model.moduleState != StorageModuleState::ScanCompleted; }
    bool startEnabled() const { return m_model.moduleState != StorageModuleState::ScanInProgress; }
    bool offersRescan() const { return m_model.moduleState == StorageModuleState::ScanCompleted; }
    // The disk read again (the popover shown again): the overview's used and
    // total space follow it, while the scan's figures keep their date.
    void setDiskSpace(std::optional<DiskSpace> diskSpace);
    QString totalNumber() const;
    QString totalUnit() const;

    Q_INVOKABLE void startScan();
    // The step's "Clean now"/"Clean" link.
    Q_INVOKABLE void fix(const QString& step);
    // The "Review" link.
    Q_INVOKABLE void review(const QString& step);
    // A click on a step's card or row: its review when it has bytes to free,
    // else the Cleanup section's home.
    Q_INVOKABLE void open(const QString& step);

private:
    void apply(const MenuPopoverStorageModel& model);
    const StorageStepModel* stepOf(StorageStepID id) const;

    std::shared_ptr<MenuPopoverStorageService> m_service;
    std::optional<DiskSpace> m_diskSpace;
    OpenCleanupPage m_openCleanupPage;
    MenuPopoverStorageModel m_model = MenuPopoverStorageModel::initial();
    std::unique_ptr<MenuPopoverStorageOverviewCardViewModel> m_overview;
    MenuPopoverStorageStepListModel m_steps;
    Subscriptions m_cancellables;

Q_SIGNALS:
    void modelChanged();
};
