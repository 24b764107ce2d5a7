// The cost of drawing the logbook view's rows for one notch of a book of 200
// entries: the path every notch a dragging finger passes takes (the rows'
// pages looked up, their texts, ages, icons and places set). The notch walks
// the whole book back and forth; the allocations of one drawing are reported.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "CountingNew.h"
#include "GameBench.h"
#include "game/story/AdventureMegaMenu.h"
#include "game/story/Inventory.h"
#include "game/story/LogBook.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/fixturebag/FixtureBag.h"
#include "scenes/fixtureexit/FixtureExit.h"

namespace {

void BM_LogBookDrawNotch(benchmark::State& state) {
    bench::GameEngine game;
    zorv::Engine& engine = game.engine;
    engine.loadScene(lyrecast::kFixtureBagScene);
    engine.runFor(1);
    // A book of 200 entries: its picture, three fillers and 196 pages.
    zorv::Value book = lyrecast::getLogbook(engine).get("REZUZE");
    zorv::Table& entries = book.get("entries").asTable();
    zorv::Table& moon = book.get("moon").asTable();
    zorv::Table& times = book.get("timestamps").asTable();
    const char* pages[] = {"BAG_JOURNAL_PATH", "BAG_JOURNAL_CAIRN", "BAG_JOURNAL_FROST", "SCYTHIAN_FOUNDATION"};
    for (int i = static_cast<int>(entries.list.size()); i < 200; ++i) {
        entries.push(zorv::Value(pages[i % 4]));
        moon.push(zorv::Value(i % 8));
        times.push(zorv::Value(1.7e9));
    }
    auto& rt = *dynamic_cast<lyrecast::Runtime*>(engine.script());
    lyrecast::LogBook& view = *lyrecast::fixtureBag(rt).inventory->megaMenu()->theLogBook();
    view.open("REZUZE");
    int notch = 0, step = -1;
    std::uint64_t allocations = 0, drawings = 0;
    for (auto _ : state) {
        const auto before = counting::allocations();
        view.drawNotch(notch);
        allocations += counting::allocations() - before;
        ++drawings;
        notch += step;
        if (notch <= -195 || notch >= 0) step = -step;
    }
    state.counters["allocs/draw"] = drawings ? static_cast<double>(allocations) / static_cast<double>(drawings) : 0;
}
BENCHMARK(BM_LogBookDrawNotch);

}  // namespace
