import QtQuick
import Vuruvizid.Design
import Vuruvizid.DashboardCards

// The front of a result card: its title, the status picture, the status in
// its colour and the statistic.
Column {
    id: root

    required property ResultCardPresenter card

    spacing: 14

    DSText {
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.card.title
        textFormat: Text.PlainText
        fontWeight: DSFontWeight.Semibold
        fontSize: 18
        colorRole: DSColor.Text100
    }
    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 150
        height: 150
        sourceSize.width: 150
        sourceSize.height: 150
        source: root.card.statusIconSource
    }
    DSText {
        objectName: "cardStatusText"
        width: root.width
        alignment: Text.AlignHCenter
        text: root.card.statusText
        textFormat: Text.PlainText
        fontWeight: DSFontWeight.Semibold
        fontSize: 16
        colorRole: root.card.statusColorRole
        lineLimit: 2
    }
    CardStatText {
        width: root.width
        showsValue: root.card.showsStatValue
        number: root.card.statNumber
        unit: root.card.statUnit
        description: root.card.statDescription
        hasHighlightedWord: root.card.hasHighlightedWord
        highlightedWord: root.card.highlightedWord
        highlightedColorRole: root.card.highlightedColorRole
    }
}
