import QtQuick
import Vuruvizid.Design
import Vuruvizid.DashboardCards

// The back of a result card: its heading, one row per sub-step and, for the
// cleanup card, the reclaimable total.
Column {
    id: root

    required property ResultCardPresenter card

    spacing: 8

    DSText {
        objectName: "cardBackTitle"
        text: root.card.backTitle
        textFormat: Text.PlainText
        fontWeight: DSFontWeight.Semibold
        fontSize: 14
        colorRole: DSColor.Text100
        bottomPadding: 14
    }
    Repeater {
        model: root.card.rows
        delegate: SubstepRowDelegate {
            width: parent ? parent.width : 0
        }
    }
    CardStatText {
        visible: root.card.hasBackStat
        width: root.width
        topPadding: 36
        showsValue: root.card.showsBackStatValue
        number: root.card.backStatNumber
        unit: root.card.backStatUnit
        description: root.card.backStatDescription
    }
}
