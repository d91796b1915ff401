// The card store: the card file GEDANKEN.TEL of fixed 226-byte records and
// the view's remembered state in GEDANKEN.INI. The view holds one card at a
// time; the file stays open while the view runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cards/record.h"
#include "platform/files/dos.h"

// Entries of the state file's list (the four fields, then lines kept as read).
inline constexpr int card_state_entries = 19;

struct CardViewState {
    int16_t last_item = 0;     // card menu item the bar opens on
    std::string search_term;   // as typed, possibly empty
    int32_t current_card = 0;  // card shown when the view was left
    int32_t last_found = 0;    // card of the last successful search
};

// Everything the running card view holds of its files.
struct CardStore {
    CardViewState state;
    std::vector<std::string> state_lines;         // the state file's 19 entries
    RecordFileHolder records;                     // the card file, open while the view runs, closed on every way out
    std::array<char, card_record_size> buffer{};  // the record read or written last
    int32_t card_count = 0;
    Card card;                    // the current card
    std::string card_file_name;   // "C:\GEDANKEN.TEL"
    std::string state_file_name;  // "C:\GEDANKEN.INI"
};

// File length to card count: a fragment of more than half a record counts.
int32_t card_count_of(int64_t length);
// The card file's and the state file's names under a home directory.
std::string card_file_path(const std::string& home_dir);
std::string card_state_path(const std::string& home_dir);

// Reads the state, opens (or creates) the card file, reads the current card.
// Failures are shown and left in errors.last_error_code.
void open_card_store(CardStore& store, const std::string& home_dir);
// Reads card state.current_card (moved to 1 when out of range) and the count.
void read_card(CardStore& store);
// Stores the current card as record state.current_card; a card without a
// date gets today's. Gives the error number and tells nothing.
int write_card_record(CardStore& store);
// The same, a failure told (the card file's box) and left in errors.last_error_code.
void write_card(CardStore& store);
// Normal end: closes the card file and writes the state file.
void close_card_store(CardStore& store);
// End after an error: closes the card file only.
void abandon_card_store(CardStore& store);
// True when another program changed the card file since the view opened it
// or last wrote it (checked before every write and before a deletion).
bool card_file_changed(const CardStore& store);
// Reopens the card file after it was replaced as a whole (the sort).
void reopen_card_file(CardStore& store);

// The state file's list to the four fields and back.
void state_from_lines(const std::vector<std::string>& lines, CardViewState& state);
void state_to_lines(const CardViewState& state, std::vector<std::string>& lines);

// Reports a failure of the card file: sound, the " FEHLER " box naming the
// card file, the number in errors.last_error_code.
void report_card_file_error(const CardStore& store, int number);
// Whether the open card file may be written (a file nobody may write, 0444,
// is browsed, searched and printed, but never written).
bool card_store_writable(const CardStore& store);
