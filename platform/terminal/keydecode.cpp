// Decoding of terminal input: xterm, rxvt, screen/tmux and Linux console key
// sequences, SGR and X10 mouse reports, UTF-8 text and control bytes.
#include "platform/terminal/keydecode.h"

#include <algorithm>

#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr size_t kMaxSequence = 64;  // longer escape sequences are junk
constexpr size_t kMaxVersion = 128;  // an XTVERSION text is cut there

// Scan codes of the printable ASCII characters on a US PC keyboard, 0x20-0x7E.
constexpr uint8_t kAsciiScan[95] = {
    57, 2,  40, 4,  5,  6,  8,  40, 10, 11, 9,  13, 51, 12, 52, 53,  // space ! " # $ % & ' ( ) * + , - . /
    11, 2,  3,  4,  5,  6,  7,  8,  9,  10, 39, 39, 51, 13, 52, 53,  // 0-9 : ; < = > ?
    3,  30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24,  // @ A-O
    25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, 26, 43, 27, 7,  12,  // P-Z [ \ ] ^ _
    41, 30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, 49, 24,  // ` a-o
    25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, 26, 43, 27, 41,      // p-z { | } ~
};

uint8_t ascii_scan(uint8_t ch) { return (ch >= 0x20 && ch <= 0x7E) ? kAsciiScan[ch - 0x20] : 0; }

// The keys that escape sequences name, with the BIOS scan codes for the
// plain key and with Shift, Ctrl and Alt held.
enum Named {
    k_home,
    k_up,
    k_pgup,
    k_left,
    k_right,
    k_end,
    k_down,
    k_pgdn,
    k_ins,
    k_del,
    k_f1,
    k_f2,
    k_f3,
    k_f4,
    k_f5,
    k_f6,
    k_f7,
    k_f8,
    k_f9,
    k_f10,
    k_f11,
    k_f12,
    k_count
};

struct NamedScans {
    uint8_t plain, shift, ctrl, alt;
};

constexpr NamedScans kNamed[k_count] = {
    {71, 71, 119, 151},   {72, 72, 141, 152},   {73, 73, 132, 153}, {75, 75, 115, 155}, {77, 77, 116, 157},
    {79, 79, 117, 159},   {80, 80, 145, 160},   {81, 81, 118, 161}, {82, 82, 146, 162}, {83, 83, 147, 163},
    {59, 84, 94, 104},    {60, 85, 95, 105},    {61, 86, 96, 106},  {62, 87, 97, 107},  {63, 88, 98, 108},
    {64, 89, 99, 109},    {65, 90, 100, 110},   {66, 91, 101, 111}, {67, 92, 102, 112}, {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140},
};

// xterm's modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
Key named_key(Named n, int modifier) {
    int bits = modifier > 1 ? modifier - 1 : 0;
    const NamedScans& s = kNamed[n];
    if (bits & 4) return Key{0, s.ctrl};
    if (bits & (2 | 8)) return Key{0, s.alt};
    if (bits & 1) return Key{0, s.shift};
    return Key{0, s.plain};
}

InputEvent key_event(Key k) {
    InputEvent ev;
    ev.kind = InputEvent::key_event;
    ev.key = k;
    return ev;
}

InputEvent nothing() { return InputEvent{}; }

