// Masked editing of one field without a screen: the state of the field and
// what a key does to it. The toolkit's fields draw this state; tests drive it
// directly.
#pragma once

#include <string>

#include "platform/keys.h"

struct FieldEdit {
    std::string mask;          // one mask character per position
    std::string text;          // exactly as long as the mask
    int pos = 0;               // cursor: an editable position, or the width (after the end)
    bool insert = true;        // insert mode; Ins switches to overwrite
    bool replace_all = false;  // the first typed character replaces the whole text
};

// True for the mask characters the user types into.
bool mask_editable(char m);
// The character as the mask stores it, or 0 when the mask refuses it.
char mask_accept(char m, char c);
// A field over text: fitted to the mask's width with the fixed characters
// in place; the cursor at the start, or with replace_all at the end.
FieldEdit field_start(const std::string& mask, const std::string& text, bool replace_all);
// Applies an editing key (typing, cursor keys, Home, End, Backspace, Del,
// Ins). Returns false for any other key, which leaves the field unchanged.
bool field_key(FieldEdit& f, Key k);
// First editable position, or the width when there is none.
int field_first(const FieldEdit& f);
// Position after the last non-blank editable character.
int field_end(const FieldEdit& f);
