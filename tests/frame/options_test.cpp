// The command line read against the option table, the usage made from it,
// and the shell completions and the manual page held to it: an option
// added to the table and not to them (or left in them after it went) fails
// here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "frame/options.h"

namespace {

std::string source_file(const std::string& path) {
    std::ifstream in(std::string(GEDAN_SOURCE_DIR) + "/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string joined(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) line += (line.empty() ? "" : " ") + w;
    return line;
}

TEST(Options, ALineIsReadAgainstTheTable) {
    struct Case {
        std::vector<std::string> args;
        std::string runs;      // the entry that runs, "" for the screen program
        std::string operands;  // its operands, joined
        std::string error;
    };
    const std::vector<Case> cases = {
        {{}, "", "", ""},
        {{"/m"}, "", "", ""},
        {{"--suche", "haus+garten"}, "--suche", "haus+garten", ""},
        {{"--suche=haus"}, "--suche", "haus", ""},
        {{"--suche", "haus", "--alles"}, "--suche", "haus", ""},
        {{"--alles", "--suche", "haus"}, "--suche", "haus", ""},
        // A term that is one of the options is no term.
        {{"--suche", "--alles"}, "--suche", "", "--suche braucht einen Suchbegriff."},
        {{"--suche"}, "--suche", "", "--suche braucht einen Suchbegriff."},
        {{"--suche", "--help"}, "--help", "", ""},
        // What is not an option may be searched for, as getopt would take it.
        {{"--suche", "--x"}, "--suche", "--x", ""},
        {{"--suche=--alles"}, "--suche", "--alles", ""},
        {{"--alles"}, "", "", "--alles gilt nur mit --suche."},
        {{"--export", "json"}, "--export", "json", ""},
        {{"--export", "csv", "karten.csv"}, "--export", "csv karten.csv", ""},
        {{"--export", "csv", "-"}, "--export", "csv -", ""},
        {{"--export"}, "--export", "", "--export braucht ein Format: csv, json oder md."},
        {{"--export", "csv", "a.csv", "b.csv"},
         "--export",
         "csv a.csv",
         "zu viele Argumente: \"b.csv\" (gedan --help zeigt den Aufruf)."},
        {{"--import-karten", "k.csv"}, "--import-karten", "k.csv", ""},
        // The file may follow the import's own options, or stand before them.
        {{"--import-karten", "--fliesstext", "roman.txt"}, "--import-karten", "roman.txt", ""},
        {{"roman.txt", "--import-karten"}, "--import-karten", "roman.txt", ""},
        {{"--import-karten"}, "--import-karten", "", "--import-karten braucht eine Datei."},
        {{"--import-karten", "--fliesstext"}, "--import-karten", "", "--import-karten braucht eine Datei."},
        {{"--fliesstext", "x.txt"}, "", "", "--fliesstext gilt nur mit --import-karten."},
        {{"--import-karten", "--rueckgaengig"}, "--rueckgaengig", "", ""},
        {{"--import-karten", "--rueckgaengig", "k.csv"},
         "--rueckgaengig",
         "",
         "zu viele Argumente: \"k.csv\" (gedan --help zeigt den Aufruf)."},
        {{"--import-karten", "k.csv", "--rueckgaengig"},
         "--rueckgaengig",
         "",
         "zu viele Argumente: \"k.csv\" (gedan --help zeigt den Aufruf)."},
        {{"--import-karten", "--rueckgaengig", "--fliesstext"}, "", "", "--fliesstext gilt nicht mit --rueckgaengig."},
        {{"--rueckgaengig"}, "", "", "--rueckgaengig gilt nur mit --import-karten."},
        {{"--suche", "a", "--export", "csv"}, "", "", "--suche und --export gehen nicht zusammen."},
        {{"--suche", "a", "--suche", "b"}, "", "", "--suche steht zweimal da."},
        {{"--bogus"}, "", "", "unbekannte Option --bogus (gedan --help zeigt die Optionen)."},
        {{"--alles=1", "--suche", "x"}, "", "", "unbekannte Option --alles=1 (gedan --help zeigt die Optionen)."},
        // Help and version answer whatever else the line holds.
        {{"--help", "--bogus"}, "--help", "", ""},
        {{"-h"}, "--help", "", ""},
        {{"--export", "--version"}, "--version", "", ""},
    };
    for (const Case& c : cases) {
        CommandLine line = parse_command_line(c.args);
        SCOPED_TRACE(joined(c.args));
        EXPECT_EQ(line.error, c.error);
        if (!c.runs.empty() || c.error.empty()) {
            ASSERT_EQ(line.command ? line.command->name : "", c.runs);
            EXPECT_EQ(joined(line.operands), c.operands);
        }
    }
}

TEST(Options, ModifiersAreSeenByTheirCommand) {
    CommandLine line = parse_command_line({"--import-karten", "--fliesstext", "roman.txt"});
    EXPECT_NE(option_given(line, "--fliesstext"), nullptr);
    EXPECT_EQ(option_given(line, "--rueckgaengig"), nullptr);
    EXPECT_NE(option_given(parse_command_line({"--suche", "x", "--alles"}), "--alles"), nullptr);
}

TEST(Options, TheUsageShowsEveryOptionWithItsOperands) {
    const std::string usage = usage_text();
    for (const OptionEntry& e : option_table()) {
        SCOPED_TRACE(e.name);
        std::string head = "  gedan " + (e.with.empty() ? "" : e.with + " ");
        EXPECT_NE(usage.find(head), std::string::npos);
        EXPECT_NE(usage.find(e.name + (e.operands.empty() ? "" : " " + e.operands)), std::string::npos);
        EXPECT_NE(usage.find(e.usage.substr(0, e.usage.find('\n'))), std::string::npos);
    }
}

// The explanations begin in column 22 of 80.
TEST(Options, EachUsageLineFitsBesideTheOptions) {
    for (const OptionEntry& e : option_table()) {
        size_t at = 0;
        while (at <= e.usage.size()) {
            size_t end = std::min(e.usage.find('\n', at), e.usage.size());
            std::string row = e.usage.substr(at, end - at);
            size_t columns = 0;
            for (unsigned char ch : row) columns += (ch & 0xC0) != 0x80;
            EXPECT_LE(columns, 59u) << row;
            at = end + 1;
        }
    }
}

// The long options a file names: "--" and a word, not inside a longer word.
std::set<std::string> long_options_in(const std::string& text) {
    std::set<std::string> names;
    static const std::regex option("(^|[^a-z-])(--[a-z][a-z-]*[a-z])");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        names.insert((*it)[2]);
    return names;
}

std::set<std::string> table_names() {
    std::set<std::string> names;
    for (const OptionEntry& e : option_table()) names.insert(e.name);
    return names;
}

// The operand words of an entry without their brackets: "csv|json|md", "DATEI".
std::vector<std::string> operand_words_of(const OptionEntry& e) {
    std::vector<std::string> words;
    std::string operands = std::regex_replace(e.operands, std::regex(R"([\[\]])"), "");
    static const std::regex word(R"(\S+)");
    for (auto it = std::sregex_iterator(operands.begin(), operands.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back(it->str());
    return words;
}

// The manual page's text with "\-" as "-" and font changes left out.
std::string manual_page_text() {
    std::string page = source_file("doc/gedan.1");
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    return std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
}

// The lines of one section of the manual page (from ".SH title" to the next ".SH").
std::string manual_section(const std::string& page, const std::string& title) {
    size_t from = page.find(".SH " + title + "\n");
    if (from == std::string::npos) return "";
    size_t to = page.find("\n.SH ", from + 1);
    return page.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

TEST(Options, BothCompletionsNameExactlyTheOptionsOfTheTable) {
    for (const char* path : {"doc/completion/gedan", "doc/completion/_gedan"}) {
        SCOPED_TRACE(path);
        const std::string file = source_file(path);
        EXPECT_EQ(long_options_in(file), table_names());
        for (const OptionEntry& e : option_table()) {
            if (e.alias.empty()) continue;
            EXPECT_NE(file.find(e.alias), std::string::npos) << e.alias;
        }
    }
}

TEST(Options, TheManualPageShowsEveryOptionWithItsOperands) {
    const std::string page = manual_page_text();
    EXPECT_EQ(long_options_in(page), table_names());
    const std::string synopsis = manual_section(page, "\\(:UBERSICHT"), options = manual_section(page, "OPTIONEN");
    ASSERT_FALSE(synopsis.empty());
    ASSERT_FALSE(options.empty());
    // Each option heads an item of OPTIONEN (".TP", then the line naming it) with its operands.
    for (const OptionEntry& e : option_table()) {
        SCOPED_TRACE(e.name);
        EXPECT_NE(synopsis.find(e.name), std::string::npos);
        bool headed = false;
        for (size_t at = options.find(".TP\n"); at != std::string::npos && !headed;
             at = options.find(".TP\n", at + 1)) {
            size_t from = at + 4, to = options.find('\n', from);
            std::string heading = options.substr(from, to - from);
            headed = std::regex_search(heading, std::regex("(^|[^a-z-])" + e.name + "($|[^a-z-])")) &&
                     (e.alias.empty() || heading.find(e.alias) != std::string::npos);
            for (const std::string& word : operand_words_of(e))
                headed = headed && heading.find(word) != std::string::npos;
        }
        EXPECT_TRUE(headed) << "no item of OPTIONEN is headed by the option with its operands";
    }
}

}  // namespace
