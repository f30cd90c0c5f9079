#pragma once

#include "CLI/BraskCLI.h"

// The hidden self-tests of `brask` that need no display: the calculator and currency parser, and
// one run of every ready-made gallery widget.
namespace BraskCLI {

int testCalc(const Args& args);    // _test-calc
int testGallery(const Args& args); // _test-gallery [ID…]

// The text cut or padded with blanks to exactly `width` characters.
QString padded(const QString& text, int width);
// A double as its shortest form that reads back the same, always with a point or an exponent
// ("20.0", "0.1", "1e+20").
QString shortestDouble(double value);

} // namespace BraskCLI
