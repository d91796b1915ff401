// Rescue files: where a text goes that could not be saved where it
// belongs, so that nothing the user typed is lost. They lie in
// $XDG_STATE_HOME/gedan/ (else ~/.local/state/gedan/), one new file per
// rescue, never overwriting an older one.
#pragma once

#include <string>

// Writes bytes to a new rescue file named after name (a DOS name such as
// "AT.N3"; its last component is used) and the current time, synced, mode
// 0600, never over another file. When the rescue directory takes nothing,
// the last places are the user's home directory and then the system's
// temporary directory ("gedan-" before the name). Gives a DOS error number
// (the rescue directory's) when none took it; host_path is the file
// written (UTF-8).
int rescue_write(const std::string& name, const std::string& bytes, std::string& host_path);
// The directory the rescue files go to.
std::string rescue_dir();
