// The program on the real things: this process's terminal, the current directory and the
// printer the build names.
#pragma once

namespace quorvale {

// Runs the whole program there; returns the exit status.
int RunOnThisTerminal();

}  // namespace quorvale
