// The program's sound signals (played in the background).
#pragma once

// 0 switch sound on/off, 1 click, 2 motif, 4 error.
void play_sound(int kind);
