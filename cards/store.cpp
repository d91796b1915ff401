// The card file's records and the state file: encoding, the card count,
// opening and closing with the view, and the reads and writes of single
// cards under the card file's error handling.
#include "cards/store.h"

#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "base/sound.h"
#include "platform/process/clock.h"
#include "ui/error_box.h"
#include "ui/lines.h"
#include "ui/text.h"

namespace {

// The range is tested while the value is still a double, because converting one that does not fit
// into int32_t is undefined. A number out of range becomes 0, which read_card later turns into
// card 1.
int32_t state_number(const std::string& text) {
    double v = number_value(text);
    if (v < INT32_MIN || v > INT32_MAX) return 0;
    return int32_t(v);
}

}  // namespace

int32_t card_count_of(int64_t length) {
    if (length <= 0) return 0;
    // With 226-byte records this adds 112 before dividing, so exactly half a record does not
    // count: 113 bytes give 0 cards, 114 give 1, 339 give 1 and 340 give 2.
    int64_t n = (length + card_record_size / 2 - 1) / card_record_size;
    return int32_t(std::min<int64_t>(n, INT32_MAX));
}

std::string card_file_path(const std::string& home_dir) { return to_upper(home_dir + "gedanken.tel"); }
std::string card_state_path(const std::string& home_dir) { return to_upper(home_dir + "gedanken.INI"); }

void state_from_lines(const std::vector<std::string>& lines, CardViewState& state) {
    // A list shorter than four entries is allowed; what is absent reads as empty text.
    auto at = [&](size_t i) { return i < lines.size() ? lines[i] : std::string(); };
    state.last_item = number_int(at(0));
    state.search_term = at(1);
    state.current_card = state_number(at(2));
    state.last_found = state_number(at(3));
}

void state_to_lines(const CardViewState& state, std::vector<std::string>& lines) {
    // Only the first four entries are overwritten; the others go back to the state file as they
    // were read.
    lines.resize(card_state_entries);
    lines[0] = number_text(state.last_item);
    lines[1] = state.search_term;
    lines[2] = number_text(state.current_card);
    lines[3] = number_text(state.last_found);
}

// The functions that call this return nothing, so the view learns of the failure by testing
// errors.last_error_code afterwards.
void report_card_file_error(const CardStore& store, int number) {
    play_sound(sound_error);
    describe_error(errors.last_error_code, number);
    report_file_error(store.card_file_name, errors.last_error_code);
    end_error_handling();
}

bool card_store_writable(const CardStore& store) { return record_writable(store.records.file); }

void open_card_store(CardStore& store, const std::string& home_dir) {
    store.card_file_name = card_file_path(home_dir);
    store.state_file_name = card_state_path(home_dir);
    store.state_lines.assign(card_state_entries, std::string());
    errors.current_file_name = store.state_file_name;
    int16_t has_text = 0, quiet = 0;
    read_lines(store.state_lines, store.state_file_name, has_text, quiet, 0);
    state_from_lines(store.state_lines, store.state);
    // A state file that could not be read must not count as a card file failure, since card_view
    // gives up on any code left here.
    errors.last_error_code = 0;
    errors.current_file_name = store.card_file_name;
    int err = record_open(store.card_file_name, store.records.file);
    if (err) {
        report_card_file_error(store, err);
        return;
    }
    read_card(store);
}

void read_card(CardStore& store) {
    errors.last_error_code = 0;
    int64_t length = 0;
    int err = record_length(store.records.file, length);
    if (err) {
        report_card_file_error(store, err);
        return;
    }
    store.card_count = card_count_of(length);
    // A reference, so the corrected number stays in the state and later writes go to the card that
    // is shown.
    int32_t& n = store.state.current_card;
    if (n < 1 || n > store.card_count) n = 1;
    err = record_read(store.records.file, int64_t(n - 1) * card_record_size, store.buffer.data(), card_record_size);
    // A read past the end gives zero bytes, as an empty file's card 1 does.
    if (err == dos_error::no_data) err = 0;
    if (err) {
        report_card_file_error(store, err);
        return;
    }
    // Reached only after a good read; on a failure the previous card stays, though card_count may
    // already be new.
    store.card = decode_card(store.buffer.data());
}

int write_card_record(CardStore& store) {
    // The title new_cards puts in place of a date has no number value, so a new card gets its date
    // here.
    if (number_value(store.card.date) == 0) german_date(dos_date(), store.card.date);
    encode_card(store.card, store.buffer.data());
    // A new card has the number card_count + 1 and so lands behind the last one: after 2 cards,
    // card 3 goes to offset 452. The count itself is left to the caller.
    int32_t n = std::max<int32_t>(store.state.current_card, 1);
    return record_write(store.records.file, int64_t(n - 1) * card_record_size, store.buffer.data(), card_record_size);
}

void write_card(CardStore& store) {
    errors.last_error_code = 0;
    if (int err = write_card_record(store)) report_card_file_error(store, err);
}

void close_card_store(CardStore& store) {
    record_close(store.records.file);
    state_to_lines(store.state, store.state_lines);
    errors.current_file_name = store.state_file_name;
    int16_t has_text = 0, quiet = 0;
    write_lines(store.state_lines, store.state_file_name, has_text, quiet, 0);
}

// The state file keeps what the last normal end wrote.
void abandon_card_store(CardStore& store) { record_close(store.records.file); }

bool card_file_changed(const CardStore& store) { return record_changed_outside(store.records.file); }

// Neither clears an earlier errors.last_error_code nor refreshes card and count: callers that test
// the code must come with it at 0, and read_card has to follow.
void reopen_card_file(CardStore& store) {
    errors.current_file_name = store.card_file_name;
    int err = record_open(store.card_file_name, store.records.file);
    if (err) report_card_file_error(store, err);
}
