// How the files the game keeps are kept on this target.
#pragma once

namespace freeride {

// The preference store's SQLite journal. On the desktop WAL: saves append and never wait for a
// checkpoint, which a thread of the store's own runs. In the browser a rollback journal deleted at each
// commit: WAL needs memory shared between connections (the -shm index), which the page's file system
// cannot map, and a second connection for the checkpoints, which there is no thread for; and with no
// journal left once a save commits, every copy written through to IndexedDB is a whole, committed
// database.
#if defined(__EMSCRIPTEN__)
inline constexpr const char* kJournalMode = "delete";
#else
inline constexpr const char* kJournalMode = "wal";
#endif

// After a save: where the data directory lives in memory in front of a slower store (the browser's
// IndexedDB), starts copying what changed there. On the desktop the files are already on disk.
void WriteThrough();

}  // namespace freeride
