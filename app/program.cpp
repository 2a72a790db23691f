#include "app/program.h"

namespace quorvale {

int RunProgram(Terminal&, FileSystem&, PrinterDevice&) { return 0; }
int RunOnThisTerminal() { return 0; }

}  // namespace quorvale
