import QtQuick
import Halvane

// The transparency pattern behind a see-through canvas and in the transparent swatch.
CheckerboardItem {}
