// Entry point of gedan: everything happens in run_program. An unexpected
// failure (no memory, a broken invariant) still saves the open work and
// gives the user's terminal back before the program ends.
#include <exception>

#include "frame/frame.h"

int main(int argc, char** argv) {
    try {
        return run_program(argc, argv);
    } catch (const std::exception& e) {
        return end_after_failure(e.what());
    } catch (...) {
        return end_after_failure("unbekannte Ausnahme");
    }
}
