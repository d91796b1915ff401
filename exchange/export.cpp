// The export: the data directory's files read once (the card file mapped,
// the memo and the notebook as line lists), then written by the chosen
// format's writer as one UTF-8 document, in large pieces, into a new file
// that replaces the target only when it is complete (or to standard output).
// The table of formats.
#include "exchange/export.h"

#include <cerrno>

#include "base/data_dir.h"
#include "base/errors.h"
#include "cards/store.h"
#include "exchange/export_parts.h"
#include "memo/memo.h"
#include "platform/files/dos.h"
#include "platform/files/end_signals.h"
#include "platform/text/cp437.h"
#include "ui/lines.h"
#include "ui/text.h"

namespace {

// A chapter is read as far as a 50-row screen writes it: pages edited there
// reach beyond the 25-row chapter's 270 lines and would be lost otherwise.
// Those lines continue the pages of 15 past the 18th.
const int kChapterLines = pages_per_chapter * lines_per_page_for_rows(50);

constexpr int kDone = 0, kFailed = 1, kUsage = 2;

const ExportFormat kFormats[] = {
    {"csv", write_csv_export},
    {"json", write_json_export},
    {"md", write_md_export},
};

// --- reading the data directory -----------------------------------------------------

// A text-line file into lines[first..]; a missing file is empty. The error
// number of any other failure.
int read_export_lines(const std::string& file, std::vector<std::string>& lines, int first) {
    int16_t has_text = 0, error = 0;
    read_lines(lines, file, has_text, error, first);
    return error == dos_error::file_not_found ? 0 : error;
}

void cut_all(std::vector<std::string>& lines, size_t width) {
    for (std::string& line : lines)
        if (line.size() > width) line.resize(width);
}

}  // namespace

int export_load_memo(MemoExport& memo, std::string& failed) {
    std::vector<std::string> list(memo_list_lines + 1);
    failed = "AT.NRT";
    if (int e = read_export_lines("C:\\AT.NRT", list, 1)) return e;
    memo.lines.assign(list.begin() + 1, list.begin() + 1 + memo_text_lines);
    cut_all(memo.lines, memo_width);
    memo.date = rtrim(list[memo_text_lines + 1]);
    memo.time = rtrim(list[memo_text_lines + 2]);
    return 0;
}

int export_load_notebook(NotebookExport& nb, std::string& failed) {
    const std::string stem = "C:\\AT";
    std::vector<std::string> titles(chapter_count + 1);
    failed = "AT.N0";
    if (int e = read_export_lines(titles_file_name(stem), titles, 0)) return e;
    nb.last_chapter = number_int(titles[0]);
    if (nb.last_chapter < 0 || nb.last_chapter > chapter_count) nb.last_chapter = 0;
    for (int n = 1; n <= chapter_count; ++n) {
        ChapterExport& c = nb.chapters[size_t(n - 1)];
        c.title = rtrim(titles[size_t(n)].substr(0, chapter_title_length));
        std::vector<std::string> lines(size_t(kChapterLines) + 1);
        failed = "AT.N" + std::to_string(n);
        if (int e = read_export_lines(chapter_file_name(stem, n), lines, 1)) return e;
        c.lines.assign(lines.begin() + 1, lines.end());
        cut_all(c.lines, page_width);
    }
    return 0;
}

namespace {

int fail(std::FILE* err, const std::string& utf8_message, int status = kFailed) {
    std::fprintf(err, "gedan: %s\n", utf8_message.c_str());
    return status;
}

// The card file mapped into source, or no cards when there is none.
int load_cards(ExportSource& source, RecordFile& file, FileMapping& map) {
    int e = record_open_read_only(card_file_path("C:\\"), file);
    if (e == dos_error::file_not_found) return 0;
    int64_t length = 0;
    if (!e) e = record_length(file, length);
    if (!e) e = map_record_file(file, size_t(length), map);
    source.records = map.data;
    source.length = map.length;
    return e;
}

constexpr size_t kDirectPiece = size_t(64) << 10;

void write_out(ExportWriter& w, std::string_view bytes) {
    if (w.file) {
        if (!w.error) w.error = replace_write(*w.file, bytes.data(), bytes.size());
    } else if (!w.stream_failed && std::fwrite(bytes.data(), 1, bytes.size(), w.stream) != bytes.size()) {
        w.stream_failed = true;
        w.error = dos_error_from_errno(errno);
    }
}

// Writes the document to a new file beside target and puts it in place;
// a target that is one of the program's own files gets its name in own_name.
int export_to_file(const ExportFormat& format, const ExportSource& source, const std::string& target,
                   std::string& own_name) {
    FileReplacement file;
    const ProtectedFiles own = own_data_files();
    ReplaceOptions options;
    options.protect = &own;
    options.sweep = true;  // what exports killed earlier left there
    if (int e = replace_begin_host(target, 0, file, options)) {
        own_name = file.protected_name;
        return e;
    }
    replace_stream_to_disk(file);  // the sync at the end then finds most of it written
    ExportWriter w;
    w.file = &file;
    format.write(source, w);
    export_flush(w);
    if (w.error) {
        replace_abandon(file);
        return w.error;
    }
    return replace_commit(file);
}

}  // namespace

