import QtQuick
import QtQuick.Controls.Basic

// A scroll bar that shows only while its content does not fit: a box whose
// text fits draws no bar.
ScrollBar {
    id: bar
    policy: bar.size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
}
