pragma ComponentBehavior: Bound

import QtQuick

// The order dialog scene showing "edit".
OrderDialogScene {
    dialog: "edit"
}
