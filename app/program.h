// The program: start-up, the menus and every action, run against a console and devices that
// the caller supplies (the real terminal and devices, or a test's).
#pragma once
#include "channels/file_system.h"
#include "channels/printer_device.h"
#include "console/terminal.h"

namespace quorvale {

// Runs the whole program on the given terminal and devices; returns the exit status.
int RunProgram(Terminal& terminal, FileSystem& fileSystem, PrinterDevice& printer);

// The real thing: this process's terminal, the current directory and the built-in printer.
int RunOnThisTerminal();

}  // namespace quorvale
