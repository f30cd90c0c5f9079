#pragma once

#include <QString>

// Where the tests find the built app and the fixtures of the source tree. The paths are compiled
// into one small library, not into every test: a path on a compiler's command line makes each
// object differ from one checkout folder to another, so no clone could reuse another's cached
// objects.
namespace TestPaths {

// The built `halvane` executable (also `brask` when its first argument says so).
QString binary();
// tests/fixtures in the source tree; `fixture("/agents/x.jsonl")` names a file in it.
QString fixtures();
QString fixture(const char* relative);

} // namespace TestPaths
