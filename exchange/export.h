// "gedan --export csv|json|md [DATEI]": everything the data directory holds
// (cards, memo, notebook) written as UTF-8, read-only and without the screen.
// Trailing blanks, empty trailing lines and empty trailing pages are left
// out, and so is what a file holds beyond the program's lines.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "notebook/files.h"
#include "platform/files/bulk_files.h"

// The memo as the program reads it: 15 lines of text and the stamp.
struct MemoExport {
    std::vector<std::string> lines;  // CP437, at most 63 characters each
    std::string date, time;          // the stamp as stored: MM-DD-YYYY, HH:MM:SS
};

struct ChapterExport {
    std::string title;               // CP437, at most 24 characters
    std::vector<std::string> lines;  // up to the 756 lines of a 50-row chapter, at most 66 characters each
};

struct NotebookExport {
    int last_chapter = 0;  // the chapter chosen last in the chapter menu, 0 none
    std::array<ChapterExport, chapter_count> chapters;
};

// The memo and the notebook read as the program reads them: what a file
// holds beyond the program's lines is left out, a missing file is empty.
// The error number of another failure, failed naming its file.
int export_load_memo(MemoExport& memo, std::string& failed);
int export_load_notebook(NotebookExport& nb, std::string& failed);

// What one export writes. The cards are the card file's bytes (a mapping).
struct ExportSource {
    const char* records = nullptr;
    size_t length = 0;
    MemoExport memo;
    NotebookExport notebook;
};

// Where the export goes: into a new file that replaces the target at the
// end, to a stream, or (neither set) into buffer alone.
struct ExportWriter {
    std::string buffer;  // written out in large pieces
    FileReplacement* file = nullptr;
    std::FILE* stream = nullptr;
    int error = 0;  // DOS error number of the file, or of the failed stream
    bool stream_failed = false;
};
void export_emit(ExportWriter& w, std::string_view utf8);
// Writes out what the buffer still holds.
void export_flush(ExportWriter& w);

// One export format: its name on the command line and the writer of the
// whole document (one file exchange/export_NAME.cpp each).
struct ExportFormat {
    std::string_view name;
    void (*write)(const ExportSource& source, ExportWriter& w);
};
// Every format, in the order the usage text names them.
std::span<const ExportFormat> export_formats();
// The format of that name, or nullptr.
const ExportFormat* export_format_named(std::string_view name);
// The formats' names joined: ("|", "|") gives "csv|json|md", (", ", " und ")
// "csv, json und md".
std::string export_format_list(std::string_view between, std::string_view before_last);
// The German messages of a missing and of an unknown format, without "gedan: ".
std::string export_format_missing_message();
std::string export_format_unknown_message(const std::string& name);

// Exports the data directory to the host file target, or to out when
// target is empty or "-". Exit status 0, or 1 on an error told on err.
int run_export_command(const std::string& format_name, const std::string& target, std::FILE* out, std::FILE* err);
