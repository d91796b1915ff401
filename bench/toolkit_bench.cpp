// Cost of the toolkit's screen work per user action: a menu opened, moved
// through and closed, a window opened and closed, a key typed into a field.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/terminal/headless.h"
#include "ui/toolkit/field_edit.h"
#include "ui/toolkit/toolkit.h"

namespace {

const std::string kItems =
    "<N >Neuen Gedankenbox schreiben<S >Suchbegriff: <- ><\x1B >Mo: 24.05.1993   (3/17)"
    "<\x1Bx>erste Zeile<\x1Bx>zweite Zeile<- ><V >Vorwaerts  suchen<R >Rueckwaerts suchen"
    "<d >Zettel drucken<Q >Quit";

void BM_MenuOpenChooseClose(benchmark::State& state) {
    headless_reset();
    toolkit_open();
    for (auto _ : state) {
        headless_push_keys({keys::down, keys::down, keys::down, keys::enter});
        int col = 12;
        benchmark::DoNotOptimize(popup_menu(4, col, " Montag, 24.05.1993 ", kItems));
        close_menu();
    }
}
BENCHMARK(BM_MenuOpenChooseClose);

void BM_FullScreenWindow(benchmark::State& state) {
    headless_reset();
    toolkit_open();
    for (auto _ : state) {
        open_window(1, 1, 25, 80, 0x1F, 2, 2);
        close_window();
    }
}
BENCHMARK(BM_FullScreenWindow);

void BM_TypeIntoFullLine(benchmark::State& state) {
    FieldEdit f = field_start(std::string(66, 'x'), std::string(66, 'a'), false);
    for (auto _ : state) {
        field_key(f, Key{'b', 48});
        if (f.pos >= 66) f.pos = 0;
        benchmark::DoNotOptimize(f.text.data());
    }
}
BENCHMARK(BM_TypeIntoFullLine);

}  // namespace

BENCHMARK_MAIN();
