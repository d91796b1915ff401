// Entry point of gedan: everything happens in run_program. An unexpected
// failure (no memory, a broken invariant) still gives the user's terminal
// back before the program ends.
#include <cstdio>
#include <exception>

#include "frame/frame.h"
#include "ui/toolkit/toolkit.h"

int main(int argc, char** argv) {
    try {
        return run_program(argc, argv);
    } catch (const std::exception& e) {
        toolkit_close();
        std::fprintf(stderr, "gedan: unerwarteter Fehler: %s\n", e.what());
        return 1;
    }
}
