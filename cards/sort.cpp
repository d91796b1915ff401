// The sort by date: an index of keys sorted in memory, the cards gathered
// from a read-only mapping of the old file in that order, written in large
// blocks to the replacement file.
#include "cards/sort.h"

#include <algorithm>
#include <memory>

#include "cards/dates.h"
#include "cards/record.h"
#include "platform/files/bulk_files.h"

namespace {

constexpr int kRecord = card_record_size;
// Cards written at a time: about 1 MB.
constexpr int kWriteCards = 4096;

CardSortEntry entry_of(const char* record, uint32_t card) {
    std::array<unsigned char, 10> k = card_sort_key(record);
    CardSortEntry e;
    for (int i = 0; i < 8; ++i) e.key_high = (e.key_high << 8) | k[size_t(i)];
    e.key_low = (uint32_t(k[8]) << 8) | k[9];
    e.card = card;
    return e;
}

// The card number breaks ties, which keeps equal dates in their order
// without the extra memory of a stable sort.
bool before(const CardSortEntry& a, const CardSortEntry& b) {
    if (a.key_high != b.key_high) return a.key_high < b.key_high;
    if (a.key_low != b.key_low) return a.key_low < b.key_low;
    return a.card < b.card;
}

std::vector<CardSortEntry> sorted_index(const char* records, size_t length, int32_t count) {
    std::vector<CardSortEntry> index(static_cast<size_t>(count));
    const char zeros[kRecord] = {};
    for (int32_t i = 0; i < count; ++i) {
        size_t at = size_t(i) * kRecord;
        // A trailing fragment shorter than its date reads as zero bytes.
        const char* rec = at + card_date_size <= length ? records + at : zeros;
        index[size_t(i)] = entry_of(rec, uint32_t(i + 1));
    }
    std::sort(index.begin(), index.end(), before);
    return index;
}

bool in_order(const std::vector<CardSortEntry>& index) {
    for (size_t i = 0; i < index.size(); ++i)
        if (index[i].card != i + 1) return false;
    return true;
}

// Copies card n (from 1) of the mapped file; bytes past its end are zero.
void copy_card(const char* records, size_t length, uint32_t n, char* out) {
    size_t at = size_t(n - 1) * kRecord;
    size_t have = at >= length ? 0 : std::min<size_t>(kRecord, length - at);
    std::copy(records + at, records + at + have, out);
    std::fill(out + have, out + kRecord, '\0');
}

// Writes the cards of the index in its order, then what lies beyond the old
// file's cards_end (count cards), into the file that replaces dos_path.
int write_sorted(const RecordFile& file, const FileMapping& map, const std::vector<CardSortEntry>& index,
                 size_t cards_end, const std::string& dos_path, SortProgress progress) {
    const int32_t count = int32_t(index.size());
    FileReplacement out;
    const size_t tail = map.length > cards_end ? map.length - cards_end : 0;
    if (int err = replace_begin(dos_path, int64_t(size_t(count) * kRecord + tail), out)) return err;
    std::unique_ptr<char[]> block(new char[size_t(kWriteCards) * kRecord]);
    for (int32_t done = 0; done < count;) {
        int n = int(std::min<int32_t>(kWriteCards, count - done));
        for (int i = 0; i < n; ++i)
            copy_card(map.data, map.length, index[size_t(done + i)].card, block.get() + size_t(i) * kRecord);
        if (int err = replace_write(out, block.get(), size_t(n) * kRecord)) {
            replace_abandon(out);
            return err;
        }
        done += n;
        if (progress) progress(done, count);
    }
    // A fragment too short to count as a card is not ours to drop: it stays at the end.
    if (tail > 0) {
        if (int err = replace_write(out, map.data + cards_end, tail)) {
            replace_abandon(out);
            return err;
        }
    }
    // A card file another program changed meanwhile is not replaced by the old cards.
    if (record_changed_outside(file)) {
        replace_abandon(out);
        return dos_error::changed_outside;
    }
    return replace_commit(out);
}

}  // namespace

std::vector<uint32_t> card_sort_order(const char* records, int32_t count) {
    std::vector<uint32_t> order;
    for (const CardSortEntry& e : sorted_index(records, size_t(count) * kRecord, count)) order.push_back(e.card);
    return order;
}

int sort_card_file(RecordFile& file, const std::string& dos_path, int32_t count, SortProgress progress) {
    if (count < 2) return 0;
    int64_t length = 0;
    if (int err = record_length(file, length)) return err;
    FileMapping map;
    if (int err = map_record_file(file, size_t(length), map)) return err;
    std::vector<CardSortEntry> index = sorted_index(map.data, map.length, count);
    int err = 0;
    if (!in_order(index)) err = write_sorted(file, map, index, size_t(count) * kRecord, dos_path, progress);
    else if (progress) progress(count, count);
    unmap_record_file(map);
    return err;
}

int delete_card_record(RecordFile& file, const std::string& dos_path, int32_t count, int32_t card) {
    if (card < 1 || card > count) return 0;
    int64_t length = 0;
    if (int err = record_length(file, length)) return err;
    FileMapping map;
    if (int err = map_record_file(file, size_t(length), map)) return err;
    std::vector<CardSortEntry> index;
    index.reserve(size_t(count) - 1);
    for (int32_t n = 1; n <= count; ++n)
        if (n != card) index.push_back(CardSortEntry{0, 0, uint32_t(n)});
    int err = write_sorted(file, map, index, size_t(count) * kRecord, dos_path, nullptr);
    unmap_record_file(map);
    return err;
}
