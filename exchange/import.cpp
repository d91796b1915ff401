// The import's commands and its file protocol: the file read and made into
// cards (CSV or paragraphs), the old card file kept as GEDANKEN.BAK beside a
// stamp of the new one, which the undo checks before it puts the old one
// back.
#include <algorithm>
#include <cstdint>

#include "base/data_dir.h"
#include "base/errors.h"
#include "exchange/import_parts.h"
#include "platform/files/bulk_files.h"
#include "platform/files/data_dir.h"
#include "platform/files/dos.h"
#include "platform/files/end_signals.h"
#include "platform/files/file_stamp.h"
#include "platform/process/clock.h"
#include "platform/text/cp437.h"
#include "ui/lines.h"
#include "ui/text.h"

namespace {

// An import file is read whole; a card file of this size is already far
// beyond what anyone writes by hand.
constexpr size_t kMaxImportBytes = size_t(1) << 30;
// Paragraphs ending in "_" named one by one in the message; the rest are counted.
constexpr size_t kNamedParagraphs = 20;

constexpr int kAdded = 0, kFailed = 1;

const char* const kBackupFile = "C:\\GEDANKEN.BAK";
// Beside the backup: which card file the import wrote (its stamp), and
// whether there was one before.
const char* const kImportStampFile = "C:\\GEDANKEN.IMP";

// The text of an import file as UTF-8, a view of bytes or of utf8, without
// DOS's end-of-file mark; false with result.error for a file that is no text.
bool import_file_text(std::string_view bytes, std::string& utf8, std::string_view& text, CardImport& result) {
    if (!import_text(bytes, utf8, result.encoding, result.error, &text)) return false;
    while (!text.empty() && text.back() == '\x1A') text.remove_suffix(1);
    return true;
}

std::string today_text() {
    std::string date;
    german_date(dos_date(), date);
    return date;
}

int fail(std::FILE* err, const std::string& utf8_message) {
    std::fprintf(err, "gedan: %s\n", utf8_message.c_str());
    return kFailed;
}

// --- the card file and its backup ---------------------------------------------------

// The old card file's bytes as GEDANKEN.BAK, and beside it the stamp of the
// new card file and whether there was an old one.
int keep_backup(const FileMapping& old, bool had_file, const FileReplacement& replacement) {
    FileReplacement bak;
    int e = replace_begin(kBackupFile, int64_t(old.length), bak);
    if (!e && old.length > 0) e = replace_write(bak, old.data, old.length);
    if (!e) e = replace_commit(bak);
    else replace_abandon(bak);
    FileStamp stamp;
    if (!e) e = replacement_stamp(replacement, stamp);
    if (!e)
        e = dos_replace_file(kImportStampFile,
                             file_stamp_text(stamp) + "\r\n" + number_text(had_file ? -1 : 0) + "\r\n");
    return e;
}

// The card file's replacement: the old cards, then the new records as they
// come. It is begun with the first records, so an import without cards
// writes nothing; the old file is kept as GEDANKEN.BAK before the new one
// takes its name.
struct CardFileAppend {
    RecordFile file;
    FileMapping map;
    FileReplacement out;
    bool begun = false, had_file = false;
    int32_t old_count = 0;
    size_t added = 0;  // new records
    int error = 0;     // the first failure; nothing is written after it
};

// Copies the old cards. A trailing fragment that counts as a card is filled
// up with zero bytes, as reading it does, so the new cards start on a record.
void begin_card_file_append(CardFileAppend& a, size_t first_bytes) {
    a.begun = true;
    const std::string name = card_file_path("C:\\");
    int64_t length = 0;
    int e = record_open_read_only(name, a.file);
    a.had_file = e != dos_error::file_not_found;
    if (!a.had_file) e = 0;
    else if (!e && !(e = record_length(a.file, length))) e = map_record_file(a.file, size_t(length), a.map);
    a.old_count = card_count_of(length);
    const int64_t old_bytes = int64_t(a.old_count) * card_record_size;
    // Room for the old cards and the first block; a disk that fills later fails at a write.
    if (!e) e = replace_begin(name, old_bytes + int64_t(first_bytes), a.out);
    if (!e && length > 0) e = replace_write(a.out, a.map.data, size_t(std::min(length, old_bytes)));
    if (!e && length < old_bytes) {
        const std::string zeros(size_t(old_bytes - length), '\0');
        e = replace_write(a.out, zeros.data(), zeros.size());
    }
    a.error = e;
}

// Writes the records and empties them.
void append_card_records(CardFileAppend& a, std::string& records) {
    if (records.empty()) return;
    if (!a.begun) begin_card_file_append(a, records.size());
    const size_t count = records.size() / card_record_size;
    if (!a.error && int64_t(a.old_count) + int64_t(a.added + count) > INT32_MAX) a.error = dos_error::disk_full;
    if (!a.error) a.error = replace_write(a.out, records.data(), records.size());
    a.added += count;
    records.clear();
}

// Keeps the backup and puts the new file in place, or drops it after a failure.
int finish_card_file_append(CardFileAppend& a) {
    if (!a.begun) return 0;
    int e = a.error;
    if (!e) e = keep_backup(a.map, a.had_file, a.out);
    if (!e) e = replace_commit(a.out);
    else replace_abandon(a.out);
    unmap_record_file(a.map);
    record_close(a.file);
    return e;
}

std::string count_text(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string lines_text(const std::pair<long, long>& lines) {
    return lines.first == lines.second ? std::to_string(lines.first)
                                       : std::to_string(lines.first) + "-" + std::to_string(lines.second);
}

// The paragraphs whose text ends in "_", by their lines.
std::string underscore_report(const std::vector<std::pair<long, long>>& paragraphs) {
    if (paragraphs.empty()) return "";
    std::string text = paragraphs.size() == 1
                           ? "Ein Absatz endet auf \"_\" und wird beim Drucken mit der nächsten Karte verbunden: Zeile"
                           : std::to_string(paragraphs.size()) +
                                 " Absätze enden auf \"_\" und werden beim Drucken mit der jeweils nächsten Karte "
                                 "verbunden: Zeilen";
    for (size_t i = 0; i < paragraphs.size() && i < kNamedParagraphs; ++i)
        text += (i ? ", " : " ") + lines_text(paragraphs[i]);
    if (paragraphs.size() > kNamedParagraphs) text += ", ...";
    return text + ".\n";
}

// The export's CSV and a table are read whole, so that a bad row imports
// nothing; false for plain text, which cannot fail and is read as it goes.
bool read_as_rows(std::string_view text, const std::string& today, const std::string& columns, CardImport& result) {
    if (char separator = card_csv_separator(text)) {
        if (columns.empty()) cards_from_csv(text, separator, result);
        else result.error = "--spalten gilt nicht für die CSV-Datei des Exports, deren Spalten feststehen.";
        return true;
    }
    if (cards_from_table(text, columns, today, result)) return true;
    if (columns.empty()) return false;
    result.error = "--spalten gilt nur für eine Tabelle; die Datei ist keine und würde Absatz für Absatz gelesen.";
    return true;
}

}  // namespace

CardImport cards_from_import_file(std::string_view bytes, const std::string& today, bool join_lines,
                                  const std::string& columns) {
    CardImport result;
    std::string utf8;
    std::string_view text;
    if (!import_file_text(bytes, utf8, text, result)) return result;
    if (!read_as_rows(text, today, columns, result)) cards_from_text(text, today, join_lines, result);
    return result;
}

int run_card_import_command(const std::string& host_path, bool join_lines, std::FILE* out, std::FILE* err,
                            const std::string& columns) {
    // A data directory that does not exist is made, named or default, as
    // the program's start makes it, but only once the file has been read.
    dos_init(false);
    command_signals_install("Der Import wurde abgebrochen.");
    std::string bytes;
    ImportInput how = ImportInput::read;
    int e = read_import_file(host_path == "-" ? "/dev/stdin" : host_path, kMaxImportBytes, bytes, how);
    if (e) return fail(err, command_file_error(host_path, dos_error::read_error(e)));
    if (how == ImportInput::too_large)
        return fail(err, host_path + ": Die Datei ist für den Import zu groß (über 1 GB).");
    if (how == ImportInput::no_memory)
        return fail(err, host_path + ": Für die Datei reicht der Speicher nicht. Es wurde nichts importiert.");
    CardImport cards;
    std::string utf8;
    std::string_view text;
    if (!import_file_text(bytes, utf8, text, cards))
        return fail(err, host_path + ": " + cards.error + " Es wurde nichts importiert.");
    const std::string today = today_text();
    const bool rows = read_as_rows(text, today, columns, cards);
    if (rows) {
        if (!cards.error.empty()) return fail(err, host_path + ": " + cards.error + " Es wurde nichts importiert.");
        bytes = std::string();
        utf8 = std::string();
    }
    const bool made = dos_home_missing();
    dos_init(true);
    std::string reason;
    if (!take_data_dir(reason)) return fail(err, reason + " Es wurde nichts importiert.");
    const std::string dir = cp437::to_utf8(dos_home_dir());
    const std::string made_text = made ? "Das Datenverzeichnis " + dir + " wurde angelegt.\n" : "";
    CardFileAppend append;
    if (!rows) {  // plain text goes to the card file a block at a time
        cards.records.reserve(import_record_block + card_record_size);
        cards_from_text(text, today, join_lines, cards,
                        [&](std::string& records) { append_card_records(append, records); });
    }
    append_card_records(append, cards.records);
    e = finish_card_file_append(append);
    data_dir_unlock();  // the card file is complete: the process may end any time
    if (e) return fail(err, command_file_error(dir + "/GEDANKEN.TEL", e) + " Es wurde nichts importiert.");
    const size_t added = append.added;
    std::string report = made_text + count_text(added, "Karte", "Karten") + " hinzugefügt (gelesen als " +
                         cards.encoding + (cards.reading.empty() ? "" : ", " + cards.reading) + ").\n";
    if (cards.replaced > 0)
        report += count_text(cards.replaced, "Zeichen", "Zeichen") + " ohne Entsprechung in Codepage 437 ersetzt.\n";
    report += underscore_report(cards.underscored);
    if (added > 0)
        report += "Die Kartei von vorher steht in " + dir +
                  "/GEDANKEN.BAK (zurück mit gedan --import-karten --rueckgaengig).\n";
    std::fputs(report.c_str(), out);
    std::fflush(out);
    return kAdded;
}

int run_card_import_undo_command(std::FILE* out, std::FILE* err) {
    // Without a data directory there is no import to take back, and a
    // mistyped GEDAN_HOME must not be made.
    dos_init(false);
    if (dos_home_missing())
        return fail(err, "Das Datenverzeichnis " + cp437::to_utf8(dos_home_dir()) +
                             " gibt es nicht. Es wurde nichts zurückgeholt.");
    std::string reason;
    if (!take_data_dir(reason)) return fail(err, reason + " Es wurde nichts zurückgeholt.");
    const std::string dir = cp437::to_utf8(dos_home_dir());
    const std::string card_file = card_file_path("C:\\");
    FileStamp backup, now, recorded;
    std::vector<std::string> record(3);
    int16_t has_text = 0, error = 0;
    read_lines(record, kImportStampFile, has_text, error, 0);
    int status = kFailed;
    if (file_stamp_of(kBackupFile, backup) != 0) {
        status = fail(err, "Es gibt keine " + dir + "/GEDANKEN.BAK, also keinen Import zum Zurücknehmen.");
    } else if (error || !file_stamp_parse(record[0], recorded) || file_stamp_of(card_file, now) != 0 ||
               !same_file_as_renamed(now, recorded)) {
        status = fail(err, dir +
                               "/GEDANKEN.TEL ist nicht mehr die Kartei, die der letzte Import geschrieben hat "
                               "(seitdem geschrieben, geändert oder sortiert); der Import wird nicht zurückgenommen.");
    } else if (int e = dos_exchange_files(card_file, kBackupFile)) {
        status = fail(err, command_file_error(dir + "/GEDANKEN.TEL", e) + " Es wurde nichts zurückgeholt.");
    } else {
        dos_delete(kImportStampFile);
        // Without a card file before the import, the empty backup stands for none.
        if (number_int(record[1]) == 0) dos_delete(card_file);
        std::string text = "Der Import ist zurückgenommen: GEDANKEN.TEL hat wieder " +
                           count_text(size_t(card_count_of(backup.size)), "Karte", "Karten") +
                           "; die Kartei des Imports steht jetzt in " + dir + "/GEDANKEN.BAK.\n";
        std::fputs(text.c_str(), out);
        std::fflush(out);
        status = kAdded;
    }
    data_dir_unlock();
    return status;
}
