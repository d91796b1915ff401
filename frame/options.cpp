// The options of the command line as one table, the parser that reads a
// line against it and the usage text made from it.
#include "frame/options.h"

#include <algorithm>

#include "cards/command.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "exchange/search_all.h"

namespace {

// What --help says after the options.
const char* const kEnvironment =
    "\n"
    "Dateien und Geräte (Umgebungsvariablen):\n"
    "  GEDAN_HOME         Datenverzeichnis, Laufwerk C: (sonst $XDG_DATA_HOME/gedan,\n"
    "                     sonst ~/.local/share/gedan)\n"
    "  GEDAN_DRIVE_A ... GEDAN_DRIVE_Z\n"
    "                     Verzeichnis eines Laufwerks, z. B. GEDAN_DRIVE_A=/media/stick;\n"
    "                     A: und B: sonst unter $XDG_DATA_HOME/gedan-drives/\n"
    "  GEDAN_PRINTER      Drucker LPT1: file:PFAD (Datei), device:PFAD (Druckergerät),\n"
    "                     cups:WARTESCHLANGE oder cups: (Standarddrucker, als Text),\n"
    "                     cups-raw:WARTESCHLANGE (unveränderte Bytes); ohne Angabe der\n"
    "                     Standarddrucker von CUPS, wenn es einen gibt, sonst endet\n"
    "                     jeder Druck mit \"Ihr Drucker ist nicht bereit!\"\n"
    "  GEDAN_PRINTER_TIMEOUT\n"
    "                     Sekunden, die der Drucker warten lassen darf (10), auch eine\n"
    "                     benannte Pipe als file:PFAD, bis ein Leser sie öffnet\n"
    "  GEDAN_SOUND        Töne: off, wav:PFAD (WAV-Datei), console (PC-Lautsprecher der\n"
    "                     Konsole); sonst das ALSA-Standardgerät\n"
    "  GEDAN_NOW          feste Uhrzeit JJJJ-MM-TTTHH:MM:SS (für Tests)\n"
    "  ESCDELAY           Millisekunden Wartezeit nach einem einzelnen Esc (25)\n"
    "  VISUAL, EDITOR     der eigene Editor für Alt+E (sonst vi), ohne Shell aufgerufen;\n"
    "                     seine Datei entsteht in $XDG_RUNTIME_DIR\n"
    "\n"
    "Im Programm: F3 oder Strg+F sucht überall (Karten, Memo, Notizbuch, wie --suche\n"
    "BEGRIFF --alles) und öffnet eine Fundstelle mit Enter; Alt+E im Editor bearbeitet\n"
    "das Kapitel oder das Memo im eigenen Editor.\n"
    "\n"
    "Die Dateien sind Text in Codepage 437 mit CR LF, wie unter DOS. Ein Text, der nicht\n"
    "gespeichert werden kann, kommt nach $XDG_STATE_HOME/gedan/ (sonst ~/.local/state/gedan/).\n"
    "Ein Datenverzeichnis kann nur ein gedan zur Zeit benutzen.\n"
    "Mehr in der Handbuchseite: man gedan\n";

// Usage goes to out and the status is 0. As an overriding entry it is reached before the rest of
// the line is checked, so the handler must not rely on anything in the CommandLine.
int run_help(const CommandLine&, std::FILE* out, std::FILE*) {
    std::fputs(usage_text().c_str(), out);
    return 0;
}

int run_version(const CommandLine&, std::FILE* out, std::FILE*) {
    // GEDAN_VERSION has to be a string literal, because it is joined to its neighbours at compile
    // time.
    std::fputs("gedan " GEDAN_VERSION "\n", out);
    return 0;
}

int run_search(const CommandLine& line, std::FILE* out, std::FILE* err) {
    // Index 0 is valid only on a line parsed without error: BEGRIFF is a required operand, and
    // complete_operands reports a line that lacks it.
    const std::string& term = line.operands[0];
    // The modifier does not run itself. It stays in line.given, and the command looks it up there,
    // so its position on the line does not matter.
    return option_given(line, "--alles") ? run_search_all_command(term, out, err)
                                         : run_card_search_command(term, out, err);
}

int run_export(const CommandLine& line, std::FILE* out, std::FILE* err) {
    // The format is required and so present; DATEI is optional, and an empty string is passed on
    // when it was not given.
    return run_export_command(line.operands[0], line.operands.size() > 1 ? line.operands[1] : "", out, err);
}

int run_import(const CommandLine& line, std::FILE* out, std::FILE* err) {
    const GivenOption* columns = option_given(line, "--spalten");
    // columns->operands[0] exists whenever the option does, since check_options refuses a modifier
    // without a run function that has fewer operands than it requires. Without the option an empty
    // column list is passed.
    return run_card_import_command(line.operands[0], option_given(line, "--fliesstext") != nullptr, out, err,
                                   columns ? columns->operands[0] : "");
}

// Runs in place of run_import for "--import-karten --rueckgaengig". It needs no file, as the
// operands checked are those of the entry that runs, not of --import-karten.
int run_import_undo(const CommandLine&, std::FILE* out, std::FILE* err) {
    return run_card_import_undo_command(out, err);
}

// The order here is the order of the usage text. An entry with .with set is a modifier; if it also
// has .run it replaces its command. Each entry that requires an operand needs .missing, because an
// empty message would count as no error.
std::vector<OptionEntry> make_table() {
    return {
        {.name = "--suche",
         .operands = "BEGRIFF",
         .usage = "die Karten der Gedankenbox ausgeben, die BEGRIFF enthalten,\n"
                  "jede mit den folgenden Karten, solange eine mit \"_\" endet\n"
                  "(wie der Ausdruck, höchstens zehn Karten)\n"
                  "(\"+\": alle Teile, \",\": einer der Teile; ohne Bildschirm;\n"
                  "Status 0 gefunden, 1 nichts gefunden, 2 Fehler)",
         .missing = "--suche braucht einen Suchbegriff.",
         .run = run_search},
        {.name = "--alles",
         .with = "--suche",
         .usage = "dazu die Seiten des Memos und aller Kapitel, die BEGRIFF\n"
                  "enthalten (\"+\": alle Teile auf derselben Seite), mit\n"
                  "ihren Zeilen"},
        {.name = "--export",
         .operands = export_format_list("|", "|") + " [DATEI]",
         .usage = "Karten, Memo und Notizbuch als UTF-8 in DATEI oder auf die\n"
                  "Standardausgabe schreiben (ohne Bildschirm)",
         .missing = export_format_missing_message(),
         .run = run_export},
        {.name = "--import-karten",
         .operands = "DATEI",
         .usage = "Karten anfügen: aus einer CSV-Datei des Exports (Komma,\n"
                  "Semikolon oder Tabulator), aus einer Tabelle (eine Karte je\n"
                  "Zeile, Datum aus einer Spalte Datum) oder aus Text, eine\n"
                  "Karte je Absatz; gelesen als UTF-8, UTF-16 (mit BOM),\n"
                  "Codepage 437 oder Windows-1252. Die Kartei vorher bleibt\n"
                  "als GEDANKEN.BAK.",
         .missing = "--import-karten braucht eine Datei.",
         .run = run_import},
        {.name = "--fliesstext",
         .with = "--import-karten",
         .usage = "die Zeilen eines Absatzes zu einer zusammenfügen (Prosa)"},
        {.name = "--spalten",
         .operands = "NAME,NAME...",
         .with = "--import-karten",
         .usage = "bei einer Tabelle: die Spalten (Namen oder Nummern ab 1)\n"
                  "für den Text der Karten, in dieser Reihenfolge",
         .missing = "--spalten braucht Spalten, etwa --spalten Ort,Notiz."},
        {.name = "--rueckgaengig",
         .with = "--import-karten",
         .usage = "den letzten Import zurücknehmen (GEDANKEN.BAK zurückholen),\n"
                  "solange die Kartei seitdem nicht geändert wurde",
         .run = run_import_undo},
        {.name = "--help", .alias = "-h", .usage = "diese Hilfe", .run = run_help, .overrides = true},
        {.name = "--version", .usage = "die Versionsnummer", .run = run_version, .overrides = true},
    };
}

// The operand words of an entry; an optional one keeps its brackets.
std::vector<std::string> operand_words(const OptionEntry& e) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < e.operands.size()) {
        size_t end = e.operands.find(' ', at);
        if (end == std::string::npos) end = e.operands.size();
        // Skipping empty pieces keeps double or trailing blanks from yielding an empty word, on
        // which optional_word would call front().
        if (end > at) words.push_back(e.operands.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// The word must not be empty; operand_words yields none that are.
bool optional_word(const std::string& word) { return word.front() == '['; }

size_t required_count(const OptionEntry& e) {
    std::vector<std::string> words = operand_words(e);
    return size_t(std::count_if(words.begin(), words.end(), [](const std::string& w) { return !optional_word(w); }));
}

// Declared ahead because take_option uses it to tell where an option's operands stop.
const OptionEntry* option_of_argument(const std::string& arg);

// What the usage shows after "gedan ": a modifier with its command.
std::string synopsis(const OptionEntry& e) {
    std::string line;
    if (!e.with.empty()) {
        line = e.with + " ";
        const OptionEntry* command = option_named(e.with);
        // A plain modifier is shown with its command's operands, as in "--suche BEGRIFF --alles".
        // One that runs in the command's place leaves them out: "--import-karten --rueckgaengig".
        if (!e.run && command && !command->operands.empty()) line += command->operands + " ";
    }
    line += e.name;
    if (!e.operands.empty()) line += " " + e.operands;
    return line;
}

// Takes the operands that follow the option at args[i]; i ends on the last one.
GivenOption take_option(const OptionEntry& e, const std::string& arg, const std::vector<std::string>& args, size_t& i) {
    GivenOption given{&e, {}};
    size_t equals = arg.find('=');
    // Only the first "=" separates, so "--suche=a=b" gives the operand "a=b", and "--suche=" gives
    // an empty one that still counts as given.
    if (equals != std::string::npos) given.operands.push_back(arg.substr(equals + 1));
    std::vector<std::string> words = operand_words(e);
    // Starts after an operand already given with "=". For "--export=csv liste.txt", w begins at 1
    // and liste.txt is tried as the optional DATEI.
    for (size_t w = given.operands.size(); w < words.size() && i + 1 < args.size(); ++w) {
        const std::string& next = args[i + 1];
        // A required operand may begin with "--" as long as the table does not know it, so
        // "--suche --xyz" searches for "--xyz". An optional one may not, so a mistyped option is
        // reported as unknown instead of being taken as a file name.
        bool fits = optional_word(words[w]) ? next.rfind("--", 0) != 0 : !option_of_argument(next);
        if (!fits) break;
        given.operands.push_back(next);
        // The caller's loop index moves along, so a consumed operand is not read again as an
        // argument of its own.
        ++i;
    }
    return given;
}

// The option an argument names: its name or alias, or NAME=VALUE for one with operands.
const OptionEntry* option_of_argument(const std::string& arg) {
    if (const OptionEntry* e = option_named(arg)) return e;
    size_t equals = arg.find('=');
    if (equals == std::string::npos) return nullptr;
    const OptionEntry* e = option_named(std::string_view(arg).substr(0, equals));
    // An option without operands does not accept a value: "--help=x" names no option here and ends
    // up as an unknown one.
    return e && !e->operands.empty() ? e : nullptr;
}

// The first thing wrong with the options given, German; empty when they fit together.
std::string check_options(CommandLine& line) {
    // Both pointers refer to elements of line.given, which must not grow or be reordered while
    // they are in use.
    const GivenOption* command = nullptr;
    const GivenOption* replacing = nullptr;  // a modifier that runs in its command's place
    // The first pass only finds the command and a possible replacement. Modifiers are judged in a
    // second pass, because they may stand before their command, as in "--alles --suche Ort".
    for (const GivenOption& g : line.given) {
        if (!g.entry->with.empty()) {
            if (g.entry->run) replacing = &g;
            continue;
        }
        // Comparing addresses is enough to spot a repeat, since every entry pointer leads into the
        // one static table.
        if (command && command->entry == g.entry) return g.entry->name + " steht zweimal da.";
        if (command) return command->entry->name + " und " + g.entry->name + " gehen nicht zusammen.";
        command = &g;
    }
    for (const GivenOption& g : line.given) {
        if (g.entry->with.empty()) continue;
        if (!command || command->entry->name != g.entry->with)
            return g.entry->name + " gilt nur mit " + g.entry->with + ".";
        // With a replacement on the line no other modifier is accepted: "--import-karten
        // --rueckgaengig --fliesstext" is refused, naming --fliesstext.
        if (replacing && replacing->entry != g.entry)
            return g.entry->name + " gilt nicht mit " + replacing->entry->name + ".";
        // Operands of a plain modifier must be complete here, because complete_operands fills up
        // only the option that runs.
        if (!g.entry->run && g.operands.size() < required_count(*g.entry)) return g.entry->missing;
    }
    // No command and no error means there are no options at all. line.command stays nullptr, and
    // plain arguments such as "/m" are left as they are for the screen program.
    if (!command) return "";
    const GivenOption& runs = replacing ? *replacing : *command;
    line.command = runs.entry;
    line.operands = runs.operands;
    // What the replaced command had taken goes back to the front of the plain arguments. In
    // "--import-karten a.csv --rueckgaengig" a.csv thus ends up there, and as the undo takes no
    // operand, complete_operands reports it as one too many.
    if (replacing) line.plain.insert(line.plain.begin(), command->operands.begin(), command->operands.end());
    return "";
}

// Fills the operands still missing from the plain arguments; the first
// required one that stays missing, or a plain argument left over, is the error.
std::string complete_operands(CommandLine& line) {
    std::vector<std::string> words = operand_words(*line.command);
    // In "--import-karten --fliesstext roman.txt" the command found no operand next to it;
    // roman.txt was kept as plain and becomes its DATEI here. Optional operands are filled the
    // same way.
    while (line.operands.size() < words.size() && !line.plain.empty()) {
        line.operands.push_back(line.plain.front());
        line.plain.erase(line.plain.begin());
    }
    // Looking at the first open word is enough as long as the table lists required operands before
    // optional ones. The size test must come first to keep the index in range.
    if (line.operands.size() < words.size() && !optional_word(words[line.operands.size()]))
        return line.command->missing;
    if (!line.plain.empty())
        return "zu viele Argumente: \"" + line.plain.front() + "\" (gedan --help zeigt den Aufruf).";
    return "";
}

}  // namespace

std::span<const OptionEntry> option_table() {
    // Built once on the first call and not changed afterwards, so pointers to its entries stay
    // valid until the program ends.
    static const std::vector<OptionEntry> table = make_table();
    return table;
}

const OptionEntry* option_named(std::string_view name) {
    for (const OptionEntry& e : option_table())
        if (e.name == name || (!e.alias.empty() && e.alias == name)) return &e;
    return nullptr;
}

const GivenOption* option_given(const CommandLine& line, std::string_view name) {
    // The first occurrence counts when a modifier is repeated. The pointer lasts only as long as
    // line.given is left unchanged.
    for (const GivenOption& g : line.given)
        if (g.entry->name == name) return &g;
    return nullptr;
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
    CommandLine line;
    // Kept aside rather than reported at once, so that --help and --version are still answered on
    // a line with an unknown option.
    std::string unknown;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (const OptionEntry* e = option_of_argument(arg)) {
            line.given.push_back(take_option(*e, arg, args, i));
        } else if (arg.rfind("--", 0) == 0) {
            if (unknown.empty()) unknown = arg;
        } else {
            // Arguments with a single dash or a slash land here too, unless they are an alias such
            // as "-h".
            line.plain.push_back(arg);
        }
    }
    // Must precede all checks: "--suche --help" shows the help instead of complaining about the
    // missing term. With both --help and --version the first on the line wins.
    for (const GivenOption& g : line.given) {
        if (!g.entry->overrides) continue;
        line.command = g.entry;
        return line;
    }
    if (!unknown.empty()) {
        line.error = "unbekannte Option " + unknown + " (gedan --help zeigt die Optionen).";
        return line;
    }
    line.error = check_options(line);
    // Operands are completed only for a line whose options fit together. An error found here
    // leaves line.command set, so callers have to look at error before running anything.
    if (line.error.empty() && line.command) line.error = complete_operands(line);
    return line;
}

