// Raising a bus event with ten listeners, the common case of OnItemChanged on a busy screen.
#include <benchmark/benchmark.h>

#include "board/ItemID.h"
#include "core/Event.h"

namespace {

// Receiver for the member-function case. The sum is 64-bit because amount grows with each call:
// after 100,000 calls the amounts alone add up to 5,000,050,000.
struct Listener {
    int64_t sum = 0;
    void OnChanged(game::ItemID id, int amount) { sum += static_cast<int>(id) + amount; }
};

void BM_EventInvoke10Members(benchmark::State& state) {
    game::Event<game::ItemID, int> e;
    Listener listeners[10];
    for (auto& l : listeners) e.AddListener(&l, &Listener::OnChanged);
    int amount = 0;
    for (auto _ : state) {
        e.Invoke(game::ItemID::Gold, ++amount);
        // Makes the compiler assume memory is read here, so the listeners' additions must really
        // be stored on each pass.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(listeners[0].sum);
}
BENCHMARK(BM_EventInvoke10Members);

void BM_EventInvoke10Lambdas(benchmark::State& state) {
    game::Event<game::ItemID, int> e;
    // One slot per lambda. Its address is also the first argument to AddListener, so the ten
    // registrations differ there although they share the name "sum". The lambda copies i, as the
    // loop variable is gone by the time Invoke runs.
    int64_t sums[10] = {};
    for (int i = 0; i < 10; ++i)
        e.AddListener(&sums[i], "sum",
                      [&sums, i](game::ItemID id, int amount) { sums[i] += static_cast<int>(id) + amount; });
    int amount = 0;
    for (auto _ : state) {
        e.Invoke(game::ItemID::Gold, ++amount);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sums[0]);
}
BENCHMARK(BM_EventInvoke10Lambdas);

}  // namespace
