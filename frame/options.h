// The command line, read against one table of its options (options.cpp):
// the table drives the parser and the usage text of --help, and a test
// holds the completions and the manual page to it.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CommandLine;

// One option. A command (--suche, --export, ...) runs; a modifier names the
// command it goes with and changes what it does (--alles), or runs in its
// place (--rueckgaengig, which then takes its own operands, not the
// command's).
struct OptionEntry {
    std::string name{};      // "--suche"
    std::string alias{};     // another spelling ("-h"), or empty
    std::string operands{};  // as the usage shows them, one word each, optional ones in [ ]: "csv|json|md [DATEI]"
    std::string with{};      // a modifier: the command it goes with; empty for a command
    std::string usage{};     // the lines --help prints for it (German, UTF-8)
    std::string missing{};   // the message when its first operand is missing
    int (*run)(const CommandLine& line, std::FILE* out, std::FILE* err) = nullptr;  // the exit status
    bool overrides = false;  // --help, --version: answered whatever else the line holds
};

// Every option, in the order the usage text shows them.
std::span<const OptionEntry> option_table();
// The option of that name or alias, or nullptr.
const OptionEntry* option_named(std::string_view name);

// An option as it stands on the line, with its operands.
struct GivenOption {
    const OptionEntry* entry = nullptr;
    std::vector<std::string> operands;
};

// A command line read against the table.
struct CommandLine {
    const OptionEntry* command = nullptr;  // what runs (a command or a modifier in its place); nullptr: the screen
    std::vector<std::string> operands;     // the operands of what runs, in order
    std::vector<GivenOption> given;        // every option on the line, in order
    std::vector<std::string> plain;        // the arguments that are neither an option nor an operand
    std::string error;                     // German, without "gedan: "; empty when the line is sound
};

// Reads the arguments after the program's name. An option's required
// operands are the arguments after it that are not options of the table
// ("--suche --alles" lacks its term); an optional one does not begin with
// "--"; NAME=VALUE gives the first operand at once. Operands still missing
// are taken from the plain arguments ("--import-karten --fliesstext
// roman.txt").
CommandLine parse_command_line(const std::vector<std::string>& args);
// The option of that name on the line, or nullptr.
const GivenOption* option_given(const CommandLine& line, std::string_view name);

// The text of --help.
std::string usage_text();
