// The text-mode window toolkit: drawing into the virtual screen, the window
// and menu stacks, masked input fields and forms, the key queue, mouse zones
// and the help viewer. Rows and columns count from 1; an attribute is
// background*16 + foreground. Key lists are strings of (ASCII, scan) byte
// pairs (platform/terminal/keys.h), 25 keys at most.
//
// Exit-key lists set with set_menu_exit_keys, set_input_exit_keys and
// set_form_exit_keys apply to the next call that reads them and are then
// cleared, so one caller's keys never leak into another's menu.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/dos.h"
#include "platform/terminal/keys.h"

// --- start and end -----------------------------------------------------------

// Opens the terminal (backend) and resets the stacks.
void toolkit_open();
// Closes the terminal, giving the user's screen back.
void toolkit_close();
// Thrown by the key reader when the terminal goes away (end of input, a read
// error) or an ending signal (hang-up, SIGTERM, ...) was noted: the program
// unwinds to its top-level run (frame/), which alone catches it, saves the
// open work (base/open_work.h) and the state files and ends. It is the one
// exception to the rule that failures do not cross modules as exceptions.
// It is thrown once; from then on every wait for a key ends with Esc, so a
// loop that still runs while the program unwinds ends too.
struct ProgramEnding {};
// True once the key reader has thrown ProgramEnding (until toolkit_open).
bool keys_closed();
// True when that was because the user ended the program at the size notice
// of a terminal too small from the start: nothing was shown, nothing changed.
bool keys_quit_at_notice();
// While on, no key is awaited and the terminal is not read: every key read
// answers Esc at once. For the saves at the end, which must never wait.
void keys_answer_esc(bool on);
// Pushes the virtual screen to the terminal (done before every wait anyway).
void screen_flush();

// --- keys -------------------------------------------------------------------

// Waits for the next key (mouse clicks on zones arrive as their keys).
Key read_key();
// True when a key is waiting; never blocks.
bool key_waiting();
// ASCII code of the last key read, or its scan code when the ASCII code is 0
// or above 127.
int last_key_code();
Key last_key();
// Replaces what waits in the key buffer with these keys (15 at most). They
// are read before anything the terminal still has.
void stuff_keys(const std::string& key_pairs);
// Drops the keys put in with stuff_keys.
void flush_keyboard();
// Waits until a key is waiting or the seconds have passed; consumes nothing.
// Returns true when a key is waiting.
bool wait_key_or_timeout(double seconds);
// Waits the seconds. With typed_key a key typed at the terminal (before or
// during the pause) ends it at once; keys the program queued for itself
// never do, and with time_only nothing shortens it.
enum class PauseEnd { time_only, typed_key };
void pause_seconds(double seconds, PauseEnd end = PauseEnd::time_only);

// --- drawing ----------------------------------------------------------------

int make_attr(int fg, int bg);
void print_at(int row, int col, const std::string& text, int attr);
// Text centred between two columns.
void print_centered(int row, int left, int right, const std::string& text, int attr);
void fill_area(int row, int col, int height, int width, char ch, int attr);
// Frame styles 0-9 (0: no lines), shadow 0 none, 1 left, 2 right.
void draw_frame(int row, int col, int height, int width, int attr, int style, int shadow, bool clear);
// The eight box characters of a frame style: top-left, top, top-right, right,
// bottom-right, bottom, bottom-left, left. Style 0 gives blanks.
std::string frame_chars(int style);
// A whole row of 80 columns; "^" switches between attr and hot_attr.
void print_bar(int row, const std::string& text, int attr, int hot_attr);
// Cells of a rectangle as text; restore_screen puts them back at a position.
std::string save_screen(int row, int col, int height, int width);
void restore_screen(int row, int col, const std::string& saved);
int screen_rows();
// 50 gives 50 rows when the terminal has them, otherwise 25.
void set_screen_lines(int lines);
// The rows set_screen_lines(lines) would give now.
int screen_rows_for(int lines);
// Cursor shown at a cell or hidden.
void set_cursor(int row, int col, bool visible);

// --- windows (50 deep) ------------------------------------------------------

// Saves what it covers (the shadow too), draws the frame and blanks the inside.
void open_window(int row, int col, int height, int width, int attr, int style, int shadow);
void close_window();
int window_depth();
// Title on the frame: 1-3 top left/centre/right, 4-6 bottom left/centre/right.
void window_title(int pos, const std::string& text, int attr);
// Text relative to the inside of the top window (row 1, column 1 is the first
// cell inside the frame), in the window's inside colour.
void window_print(int row, int col, const std::string& text);
// Recolours the inside of the top window.
void window_colour(int attr);
// A "■" on a corner (1 top left, 2 top right, 3 bottom left, 4 bottom right)
// with a mouse zone that gives Esc.
void add_close_box(int corner);
// Row, column, height and width of the top window (0s when none is open).
struct WindowRect {
    int row = 0, col = 0, height = 0, width = 0;
};
WindowRect top_window();

// --- pop-up menus (10 deep) -------------------------------------------------

