pragma ComponentBehavior: Bound

import QtQuick

// The order dialog scene showing "errors".
OrderDialogScene {
    dialog: "errors"
}
