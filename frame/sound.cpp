// The program's sound signals.
#include "frame/sound.h"

void play_sound(int kind) {
    (void)kind;
}
