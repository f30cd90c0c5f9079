import QtQuick
import Halvane

// The range picker over the store's range and the file's length.
RangePicker {
    start: FileActions.rangeStart
    end: single ? 0 : FileActions.rangeEnd
    duration: FileActions.videoDuration
    onStartMoved: (value) => FileActions.rangeStart = value
    onEndMoved: (value) => FileActions.rangeEnd = value
}