std::string usage_text() {
    constexpr size_t kColumn = 21;  // where the explanations begin
    std::string text =
        "gedan - Denkwerkzeug: Gedankenbox (Karteikarten), Memo, Notizbuch mit 15 Kapiteln,\n"
        "Drucken, Einstellungen, Datensicherung und Programmstarter (P.A.X.) im Textmodus.\n"
        "\n"
        "Aufruf:\n"
        "  gedan              das Programm starten (verlassen mit Esc in der Menüleiste)\n"
        "  gedan /m           nur das Memo zeigen (jedes Argument mit dem Buchstaben m)\n";
    for (const OptionEntry& e : option_table()) {
        std::string head = "  gedan " + synopsis(e);
        text += head;
        size_t column = head.size();
        // At least one blank must separate head and explanation, otherwise the explanation starts
        // on a new line. "  gedan --help" has 14 characters and gets 7 blanks; "  gedan --suche
        // BEGRIFF" has 23 and is broken. The test also keeps kColumn - column below from wrapping
        // around.
        if (column + 1 > kColumn) {
            text += "\n";
            column = 0;
        }
        size_t at = 0;
        // With <= even an empty usage text ends its line. After the last piece, at becomes size +
        // 1 and the loop stops.
        while (at <= e.usage.size()) {
            size_t end = std::min(e.usage.find('\n', at), e.usage.size());
            text += std::string(kColumn - column, ' ') + e.usage.substr(at, end - at) + "\n";
            // Further lines of the explanation start at the left margin and get the full indent of
            // 21 blanks.
            column = 0;
            at = end + 1;
        }
    }
    return text + kEnvironment;
}
