// Throughput of the number texts the status and settings tables rewrite on
// every poll and every settings read.
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>

#include "number_text.h"

namespace {

// The f-suffixed values are floats widened to long double, so 3.3f brings its float error (about
// 3.29999995) into the formatting. The last value is the largest finite float.
constexpr std::array<long double, 6> kValues = {
    3.3f, 13.2f, 1234.56f, -0.00005L, 12345678.0L, 3.40282346638528859811704183484516925e38L};

// Besides plain numbers: padding spaces, an exponent beyond even an 80-bit long double, and digits
// with letters after them.
constexpr std::array<std::string_view, 6> kTexts = {
    "3.6", "  13.2  ", "0.0500", "-1.5e-3", "1e5000", "12abc"};

void BM_FormatFixed(benchmark::State& state) {
  const int precision = static_cast<int>(state.range(0));
  const int digits = static_cast<int>(state.range(1));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::FormatFixed(kValues[i], precision, digits, '.'));
    i = (i + 1) % kValues.size();
  }
  state.SetItemsProcessed(state.iterations());
}
// Each pair is precision, then digits, in the order range(0) and range(1) read them.
BENCHMARK(BM_FormatFixed)->Args({5, 2})->Args({7, 4});

void BM_ParseNumber(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::ParseNumber(kTexts[i], '.'));
    i = (i + 1) % kTexts.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseNumber);

}  // namespace
