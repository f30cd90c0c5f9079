#pragma once

class ShotDocument;

// The sample look and seven sample marks the render command, the tests and the benchmark share:
// the "X / Twitter" size, a window frame, gradient 0, a headline and one mark of most kinds.
namespace SampleShot {

void apply(ShotDocument& doc, bool tilt);

} // namespace SampleShot
