// The print engine: blocks of lines framed and margined for the printer.
//
// Everything goes through the channel helpers below, which keep the printer's
// column count and break lines that would pass column 80, the way the PC's
// printer driver did. Only the engine's own line ends count in sheet_line.
#include "print/engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "base/errors.h"
#include "base/globals.h"
#include "platform/devices/printer.h"
#include "platform/text/cp437.h"
#include "ui/colours.h"
#include "ui/error_box.h"
#include "ui/message.h"
#include "ui/text.h"
#include "ui/toolkit/toolkit.h"

// Sends blocks of text lines to the printer, framed and titled on request, and keeps track of
// where the print stands on the sheet. print_lines fixes the layout first, with measure finding
// width and length, then opens a job, sends the top margin and lets send_block run the passes that
// end in send_closing. print_state outlives the calls, so a block starts at the sheet line where
// the last one or feed_lines stopped. A recorded error turns the remaining sends into no-ops,
// which is why print_lines, feed_lines and print_begin_action clear it before they start.
PrintState print_state;

namespace {

constexpr int kPrinterColumns = 80;

// Top-left, top, top-right, left, right, bottom-left, bottom, bottom-right.
using FrameSet = std::array<uint8_t, 8>;
// The order within a row must match FramePart, which indexes it. Styles 1 to 9 pick their row
// directly; row 0 serves unframed blocks.
constexpr std::array<FrameSet, 10> kFrameStyles = {{
    {32, 32, 32, 32, 32, 32, 32, 32},
    {218, 196, 191, 179, 179, 192, 196, 217},
    {201, 205, 187, 186, 186, 200, 205, 188},
    {214, 196, 183, 186, 186, 211, 196, 189},
    {213, 205, 184, 179, 179, 212, 205, 190},
    {220, 220, 220, 219, 219, 223, 223, 223},
    {176, 176, 176, 176, 176, 176, 176, 176},
    {32, 196, 32, 32, 32, 32, 196, 32},
    {214, 196, 191, 186, 179, 200, 205, 190},
    {218, 196, 183, 179, 186, 212, 205, 188},
}};
enum FramePart { top_left, top, top_right, left_side, right_side, bottom_left, bottom, bottom_right };

bool notice_open = false;  // "OK, es wird gedruckt!" stands

void close_notice() {
    if (!notice_open) return;
    notice_open = false;
    close_window();
}

// A failure of the channel: recorded, shown (unless quiet) and then every
// further send is skipped because last_error_code is set. The notice that
// printing goes on closes first: the error box stands alone.
void channel_fault(int number, bool quiet) {
    describe_error(errors.last_error_code, number);
    end_error_handling();
    if (quiet) return;
    close_notice();
    show_error_box(errors.last_error_code);
}

bool channel_failed() { return errors.last_error_code != 0; }

void channel_byte(uint8_t b, bool code, bool quiet) {
    if (channel_failed()) return;
    int err = printer_put(b, code);
    if (err != 0) return channel_fault(err, quiet);
    // Bytes below 32 do not advance the column, so line ends leave the count to channel_line_end.
    if (b >= 32) print_state.column++;
}

void channel_line_end(bool quiet) {
    channel_byte(13, false, quiet);
    channel_byte(10, false, quiet);
    // After a failure the old column stays, because the line end may not have reached the printer.
    if (!channel_failed()) print_state.column = 0;
}

// One item: it starts on a new line when it would pass column 80 and fits on one.
void channel_item(const std::string& item, bool quiet = false, bool code = false) {
    int len = int(item.size());
    // At column 70 an item of 12 bytes would reach 82, so it moves to a new line whole; one of 10
    // bytes reaches exactly 80 and stays. An item longer than 80 is not moved but broken in the
    // loop below.
    if (print_state.column + len > kPrinterColumns && len <= kPrinterColumns) channel_line_end(quiet);
    for (char ch : item) {
        channel_byte(uint8_t(ch), code, quiet);
        if (print_state.column >= kPrinterColumns) channel_line_end(quiet);
    }
}

void count_line() {
    // With page length 0 nothing takes lines off the count again, so it stops at the top of its
    // 16-bit range instead of wrapping to a negative line.
    if (print_state.sheet_line < INT16_MAX) print_state.sheet_line++;
}

// The engine's own line end, counted on the sheet.
void sheet_line_end(bool quiet = false) {
    channel_line_end(quiet);
    if (!channel_failed()) count_line();
}

std::string repeat(uint8_t ch, int n) { return std::string(size_t(std::max(n, 0)), char(ch)); }

// Halves go to the even neighbour, as the PC's rounding did.
int round_even(double x) { return int(std::nearbyint(x)); }

// Indexes outside the list give an empty line, so a block may reach past the end of its lines and
// is filled up with blanks.
std::string line_at(const std::vector<std::string>& lines, int i) {
    return i >= 0 && size_t(i) < lines.size() ? lines[size_t(i)] : std::string();
}

// The layout of one block, fixed before anything is sent.
struct Block {
    const std::vector<std::string>* lines = nullptr;
    std::string title;  // trimmed
    bool has_title = false;
    int first = 0;
    int width = 0;   // W, the inner width
    int length = 0;  // N, the lines printed
    int left_margin = 0;
    int blank_lines = 0;
    int page_length = 0;
    std::string start_bytes, end_bytes, footer;
    bool framed = false;
    FrameSet frame{};
};

void measure(Block& b, int16_t count, int min_width) {
    // Widened to int before abs, so that even -32768 has a valid magnitude.
    int considered = std::abs(int(count));
    int last_filled = 0;
    b.width = std::max(min_width, 0);
    for (int k = 1; k <= considered; ++k) {
        int len = int(rtrim(line_at(*b.lines, b.first + k - 1)).size());
        b.width = std::max(b.width, len);
        if (len > 0) last_filled = k;
    }
    // A positive count wins because last_filled cannot exceed it; a negative one loses to
    // last_filled. With lines "a", "", "b", "", "" a count of 5 gives length 5 and -5 gives 3.
    b.length = std::max(last_filled, int(count));
}

std::string margin(const Block& b) { return std::string(size_t(std::max(b.left_margin, 0)), ' '); }

void send_opening(const Block& b) {
    int w = b.width;
    if (b.framed) {
        std::string run = repeat(b.frame[top], w + 2);
        int n = int(b.title.size());
        if (b.has_title && n <= w) {
            // The pad is chosen so that both sides together never fall short of the edge. For w =
            // 10 and n = 4, 4.5 rounds to 4 and 4 + 4 + 4 fills the 12 places exactly; for n = 6,
            // 3.5 rounds to 4 and the 14 bytes are cut to 12. A title wider than w is left out of
            // the frame, while an unframed one is printed whole.
            int pad = round_even((w + 3 - n) / 2.0);
            run = (repeat(b.frame[top], pad) + b.title + repeat(b.frame[top], pad)).substr(0, size_t(w + 2));
        }
        channel_item(margin(b));
        channel_item(char(b.frame[top_left]) + run + char(b.frame[top_right]));
        sheet_line_end();
    } else if (b.has_title) {
        channel_item(margin(b));
        channel_item(b.title);
        sheet_line_end();
    }
}

// The frame sides carry one blank each, so a framed line is w + 4 wide, like the edges from
// send_opening and send_closing. The pieces go out as separate items, so a line that is too wide
// can break between them.
void send_text_line(const Block& b, int i) {
    channel_item(margin(b));
    if (b.framed) channel_item(std::string(1, char(b.frame[left_side])) + ' ');
    channel_item(fit_width(line_at(*b.lines, i), size_t(b.width)));
    if (b.framed) channel_item(std::string(" ") + char(b.frame[right_side]));
    sheet_line_end();
}

void send_spacer(const Block& b) {
    if (b.framed) {
        channel_item(margin(b));
        channel_item(char(b.frame[left_side]) + std::string(size_t(b.width + 2), ' ') + char(b.frame[right_side]));
    }
    sheet_line_end();
}

// Closes the frame, feeds to the end of the sheet and sends the end codes last. With page length
// 66 and 50 lines counted, 16 more line ends follow; with page length 0 none do. The feeding loop
// has to test for a failure itself, since a failed line end is not counted and the loop would
// never finish.
void send_closing(const Block& b) {
    if (b.framed) {
        int w = b.width;
        int f = int(b.footer.size());
        // The footer sits one edge character before the right corner: for w = 20 and 8 bytes, 13 +
        // 8 + 1 fill the 22 places.
        std::string run = f <= w ? repeat(b.frame[bottom], w + 1 - f) + b.footer + char(b.frame[bottom])
                                 : repeat(b.frame[bottom], w + 2);
        channel_item(margin(b));
        channel_item(char(b.frame[bottom_left]) + run + char(b.frame[bottom_right]));
        sheet_line_end();
    }
    while (b.page_length > print_state.sheet_line && !channel_failed()) sheet_line_end();
    // A full sheet starts again at 0. A count already past the page length is kept, and send_block
    // takes the sheet off it when the next block starts.
    if (print_state.sheet_line == b.page_length) print_state.sheet_line = 0;
    channel_item(b.end_bytes, false, true);
}

// The passes over the block: spacers, text lines, the opening and the closing.
void send_block(const Block& b) {
    int i = b.first;
    int c = 0;
    bool first_pass = true;
    while (!channel_failed()) {
        // The block ran over the sheet's end, so the lines beyond it count as the start of the
        // next sheet.
        if (b.page_length > 0 && print_state.sheet_line > b.page_length) print_state.sheet_line -= b.page_length;
        if (first_pass) channel_item(b.start_bytes, false, true);
        if (i == b.first && c == 0 && first_pass) send_opening(b);
        first_pass = false;
        c++;
        // Each text line is preceded by blank_lines spacers, and so is the closing edge. With one
        // spacer and two text lines the passes give spacer, text, spacer, text, spacer, closing.
        if (c > b.blank_lines) {
            c = 0;
            // The index runs one past the last text line; that extra pass prints no text and only
            // closes the block.
            if (i < b.first + b.length) send_text_line(b, i);
            if (i == b.first + b.length) {
                send_closing(b);
                return;
            }
            i++;
        } else {
            send_spacer(b);
        }
    }
}

void open_notice() {
    colours_yellow(5, 2);
    show_message_box(7, 28, "", "≡ OK, es wird gedruckt! ≡"_cp);
    notice_open = true;
    restore_colours();
}

// Opens a job unless one is open already; false (with the fault reported) when
// the printer cannot be reached.
bool begin_job(int page_length, bool quiet) {
    int err = printer_begin_job(page_length);
    if (err == 0) return true;
    channel_fault(err, quiet);
    return false;
}

void end_job(bool quiet) {
    // The printer is told whether the sends failed. An error from ending the job is reported only
    // if none is recorded yet, so one failed print shows one box.
    int err = printer_end_job(channel_failed());
    if (err != 0 && !channel_failed()) channel_fault(err, quiet);
}

}  // namespace

