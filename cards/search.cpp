// The card search: preparing a term, matching one record by the plain rule,
// and the block scanner that finds the same records without folding every
// byte: a vector scan for two rare bytes of a word at their distance, then a
// folded comparison at that spot, then the whole record for the other words.
#include "cards/search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "cards/record.h"
#include "ui/lines.h"
#include "ui/text.h"

namespace {

constexpr size_t kNone = SIZE_MAX;
constexpr int kRecord = card_record_size;
// 2048 records are 113 pages exactly (452 KB), so every read starts on a
// page of the file and fills a page-aligned buffer that stays in the cache.
// The kernel copies into such a buffer at memory speed; into one that
// starts inside a page it is slower.
constexpr int kBlockRecords = search_block_records;
constexpr size_t kPage = 4096;
constexpr size_t kBlockBytes = size_t(kBlockRecords) * kRecord;
static_assert(kBlockBytes % kPage == 0);

struct Fold {
    std::array<unsigned char, 256> lower{};
    std::array<std::array<unsigned char, 2>, 256> forms{};  // the bytes that fold to a byte
};

const Fold& fold() {
    static const Fold f = [] {
        Fold t;
        std::array<int, 256> seen{};
        for (int c = 0; c < 256; ++c) t.forms[size_t(c)] = {uint8_t(c), uint8_t(c)};
        for (int c = 0; c < 256; ++c) {
            unsigned char l = static_cast<unsigned char>(lower_char(char(c)));
            t.lower[size_t(c)] = l;
            t.forms[l][std::min(seen[l]++, 1)] = uint8_t(c);
        }
        return t;
    }();
    return f;
}

// How common a folded byte is in card text (higher: more common): blanks,
// the dates' digits and points, then the letters of German text by frequency.
int byte_rank(unsigned char c) {
    static const std::array<unsigned char, 256> rank = [] {
        std::array<unsigned char, 256> r{};
        r.fill(40);
        const char* letters = "enisratdhulcgmobwfkzpvjyxq";  // most common first
        for (int i = 0; letters[i]; ++i) r[static_cast<unsigned char>(letters[i])] = uint8_t(250 - 5 * i);
        for (int d = '0'; d <= '9'; ++d) r[size_t(d)] = 205;
        r['1'] = r['9'] = 215;
        r[' '] = 255;
        r['.'] = 220;
        r[0] = 200;
        r[','] = 150;
        r['-'] = 130;
        for (unsigned char u : {0x84, 0x94, 0x81, 0xE1}) r[u] = 110;  // ä ö ü ß
        return r;
    }();
    return rank[c];
}

SearchPart make_part(const std::string& lowered) {
    SearchPart part;
    part.text = lowered;
    if (lowered.empty()) return part;
    const auto& f = fold();
    size_t a = 0;
    for (size_t i = 1; i < lowered.size(); ++i)
        if (byte_rank(uint8_t(lowered[i])) < byte_rank(uint8_t(lowered[a]))) a = i;
    size_t b = a;
    for (size_t i = 0; i < lowered.size(); ++i)
        if (i != a && (b == a || byte_rank(uint8_t(lowered[i])) < byte_rank(uint8_t(lowered[b])))) b = i;
    size_t lo = std::min(a, b), hi = std::max(a, b);
    const auto& fl = f.forms[uint8_t(lowered[lo])];
    const auto& fh = f.forms[uint8_t(lowered[hi])];
    part.anchor.first[0] = fl[0];
    part.anchor.first[1] = fl[1];
    part.anchor.second[0] = fh[0];
    part.anchor.second[1] = fh[1];
    part.anchor.distance = hi - lo;
    part.anchor_at = lo;
    return part;
}

bool folded_equal(const unsigned char* data, const std::string& lowered) {
    const auto& lower = fold().lower;
    for (size_t i = 0; i < lowered.size(); ++i)
        if (lower[data[i]] != static_cast<unsigned char>(lowered[i])) return false;
    return true;
}

// Start of the first occurrence of a non-empty part at or after from that
// lies within one record, or kNone.
size_t next_part(const SearchPart& part, const unsigned char* data, size_t length, size_t from) {
    const size_t n = part.text.size();
    for (size_t p = from + part.anchor_at;;) {
        p = find_byte_pair(data, length, p, part.anchor);
        if (p == byte_pair_none) return kNone;
        size_t s = p - part.anchor_at;
        if (s + n > length) return kNone;
        if (s / kRecord == (s + n - 1) / kRecord && folded_equal(data + s, part.text)) return s;
        ++p;
    }
}

bool folded_record_has_all(const SearchTerm& term, const char* record) {
    std::array<char, kRecord> folded;
    const auto& lower = fold().lower;
    for (int i = 0; i < kRecord; ++i) folded[size_t(i)] = char(lower[static_cast<unsigned char>(record[i])]);
    std::string_view text(folded.data(), folded.size());
    for (const SearchPart& p : term.parts)
        if (text.find(p.text) == std::string_view::npos) return false;
    return true;
}

// The part that leads the scan of an all-words term: the one with the rarest anchor.
size_t lead_part(const SearchTerm& term) {
    size_t lead = 0;
    int best = 1 << 20;
    for (size_t i = 0; i < term.parts.size(); ++i) {
        const SearchPart& p = term.parts[i];
        if (p.text.empty()) continue;
        int score =
            byte_rank(uint8_t(p.text[p.anchor_at])) + byte_rank(uint8_t(p.text[p.anchor_at + p.anchor.distance]));
        if (score < best) best = score, lead = i;
    }
    return lead;
}

// Calls visit for each matching record index >= from of a block, in order,
// until it returns false.
template <typename Visit>
void each_match_in_block(const SearchTerm& term, const char* block, int records, int from, Visit visit) {
    if (term.empty || from >= records) return;
    const auto* data = reinterpret_cast<const unsigned char*>(block);
    const size_t length = size_t(records) * kRecord;
    if (term.matches_all) {
        for (int r = from; r < records; ++r)
            if (!visit(r)) return;
        return;
    }
    if (term.mode == SearchTerm::kAny) {
        // Each word's next occurrence is kept, so a rare word is not scanned for again and again.
        std::vector<size_t> next(term.parts.size());
        for (size_t i = 0; i < next.size(); ++i)
            next[i] = next_part(term.parts[i], data, length, size_t(from) * kRecord);
        for (;;) {
            size_t first = *std::min_element(next.begin(), next.end());
            if (first == kNone) return;
            int r = int(first / kRecord);
            if (!visit(r)) return;
            for (size_t i = 0; i < next.size(); ++i)
                if (next[i] != kNone && next[i] < size_t(r + 1) * kRecord)
                    next[i] = next_part(term.parts[i], data, length, size_t(r + 1) * kRecord);
        }
    }
    const SearchPart& lead = term.parts[term.mode == SearchTerm::kAll ? lead_part(term) : 0];
    for (size_t pos = size_t(from) * kRecord;;) {
        pos = next_part(lead, data, length, pos);
        if (pos == kNone) return;
        int r = int(pos / kRecord);
        if (term.parts.size() == 1 || folded_record_has_all(term, block + size_t(r) * kRecord))
            if (!visit(r)) return;
        pos = size_t(r + 1) * kRecord;
    }
}

using Block = SearchBlock;

int read_block(RecordFile& file, Block& block, int32_t first, int n) {
    return read_search_block(file, block, first, n);
}

}  // namespace

