#pragma once

#include "CLI/BraskCLI.h"
#include "Custom/Gallery.h"

// The hidden self-tests of `brask` that need no display: the calculator and currency parser, and
// one run of every ready-made gallery widget.
namespace BraskCLI {

int testCalc(const Args& args); // _test-calc
int testGallery(const Args& args); // _test-gallery [ID…]

struct ScriptOutput {
    QString out; // empty when the run failed (no zsh, a time-out, a non-zero exit)
    QString err;
};

// One gallery script under the widget runner's rules: /bin/zsh in its own process group, ended
// at `timeout` seconds (SIGTERM, then SIGKILL), both streams read as they come and capped.
ScriptOutput runGalleryScript(const QString& path, const QString& dir, double timeout = Gallery::timeout);

// The text cut or padded with blanks to exactly `width` characters.
QString padded(const QString& text, int width);
// A double as its shortest form that reads back the same, always with a point or an exponent
// ("20.0", "0.1", "1e+20").
QString shortestDouble(double value);

} // namespace BraskCLI
