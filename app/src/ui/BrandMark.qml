pragma ComponentBehavior: Bound

import QtQuick
import Velmora

// The logo tile: our mark on a berry gradient square with a soft berry shadow.
Item {
    id: mark

    property real size: 40
    // The mark's room inside the tile, part of the logo's drawing.
    property real inset: 7

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Canvas {
        id: tile
        // Room around the tile for the shadow's blur and offset.
        readonly property real shadowRoom: 56

        x: -shadowRoom
        y: -shadowRoom
        width: mark.size + 2 * shadowRoom
        height: mark.size + 2 * shadowRoom
        onWidthChanged: requestPaint()
        // A canvas hidden when asked to paint stays blank once shown; ask again.
        onVisibleChanged: if (visible)
            requestPaint()

        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const radius = 0.27 * mark.size;
            ctx.beginPath();
            ctx.roundedRect(shadowRoom, shadowRoom, mark.size, mark.size, radius, radius);
            const far = shadowRoom + mark.size;
            const fill = ctx.createLinearGradient(shadowRoom, shadowRoom, far, far);
            fill.addColorStop(0, CrmTheme.brandMarkLight);
            fill.addColorStop(1, CrmTheme.brandMarkDeep);
            ctx.fillStyle = fill;
            // Blur radius 24 in the usual box-shadow sense: a Gaussian of about 14 px.
            ctx.shadowColor = Qt.rgba(CrmTheme.brand.r, CrmTheme.brand.g, CrmTheme.brand.b, 0.36);
            ctx.shadowBlur = 28;
            ctx.shadowOffsetX = 0;
            ctx.shadowOffsetY = 8;
            ctx.fill();
        }
    }

    Image {
        anchors.fill: parent
        anchors.margins: mark.inset
        source: "qrc:/Velmora/assets/brand/brand-mark.png"
        sourceSize: Qt.size(256, 256)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
}