SearchTerm prepare_search_term(const std::string& term) {
    SearchTerm t;
    if (term.empty()) return t;
    t.empty = false;
    std::string lowered = to_lower(term);
    int count = 0;
    split_text(lowered, '+', count);
    t.mode = SearchTerm::kAll;
    if (count < 2) {
        split_text(lowered, ',', count);
        t.mode = SearchTerm::kAny;
    }
    if (count < 2) {
        t.mode = SearchTerm::kWhole;
        t.parts.push_back(make_part(lowered));
    } else {
        for (int i = 1; i <= count; ++i) t.parts.push_back(make_part(line_files.split_parts[size_t(i)]));
    }
    auto is_empty = [](const SearchPart& p) { return p.text.empty(); };
    // An empty word occurs in every record: among alternatives it decides,
    // among words that must all occur it restricts nothing.
    if (t.mode == SearchTerm::kAny) t.matches_all = std::any_of(t.parts.begin(), t.parts.end(), is_empty);
    else t.matches_all = std::all_of(t.parts.begin(), t.parts.end(), is_empty);
    if (t.mode == SearchTerm::kAll) std::erase_if(t.parts, is_empty);
    return t;
}

bool record_matches(const SearchTerm& term, const char* record) {
    if (term.empty) return false;
    std::string folded = to_lower(std::string_view(record, kRecord));
    auto has = [&](const SearchPart& p) { return folded.find(p.text) != std::string::npos; };
    if (term.mode == SearchTerm::kAny) return std::any_of(term.parts.begin(), term.parts.end(), has);
    return std::all_of(term.parts.begin(), term.parts.end(), has);
}

