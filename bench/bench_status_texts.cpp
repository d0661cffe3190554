// The twelve texts of the status table, built on every poll.
#include <benchmark/benchmark.h>

#include <array>

#include "protocol/byte_fields.h"
#include "protocol/status_block.h"
#include "model/status/status_texts.h"

namespace {

// Builds one status block with fixed raw readings and voltages shifted by `drift`; the benchmark
// below cycles through four such blocks, so successive calls format different voltages.
protocol::TStatusBlock TypicalBlock(float drift) {
  using protocol::TStatusBlock;
  TStatusBlock b;
  protocol::WriteSingle(b.bytes, TStatusBlock::kBatteryVoltage, 13.21f + drift);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell4Voltage, 3.302f + drift);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell3Voltage, 3.251f - drift);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell2Voltage, 3.498f + drift);
  protocol::WriteSingle(b.bytes, TStatusBlock::kCell1Voltage, 3.149f - drift);
  // Repeats cell 2 with the same sign of drift, as the next line repeats cell 1, so the extremes
  // agree with the cells: a drift of 0.011 gives 3.509 and 3.138.
  protocol::WriteSingle(b.bytes, TStatusBlock::kHighestCellVoltage, 3.498f + drift);
  protocol::WriteSingle(b.bytes, TStatusBlock::kLowestCellVoltage, 3.149f - drift);
  protocol::WriteU16(b.bytes, TStatusBlock::kCell4Raw, 811);
  protocol::WriteU16(b.bytes, TStatusBlock::kCell3Raw, 798);
  protocol::WriteU16(b.bytes, TStatusBlock::kCell2Raw, 860);
  protocol::WriteU16(b.bytes, TStatusBlock::kCell1Raw, 774);
  protocol::WriteU16(b.bytes, TStatusBlock::kTemperatureRaw, 612);
  protocol::WriteU16(b.bytes, TStatusBlock::kBalancingDuration, 300);
  b.bytes[TStatusBlock::kTemperature] = 23;
  // These cell numbers hold for all four drifts used below, which are too small to reorder the
  // cells.
  b.bytes[TStatusBlock::kHighestCell] = 2;
  b.bytes[TStatusBlock::kLowestCell] = 1;
  b.bytes[TStatusBlock::kBalancer1Cell] = 2;
  b.bytes[TStatusBlock::kStateFlags] = 0x03;
  return b;
}

void BM_StatusTexts(benchmark::State& state) {
  // Built before the loop, so that filling the blocks is not timed.
  const std::array<protocol::TStatusBlock, 4> blocks = {TypicalBlock(0.0f), TypicalBlock(0.004f),
                                                        TypicalBlock(0.011f), TypicalBlock(-0.007f)};
  std::size_t i = 0;
  for (auto _ : state) {
    // Keeps the compiler from dropping the unused result.
    benchmark::DoNotOptimize(model::StatusTexts(blocks[i], '.'));
    // Wraps after the last block: 0, 1, 2, 3, 0.
    i = (i + 1) % blocks.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StatusTexts);

}  // namespace
