#include "app/program.h"

namespace quorvale {

int RunOnThisTerminal() { return 0; }

}  // namespace quorvale
