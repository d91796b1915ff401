// Documents of the page editor: how a text travels between its file, its
// line list and the page on screen, and the editor's block file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// home_dir + "PAX.ABL", the page editor's block file.
std::string block_file_name();

// Where a document's file goes on beyond the lines its list takes: a
// chapter written with longer pages, or what follows a ^Z. Saving copies it
// from the old file to the new one in blocks, never holding it in memory.
struct DocumentTail {
    int64_t offset = -1;  // where the rest begins in the file, -1 when there is none
    bool pad = false;     // the list was full: every line is written, so the rest keeps its line
    // The rest as it is to be now (CP437 lines, CR LF), in place of the old
    // file's: the lines beyond the list that another editor gave back.
    std::optional<std::string> replaced;
};

// The rest's lines, when it continues the document's lines (the list was
// full): the new ones, else the old file's from the offset. Empty otherwise.
std::vector<std::string> document_tail_lines(const std::string& file, const DocumentTail& tail);
// The rest made of lines (empty ones as one blank, trailing empty ones dropped).
void replace_document_tail(DocumentTail& tail, const std::vector<std::string>& lines);

// Reads a document file into document[1..], each line cut to width, and
// notes where its rest begins. A missing file leaves the list as it was
// (errors.last_error_code keeps the number).
void load_document(const std::string& file, std::vector<std::string>& document, DocumentTail& tail, int width);
// Writes document[1..] and then the old file's rest.
void save_document(const std::string& file, const std::vector<std::string>& document, const DocumentTail& tail);

// The bytes save_document would write: the lines, then the old file's rest
// (for a rescue file that holds the document as its file would).
std::string document_file_bytes(const std::string& file, const std::vector<std::string>& document,
                                const DocumentTail& tail);

// Page p of a document into a page buffer (1..lines, each exactly width) and
// back (trailing blanks removed).
void copy_page_out(const std::vector<std::string>& document, int page, int lines_per_page, int width,
                   std::vector<std::string>& page_buffer);
void copy_page_in(std::vector<std::string>& document, int page, int lines_per_page,
                  const std::vector<std::string>& page_buffer);
