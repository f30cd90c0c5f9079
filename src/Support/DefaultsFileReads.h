#pragma once

#include <QtGlobal>

class Defaults;

// Past this, a settings file is no settings any writer of them made (their longest lists, the
// shelf's files and the picked colours, take tens of kilobytes): it is set aside unread and the
// defaults stand (StoredList::read). A file near it still costs the start a parse of its bytes.
inline constexpr qint64 maxSettingsFileBytes = 2LL * 1024 * 1024;

// How many times `defaults` has read its file so far: tests and benchmarks count it, to see that
// the file is read once per change and not once per value.
qint64 fileReadsOf(const Defaults& defaults);
