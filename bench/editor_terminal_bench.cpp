// Bytes the real terminal backend sends for one character typed into the
// page editor: the editor runs on the ncurses backend with its keys coming
// from a pipe, one at a time, and its output going to a file, once with
// nothing typed and once with a run of characters, both from the same
// screen; the difference per character is the figure.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/globals.h"
#include "editor/editor.h"
#include "platform/files/dos.h"
#include "platform/terminal/ncurses/backend.h"
#include "ui/toolkit/toolkit.h"

namespace {

struct Terminal {
    std::string dir;
    int key_pipe[2] = {-1, -1};
    int out_fd = -1;

    Terminal() {
        char tmpl[] = "/tmp/gedan-editor-term-XXXXXX";
        dir = mkdtemp(tmpl);
        setenv("GEDAN_HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        setenv("GEDAN_SOUND", "off", 1);
        setenv("LINES", "25", 1);
        setenv("COLUMNS", "80", 1);
        setenv("ESCDELAY", "1", 1);
        dos_init();
        program.home_dir = program_dir_of();
        if (pipe(key_pipe) != 0) return;
        out_fd = open((dir + "/screen.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        term_open_on_fd(key_pipe[0], out_fd, "xterm-256color");
        toolkit_open();
    }
    ~Terminal() {
        toolkit_close();
        close(key_pipe[0]);
        close(key_pipe[1]);
        close(out_fd);
        std::filesystem::remove_all(dir);
    }
    long sent() const {
        struct stat st {};
        fstat(out_fd, &st);
        return long(st.st_size);
    }
    // Bytes sent while the editor takes the keys one at a time, each after
    // the answer to the one before (keys typed ahead all at once are drawn
    // in one frame, or not at all when Esc is among them), and is left with Esc.
    long edit(const std::string& typed) {
        long before = sent();
        std::thread typist([&] {
            for (char c : typed) {
                const long seen = sent();
                if (write(key_pipe[1], &c, 1) != 1) return;
                for (int wait = 0; wait < 200 && sent() == seen; ++wait) usleep(250);
            }
            [[maybe_unused]] ssize_t n = write(key_pipe[1], "\x1b", 1);
        });
        std::vector<std::string> page(16);
        OutputProfile profile;
        run_page_editor("", " Memo aendern ", page, 1, 15, 63, 1, 2, 0x19, 0x1F, 0x1B, profile);
        typist.join();
        return sent() - before;
    }
};

void BM_BytesPerTypedCharacter(benchmark::State& state) {
    Terminal term;
    const int typed = int(state.range(0));
    std::string text;
    for (int i = 0; i < typed; ++i) text += char('a' + i % 26);
    double per_char = 0;
    // Both runs start from the same screen: an empty run after the text of
    // the one before first wipes that text (and the very first sets the
    // terminal up), which counted in the base made the figure negative.
    for (auto _ : state) {
        term.edit("");
        long base = term.edit("");
        long with_text = term.edit(text);
        per_char = double(with_text - base) / typed;
    }
    state.counters["bytes_per_char"] = per_char;
}
BENCHMARK(BM_BytesPerTypedCharacter)->Arg(60)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