void export_emit(ExportWriter& w, std::string_view utf8) {
    // A large piece goes out as it is, not copied into the buffer first.
    if (utf8.size() >= kDirectPiece && (w.file || w.stream)) {
        export_flush(w);
        write_out(w, utf8);
        return;
    }
    w.buffer.append(utf8);
    export_flush_if_full(w);
}

void export_flush(ExportWriter& w) {
    if (!w.file && !w.stream) return;  // kept in the buffer
    if (!w.buffer.empty()) write_out(w, w.buffer);
    w.buffer.clear();
}

std::span<const ExportFormat> export_formats() { return kFormats; }

const ExportFormat* export_format_named(std::string_view name) {
    for (const ExportFormat& f : kFormats)
        if (f.name == name) return &f;
    return nullptr;
}

std::string export_format_list(std::string_view between, std::string_view before_last) {
    std::string list;
    const size_t n = std::size(kFormats);
    for (size_t i = 0; i < n; ++i) {
        if (i) list += i + 1 == n ? before_last : between;
        list += kFormats[i].name;
    }
    return list;
}

std::string export_format_missing_message() {
    return "--export braucht ein Format: " + export_format_list(", ", " oder ") + ".";
}

std::string export_format_unknown_message(const std::string& name) {
    return "--export kennt die Formate " + export_format_list(", ", " und ") + ", nicht \"" + name + "\".";
}

int run_export_command(const std::string& format_name, const std::string& target, std::FILE* out, std::FILE* err) {
    const ExportFormat* format = export_format_named(format_name);
    if (!format) return fail(err, export_format_unknown_message(format_name), kUsage);
    dos_init(false);
    const std::string dir = cp437::to_utf8(dos_home_dir());
    // A mistyped GEDAN_HOME must not replace yesterday's export by an empty one.
    if (dos_home_missing())
        return fail(err, "Das Datenverzeichnis " + dir + " gibt es nicht; es wurde nichts exportiert.");
    command_signals_install(target.empty() || target == "-"
                                ? "Der Export wurde abgebrochen."
                                : "Der Export wurde abgebrochen; " + target + " ist unverändert.");
    ExportSource source;
    RecordFile file;
    FileMapping map;
    std::string failed = "GEDANKEN.TEL";
    int e = load_cards(source, file, map);
    if (!e) e = export_load_memo(source.memo, failed);
    if (!e) e = export_load_notebook(source.notebook, failed);
    e = dos_error::read_error(e);
    int status = kDone;
    if (e == dos_error::drive_not_ready || e == dos_error::path_not_found) {
        status = fail(err, "Das Datenverzeichnis " + dir + " ist nicht nutzbar.");
    } else if (e) {
        status = fail(err, command_file_error(dir + "/" + failed, e));
    } else {
        std::FILE* stream = target.empty() || target == "-" ? out : open_host_stream(target, e);
        if (e) {
            status = fail(err, command_file_error(target, e));
        } else if (!stream) {
            std::string own_name;
            if ((e = export_to_file(*format, source, target, own_name)) && !own_name.empty())
                status =
                    fail(err, target + " ist die Datei " + own_name + " von gedan; der Export überschreibt sie nicht.");
            else if (e) status = fail(err, command_file_error(target, e));
        } else {
            ExportWriter w;
            w.stream = stream;
            format->write(source, w);
            export_flush(w);
            if (!w.stream_failed && std::fflush(stream) != 0) {
                w.stream_failed = true;
                w.error = dos_error_from_errno(errno);
            }
            if (w.stream_failed || std::ferror(stream))
                status = fail(err, stream == out ? command_output_error(w.error) : command_file_error(target, w.error));
            if (stream != out) std::fclose(stream);
        }
    }
    unmap_record_file(map);
    record_close(file);
    return status;
}
