// What the bytes of an import file are: UTF-8, UTF-16 after its byte order
// mark, code page 437 or Windows-1252, or no text at all; the text given as
// UTF-8 either way.
#include "exchange/import.h"

#include <cstring>
#include <new>

#include "platform/files/dos.h"
#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace {

const char* const kNotText = "Die Datei ist keine Textdatei (Nullbytes oder Steuerzeichen).";

// The code page 437 letters of German DOS texts: ü ä Ä ö Ö Ü ß.
bool is_cp437_letter(unsigned char c) {
    return c == 0x81 || c == 0x84 || c == 0x8E || c == 0x94 || c == 0x99 || c == 0x9A || c == 0xE1;
}

// Windows-1252 from 0x80 to 0x9F; 0 where it has no character.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// UTF-16 after its byte order mark; a lone surrogate becomes U+FFFD (then "?").
std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](size_t i) -> char32_t {
        unsigned char a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return big_endian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
    };
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                utf8_append(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        utf8_append(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    if (bytes.size() % 2) utf8_append(out, 0xFFFD);  // half a character at the end
    return out;
}

std::string cp437_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80) out += c;  // controls stay controls
        else out += cp437::utf8_of(static_cast<unsigned char>(c));
    }
    return out;
}

std::string windows1252_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x80) out += c;
        else if (b >= 0xA0) utf8_append(out, b);
        else utf8_append(out, kWindows1252[b - 0x80] ? kWindows1252[b - 0x80] : 0xFFFD);
    }
    return out;
}

// Text, not a program or a spreadsheet's archive: no zero byte, and control
// bytes (other than tab, line ends, form feed and ^Z) at most 1 % of all.
bool is_text(std::string_view bytes) {
    size_t controls = 0;
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 32) continue;
        if (b == 0) return false;
        controls += b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1A;
    }
    return controls * 100 <= bytes.size();
}

// Bytes that Windows-1252 leaves without a character: a file holding one
// is not Windows-1252 (0x81 is also code page 437's ü).
bool undefined_in_windows1252(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

// Code page 437's single and double lines and their joints, which DOS
// notes draw frames and tables with.
bool is_box_drawing(unsigned char b) { return b >= 0xB3 && b <= 0xDA; }

// A DOS text: CR LF line ends and the end-of-file mark ^Z after the last.
bool ends_like_dos(std::string_view bytes) {
    size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == '\x1A') --end;
    return end < bytes.size() && end >= 2 && bytes.substr(end - 2, 2) == "\r\n";
}

// Code page 437 rather than Windows-1252: a byte Windows-1252 has no
// character for, a DOS end, or more than half of the bytes above 0x7F
// German letters of code page 437 or, once a run of three or more shows
// lines drawn (frames, table rules), box drawing. Windows-1252 has capital
// letters there (Ä Ö), which do not come three in a row.
bool looks_like_cp437(std::string_view bytes) {
    if (ends_like_dos(bytes)) return true;
    size_t high = 0, letters = 0, boxes = 0, run = 0;
    bool drawn = false;
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        run = is_box_drawing(b) ? run + 1 : 0;
        drawn = drawn || run >= 3;
        if (b < 0x80) continue;
        if (undefined_in_windows1252(b)) return true;
        ++high;
        letters += is_cp437_letter(b);
        boxes += is_box_drawing(b);
    }
    return (letters + (drawn ? boxes : 0)) * 2 > high;
}

}  // namespace

bool import_text(std::string_view bytes, std::string& utf8, std::string& encoding, std::string& error,
                 std::string_view* view) {
    utf8.clear();
    const bool utf16 = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
    if (utf16) {
        encoding = "UTF-16";
        utf8 = utf16_to_utf8(bytes.substr(2), bytes[0] == '\xFE');
        bytes = utf8;
    }
    if (!is_text(bytes)) {
        error = kNotText;
        utf8.clear();
        return false;
    }
    if (utf16) {
        if (view) *view = utf8;
        return true;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);  // a byte order mark is no character
    if (cp437::is_utf8(bytes)) {
        encoding = "UTF-8";
        if (view) *view = bytes;  // no copy of a large file that is UTF-8 already
        else utf8.assign(bytes);
        return true;
    } else if (looks_like_cp437(bytes)) {
        encoding = "Codepage 437";
        utf8 = cp437_to_utf8(bytes);
    } else {
        encoding = "Windows-1252";
        utf8 = windows1252_to_utf8(bytes);
    }
    if (view) *view = utf8;
    return true;
}

namespace {

// Makes room for more bytes: twice what is held, never beyond the limit,
// so that a stream at the limit costs the limit and not twice it.
bool make_room(std::string& bytes, size_t more, size_t limit) {
    if (bytes.size() + more <= bytes.capacity()) return true;
    const size_t wanted = std::min(std::max(bytes.capacity() * 2, bytes.size() + more), limit);
    try {
        bytes.reserve(wanted);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

int read_import_file(const std::string& host_path, size_t limit, std::string& bytes, ImportInput& how) {
    bytes = std::string();
    how = ImportInput::read;
    RecordFileHolder in;
    bool stream = false;
    if (int e = dos_open_host_input(host_path, in.file, stream)) return e;
    if (!stream) {
        int64_t size = 0;
        if (int e = record_length(in.file, size)) return e;
        if (uint64_t(size) > limit) {
            how = ImportInput::too_large;
            return 0;
        }
        if (!make_room(bytes, size_t(size), limit)) how = ImportInput::no_memory;
    }
    constexpr size_t kBlock = size_t(1) << 16;
    char block[kBlock];
    size_t total = 0;
    bool utf16 = false;
    for (;;) {
        size_t got = 0;
        // One byte past the limit tells a stream that is too long.
        if (int e = dos_read_next(in.file, block, std::min(kBlock, limit + 1 - total), got)) return e;
        if (got == 0) break;
        if (total == 0)
            utf16 = got >= 2 && (std::memcmp(block, "\xFF\xFE", 2) == 0 || std::memcmp(block, "\xFE\xFF", 2) == 0);
        total += got;
        if (total > limit) {
            how = ImportInput::too_large;
            break;
        }
        // A zero byte makes any file but a UTF-16 one no text: no need to read on.
        if (!utf16 && std::memchr(block, 0, got)) {
            how = ImportInput::not_text;
            bytes.assign(block, got);  // which import_text refuses as such
            return 0;
        }
        // Without room for the bytes, reading goes on only to tell a file over the limit.
        if (how == ImportInput::read && !make_room(bytes, got, limit)) {
            bytes = std::string();
            how = ImportInput::no_memory;
        }
        if (how == ImportInput::read) bytes.append(block, got);
        else if (!stream) break;  // its size within the limit: only the first block was to be seen
    }
    if (how != ImportInput::read) bytes = std::string();
    return 0;
}
