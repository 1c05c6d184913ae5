// The page has one thread (no SharedArrayBuffer, so that any static host can serve it). The game's
// threads (World::StartThread, and any std::thread) run there as cooperative ones: each has its own stack
// (an emscripten fiber) and gives the main thread back whenever it would block, on a condition variable,
// a sleep or a yield. The main loop runs them after every frame, and the main thread runs them while it
// waits itself (a join, a condition variable, a sleep), so work handed over is done in the same order as
// on the desktop, where those waits are what orders it.
#pragma once

namespace freeride::web {

// Runs every cooperative thread once, each until it blocks or ends. From the main thread.
void RunCooperativeThreads();

}  // namespace freeride::web
