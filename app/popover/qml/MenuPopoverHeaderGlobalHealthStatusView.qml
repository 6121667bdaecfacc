import QtQuick
import Vuruvizid.Design
import Vuruvizid.Popover

// "My … Health:" and the status word in its colour.
Row {
    id: root

    property int status: MenuPopoverHealthStatus.Good

    spacing: 6

    MenuPopoverHealthHeaderLook {
        id: look
        status: root.status
    }
    DSText { text: look.leadText; fontSize: 16; fontWeight: DSFontWeight.Semibold; colorRole: DSColor.Text90 }
    DSText { text: look.word; fontSize: 16; fontWeight: DSFontWeight.Semibold; colorRole: look.wordColorRole }
}
