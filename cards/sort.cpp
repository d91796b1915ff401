// The sort by date: an index of keys sorted in memory by a few threads, the
// cards gathered in that order from a read-only mapping of the old file by
// workers a block each, written in order to the replacement file, which
// goes to the disk as it is written.
#include "cards/sort.h"

#include <algorithm>
#include <memory>
#include <thread>

#include "base/ordered_work.h"
#include "cards/record.h"
#include "platform/files/bulk_files.h"

namespace {

constexpr int kRecord = card_record_size;
// Cards gathered and written at a time: about 460 KB, so that the blocks
// of eight workers (two each) stay within a few megabytes.
constexpr int kWriteCards = 2048;
// Below this many cards one thread sorts alone.
constexpr size_t kParallelSort = size_t(1) << 16;

// The key's significant bytes as one number: those of card_sort_key but
// its dots, which are the same for every card.
CardSortEntry entry_of(const char* record, uint32_t card) {
    auto b = [&](int i) { return uint64_t(static_cast<unsigned char>(record[i])); };
    CardSortEntry e;
    e.key = b(6) << 56 | b(7) << 48 | b(8) << 40 | b(9) << 32 | b(3) << 24 | b(4) << 16 | b(0) << 8 | b(1);
    e.card = card;
    return e;
}

// The card number breaks ties, which keeps equal dates in their order
// without the extra memory of a stable sort, and makes every entry differ.
constexpr auto before = [](const CardSortEntry& a, const CardSortEntry& b) {
    return a.key != b.key ? a.key < b.key : a.card < b.card;
};

// Sorts [first, last) with 2^depth threads: parted around the median of a
// sample, each side sorted by a thread of its own, in place.
void sort_entries(CardSortEntry* first, CardSortEntry* last, int depth) {
    const size_t n = size_t(last - first);
    if (depth == 0 || n < kParallelSort) {
        std::sort(first, last, before);
        return;
    }
    CardSortEntry sample[63];
    for (size_t i = 0; i < 63; ++i) sample[i] = first[(i * 2 + 1) * n / 126];
    std::nth_element(sample, sample + 31, sample + 63, before);
    const CardSortEntry pivot = sample[31];
    CardSortEntry* middle = std::partition(first, last, [&](const CardSortEntry& e) { return before(e, pivot); });
    std::thread left(sort_entries, first, middle, depth - 1);
    sort_entries(middle, last, depth - 1);
    left.join();
}

// The entries of cards [from, to) (from 0).
void index_part(const char* records, size_t length, CardSortEntry* index, int32_t from, int32_t to) {
    const char zeros[kRecord] = {};
    for (int32_t i = from; i < to; ++i) {
        const size_t at = size_t(i) * kRecord;
        // A trailing fragment shorter than its date reads as zero bytes.
        const char* rec = at + card_date_size <= length ? records + at : zeros;
        index[i] = entry_of(rec, uint32_t(i + 1));
    }
}

std::vector<CardSortEntry> sorted_index(const char* records, size_t length, int32_t count) {
    std::vector<CardSortEntry> index(static_cast<size_t>(count));
    const size_t threads = size_t(count) < kParallelSort ? 1 : ordered_work_threads(8);
    std::vector<std::thread> parts;
    for (size_t t = 1; t < threads; ++t)
        parts.emplace_back(index_part, records, length, index.data(), int32_t(size_t(count) * t / threads),
                           int32_t(size_t(count) * (t + 1) / threads));
    index_part(records, length, index.data(), 0, int32_t(size_t(count) / threads));
    for (std::thread& t : parts) t.join();
    int depth = 0;
    for (size_t n = threads; n > 1; n /= 2) ++depth;
    sort_entries(index.data(), index.data() + index.size(), depth);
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

struct CardBlock {
    std::unique_ptr<char[]> bytes;
    size_t used = 0;
};

// Writes the cards of the index in its order, then what lies beyond the old
// file's cards_end (count cards), into the file that replaces dos_path. The
// workers gather blocks of cards from all over the mapping side by side;
// this thread writes them.
int write_sorted(const RecordFile& file, const FileMapping& map, const std::vector<CardSortEntry>& index,
                 size_t cards_end, const std::string& dos_path, SortProgress progress) {
    const int32_t count = int32_t(index.size());
    FileReplacement out;
    const size_t tail = map.length > cards_end ? map.length - cards_end : 0;
    if (int err = replace_begin(dos_path, int64_t(size_t(count) * kRecord + tail), out)) return err;
    replace_stream_to_disk(out);
    const int64_t blocks = (int64_t(count) + kWriteCards - 1) / kWriteCards;
    int err = 0;
    run_ordered_work<CardBlock>(
        blocks, ordered_work_threads(8),
        [&](int64_t b, CardBlock& block, size_t) {
            if (!block.bytes) block.bytes.reset(new char[size_t(kWriteCards) * kRecord]);
            const int32_t first = int32_t(b * kWriteCards);
            const int n = int(std::min<int32_t>(kWriteCards, count - first));
            for (int i = 0; i < n; ++i)
                copy_card(map.data, map.length, index[size_t(first + i)].card, block.bytes.get() + size_t(i) * kRecord);
            block.used = size_t(n) * kRecord;
        },
        [&](int64_t b, const CardBlock& block) {
            if ((err = replace_write(out, block.bytes.get(), block.used))) return false;
            if (progress) progress(int32_t(std::min<int64_t>(count, (b + 1) * kWriteCards)), count);
            return true;
        });
    // A fragment too short to count as a card is not ours to drop: it stays at the end.
    if (!err && tail > 0) err = replace_write(out, map.data + cards_end, tail);
    // A card file another program changed meanwhile is not replaced by the old cards.
    if (!err && record_changed_outside(file)) err = dos_error::changed_outside;
    if (err) {
        replace_abandon(out);
        return err;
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
        if (n != card) index.push_back(CardSortEntry{0, uint32_t(n)});
    int err = write_sorted(file, map, index, size_t(count) * kRecord, dos_path, nullptr);
    unmap_record_file(map);
    return err;
}
