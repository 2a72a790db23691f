/*
 * Hands the run to RunOnThisTerminal and returns its result as the exit status.
 */
#include "app/this_terminal.h"

int main() { return quorvale::RunOnThisTerminal(); }
