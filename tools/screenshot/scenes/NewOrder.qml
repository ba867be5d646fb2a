pragma ComponentBehavior: Bound

import QtQuick

// The order dialog scene showing "new".
OrderDialogScene {
    dialog: "new"
}