std::string parse_control_codes(const std::string& list) {
    std::string rest;
    for (char ch : list)
        if (ch != ' ') rest += ch;
    // With a comma after the last item too, the search below always finds one.
    if (!rest.empty() && rest.back() != ',') rest += ',';
    std::string bytes;
    size_t pos = 0;
    while (pos < rest.size()) {
        size_t comma = rest.find(',', pos);
        std::string item = rest.substr(pos, comma - pos);
        pos = comma + 1;
        // "27, 69" becomes "27,69," and gives the two bytes 27 and 69. Zero is recognised by its
        // text, because the range test on the value leaves 0 out.
        double value = std::nearbyint(number_value(item));
        // A number above 255 has no byte of its own; it is skipped like a word.
        if (item == "0") bytes += char(0);
        else if (value > 0 && value <= 255) bytes += char(uint8_t(value));
    }
    return bytes;
}

void print_lines(const std::vector<std::string>& lines, bool has_title, int first, int16_t count, int min_width,
                 int top_margin, int left_margin, int blank_lines, int page_length, const std::string& start_codes,
                 const std::string& end_codes, const std::string& footer, int frame_style) {
    errors.last_error_code = 0;
    Block b;
    b.lines = &lines;
    b.has_title = has_title && !lines.empty();
    if (b.has_title) b.title = rtrim(lines[0]);
    b.first = first;
    b.left_margin = left_margin;
    b.blank_lines = blank_lines;
    b.page_length = page_length;
    b.start_bytes = parse_control_codes(start_codes);
    b.end_bytes = parse_control_codes(end_codes);
    b.footer = footer;
    b.framed = frame_style >= 1 && frame_style <= 9;
    b.frame = kFrameStyles[size_t(b.framed ? frame_style : 0)];
    measure(b, count, min_width);
    if (b.length <= 0) return;

    open_notice();
    // A program that ends while the box waits leaves no notice behind for the next print.
    struct NoticeGone {
        ~NoticeGone() { notice_open = false; }
    } notice_gone;
    if (begin_job(page_length, false)) {
        for (int k = 0; k < top_margin && !channel_failed(); ++k) sheet_line_end();
        send_block(b);
        end_job(false);
    }
    if (!channel_failed()) pause_seconds(2 * program.pause_unit);
    close_notice();
}

