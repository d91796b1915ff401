// Masked editing: every field keeps exactly the width of its mask. Insert
// pushes a trailing blank out (a key without room changes nothing),
// deleting pulls a blank in, and both shift only the editable positions, so
// fixed text stays where it is.
#include "ui/toolkit/field_edit.h"

#include <string_view>
#include <vector>

#include "ui/toolkit/internal.h"

namespace {

int width(const FieldEdit& f) { return int(f.mask.size()); }
bool editable_at(const FieldEdit& f, int i) { return i >= 0 && i < width(f) && mask_editable(f.mask[i]); }

// Next editable position after i, or the width.
int next_pos(const FieldEdit& f, int i) {
    for (++i; i < width(f); ++i)
        if (editable_at(f, i)) return i;
    return width(f);
}

// Previous editable position before i, or -1.
int prev_pos(const FieldEdit& f, int i) {
    for (--i; i >= 0; --i)
        if (editable_at(f, i)) return i;
    return -1;
}

int last_editable(const FieldEdit& f) { return prev_pos(f, width(f)); }

// Removes the character at i; the editable characters after it move left.
void pull_left(FieldEdit& f, int i) {
    int to = i;
    for (int from = next_pos(f, i); from < width(f); from = next_pos(f, from)) {
        f.text[to] = f.text[from];
        to = from;
    }
    f.text[to] = ' ';
}

// Opens a blank at i; the last editable character (a blank, as
// field_has_room makes sure) falls out.
void push_right(FieldEdit& f, int i) {
    for (int to = last_editable(f); to > i;) {
        int from = prev_pos(f, to);
        f.text[to] = f.text[from];
        to = from;
    }
    f.text[i] = ' ';
}

void clear_editable(FieldEdit& f) {
    for (int i = 0; i < width(f); ++i)
        if (editable_at(f, i)) f.text[i] = ' ';
}

bool type_char(FieldEdit& f, char c) {
    if (f.replace_all) {
        int first = field_first(f);
        if (!editable_at(f, first) || !mask_accept(f.mask[first], c)) return true;
        clear_editable(f);
        f.pos = first;
        f.replace_all = false;
    }
    if (!editable_at(f, f.pos)) return true;
    char stored = mask_accept(f.mask[f.pos], c);
    if (!stored || !field_has_room(f, 1)) return true;
    if (f.insert) push_right(f, f.pos);
    f.text[f.pos] = stored;
    f.pos = next_pos(f, f.pos);
    return true;
}

void backspace(FieldEdit& f) {
    int p = prev_pos(f, f.pos);
    if (p < 0) return;
    f.pos = p;
    pull_left(f, p);
}

bool edit_command(FieldEdit& f, Key k) {
    switch (k.scan) {
    case keys::home.scan: f.pos = field_first(f); return true;
    case keys::end.scan: f.pos = field_end(f); return true;
    case keys::left.scan:
        if (int p = prev_pos(f, f.pos); p >= 0) f.pos = p;
        return true;
    case keys::right.scan:
        if (f.pos < width(f)) f.pos = next_pos(f, f.pos);
        return true;
    case keys::ins.scan: f.insert = !f.insert; return true;
    case keys::del.scan:
        if (editable_at(f, f.pos)) pull_left(f, f.pos);
        return true;
    default: return false;
    }
}

}  // namespace

bool mask_editable(char m) { return std::string_view("xXlL#?@").find(m) != std::string_view::npos; }

char mask_accept(char m, char c) {
    switch (m) {
    case 'x':
    case 'l': return c;
    case 'X':
    case 'L': return toolkit_upper(c);
    case '#': return (c >= '0' && c <= '9') || c == '-' ? c : 0;
    case '@': return c >= '0' && c <= '9' ? c : 0;
    case '?': {
        char u = toolkit_upper(c);
        return u == 'J' || u == 'N' || u == 'Y' ? u : 0;
    }
    default: return 0;
    }
}

int field_first(const FieldEdit& f) { return editable_at(f, 0) ? 0 : next_pos(f, 0); }

int field_end(const FieldEdit& f) {
    for (int i = last_editable(f); i >= 0; i = prev_pos(f, i))
        if (f.text[i] != ' ') return next_pos(f, i);
    return field_first(f);
}

FieldEdit field_start(const std::string& mask, const std::string& text, bool replace_all) {
    FieldEdit f;
    f.mask = mask;
    f.text = text.substr(0, mask.size());
    f.text.resize(mask.size(), ' ');
    for (size_t i = 0; i < mask.size(); ++i)
        if (!mask_editable(mask[i])) f.text[i] = mask[i];
    f.replace_all = replace_all;
    f.pos = replace_all ? field_end(f) : field_first(f);
    return f;
}

bool field_has_room(const FieldEdit& f, int count) {
    if (count <= 0) return true;
    int from = f.replace_all ? field_first(f) : f.pos;
    std::vector<int> free_positions;
    for (int i = editable_at(f, from) ? from : next_pos(f, from); i < width(f); i = next_pos(f, i))
        free_positions.push_back(i);
    if (int(free_positions.size()) < count) return false;
    if (f.replace_all || !f.insert) return true;
    for (size_t k = free_positions.size() - size_t(count); k < free_positions.size(); ++k)
        if (f.text[size_t(free_positions[k])] != ' ') return false;
    return true;
}

bool field_key_fits(const FieldEdit& f, Key k) {
    if (k.ascii < 32 || k.ascii == 127) return true;
    int at = f.replace_all ? field_first(f) : f.pos;
    // A character the mask refuses is not typed at all: no lack of room.
    if (editable_at(f, at) && !mask_accept(f.mask[size_t(at)], char(k.ascii))) return true;
    return field_has_room(f, 1);
}

bool field_type_text(FieldEdit& f, std::string_view chars) {
    if (!field_has_room(f, int(chars.size()))) return false;
    FieldEdit trial = f;
    for (char c : chars) {
        int at = trial.replace_all ? field_first(trial) : trial.pos;
        if (!editable_at(trial, at) || !mask_accept(trial.mask[size_t(at)], c)) return false;
        type_char(trial, c);
    }
    f = trial;
    return true;
}

bool field_key(FieldEdit& f, Key k) {
    if (k.ascii >= 32 && k.ascii != 127) return type_char(f, char(k.ascii));
    if (k.ascii == 8) {
        f.replace_all = false;
        backspace(f);
        return true;
    }
    // Ctrl+Y, the line-delete key of the DOS editors: the field empty, the
    // cursor at its start, fixed characters kept.
    if (k.ascii == 25 && f.clear_key) {
        clear_editable(f);
        f.pos = field_first(f);
        f.replace_all = false;
        return true;
    }
    if (k.ascii != 0) return false;
    if (!edit_command(f, k)) return false;
    f.replace_all = false;
    return true;
}