int next_match_in_block(const SearchTerm& term, const char* block, int records, int from) {
    int found = -1;
    each_match_in_block(term, block, records, from, [&](int r) {
        found = r;
        return false;
    });
    return found;
}

int search_card_file(RecordFile& file, const SearchTerm& term, int32_t from, int direction, int32_t count,
                     int32_t& found) {
    found = 0;
    if (term.empty) return 0;
    Block block;
    if (direction > 0) {
        for (int32_t first = from + 1; first >= 1 && first <= count; first += kBlockRecords) {
            int n = int(std::min<int64_t>(kBlockRecords, int64_t(count) - first + 1));
            if (int err = read_block(file, block, first, n)) return err;
            int r = next_match_in_block(term, block.bytes, n, 0);
            if (r >= 0) {
                found = first + r;
                return 0;
            }
        }
        return 0;
    }
    for (int32_t last = std::min(from - 1, count); last >= 1; last -= kBlockRecords) {
        int32_t first = std::max<int32_t>(1, last - kBlockRecords + 1);
        int n = int(last - first + 1);
        if (int err = read_block(file, block, first, n)) return err;
        int best = -1;
        each_match_in_block(term, block.bytes, n, 0, [&](int r) {
            best = r;
            return true;
        });
        if (best >= 0) {
            found = first + best;
            return 0;
        }
    }
    return 0;
}

int each_matching_card(RecordFile& file, const SearchTerm& term, int32_t count,
                       const std::function<bool(const CardMatch&)>& visit) {
    if (term.empty) return 0;
    Block block;
    for (int32_t first = 1; first <= count; first += kBlockRecords) {
        int n = int(std::min<int64_t>(kBlockRecords, int64_t(count) - first + 1));
        if (int err = read_block(file, block, first, n)) return err;
        bool go_on = true;
        each_match_in_block(term, block.bytes, n, 0, [&](int r) {
            go_on = visit(CardMatch{first + r, block.bytes + size_t(r) * kRecord, n - r - 1});
            return go_on;
        });
        if (!go_on) return 0;
    }
    return 0;
}

SearchBlock::SearchBlock() : bytes(static_cast<char*>(::operator new(kBlockBytes, std::align_val_t(kPage)))) {}

SearchBlock::~SearchBlock() { ::operator delete(bytes, std::align_val_t(kPage)); }

int read_search_block(RecordFile& file, SearchBlock& block, int32_t first, int n) {
    int err = record_read(file, int64_t(first - 1) * kRecord, block.bytes, n * kRecord);
    return err == dos_error::no_data ? 0 : err;
}

void each_match_in_records(const SearchTerm& term, const char* block, int records,
                           const std::function<bool(int)>& visit) {
    each_match_in_block(term, block, records, 0, visit);
}
