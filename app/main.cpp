#include "app/program.h"

int main() { return quorvale::RunOnThisTerminal(); }
