// Cost of the frame loop's per-component dispatch against a plain loop of virtual calls.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/AllocCounter.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace zav::bench {
std::atomic<uint64_t> allocations{0};
}

// The replacements pair malloc with free; the compiler cannot see that and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    zav::bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The tiny fixed amount of work each update does.
inline void work(uint64_t& acc, int i) { acc = acc * 6364136223846793005ULL + static_cast<uint64_t>(i); }

struct Ticker : zav::Component {
    uint64_t acc = 0;
    int id = 0;
    void onUpdate() override { work(acc, id); }
};

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void update() = 0;
};
// The same payload as Ticker, padded to the same size: the loop walks the same memory, so the
// difference between the two figures is the cost of the engine's dispatch itself.
struct PlainTicker : PlainBase {
    std::array<char, sizeof(zav::Component) - sizeof(void*)> bookkeeping{};
    uint64_t acc = 0;
    int id = 0;
    void update() override { work(acc, id); }
};
static_assert(sizeof(PlainTicker) == sizeof(Ticker));
// A bare object: what the same loop costs when each object is as small as it can be.
struct CompactTicker : PlainBase {
    uint64_t acc = 0;
    int id = 0;
    void update() override { work(acc, id); }
};

// Four types taking turns: the engine's loop finds no run of one type, so every component is
// called through its class (the worst case), against four plain classes taking turns in the
// baseline.
template <int K>
struct TickerOf : Ticker {
    void onUpdate() override { work(acc, id + K); }
};
template <int K>
struct PlainTickerOf : PlainTicker {
    void update() override { work(acc, id + K); }
};

template <class... Types>
void runDispatch(benchmark::State& state) {
    zav::Log::clearSinks();
    zav::World world;
    auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n;)  // one of each type in turn
        ((i < n ? (void)(world.createObject("T").addComponent<Types>().id = i++) : void()), ...);
    for (int i = 0; i < 3; ++i) world.step(1.0f / 60.0f);  // start calls, hook lists settle
    uint64_t before = zav::bench::allocations.load();
    for (auto _ : state) world.step(1.0f / 60.0f);
    state.counters["allocs"] = static_cast<double>(zav::bench::allocations.load() - before) / static_cast<double>(state.iterations());
}
void BM_UpdateDispatch(benchmark::State& state) { runDispatch<Ticker>(state); }
BENCHMARK(BM_UpdateDispatch)->Arg(10000);
void BM_UpdateDispatchMixed(benchmark::State& state) { runDispatch<TickerOf<0>, TickerOf<1>, TickerOf<2>, TickerOf<3>>(state); }
BENCHMARK(BM_UpdateDispatchMixed)->Arg(10000);

void runList(benchmark::State& state, const std::vector<PlainBase*>& list) {
    uint64_t before = zav::bench::allocations.load();
    for (auto _ : state)
        for (PlainBase* o : list) o->update();
    benchmark::ClobberMemory();
    state.counters["allocs"] = static_cast<double>(zav::bench::allocations.load() - before) / static_cast<double>(state.iterations());
}

template <class T>
void runBaseline(benchmark::State& state) {
    auto n = static_cast<size_t>(state.range(0));
    std::vector<T> objects(n);  // side by side, as the engine's component pools lay them out
    std::vector<PlainBase*> list;
    for (size_t i = 0; i < n; ++i) {
        objects[i].id = static_cast<int>(i);
        list.push_back(&objects[i]);
    }
    runList(state, list);
}

void BM_UpdateBaseline(benchmark::State& state) { runBaseline<PlainTicker>(state); }
BENCHMARK(BM_UpdateBaseline)->Arg(10000);

void BM_UpdateBaselineCompact(benchmark::State& state) { runBaseline<CompactTicker>(state); }
BENCHMARK(BM_UpdateBaselineCompact)->Arg(10000);

// Four classes taking turns, side by side in one array (as same-sized components share a pool).
void BM_UpdateBaselineMixed(benchmark::State& state) {
    struct Slot {
        alignas(PlainTicker) std::byte bytes[sizeof(PlainTicker)];
    };
    auto n = static_cast<size_t>(state.range(0));
    std::vector<Slot> slots(n);
    std::vector<PlainBase*> list;
    for (size_t i = 0; i < n; ++i) {
        PlainTicker* t = nullptr;
        switch (i % 4) {
            case 0: t = new (&slots[i]) PlainTickerOf<0>; break;
            case 1: t = new (&slots[i]) PlainTickerOf<1>; break;
            case 2: t = new (&slots[i]) PlainTickerOf<2>; break;
            default: t = new (&slots[i]) PlainTickerOf<3>; break;
        }
        t->id = static_cast<int>(i);
        list.push_back(t);
    }
    runList(state, list);
    for (PlainBase* o : list) o->~PlainBase();
}
BENCHMARK(BM_UpdateBaselineMixed)->Arg(10000);

}  // namespace
