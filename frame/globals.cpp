// The program-wide state record.
#include "frame/globals.h"

ProgramState program;
