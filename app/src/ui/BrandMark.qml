import QtQuick
import Velmora

// The logo tile: our mark on a berry gradient square with a soft berry shadow.
Item {
    id: mark

    property real size: 40
    property real padding: 7

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Canvas {
        id: tile
        // Room around the tile for the shadow's blur and offset.
        readonly property real margin: 56

        x: -margin
        y: -margin
        width: mark.size + 2 * margin
        height: mark.size + 2 * margin
        onWidthChanged: requestPaint()
        // A canvas hidden when asked to paint stays blank once shown; ask again.
        onVisibleChanged: if (visible)
            requestPaint()

        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const radius = 0.27 * mark.size;
            ctx.beginPath();
            ctx.roundedRect(margin, margin, mark.size, mark.size, radius, radius);
            const fill = ctx.createLinearGradient(margin, margin, margin + mark.size, margin + mark.size);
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
        anchors.margins: mark.padding
        source: "qrc:/Velmora/assets/brand/brand-mark.png"
        sourceSize: Qt.size(256, 256)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }
}
