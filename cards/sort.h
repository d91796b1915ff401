// Sorting the card file by date: ascending year.month.day, cards of equal
// dates in their old order. The keys are sorted in memory (16 bytes a card)
// and the cards written in their new order to a new file that replaces the
// old one only when it is complete and synced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/dos.h"

// One card of the index: its key and its number, 16 bytes.
struct CardSortEntry {
    uint64_t key = 0;   // year, month, day: the date's eight bytes that order it, big-endian
    uint32_t card = 0;  // number in the old file, from 1
};

static_assert(sizeof(CardSortEntry) == 16);

// The order of the cards: the old card numbers in their new order.
std::vector<uint32_t> card_sort_order(const char* records, int32_t count);

// Progress while the new file is written: cards done of count.
using SortProgress = void (*)(int32_t done, int32_t count);

// Sorts count cards of the open card file into a new file that replaces
// dos_path. The open file still names the old cards afterwards: the caller
// reopens it. Returns an error number; on any error the old file is as it
// was. A file changed from outside meanwhile is not replaced
// (dos_error::changed_outside).
int sort_card_file(RecordFile& file, const std::string& dos_path, int32_t count, SortProgress progress);

// Removes card number card of count from the open card file: the other
// cards in their order go to a new file that replaces dos_path, written as
// the sort writes. The open file still names the old cards afterwards: the
// caller reopens it. On any error the old file is as it was.
int delete_card_record(RecordFile& file, const std::string& dos_path, int32_t count, int32_t card);
