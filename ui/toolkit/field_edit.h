// Masked editing of one field without a screen: the state of the field and
// what a key does to it. The toolkit's fields draw this state; tests drive it
// directly.
#pragma once

#include <string>
#include <string_view>

#include "platform/terminal/keys.h"

struct FieldEdit {
    std::string mask;          // one mask character per position
    std::string text;          // exactly as long as the mask
    int pos = 0;               // cursor: an editable position, or the width (after the end)
    bool insert = true;        // insert mode; Ins switches to overwrite
    bool replace_all = false;  // the first typed character replaces the whole text
    bool clear_key = true;     // Ctrl+Y empties the field (not in a page of text)
};

// True for the mask characters the user types into.
bool mask_editable(char m);
// The character as the mask stores it, or 0 when the mask refuses it.
char mask_accept(char m, char c);
// A field over text: fitted to the mask's width with the fixed characters
// in place; the cursor at the start, or with replace_all at the end.
FieldEdit field_start(const std::string& mask, const std::string& text, bool replace_all);
// True when count characters typed at the cursor all find room: in insert
// mode only blanks are pushed out at the end, in overwrite mode the field
// goes on for count editable positions. A field with replace_all set has
// room for as many characters as it has editable positions.
bool field_has_room(const FieldEdit& f, int count);
// False for a character the mask takes but that has no room; true for every
// other key. Such a key changes nothing; its caller sounds the error signal.
bool field_key_fits(const FieldEdit& f, Key k);
// Applies an editing key (typing, cursor keys, Home, End, Backspace, Del,
// Ins, Ctrl+Y). Returns false for any other key, which leaves the field
// unchanged. A typed character without room changes nothing.
bool field_key(FieldEdit& f, Key k);
// Types chars as typing them one by one would, but only when the mask takes
// each and all of them fit; otherwise changes nothing and gives false.
bool field_type_text(FieldEdit& f, std::string_view chars);
// First editable position, or the width when there is none.
int field_first(const FieldEdit& f);
// Position after the last non-blank editable character.
int field_end(const FieldEdit& f);
