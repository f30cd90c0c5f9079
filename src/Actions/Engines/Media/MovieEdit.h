#pragma once

#include "Support/Failure.h"

#include <QString>

// Shortens what a written QuickTime-family file (.mov, .mp4, .m4v) presents. The muxer sizes
// each track's edit list by the last frame written, but a copied range has to carry frames shown
// after its end when frames shown before the end are decoded from them; the edit lists then cut
// them off. The samples stay in the file; only the edits and the track and movie durations change.
namespace MovieEdit {

// Limits every track's edit list, and the track and movie durations, to `seconds`. A file
// without a movie box is left as it is.
Result<void> limit(const QString& path, double seconds);

} // namespace MovieEdit
