pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Shapes

// A small indeterminate progress ring.
Item {
    id: spinner

    property color color: "white"
    property real lineWidth: 2
    property bool running: visible

    implicitWidth: 18
    implicitHeight: 18
    Accessible.role: Accessible.ProgressBar
    Accessible.name: "Загрузка"

    Shape {
        id: ring
        anchors.fill: parent
        antialiasing: true
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: spinner.color
            strokeWidth: spinner.lineWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: spinner.width / 2
                centerY: spinner.height / 2
                radiusX: (spinner.width - spinner.lineWidth) / 2
                radiusY: (spinner.height - spinner.lineWidth) / 2
                startAngle: 0
                sweepAngle: 270
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.running
        }
    }
}
