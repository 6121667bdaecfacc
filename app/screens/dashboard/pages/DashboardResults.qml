import QtQuick
import Vuruvizid.Dashboard

// The area results between the header and the button. The result cards take
// this place; until they do, each result is one plain row.
Column {
    id: root

    property var rows: []

    spacing: 12

    Repeater {
        model: root.rows
        delegate: DashboardResultRow {
            required property var modelData
            area: modelData.area
            outcome: modelData.state
        }
    }
}
