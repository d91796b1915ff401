// One fault, one message across the commands: a directory where a file
// belongs, a full disk behind standard output (/dev/full), and an output
// that may not be written, in the command line's words.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>

#include "cards/command.h"
#include "exchange/exchange_support.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "exchange/search_all.h"
#include "platform/temp_home.h"

namespace {

using Command = std::function<int(std::FILE* out, std::FILE* err)>;

// The command with its standard output on /dev/full; what it said on err.
CommandRun run_into_full_disk(const Command& command) {
    // Opening /dev/full and filling the buffer both succeed; the error comes only when the buffer
    // is written out. The command has to flush and check for itself, because the result of fclose
    // below is not looked at.
    std::FILE* full = std::fopen("/dev/full", "w");
    CommandRun r = run_captured([&](std::FILE*, std::FILE* err) { return command(full, err); });
    std::fclose(full);
    return r;
}

class CommandMessages : public TempHome {};

TEST_F(CommandMessages, OneFaultIsToldInOneWayByEveryCommand) {
    // The card and the memo both contain "Haus", so the exports and searches have something to
    // write; without output a full disk would go unnoticed.
    put(home + "/GEDANKEN.TEL", card_record("24.05.1993", {"Haus und Garten"}));
    put(home + "/AT.NRT", "Haus\r\n");
    const std::string folder = root + "/ordner";
    mkdir(folder.c_str(), 0700);
    const std::string locked = root + "/gesperrt";
    // Mode 0500 lets the owner enter and read the folder but create nothing in it. Root is not
    // bound by that, so the case using it runs as an ordinary user.
    mkdir(locked.c_str(), 0500);
    // Standard output has no name and is called "Die Ausgabe"; an output given by path is named by
    // that path, as in the /dev/full case below.
    const std::string full = "gedan: Die Ausgabe: Der Datenträger ist voll.\n";
    const struct {
        const char* what;
        Command command;
        bool into_full_disk;
        std::string err;
        bool as_ordinary_user = false;
    } cases[] = {
        {"an import of a directory",
         [&](auto out, auto err) { return run_card_import_command(folder, false, out, err); }, false,
         "gedan: " + folder + " ist ein Verzeichnis.\n"},
        {"an export into a directory", [&](auto out, auto err) { return run_export_command("json", folder, out, err); },
         false, "gedan: " + folder + " ist ein Verzeichnis.\n"},
        {"the export on a full disk", [](auto out, auto err) { return run_export_command("json", "", out, err); }, true,
         full},
        {"the export to a full disk by name",
         [](auto out, auto err) { return run_export_command("csv", "/dev/full", out, err); }, false,
         "gedan: /dev/full: Der Datenträger ist voll.\n"},
        {"the search on a full disk", [](auto out, auto err) { return run_card_search_command("haus", out, err); },
         true, full},
        {"the search of everything on a full disk",
         [](auto out, auto err) { return run_search_all_command("haus", out, err); }, true, full},
        {"an export where it may not write",
         [&](auto out, auto err) { return run_export_command("md", locked + "/notizen.md", out, err); }, false,
         "gedan: " + locked +
             "/notizen.md: Schreiben ist hier nicht erlaubt (keine Berechtigung oder "
             "schreibgeschützt).\n",
         true},
    };
    for (const auto& c : cases) {
        // Only the cases for standard output get the full stream. The export to /dev/full by name
        // opens that path itself and runs with ordinary captured output.
        auto run = [&] { return c.into_full_disk ? run_into_full_disk(c.command) : run_captured(c.command); };
        if (c.as_ordinary_user) {
            // The message is compared inside the lambda and only 0 or 1 comes out, so a failure
            // here names the case but does not show the text.
            EXPECT_EQ(as_ordinary_user([&] { return run().err == c.err ? 0 : 1; }), 0) << c.what;
            continue;
        }
        CommandRun r = run();
        // The status counts as well as the message, so that a calling script notices the fault.
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

}  // namespace
