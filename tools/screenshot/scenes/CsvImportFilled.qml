pragma ComponentBehavior: Bound

import QtQuick

// The order dialog scene showing "importFilled".
OrderDialogScene {
    dialog: "importFilled"
}
