import QtQuick
import QtQuick.Shapes
import Halvane

// A widget's chart: a series of values as a line, an area or bars, painted on a canvas, with an
// optional header (label and value), the point under the pointer highlighted, and a value bubble
// when there is no header. Fewer than two values read "Not enough data yet".
Item {
    id: chart
    required property widgetChart spec
    property bool compact: false
    property int hover: -1     // index of the point under the pointer; -1: none
    readonly property real spacing: 4
    readonly property real plotTop: header.visible ? header.height + spacing : 0
    implicitHeight: plotTop + (compact ? 34 : 60)

    readonly property int count: spec.values.length
    readonly property bool bars: spec.style === "bar"
    readonly property bool hasHeader: spec.hasLabel || spec.hasValue
    // An index kept from older, longer output counts as no hover.
    readonly property bool hovering: hover >= 0 && hover < count
    readonly property var domain: WidgetTabs.chartDomain(spec)
    readonly property color tone: tones.chart(spec.status)

    WidgetTones { id: tones }

    // These read `spec` itself, not the properties derived from it: they run while it changes.
    function pointLabel(i: int): string {
        const labels = spec.labels
        return i >= 0 && i < labels.length ? labels[i] : ""
    }
    function format(i: int): string { return WidgetTabs.chartValue(spec.values[i], spec.unit) }

    // The header's texts for the current hover; a change of hover animates them.
    function showHeader(animated: bool) {
        const n = spec.values.length
        const pointed = hover >= 0 && hover < n
        header.show(pointed ? (pointLabel(hover) || ("Point " + (hover + 1) + " of " + n)) : spec.label,
                    pointed ? format(hover) : spec.value,
                    pointed, animated)
    }
    onHoverChanged: showHeader(true)
    onSpecChanged: showHeader(false)
    Component.onCompleted: showHeader(false)

    ChartHeader {
        id: header
        visible: chart.hasHeader
        width: parent.width
        height: visible ? implicitHeight : 0
        compact: chart.compact
        tone: chart.tone
        muted: tones.muted
    }

    Text {
        visible: chart.count <= 1
        y: chart.plotTop
        width: parent.width
        height: Math.max(implicitHeight, parent.height - chart.plotTop)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: "Not enough data yet"
        color: tones.muted
        font.pointSize: 8.25 // 11 px
    }

    Item {
        id: plot
        objectName: "plot"
        visible: chart.count > 1
        y: chart.plotTop
        width: parent.width
        height: Math.max(chart.compact ? 34 : 60, parent.height - chart.plotTop)

        // Room for the stroke and the point mark at the edges of the value range.
        readonly property real inset: chart.bars ? 0 : 4
        readonly property real lower: chart.domain[0]
        readonly property real upper: chart.domain[1]
        function xAt(i: real): real {
            if (chart.bars)
                return (i + 0.5) / chart.count * width
            return inset + i / (chart.count - 1) * (width - 2 * inset)
        }
        function yAt(v: real): real {
            const t = (v - lower) / (upper - lower)
            return inset + (1 - t) * (height - 2 * inset)
        }

        Canvas {
            id: canvas
            objectName: "chartCanvas"
            anchors.fill: parent
            renderStrategy: Canvas.Immediate

            // Monotone cubic through the points, so the curve never swings past a value.
            function tangents(xs: var, ys: var): var {
                const n = xs.length
                const d = [], m = []
                for (let i = 0; i < n - 1; ++i)
                    d.push((ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]))
                m.push(d[0])
                for (let i = 1; i < n - 1; ++i)
                    m.push(d[i - 1] * d[i] <= 0 ? 0 : (d[i - 1] + d[i]) / 2)
                m.push(d[n - 2])
                for (let i = 0; i < n - 1; ++i) {
                    if (d[i] === 0) { m[i] = 0; m[i + 1] = 0; continue }
                    const a = m[i] / d[i], b = m[i + 1] / d[i], s = a * a + b * b
                    if (s > 9) { const t = 3 / Math.sqrt(s); m[i] = t * a * d[i]; m[i + 1] = t * b * d[i] }
                }
                return m
            }
            function trace(ctx: var, xs: var, ys: var) {
                const m = tangents(xs, ys)
                ctx.moveTo(xs[0], ys[0])
                for (let i = 0; i < xs.length - 1; ++i) {
                    const h = (xs[i + 1] - xs[i]) / 3
                    ctx.bezierCurveTo(xs[i] + h, ys[i] + m[i] * h, xs[i + 1] - h, ys[i + 1] - m[i + 1] * h, xs[i + 1], ys[i + 1])
                }
            }
            function rgba(c: color, a: real): color { return Qt.rgba(c.r, c.g, c.b, a) }

            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const n = chart.count
                if (n < 2 || !(plot.upper > plot.lower))
                    return
                const tone = chart.tone
                if (chart.bars) {
                    const slot = width / n
                    const barWidth = Math.max(1, Math.min(slot * 0.7, slot - 2))
                    const base = plot.yAt(Math.max(plot.lower, Math.min(plot.upper, 0)))
                    for (let i = 0; i < n; ++i) {
                        const y = plot.yAt(chart.spec.values[i])
                        const top = Math.min(y, base), h = Math.max(Math.abs(base - y), 0.5)
                        const left = plot.xAt(i) - barWidth / 2
                        const grad = ctx.createLinearGradient(0, top, 0, top + h)
                        grad.addColorStop(0, Qt.lighter(tone, 1.25))
                        grad.addColorStop(1, tone)
                        ctx.globalAlpha = chart.hover < 0 || chart.hover === i ? 1 : 0.45
                        ctx.fillStyle = grad
                        ctx.beginPath()
                        ctx.roundedRect(left, top, barWidth, h, Math.min(2, h / 2), Math.min(2, h / 2))
                        ctx.fill()
                    }
                    ctx.globalAlpha = 1
                    return
                }
                const xs = [], ys = []
                for (let i = 0; i < n; ++i) {
                    xs.push(plot.xAt(i))
                    ys.push(plot.yAt(chart.spec.values[i]))
                }
                if (chart.spec.style === "area") {
                    const floor = plot.yAt(plot.lower)
                    const grad = ctx.createLinearGradient(0, plot.inset, 0, floor)
                    grad.addColorStop(0, rgba(tone, 0.35))
                    grad.addColorStop(1, rgba(tone, 0.02))
                    ctx.fillStyle = grad
                    ctx.beginPath()
                    trace(ctx, xs, ys)
                    ctx.lineTo(xs[n - 1], floor)
                    ctx.lineTo(xs[0], floor)
                    ctx.closePath()
                    ctx.fill()
                }
                ctx.strokeStyle = tone
                ctx.lineWidth = 2
                ctx.lineCap = "round"
                ctx.lineJoin = "round"
                ctx.beginPath()
                trace(ctx, xs, ys)
                ctx.stroke()
            }

            Connections {
                target: chart
                function onSpecChanged() { canvas.requestPaint() }
                function onHoverChanged() { if (chart.bars) canvas.requestPaint() }
            }
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
        }

        // The rule and point of the hovered value.
        Shape {
            visible: chart.hovering
            x: chart.hovering ? Math.round(plot.xAt(chart.hover)) : 0
            width: 1
            height: plot.height
            ShapePath {
                strokeColor: Qt.rgba(1, 1, 1, 0.25)
                strokeWidth: 1
                strokeStyle: ShapePath.DashLine
                dashPattern: [3, 3]
                fillColor: "transparent"
                startX: 0.5; startY: 0
                PathLine { x: 0.5; y: plot.height }
            }
        }
        Rectangle {
            visible: chart.hovering && !chart.bars
            readonly property real side: chart.compact ? 6 : 8
            width: side
            height: side
            radius: side / 2
            color: chart.tone
            x: chart.hovering ? plot.xAt(chart.hover) - side / 2 : 0
            y: chart.hovering ? plot.yAt(chart.spec.values[chart.hover]) - side / 2 : 0
        }

        // The value bubble of a chart without a header, kept 40 from the sides and 8 from the top.
        Rectangle {
            id: bubble
            objectName: "bubble"
            visible: !chart.hasHeader && chart.hovering
            width: bubbleRow.implicitWidth + 14
            height: bubbleRow.implicitHeight + 6
            radius: height / 2
            color: Qt.rgba(0.14, 0.14, 0.14, 1)
            border.color: Qt.rgba(1, 1, 1, 0.12)
            border.width: 0.5
            x: chart.hovering ? Math.max(40, Math.min(plot.width - 40, plot.xAt(chart.hover))) - width / 2 : 0
            y: chart.hovering ? Math.max(8, plot.yAt(chart.spec.values[chart.hover]) - 18) - height / 2 : 0
            Row {
                id: bubbleRow
                anchors.centerIn: parent
                spacing: 4
                Text {
                    text: chart.hovering ? chart.format(chart.hover) : ""
                    color: chart.tone
                    font.pointSize: 8.25 // 11 px
                    font.weight: Font.DemiBold
                }
                Text {
                    visible: text.length > 0
                    text: chart.hovering ? chart.pointLabel(chart.hover) : ""
                    color: tones.muted
                    font.pointSize: 7.5 // 10 px
                }
            }
        }

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
            onPositionChanged: mouse => chart.hover = plot.indexAt(mouse.x)
            onExited: chart.hover = -1
        }

        // The nearest point to x, clamped to the ends.
        function indexAt(x: real): int {
            const n = chart.count
            const raw = chart.bars ? x / width * n - 0.5 : (x - inset) / (width - 2 * inset) * (n - 1)
            return Math.max(0, Math.min(n - 1, Math.round(raw)))
        }
    }
}
