#pragma once
// The exit statuses of every program on the bridge (kestrav-gui, kestrav-log).

#include "context/Monitor.h"

namespace kestrav::app {

inline constexpr int kExitDone = 0;
// A refused or lost bridge (the status the context's end gives it), a read
// that gave up, a set-up or a save that failed, a trace that lost lines.
inline constexpr int kExitFailed = context::kExitRefused;
// Bad arguments, or files that cannot be created where they are to go.
inline constexpr int kExitUsage = 2;

}  // namespace kestrav::app
