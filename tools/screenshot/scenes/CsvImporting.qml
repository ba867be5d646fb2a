pragma ComponentBehavior: Bound

import QtQuick

// The order dialog scene showing "importing".
OrderDialogScene {
    dialog: "importing"
}