// Named key of a "CSI number ~" sequence, -1 for numbers that name none.
int tilde_named(int number) {
    switch (number) {
    case 1:
    case 7: return k_home;
    case 2: return k_ins;
    case 3: return k_del;
    case 4:
    case 8: return k_end;
    case 5: return k_pgup;
    case 6: return k_pgdn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return k_f1 + (number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return k_f6 + (number - 17);
    case 23: return k_f11;
    case 24: return k_f12;
    default: return -1;
    }
}

// Named key of a final letter (CSI or SS3), -1 for none.
int letter_named(uint8_t final) {
    switch (final) {
    case 'A': return k_up;
    case 'B': return k_down;
    case 'C': return k_right;
    case 'D': return k_left;
    case 'H': return k_home;
    case 'F': return k_end;
    case 'P': return k_f1;
    case 'Q': return k_f2;
    case 'R': return k_f3;
    case 'S': return k_f4;
    default: return -1;
    }
}

// rxvt sends Shift+arrows as CSI a-d and Ctrl+arrows as SS3 a-d.
int rxvt_arrow(uint8_t final) {
    switch (final) {
    case 'a': return k_up;
    case 'b': return k_down;
    case 'c': return k_right;
    case 'd': return k_left;
    default: return -1;
    }
}

// Up to three numeric parameters separated by ";" (missing ones are 0).
struct Params {
    int n[3] = {0, 0, 0};
    int count = 0;
    bool private_marker = false;  // "<" (SGR mouse) or another marker byte
};

Params parse_params(const uint8_t* p, size_t len) {
    Params out;
    size_t i = 0;
    if (i < len && (p[i] == '<' || p[i] == '=' || p[i] == '>' || p[i] == '?')) {
        out.private_marker = true;
        ++i;
    }
    int idx = 0;
    bool any = false;
    for (; i < len; ++i) {
        if (p[i] >= '0' && p[i] <= '9') {
            if (idx < 3 && out.n[idx] < 100000) out.n[idx] = out.n[idx] * 10 + (p[i] - '0');
            any = true;
        } else if (p[i] == ';' || p[i] == ':') {
            ++idx;
            any = true;
        }
    }
    out.count = any ? std::min(idx + 1, 3) : 0;
    return out;
}

// A character typed with modifiers (xterm's modifyOtherKeys, CSI u).
InputEvent modified_char(int code, int modifier) {
    int bits = modifier > 1 ? modifier - 1 : 0;
    if (code <= 0 || code > 0x7E) return nothing();
    uint8_t ch = uint8_t(code);
    if (bits & 4) {
        if (ch >= 'a' && ch <= 'z') ch = uint8_t(ch - 32);
        if (ch >= 'A' && ch <= 'Z') return key_event(Key{uint8_t(ch - 'A' + 1), ascii_scan(ch)});
        return key_event(key_for_cp437(ch));
    }
    if (bits & (2 | 8)) {
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return key_event(Key{0, ascii_scan(ch)});
        return nothing();
    }
    return key_event(key_for_cp437(ch));
}

// Buttons 4 and 5 are the wheel's notches up and down; 6 and 7 (sideways)
// mean nothing here. A notch comes as a press only.
InputEvent wheel(InputEvent ev, int b, uint8_t final) {
    if ((b & 3) > 1 || (b & 32) || final == 'm') return nothing();
    ev.action = InputEvent::wheel;
    ev.button = (b & 3) == 0 ? 4 : 5;
    return ev;
}

InputEvent sgr_mouse(KeyDecoder& d, const Params& p, uint8_t final) {
    if (p.count < 3) return nothing();
    int b = p.n[0];
    InputEvent ev;
    ev.kind = InputEvent::mouse_event;
    ev.col = p.n[1];
    ev.row = p.n[2];
    ev.buttons = d.held_buttons & 3;
    if (b & 64) return wheel(ev, b, final);
    int which = b & 3;
    static constexpr int kBit[4] = {1, 4, 2, 0};  // left, middle, right, none
    static constexpr int kButton[4] = {1, 2, 3, 0};
    if (b & 32) {
        ev.action = InputEvent::motion;
    } else if (final == 'm') {
        ev.action = InputEvent::release;
        ev.button = kButton[which];
        d.held_buttons &= ~kBit[which];
    } else {
        ev.action = InputEvent::press;
        ev.button = kButton[which];
        d.held_buttons |= kBit[which];
    }
    ev.buttons = d.held_buttons & 3;
    return ev;
}

InputEvent x10_mouse(KeyDecoder& d, uint8_t cb, uint8_t cx, uint8_t cy) {
    int b = cb - 32;
    InputEvent ev;
    ev.kind = InputEvent::mouse_event;
    ev.col = cx - 32;
    ev.row = cy - 32;
    if (b < 0 || ev.col < 1 || ev.row < 1) return nothing();
    ev.buttons = d.held_buttons & 3;
    if (b & 64) return wheel(ev, b, 'M');
    int which = b & 3;
    static constexpr int kBit[3] = {1, 4, 2};
    if (b & 32) {
        ev.action = InputEvent::motion;
    } else if (which == 3) {  // X10 does not say which button was let go
        ev.action = InputEvent::release;
        ev.button = (d.held_buttons & 1) ? 1 : (d.held_buttons & 2) ? 3 : (d.held_buttons & 4) ? 2 : 0;
        d.held_buttons = 0;
    } else {
        ev.action = InputEvent::press;
        ev.button = which == 0 ? 1 : which == 1 ? 2 : 3;
        d.held_buttons |= kBit[which];
    }
    ev.buttons = d.held_buttons & 3;
    return ev;
}

InputEvent csi_event(KeyDecoder& d, const uint8_t* params, size_t plen, uint8_t final) {
    Params p = parse_params(params, plen);
    if (p.private_marker) {
        if (params[0] == '<' && (final == 'M' || final == 'm')) return sgr_mouse(d, p, final);
        return nothing();
    }
    int modifier = p.count >= 2 ? p.n[1] : 1;
    switch (final) {
    case '~':
    case '^':
    case '$':
    case '@': {
        if (p.n[0] == 27 && final == '~') return modified_char(p.n[2], p.n[1]);
        int n = tilde_named(p.n[0]);
        if (n < 0) return nothing();
        if (final == '^') modifier = 5;       // rxvt: Ctrl
        else if (final == '$') modifier = 2;  // rxvt: Shift
        else if (final == '@') modifier = 6;  // rxvt: Ctrl+Shift
        return key_event(named_key(Named(n), modifier));
    }
    case 'u': return modified_char(p.n[0], modifier);
    case 'Z': return key_event(Key{0, 15});  // Shift+Tab
    default: break;
    }
    int n = letter_named(final);
    if (n >= 0) return key_event(named_key(Named(n), modifier));
    n = rxvt_arrow(final);
    if (n >= 0) return key_event(named_key(Named(n), 2));
    return nothing();
}

// Keypad keys in application mode (SS3 j-y, M, X).
InputEvent keypad_event(uint8_t final) {
    if (final == 'M') return key_event(keys::enter);
    static constexpr char kPad[] = "*+,-./0123456789";  // SS3 j ... y
    if (final >= 'j' && final <= 'y') return key_event(key_for_cp437(uint8_t(kPad[final - 'j'])));
    if (final == 'X') return key_event(key_for_cp437('='));
    return nothing();
}

InputEvent ss3_event(const uint8_t* params, size_t plen, uint8_t final) {
    Params p = parse_params(params, plen);
    int modifier = p.count >= 1 ? (p.count >= 2 ? p.n[1] : p.n[0]) : 1;
    int n = letter_named(final);
    if (n >= 0) return key_event(named_key(Named(n), modifier));
    n = rxvt_arrow(final);
    if (n >= 0) return key_event(named_key(Named(n), 5));
    return keypad_event(final);
}

// Longest terminal-description sequence at the start of the bytes; sets
// prefix when the bytes are a proper prefix of a longer one.
size_t match_sequence(const KeyDecoder& d, const uint8_t* b, size_t len, Key& k, bool& prefix) {
    size_t best = 0;
    prefix = false;
    std::string_view have(reinterpret_cast<const char*>(b), len);
    for (const auto& [seq, key] : d.sequences) {
        if (seq.size() <= len) {
            if (seq.size() > best && have.substr(0, seq.size()) == seq) {
                best = seq.size();
                k = key;
            }
        } else if (std::string_view(seq).substr(0, len) == have) {
            prefix = true;
        }
    }
    return best;
}

// Where "ESC [ params intermediates final" or "ESC O params final" ends.
struct SequenceEnd {
    enum { complete, incomplete, junk, overlong } status;
    size_t end;         // complete: one past the final byte; junk: bytes to drop
    size_t params_end;  // one past the parameter bytes
};

SequenceEnd sequence_end(const uint8_t* b, size_t len, size_t start) {
    size_t i = start;
    while (i < len && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
    size_t params_end = i;
    while (i < len && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
    if (i >= kMaxSequence) return {SequenceEnd::overlong, i, params_end};
    if (i >= len) return {SequenceEnd::incomplete, 0, params_end};
    // A byte that cannot end a sequence (a control byte) is kept for itself.
    if (b[i] < 0x40 || b[i] > 0x7E) return {SequenceEnd::junk, i, params_end};
    return {SequenceEnd::complete, i + 1, params_end};
}

size_t decode_csi(KeyDecoder& d, const uint8_t* b, size_t len, bool more, InputEvent& ev) {
    // Linux console function keys: ESC [ [ A-E.
    if (len >= 3 && b[2] == '[') {
        if (len < 4) return more ? 0 : 1;
        ev = (b[3] >= 'A' && b[3] <= 'E') ? key_event(named_key(Named(k_f1 + (b[3] - 'A')), 1)) : nothing();
        return 4;
    }
    // X10 mouse: ESC [ M and three raw bytes.
    if (len >= 3 && b[2] == 'M') {
        if (len < 6) return more ? 0 : 1;
        ev = x10_mouse(d, b[3], b[4], b[5]);
        return 6;
    }
    SequenceEnd e = sequence_end(b, len, 2);
    // ESC [ ? begins an answer of the terminal, never a key: what has come
    // of it is dropped and the rest is dropped as it comes.
    bool answer = len >= 3 && b[2] == '?';
    if (e.status == SequenceEnd::incomplete) {
        if (!answer) return more ? 0 : 1;
        d.skip = KeyDecoder::Skip::private_sequence;
        return len;
    }
    ev = nothing();
    if (e.status == SequenceEnd::overlong)
        d.skip = answer ? KeyDecoder::Skip::private_sequence : KeyDecoder::Skip::sequence;
    if (e.status != SequenceEnd::complete) return e.end;
    if (answer && b[e.end - 1] == 'c') d.answer = TermAnswer::attributes;
    ev = csi_event(d, b + 2, e.params_end - 2, b[e.end - 1]);
    return e.end;
}

// ESC P > | text ESC \: the XTVERSION answer. Returns 0 while the bytes
// could still become its introducer, 1 when they cannot.
size_t decode_version(KeyDecoder& d, const uint8_t* b, size_t len, bool more) {
    static constexpr uint8_t kIntroducer[] = {ESC, 'P', '>', '|'};
    size_t n = std::min(len, sizeof kIntroducer);
    if (!std::equal(b, b + n, kIntroducer)) return 1;
    if (n < sizeof kIntroducer) return more ? 0 : 1;
    d.skip = KeyDecoder::Skip::version;
    d.version.clear();
    return sizeof kIntroducer;
}

size_t decode_ss3(KeyDecoder& d, const uint8_t* b, size_t len, bool more, InputEvent& ev) {
    SequenceEnd e = sequence_end(b, len, 2);
    if (e.status == SequenceEnd::incomplete) return more ? 0 : 1;
    ev = nothing();
    if (e.status == SequenceEnd::overlong) d.skip = KeyDecoder::Skip::sequence;
    if (e.status != SequenceEnd::complete) return e.end;
    ev = ss3_event(b + 2, e.params_end - 2, b[e.end - 1]);
    return e.end;
}

// ESC and what follows it. Returning 1 with ev = Esc leaves the rest for the
// next call.
size_t decode_escape(KeyDecoder& d, const uint8_t* b, size_t len, bool more, InputEvent& ev) {
    Key k;
    bool prefix = false;
    size_t n = match_sequence(d, b, len, k, prefix);
    if (n > 0 && !(prefix && more)) {
        ev = key_event(k);
        return n;
    }
    if (len == 1) {
        if (more) return 0;
        ev = key_event(keys::esc);
        return 1;
    }
    size_t used = 0;
    if (b[1] == 'P') {
        size_t intro = decode_version(d, b, len, more);
        if (intro != 1) return intro;
    }
    if (b[1] == '[') used = decode_csi(d, b, len, more, ev);
    else if (b[1] == 'O') used = decode_ss3(d, b, len, more, ev);
    if (used > 1) return used;
    if (used == 0 && (b[1] == '[' || b[1] == 'O')) return 0;
    if (prefix && more) return 0;
    if (used == 0) {
        uint8_t c = b[1];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            ev = key_event(Key{0, ascii_scan(c)});
            return 2;
        }
        if (c >= '0' && c <= '9') {  // Alt+1 ... Alt+0: 120-129
            ev = key_event(Key{0, uint8_t(c == '0' ? 129 : 119 + (c - '0'))});
            return 2;
        }
    }
    ev = key_event(keys::esc);
    return 1;
}

size_t decode_utf8(const uint8_t* b, size_t len, bool more, InputEvent& ev) {
    ev = nothing();
    Utf8Char c = utf8_decode(reinterpret_cast<const char*>(b), len);
    if (c.status == Utf8Status::truncated && more) return 0;  // the rest is still to come
    // A stray byte, a broken sequence or a bad value is dropped.
    if (c.status != Utf8Status::ok) return c.length;
    const char32_t cp = c.cp;
    const size_t need = c.length;
    int byte = cp437::from_unicode(cp);
    if (byte >= 0x80 || (byte >= 0x20 && byte < 0x7F)) {
        ev = key_event(key_for_cp437(uint8_t(byte)));
        return need;
    }
    // The import's nearest characters: „ → ", ő → ö, € → EUR. Glyphs of the
    // control range would read as control keys and are refused like
    // characters without a substitute; a combining accent just goes.
    std::string text;
    if (byte < 0 && cp437::append_nearest(text, cp)) {
        if (text.empty()) return need;  // a zero-width character
        ev = key_event(key_for_cp437(uint8_t(text[0])));
        if (text.size() > 1) ev.text = text;
    } else if (!(cp >= 0x0300 && cp <= 0x036F)) {
        ev.kind = InputEvent::refused;
    }
    return need;
}

// The rest of a sequence being dropped: its parameter bytes and its final
// byte (a private one that ends in "c" is the attributes answer).
size_t skip_sequence(KeyDecoder& d, const uint8_t* b, size_t len) {
    size_t i = 0;
    while (i < len && b[i] >= 0x20 && b[i] <= 0x3F) ++i;
    if (i < len) {
        if (b[i] == 'c' && d.skip == KeyDecoder::Skip::private_sequence) d.answer = TermAnswer::attributes;
        d.skip = KeyDecoder::Skip::none;
        if (b[i] >= 0x40 && b[i] <= 0x7E) ++i;
    }
    return i;
}

// The text of the XTVERSION answer up to its terminator (ESC \, or BEL).
// One that runs on without a terminator stops being dropped after
// kMaxVersion bytes, so that a broken terminal cannot swallow the keys.
size_t skip_version(KeyDecoder& d, const uint8_t* b, size_t len) {
    if (d.skip == KeyDecoder::Skip::version_esc) {
        d.skip = KeyDecoder::Skip::none;
        d.answer = TermAnswer::version;
        return b[0] == '\\' ? 1 : 0;  // another byte after the ESC is decoded for itself
    }
    for (size_t i = 0; i < len; ++i) {
        if (b[i] == 0x07 || b[i] == ESC) {
            d.skip = b[i] == ESC ? KeyDecoder::Skip::version_esc : KeyDecoder::Skip::none;
            if (d.skip == KeyDecoder::Skip::none) d.answer = TermAnswer::version;
            return i + 1;
        }
        if (d.version.size() >= kMaxVersion) {
            d.skip = KeyDecoder::Skip::none;
            d.version.clear();
            return i;
        }
        d.version += char(b[i]);
    }
    return len;
}

}  // namespace

void keydecode_init(KeyDecoder& d) {
    d.sequences.clear();
    d.held_buttons = 0;
    d.skip = KeyDecoder::Skip::none;
    d.answer = TermAnswer::none;
    d.version.clear();
}

void keydecode_add(KeyDecoder& d, std::string_view sequence, Key k) {
    if (sequence.size() < 2 || uint8_t(sequence[0]) != ESC || sequence.size() > kMaxSequence) return;
    for (auto& [seq, key] : d.sequences)
        if (seq == sequence) {
            key = k;
            return;
        }
    d.sequences.emplace_back(std::string(sequence), k);
}

Key key_for_cp437(uint8_t ch) {
    switch (ch) {
    case 0: return keys::none;
    case 8: return keys::backspace;
    case 9: return keys::tab;
    case 13: return keys::enter;
    case 27: return keys::esc;
    case 28: return Key{28, 43};
    case 29: return Key{29, 27};
    case 30: return Key{30, 7};
    case 31: return Key{31, 12};
    case 127: return Key{127, 14};
    default: break;
    }
    if (ch < 27) return Key{ch, ascii_scan(uint8_t('A' + ch - 1))};
    return Key{ch, ascii_scan(ch)};
}

size_t keydecode_next(KeyDecoder& d, const uint8_t* bytes, size_t len, bool more_coming, InputEvent& ev) {
    ev = nothing();
    d.answer = TermAnswer::none;
    if (len == 0) return 0;
    if (d.skip == KeyDecoder::Skip::version || d.skip == KeyDecoder::Skip::version_esc) {
        size_t skipped = skip_version(d, bytes, len);
        if (skipped > 0) return skipped;
    } else if (d.skip != KeyDecoder::Skip::none) {
        size_t skipped = skip_sequence(d, bytes, len);
        if (skipped > 0) return skipped;
    }
    uint8_t b = bytes[0];
    if (b == ESC) return decode_escape(d, bytes, len, more_coming, ev);
    if (b == 127) {
        ev = key_event(keys::backspace);
        return 1;
    }
    if (b < 0x80) {
        Key k = key_for_cp437(b);
        if (!(k == keys::none)) ev = key_event(k);
        return 1;
    }
    return decode_utf8(bytes, len, more_coming, ev);
}

std::vector<InputEvent> keydecode_all(KeyDecoder& d, std::string_view bytes) {
    std::vector<InputEvent> out;
    auto p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t left = bytes.size();
    while (left > 0) {
        InputEvent ev;
        size_t used = keydecode_next(d, p, left, false, ev);
        if (ev.kind != InputEvent::none) out.push_back(ev);
        p += used;
        left -= used;
    }
    return out;
}