// Items: "<", hot key, flag, ">", text, repeated. A blank flag is selectable,
// any other flag dims the item; hot key "-" is a separator line. The menu
// opens on the first selectable item; Up/Down wrap and skip what cannot be
// chosen; Enter or a hot key (case-insensitive) chooses; Esc and the exit
// keys end it with the item under the bar. A click on an item chooses it.
// The column is moved left when the menu would pass the screen edge and
// written back. The menu stays on the screen until close_menu.
int popup_menu(int row, int& col, const std::string& title, const std::string& items);
void close_menu();
int menu_depth();
// Item number of the last menu's result (the item under the bar).
extern int menu_choice;
void set_menu_exit_keys(const std::string& key_pairs);
// 0-6 the toolkit's own colours (0 close box, 1 button frames, 3 button
// captions, 4 button texts; 2, 5, 6 unused), 7 frame style, 8 frame colour,
// 9 shadow, 10 title colour, 11 text, 12 hot key, 13 bar, 14 dimmed items.
// Input boxes use 7-10, 11 inside and 13 for the field.
void set_menu_palette(const std::array<int, 15>& colours);
std::array<int, 15> menu_palette();
// The toolkit's built-in colour sets for menus (elements 0-6) and the help
// viewer (nine colours).
std::array<int, 7> builtin_menu_colours(int set);
std::array<int, 9> builtin_help_colours(int set);
// Screen position of the item chosen last (for input_box at row or col 0).
int last_menu_row();
int last_menu_col();

// --- input ------------------------------------------------------------------

// Edits text in a framed one-line box; the field is as wide as the text.
// Row or column 0 places the box below the last menu choice. Ends on Enter,
// Esc or an exit key (last_key_code tells which); text is written back either way.
void input_box(int row, int col, const std::string& title, std::string& text);
void set_input_exit_keys(const std::string& key_pairs);

// Masks: "x" "l" any character; "X" "L" any character, letters upper-cased;
// "#" digits and the minus sign; "?" J, N or Y, upper-cased; "@" a digit;
// any other character is fixed text that the cursor skips. The text always
// keeps exactly the mask's width. Insert mode at the start; Ins switches.
// Ctrl+Y empties the field (input boxes, fields and forms alike).
// edit_field ends on Enter, Esc, Tab, Up, Down, PgUp, PgDn, F1 or an exit key
// (set_form_exit_keys). Exit keys win over a key's editing meaning. text
// follows every change while the field is edited, as edit_form's texts do.
void edit_field(int row, int col, const std::string& mask, std::string& text, int attr);
// A form of count fields; rows, cols, masks and texts are indexed 1..count
// (element 0 unused). current (in/out) is the field edited first and, on
// return, the field last edited. Up, Down, Tab and Enter move between fields
// unless they are exit keys; Esc and the exit keys end the form.
void edit_form(int count, int& current, const std::vector<int>& rows, const std::vector<int>& cols,
               const std::vector<std::string>& masks, std::vector<std::string>& texts, int attr);
void set_form_exit_keys(const std::string& key_pairs);
// The next form is a page of text (the page editor's): Ctrl+Y empties no
// line there.
void set_form_page_of_text();
// Non-zero: fields open with the cursor at the end and the first typed key
// replaces the whole text. Stays until set again.
void set_field_flag(int flag);
// What a field does for a typed key that has no room: the program's error
// signal unless set otherwise.
using NoRoomSignal = void (*)();
void set_no_room_signal(NoRoomSignal signal);
// Told of every key a form's field takes (not the keys that end the form),
// after the key, with the field's number and its text before the key, so
// that a caller can keep a history of the changes. nullptr: nobody.
using FormKeyObserver = void (*)(int field, Key key, const std::string& before);
void set_form_key_observer(FormKeyObserver observer);
// The next form opens its current field with the cursor at this position
// (from 0, an editable one) instead of the field's start.
void set_form_cursor(int position);
// The cursor's position in the field (from 0) when the last form ended.
int last_form_cursor();

// A 3-row button with a caption on its frame and a mouse zone giving
// (hot, scan) when clicked.
void draw_button(int row, int col, const std::string& caption, const std::string& text, int hot, int scan);

// --- mouse ------------------------------------------------------------------

void mouse_show();
void mouse_hide();
void mouse_full_range();
// Confines the pointer to a rectangle; a 1x1 rectangle puts it there.
void mouse_limit(int row, int col, int height, int width);
// -1 while the button is held, else 0.
int mouse_left_pressed();
int mouse_right_pressed();
// Wait for the events until the left (right) button is released.
void wait_mouse_release();
void wait_right_release();
void add_mouse_zone(int row, int col, int height, int width, int ascii, int scan);
int zone_count();
// Removes the newest n zones.
void drop_mouse_zones(int n);
// -1 when a key waits or a click hit one of the newest n zones (its key is
// then queued); waits a short while for input first, so loops do not spin.
int poll_mouse_zones(int n);
// Cell of the last click.
int mouse_click_row();
int mouse_click_col();

// The mouse wheel does something only while a WheelScope lives: a notch up
// queues `up` and a notch down `down`, `count` times each. The innermost
// scope counts; outside every scope the wheel does nothing.
class WheelScope {
public:
    WheelScope(Key up, Key down, int count);
    ~WheelScope();
    WheelScope(const WheelScope&) = delete;
    WheelScope& operator=(const WheelScope&) = delete;

private:
    Key outer_up_, outer_down_;
    int outer_count_;
};

// --- help viewer --------------------------------------------------------------

// Shows a topic of the help file (the data directory's file when it exists,
// else the built-in copy) in a scrollable window; Esc leaves.
void show_help(const std::string& help_file, const std::string& topic, int ignored);
// Help colours: 0 frame style, 1 frame colour, 2 title, 3 shadow (0-2),
// 4 text, 5 the empty inside, 6 key hints on the bottom edge, 7 scroll
// position on the top edge, 8 the notice for a missing topic.
void set_help_palette(const std::array<int, 9>& colours);
void set_help_layout(int top_row, int height);
// The topic's lines, or an empty list when the file has no such topic.
std::vector<std::string> help_topic_lines(const std::string& help_file, const std::string& topic);

// --- DOS queries ------------------------------------------------------------

// Today's German weekday name ("Montag").
std::string weekday_name();
