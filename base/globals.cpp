// The program-wide state record.
#include "base/globals.h"

ProgramState program;
