#pragma once

// The allocator keeps the pages of freed blocks that lie between blocks still in use, for the
// process's life: a list read anew a thousand times leaves a megabyte of them. These hand such
// pages back to the system.
namespace HeapTrim {

// Now: a few milliseconds on the heaps of a running app.
void now();

// Once the work under way has been quiet for a few seconds: each call restarts the wait, so a
// burst of reloads ends in one trim. Main thread only.
void soon();

} // namespace HeapTrim
