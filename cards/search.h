// Searching the card file: a term of words joined by "+" (all must occur)
// or "," (any may occur), matched without regard to case in each whole
// 226-byte record, date included. The file is read in large blocks and each
// block scanned for a rare pair of the term's bytes before a record is
// compared in full, so memory stays fixed whatever the file's size.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/dos.h"
#include "platform/text/byte_scan.h"

struct SearchPart {
    std::string text;      // lower-cased
    BytePair anchor;       // two of its rarest bytes, both cases
    size_t anchor_at = 0;  // offset of anchor.first within text
};

struct SearchTerm {
    enum Mode { kWhole, kAll, kAny };
    Mode mode = kWhole;
    std::vector<SearchPart> parts;  // kWhole: one
    bool matches_all = false;       // an empty part that every record holds decides
    bool empty = true;              // no term at all: nothing matches
};

// Lower-cases the term and splits it at "+", else at ",".
SearchTerm prepare_search_term(const std::string& term);
// The plain rule on one record: the reference the scanner must agree with.
bool record_matches(const SearchTerm& term, const char* record);
// The first matching record index >= from in a block of whole records, -1 if none.
int next_match_in_block(const SearchTerm& term, const char* block, int records, int from);

// Searches cards from, from + direction, ... while within 1..count. found is
// the matching card or 0; the result an error number (0 none).
int search_card_file(RecordFile& file, const SearchTerm& term, int32_t from, int direction, int32_t count,
                     int32_t& found);
// Every matching record index of a block of whole records, in order, until
// visit returns false.
void each_match_in_records(const SearchTerm& term, const char* block, int records,
                           const std::function<bool(int record)>& visit);
// Records read at a time: whole pages, page-aligned (search_block_bytes).
inline constexpr int search_block_records = 2048;
// A page-aligned buffer of search_block_records records.
struct SearchBlock {
    SearchBlock();
    ~SearchBlock();
    SearchBlock(const SearchBlock&) = delete;
    SearchBlock& operator=(const SearchBlock&) = delete;
    char* bytes;
};
// Reads cards first..first+n-1 (from 1) into the block; an error number.
int read_search_block(RecordFile& file, SearchBlock& block, int32_t first, int n);

// A matching card, its record, and how many of the records after it were
// read with it (they follow it in memory), so a chain can be read on.
struct CardMatch {
    int32_t card = 0;
    const char* record = nullptr;
    int32_t read_after = 0;
};
// Every matching card in file order; the result an error number. Stops
// early when visit returns false.
int each_matching_card(RecordFile& file, const SearchTerm& term, int32_t count,
                       const std::function<bool(const CardMatch&)>& visit);
