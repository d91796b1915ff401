// The program-wide state record.
#include "frame/base/globals.h"

ProgramState program;
