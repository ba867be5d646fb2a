pragma ComponentBehavior: Bound

import QtQuick

// The order dialog scene showing "import".
OrderDialogScene {
    dialog: "import"
}
