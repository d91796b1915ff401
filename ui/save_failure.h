// What a failed save means to the user: one rule for every document the
// program saves (a page in the editor, the chapter titles, the settings, a
// card). The first failure is told and the document stays open with its
// text, so that the user can make room and try again; from the second on
// the text goes to a rescue file that a box names; when even that fails,
// both errors are told and the user chooses between going on editing and
// giving the text up. Callers say only what failed and how their text
// becomes the bytes of its file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The failed saves of one open document so far.
struct SaveFailures {
    int count = 0;
};

// One failed save.
struct FailedSave {
    std::string file;                    // the file that did not take the text, as the box names it
    int16_t error = 0;                   // the save's own error number; 0: no save was tried
    std::string rescue_name;             // the name the rescue file is made from; empty: file
    std::function<std::string()> bytes;  // the text as its file would hold it
};

// What the caller does after a failed save.
enum class SaveVerdict {
    stay,       // the document stays open with its text
    rescued,    // the text is in the rescue file; the document may close
    discarded,  // nothing took the text and the user gave it up; the document may close
};

// Tells a failed save and gives what to do; rescue_path is the rescue
// file's host path when the text went there, else empty.
SaveVerdict after_failed_save(SaveFailures& failures, const FailedSave& save, std::string& rescue_path);

// The text into a rescue file at once (the caller tells where it went);
// when that fails, the box with the rescue's own error and the question.
// For a file changed from outside, which is not to be overwritten.
SaveVerdict rescue_or_ask(const FailedSave& save, std::string& rescue_path);
