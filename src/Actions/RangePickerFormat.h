#pragma once

#include <QString>

// The short duration label of result file names: 45s, 1m05s (no hours).
namespace RangePickerFormat {

QString label(double seconds);

}
