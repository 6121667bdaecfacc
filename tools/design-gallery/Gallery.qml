import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
import Vuruvizid.Design

// Every component of the design system in each of its states, in one window.
Window {
    id: window

    required property DetailsPopoverVM detailsSample

    width: 1600
    height: 1000
    visible: true
    color: "#071012"
    title: "Vuruvizid design gallery"
    Backdrop.item: backdrop

    // The picture behind every frosted panel: dark with a few soft colour fields.
    Item {
        id: backdrop
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "#0B1E21" }
                GradientStop { position: 1; color: "#050B0C" }
            }
        }
        Repeater {
            model: [
                { x: 120, y: 140, size: 520, color: "#0CC4B3", opacity: 0.30 },
                { x: 760, y: 40, size: 560, color: "#0498CE", opacity: 0.26 },
                { x: 1260, y: 520, size: 520, color: "#00FFBB", opacity: 0.16 },
                { x: 520, y: 720, size: 460, color: "#5BDDE2", opacity: 0.16 },
            ]
            delegate: RadialGradient {
                id: entry1
                required property var modelData
                x: entry1.modelData.x - entry1.modelData.size / 2
                y: entry1.modelData.y - entry1.modelData.size / 2
                width: entry1.modelData.size
                height: entry1.modelData.size
                opacity: entry1.modelData.opacity
                gradient: Gradient {
                    GradientStop { position: 0; color: entry1.modelData.color }
                    GradientStop { position: 0.5; color: "transparent" }
                }
            }
        }
    }

    Item {
        id: page
        anchors.fill: parent

        IntroTextView {
            x: 24
            y: 18
            width: 360
            title: "Design system"
            description: "Every component, in each of its states"
            titleSpacing: 0
            showBottomPadding: false
        }

        // ---- Column 1: colours, type, links and check boxes ----
        GallerySection {
            id: colours
            x: 24; y: 118; width: 372; height: 290
            title: "Colour tokens"

            Grid {
                id: roleGrid
                columns: 4
                columnSpacing: 8
                rowSpacing: 8
                Repeater {
                    model: [
                        ["text100", DSColor.Text100], ["text90", DSColor.Text90], ["text80", DSColor.Text80],
                        ["text70", DSColor.Text70], ["text60", DSColor.Text60], ["text50", DSColor.Text50],
                        ["textBack", DSColor.TextBack], ["subheader", DSColor.Subheader],
                        ["subheaderDark", DSColor.SubheaderDark], ["link", DSColor.Link],
                        ["linkHover", DSColor.LinkHover], ["button", DSColor.Button],
                        ["positive", DSColor.Positive], ["warning", DSColor.Warning],
                        ["critical", DSColor.Critical], ["premium", DSColor.Premium],
                    ]
                    delegate: Row {
                        id: entry2
                        required property var modelData
                        spacing: 5
                        width: 78
                        Rectangle {
                            width: 14; height: 14; radius: 4
                            color: DSColor.textColor(entry2.modelData[1], DSColor.Dark)
                            border.color: DSColor.white20
                        }
                        Caption { text: entry2.modelData[0]; width: 58; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }
            Row {
                id: shadeRow
                anchors.top: roleGrid.bottom
                anchors.topMargin: 14
                spacing: 8
                Repeater {
                    model: [
                        ["shade40", DSColor.shade40], ["white10", DSColor.white10],
                        ["white20", DSColor.white20], ["themeShade20", DSColor.currentThemeShade20()],
                    ]
                    delegate: Column {
                        id: entry3
                        required property var modelData
                        spacing: 4
                        Rectangle {
                            width: 76; height: 22; radius: 6
                            color: entry3.modelData[1]
                            border.color: DSColor.white10
                        }
                        Caption { text: entry3.modelData[0] }
                    }
                }
            }
            Row {
                id: assetColourRow
                anchors.top: shadeRow.bottom
                anchors.topMargin: 12
                spacing: 6
                Repeater {
                    model: ["Login Border", "Login Main Background", "expanding_button_background",
                            "performance_button_dark_40", "performance_positive_green",
                            "performance_selector_border", "performance_text_60", "performance_toggle_background"]
                    delegate: Rectangle {
                        id: entry4
                        required property string modelData
                        width: 36; height: 22; radius: 6
                        color: Assets.color(entry4.modelData)
                        border.color: DSColor.white10
                    }
                }
            }
            Caption { anchors.top: assetColourRow.bottom; anchors.topMargin: 4; text: "asset colours: login, expanding button, performance" }
            Row {
                anchors.bottom: parent.bottom
                spacing: 14
                DSText { text: "mgrText1 gradient"; fontSize: 20; gradient: DSColor.MgrText1 }
                Rectangle {
                    width: 110; height: 28; radius: 10
                    color: DSColor.shade40
                    GradientBorder { anchors.fill: parent; radius: 10; gradient: DSColor.accentBorder() }
                    Caption { anchors.centerIn: parent; text: "accent border" }
                }
            }
        }

        GallerySection {
            x: 24; y: 420; width: 372; height: 350
            title: "Type scale and text"

            Column {
                spacing: 2
                DSText { text: "xxLarge 34 bold"; fontStyle: DSFont.XxLarge; colorRole: DSColor.Text100 }
                DSText { text: "xLarge 30 bold"; fontStyle: DSFont.XLarge; colorRole: DSColor.Text100 }
                DSText { text: "large 24 bold"; fontStyle: DSFont.Large; colorRole: DSColor.Text90 }
                DSText { text: "medium 20 semibold"; fontStyle: DSFont.Medium; colorRole: DSColor.Text90 }
                DSText { text: "small 17 semibold"; fontStyle: DSFont.Small; colorRole: DSColor.Text80 }
                DSText { text: "xSmall 14 medium · xxSmall 13 regular"; fontStyle: DSFont.XSmall; colorRole: DSColor.Text70 }
                Item { width: 1; height: 6 }
                DSText {
                    width: 336
                    text: "Line height 22 on 13 points: a description that wraps over two lines keeps nine points between them."
                    fontSize: 13
                    colorRole: DSColor.Subheader
                    targetLineHeight: 22
                }
                Item { width: 1; height: 6 }
                DSText { widthCap: 336; text: "Tail truncation of a long file name report-2026-final-final.pdf"; lineLimit: 1; colorRole: DSColor.Text60 }
                DSText { widthCap: 336; text: "/home/user/Downloads/archives/2026/projects/very/long/path/report.pdf"; lineLimit: 1; middleIfWiderThan: 200; colorRole: DSColor.Text60 }
            }
        }

        GallerySection {
            x: 24; y: 782; width: 372; height: 194
            title: "Links and check boxes"

            Column {
                spacing: 10
                Row {
                    spacing: 18
                    Column { spacing: 2; DSLink { text: "Review files" } Caption { text: "rest" } }
                    Column { spacing: 2; DSLink { text: "Review files"; hovering: true } Caption { text: "hovered" } }
                    Column { spacing: 2; DSLink { text: "Always underlined"; showUnderline: true } Caption { text: "underlined" } }
                }
                Row {
                    spacing: 20
                    Column { spacing: 4; DSCheckbox { isOn: false } Caption { text: "off" } }
                    Column { spacing: 4; DSCheckbox { isOn: false; isHovered: true } Caption { text: "hover" } }
                    Column { spacing: 4; DSCheckbox { isOn: true } Caption { text: "on" } }
                    Column { spacing: 4; DSCheckbox { isOn: false; isEnabled: false } Caption { text: "disabled" } }
                    Column { spacing: 4; DSCheckbox { isOn: true; isEnabled: false } Caption { text: "disabled on" } }
                }
                DSCheckbox {
                    id: labelled
                    isOn: true
                    onToggled: (value) => isOn = value
                    label: Component {
                        DSText { text: "I accept the terms of use"; fontSize: 13; colorRole: DSColor.Text90 }
                    }
                }
            }
        }

        // ---- Column 2: action buttons and progress ----
        GallerySection {
            x: 408; y: 18; width: 560; height: 470
            title: "Action button: nine styles"

            Grid {
                id: styleGrid
                columns: 3
                columnSpacing: 16
                rowSpacing: 22
                Repeater {
                    model: [
                        ["cta", ActionButtonStyle.Cta], ["ctaShadow", ActionButtonStyle.CtaShadow],
                        ["normal", ActionButtonStyle.Normal], ["normalShadow", ActionButtonStyle.NormalShadow],
                        ["row", ActionButtonStyle.Compact], ["rowShadow", ActionButtonStyle.CompactShadow],
                        ["card", ActionButtonStyle.Card], ["feature", ActionButtonStyle.Feature],
                        ["featureShadow", ActionButtonStyle.FeatureShadow],
                    ]
                    delegate: Column {
                        id: entry5
                        required property var modelData
                        spacing: 6
                        width: 164
                        ActionButton {
                            objectName: "styleSample_" + entry5.modelData[0]
                            anchors.horizontalCenter: parent.horizontalCenter
                            style: entry5.modelData[1]
                            title: "Scan"
                            customMinWidth: entry5.modelData[1] === ActionButtonStyle.Card ? 164 : (entry5.modelData[1] === ActionButtonStyle.Compact || entry5.modelData[1] === ActionButtonStyle.CompactShadow ? 140 : 164)
                        }
                        Caption { anchors.horizontalCenter: parent.horizontalCenter; text: entry5.modelData[0] }
                    }
                }
            }
            Caption {
                id: statesCaption
                anchors.top: styleGrid.bottom
                anchors.topMargin: 18
                text: "ctaShadow in its states (minimum width 200 narrowed to 120 here)"
            }
            Row {
                anchors.top: statesCaption.bottom
                anchors.topMargin: 16
                spacing: 8
                Repeater {
                    model: [
                        ["normal", ActionButtonState.Normal, false, false],
                        ["hovered", ActionButtonState.Normal, true, false],
                        ["pressed", ActionButtonState.Normal, true, true],
                        ["in progress", ActionButtonState.InProgress, false, false],
                    ]
                    delegate: Column {
                        id: entry6
                        required property var modelData
                        spacing: 8
                        ActionButton {
                            objectName: entry6.modelData[0] === "pressed" ? "glowProbe" : ""
                            style: ActionButtonStyle.CtaShadow
                            buttonState: entry6.modelData[1]
                            hovered: entry6.modelData[2]
                            pressed: entry6.modelData[3]
                            customMinWidth: 120
                            title: "Fix"
                        }
                        Caption { anchors.horizontalCenter: parent.horizontalCenter; text: entry6.modelData[0] }
                    }
                }
            }
        }

        GallerySection {
            x: 408; y: 500; width: 560; height: 176
            title: "Action button: disabled, working with a loader, long title"
            Row {
                spacing: 14
                Column {
                    spacing: 8
                    ActionButton { style: ActionButtonStyle.NormalShadow; buttonState: ActionButtonState.Disabled; title: "Clean"; customMinWidth: 120 }
                    Caption { anchors.horizontalCenter: parent.horizontalCenter; text: "disabled" }
                }
                Column {
                    spacing: 8
                    ActionButton {
                        style: ActionButtonStyle.Normal
                        buttonState: ActionButtonState.InProgress
                        title: "Removing..."
                        loader: Component {
                            GradientProgressRing {
                                progress: 0.35
                                ringStyle: GradientProgressRingPresets.style(18, 3)
                                spin: true
                            }
                        }
                    }
                    Caption { anchors.horizontalCenter: parent.horizontalCenter; text: "in progress, loader" }
                }
                Column {
                    spacing: 8
                    ActionButton { style: ActionButtonStyle.Compact; title: "Open startup items" }
                    Caption { anchors.horizontalCenter: parent.horizontalCenter; text: "row, grows with its title" }
                }
            }
        }

        GallerySection {
            x: 408; y: 688; width: 560; height: 288
            title: "Progress indicators"

            Column {
                id: bars
                width: 150
                spacing: 16
                Repeater {
                    model: [0.1, 0.5, 1]
                    delegate: Column {
                        id: entry7
                        required property real modelData
                        spacing: 4
                        NeonProgressBar { width: 150; progress: entry7.modelData }
                        Caption { text: "bar " + Math.round(entry7.modelData * 100) + " %" }
                    }
                }
            }
            Row {
                anchors.left: bars.right
                anchors.leftMargin: 22
                spacing: 18
                Column {
                    spacing: 6
                    GradientProgressRing { progress: 0.72; ringStyle: GradientProgressRingPresets.preset156 }
                    Caption { anchors.horizontalCenter: parent.horizontalCenter; text: "preset156, 0.72" }
                }
                Column {
                    spacing: 6
                    GradientProgressRing { progress: 0.25; ringStyle: GradientProgressRingPresets.preset100 }
                    Caption { anchors.horizontalCenter: parent.horizontalCenter; text: "preset100, 0.25" }
                    Item { width: 1; height: 6 }
                    Row {
                        spacing: 12
                        GradientProgressRing { ringStyle: GradientProgressRingPresets.style(24, 3) }
                        GradientProgressRing { progress: 0; ringStyle: GradientProgressRingPresets.style(24, 3) }
                        GradientProgressRing { progress: 0.3; spin: true; spinPeriod: 1; ringStyle: GradientProgressRingPresets.style(24, 3) }
                    }
                    Caption { text: "full · 0 · spinning" }
                }
            }
        }

        // ---- Column 3: card faces, expandable button, glow circle, backdrops ----
        GallerySection {
            x: 980; y: 18; width: 292; height: 470
            title: "Card face"

            Row {
                spacing: 12
                Column {
                    spacing: 6
                    CardSide {
                        width: 122; height: 170
                        backgroundSource: "qrc:/qt/qml/Vuruvizid/DesignGallery/pictures/card_face.svg"
                        hoverSource: "qrc:/qt/qml/Vuruvizid/DesignGallery/pictures/card_face_hover.svg"
                        Image {
                            width: 28; height: 28
                            source: Assets.image("menu_popover_dashboard_logo")
                            sourceSize.width: 56; sourceSize.height: 56
                        }
                    }
                    Caption { text: "rest" }
                }
                Column {
                    spacing: 6
                    CardSide {
                        width: 122; height: 170
                        isHovered: true
                        backgroundSource: "qrc:/qt/qml/Vuruvizid/DesignGallery/pictures/card_face.svg"
                        hoverSource: "qrc:/qt/qml/Vuruvizid/DesignGallery/pictures/card_face_hover.svg"
                        Image {
                            width: 28; height: 28
                            source: Assets.image("menu_popover_dashboard_logo")
                            sourceSize.width: 56; sourceSize.height: 56
                        }
                    }
                    Caption { text: "hovered" }
                }
            }
            Caption { x: 0; y: 206; text: "Expandable button" }
            Row {
                x: 0; y: 228
                spacing: 14
                ExpendableButton { label: "Feedback"; iconName: "feedback"; collapsedSize: 40 }
                ExpendableButton { label: "Feedback"; iconName: "feedback"; collapsedSize: 40; forceExpand: true }
            }
            Caption { x: 0; y: 280; text: "collapsed · expanded (forced)" }
            GradientShadowCircleView {
                objectName: "shadowProbe"
                x: 20; y: 306
                width: 96; height: 96
                fillColor: "#0B2A2A"
                shadowColor: "#00FFBB"
                DSText { text: "98"; fontSize: 30; gradient: DSColor.MgrText1 }
            }
            Caption { x: 134; y: 346; text: "glow circle, shadow #00FFBB" }
        }

        GallerySection {
            x: 980; y: 500; width: 292; height: 176
            title: "Visual-effect backdrop"
            Row {
                spacing: 12
                Repeater {
                    model: [["HUD window", VisualEffectMaterial.HudWindow], ["popover", VisualEffectMaterial.Popover]]
                    delegate: Column {
                        id: entry8
                        required property var modelData
                        spacing: 6
                        VisualEffectView {
                            width: 122; height: 84
                            material: entry8.modelData[1]
                            radius: 12
                            DSText { anchors.centerIn: parent; text: entry8.modelData[0]; fontSize: 13; colorRole: DSColor.Text80 }
                        }
                        Caption { text: "material " + entry8.modelData[1] }
                    }
                }
            }
        }

        GallerySection {
            id: assetsSection
            x: 980; y: 688; width: 292; height: 288
            title: "Asset catalogue"
            Grid {
                columns: 4
                columnSpacing: 10
                rowSpacing: 8
                Repeater {
                    model: ["Failed Avatar", "Loader Avatar", "Small Avatar Not Logged Hover", "Sign In",
                            "Sign Out Hover", "menu_popover_dashboard_logo", "menu_popover_dashboard_logo_warning",
                            "menu_popover_dashboard_logo_critical", "feedback", "popover_close", "check-box-checkmark"]
                    delegate: Column {
                        id: entry9
                        required property string modelData
                        spacing: 3
                        width: 54
                        Rectangle {
                            width: 40; height: 40; radius: 8
                            anchors.horizontalCenter: parent.horizontalCenter
                            color: entry9.modelData === "check-box-checkmark" ? "#00F7CC" : DSColor.white10
                            Image {
                                anchors.centerIn: parent
                                width: entry9.modelData === "check-box-checkmark" ? 8.4 * 2 : 30
                                height: entry9.modelData === "check-box-checkmark" ? 8 * 2 : 30
                                source: Assets.image(entry9.modelData)
                                sourceSize.width: 60; sourceSize.height: 60
                                fillMode: Image.PreserveAspectFit
                            }
                        }
                        Caption { width: 54; text: entry9.modelData; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideMiddle }
                    }
                }
            }
            Column {
                anchors.bottom: parent.bottom
                spacing: 6
                Image { source: Assets.image("menu_popover_footer_logo"); sourceSize.width: 120; sourceSize.height: 24 }
                Image { source: Assets.image("Powered By Duvivevav"); sourceSize.width: 160; sourceSize.height: 20 }
            }
        }

        // ---- Column 4: popover, overlay, alert ----
        GallerySection {
            x: 1284; y: 18; width: 292; height: 300
            title: "Details popover"
            DSLink {
                id: detailsAnchor
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Details"
                showUnderline: true
                DetailsPopoverView {
                    anchorItem: detailsAnchor
                    isPresented: true
                    viewModel: window.detailsSample
                    popoverWidth: 290
                    popoverPadding: 20
                    closePolicy: Popup.NoAutoClose
                }
            }
        }

        GallerySection {
            x: 1284; y: 330; width: 292; height: 300
            title: "Blocking overlay"
            Item {
                anchors.fill: parent
                clip: true
                Rectangle {
                    anchors.fill: parent
                    radius: 10
                    color: "#0C2224"
                    Column {
                        x: 12; y: 12; spacing: 6
                        DSText { text: "Screen beneath"; fontSize: 13; colorRole: DSColor.Text80 }
                        DSText { text: "Nothing here can be clicked"; fontSize: 12; colorRole: DSColor.Text50 }
                    }
                }
                BlockingOverlayView {
                    title: "Waiting for access…"
                    isLoading: true
                }
            }
        }

        GallerySection {
            id: alertSection
            x: 1284; y: 642; width: 292; height: 334
            title: "Empty details and alert dialog"
            DSLink {
                id: emptyAnchor
                anchors.horizontalCenter: parent.horizontalCenter
                text: "No details"
                DetailsPopoverView {
                    anchorItem: emptyAnchor
                    isPresented: true
                    viewModel: null
                    popoverWidth: 200
                    showCloseButton: true
                    closePolicy: Popup.NoAutoClose
                }
            }
            Item {
                id: alertFrame
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 180
                AlertDialog {
                    parent: alertFrame
                    modal: false
                    dim: false
                    width: 240
                    isPresented: true
                    title: "Full Disk Access Required"
                    message: "Allow access so that the scan can reach every folder."
                    primaryTitle: "Open Settings"
                    secondaryTitle: ""
                }
            }
        }
    }
}
