#pragma once

#include <QtGlobal>

class Defaults;

// How many times `defaults` has read its file so far: tests and benchmarks count it, to see that
// the file is read once per change and not once per value.
qint64 fileReadsOf(const Defaults& defaults);
