import QtQuick
import Vuruvizid.Design
import Vuruvizid.Popover

// The popover's first page: the health line, the storage, memory and CPU
// cards (memory and CPU open their pages), battery and network, the footer.
Item {
    id: root

    required property MenuPopover popover
    readonly property MenuPopoverDashboardViewModel viewModel: popover.dashboard

    implicitWidth: 480
    implicitHeight: layout.implicitHeight

    Component.onCompleted: {
        popover.dashboard.refreshRAMOptimizerAvailability()
        popover.disk.refresh()
    }

    Image {
        anchors.fill: parent
        source: Assets.image("menu_popover_background_dashboard")
        fillMode: Image.PreserveAspectCrop
    }
    MenuPopoverLayout {
        id: layout
        anchors.fill: parent
        header: MenuPopoverHeaderGlobalHealthStatusView { status: root.viewModel.globalStatus }
        content: Column {
            spacing: 12
            bottomPadding: 12
            MenuPopoverDashboardStorageCardView {
                objectName: "storageCard"
                width: 440
                availableText: root.popover.disk.availableText
                usedFraction: root.popover.disk.usedFraction
                healthText: root.popover.disk.healthText
                healthColorRole: root.popover.disk.healthColorRole
                onStartScan: root.popover.coordinator.requestGo(MenuPopoverRoute.StorageDetails)
            }
            Row {
                spacing: 12
                MenuPopoverDashboardMemoryCardView {
                    objectName: "memoryCard"
                    width: 214
                    percentage: root.viewModel.memoryCardPercent
                    canOptimizeRAM: root.viewModel.canOptimizeRAM
                    isOptimizing: root.viewModel.isAllocatingPurgeableMemory
                    onFreeUp: root.viewModel.freeUpMemory()
                    TapHandler { onTapped: root.popover.coordinator.requestGo(MenuPopoverRoute.MemoryDetails) }
                    KeyboardPress.onActivated: root.popover.coordinator.requestGo(MenuPopoverRoute.MemoryDetails)
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Memory")
                    Accessible.description: qsTr("%1% pressure").arg(root.viewModel.memoryCardPercent)
                    Accessible.focusable: true
                    Accessible.onPressAction: root.popover.coordinator.requestGo(MenuPopoverRoute.MemoryDetails)
                }
                Item {
                    width: 214
                    height: 116
                    MenuPopoverDashboardBatteryCardView {
                        id: battery
                        objectName: "batteryCard"
                        anchors.fill: parent
                        visible: false
                    }
                    ComingSoonOverlay { anchors.fill: parent; source: battery }
                }
            }
            Row {
                spacing: 12
                MenuPopoverDashboardCPUCardView {
                    objectName: "cpuCard"
                    width: 214
                    percent: root.viewModel.cpuUsagePercent
                    TapHandler { onTapped: root.popover.coordinator.requestGo(MenuPopoverRoute.CpuDetails) }
                    KeyboardPress.onActivated: root.popover.coordinator.requestGo(MenuPopoverRoute.CpuDetails)
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("CPU Load")
                    Accessible.description: qsTr("%1%").arg(root.viewModel.cpuUsagePercent)
                    Accessible.focusable: true
                    Accessible.onPressAction: root.popover.coordinator.requestGo(MenuPopoverRoute.CpuDetails)
                }
                MenuPopoverDashboardNetworkCardView {
                    width: 214
                    interfaceName: root.popover.network.interfaceName
                    rateText: root.popover.network.rateText
                }
            }
        }
        footer: MenuPopoverLayoutFooter { popover: root.popover }
    }
}
