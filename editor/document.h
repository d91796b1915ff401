// Documents of the page editor: how a text travels between its file, its
// line list and the page on screen, and the editor's block file.
#pragma once

#include <string>
#include <vector>

// home_dir + "PAX.ABL", the page editor's block file.
std::string block_file_name();

// Reads a document file into document[1..]; what the file holds beyond the
// lines the list takes goes to tail as the file's own bytes, so that saving
// writes it back where it was. Every document line is cut to width. A
// missing file leaves the list as it was (errors.last_error_code keeps the
// number).
void load_document(const std::string& file, std::vector<std::string>& document, std::string& tail, int width);
// Writes document[1..] and then the tail.
void save_document(const std::string& file, const std::vector<std::string>& document, const std::string& tail);

// Page p of a document into a page buffer (1..lines, each exactly width) and
// back (trailing blanks removed).
void copy_page_out(const std::vector<std::string>& document, int page, int lines_per_page, int width,
                   std::vector<std::string>& page_buffer);
void copy_page_in(std::vector<std::string>& document, int page, int lines_per_page,
                  const std::vector<std::string>& page_buffer);