void print_lines(const std::vector<std::string>& lines, bool has_title, int first, int16_t count, int min_width,
                 const OutputProfile& p) {
    print_lines(lines, has_title, first, count, min_width, p.top_margin, p.left_margin, p.blank_lines, p.page_length,
                p.start_codes, p.end_codes, p.footer, p.frame_style);
}

// The lines count on the sheet, so a later block with a page length fills up correspondingly less.
// Failures are recorded without a box.
void feed_lines(int n) {
    errors.last_error_code = 0;
    if (n <= 0) return;
    if (!begin_job(0, true)) return;
    for (int k = 0; k < n && !channel_failed(); ++k) sheet_line_end(true);
    end_job(true);
}

void sheet_begin() { print_state.sheet_line = 0; }

void sheet_advance(int page_length) {
    feed_lines(page_length - print_state.sheet_line);
    print_state.sheet_line = 0;
}

void sheet_wrap(int page_length) {
    while (page_length > 0 && print_state.sheet_line > page_length) print_state.sheet_line -= page_length;
}

void print_begin_action(int page_length) {
    errors.last_error_code = 0;
    begin_job(page_length, false);
}

void print_end_action() {
    // No job is open, for instance because print_begin_action could not open one and has reported
    // that already.
    if (printer_job_depth() == 0) return;
    // Taken before the job ends, so that a fault already recorded is neither replaced nor shown a
    // second time.
    bool failed = channel_failed();
    int err = printer_end_job(failed);
    if (err != 0 && !failed) channel_fault(err, false);
}
