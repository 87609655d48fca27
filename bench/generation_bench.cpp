// Item generation speed: the four calls per item, written to a discarding sink.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/run_state.hpp"
#include "common/runtime_error.hpp"
#include "common/settings.hpp"
#include "common/sinks.hpp"
#include "generation/dice.hpp"
#include "generation/draw.hpp"
#include "generation/item.hpp"
#include "tables/item_tables.hpp"

namespace {

using namespace quorvane;

void BM_MakeItem(benchmark::State& state) {
  common::NullSink discard;
  common::OutFile = &discard;
  common::PrintValue = state.range(0) != 0;
  generation::SeedSetting = 1;
  generation::SeedGenerator();
  for (auto _ : state) {
    generation::ChooseTable();
    generation::ChooseRow();
    generation::AddNamePrefix();
    generation::FinishItem();
  }
  benchmark::DoNotOptimize(common::TotalValue);
  state.SetItemsProcessed(state.iterations());
  common::OutFile = nullptr;
}
BENCHMARK(BM_MakeItem)->Arg(1)->Arg(0)->ArgName("values");

// The same with every draw recorded, as --explain does, the record emptied after each item.
void BM_MakeItemRecorded(benchmark::State& state) {
  common::NullSink discard;
  common::OutFile = &discard;
  common::PrintValue = true;
  std::vector<generation::RollRecord> rolls;
  generation::RecordRolls(&rolls);
  generation::SeedSetting = 1;
  generation::SeedGenerator();
  for (auto _ : state) {
    generation::ChooseTable();
    generation::ChooseRow();
    generation::AddNamePrefix();
    generation::FinishItem();
    benchmark::DoNotOptimize(rolls.data());
    rolls.clear();
  }
  generation::RecordRolls(nullptr);
  state.SetItemsProcessed(state.iterations());
  common::OutFile = nullptr;
}
BENCHMARK(BM_MakeItemRecorded);

}  // namespace

int main(int argc, char** argv) {
  std::string data = "data/quorvane.dat";
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--data") == 0) {
      data = argv[i + 1];
      for (int j = i; j + 2 < argc + 1; ++j) argv[j] = argv[j + 2];
      argc -= 2;
      break;
    }
  }
  tables::DataFileName = data;
  try {
    tables::LoadItemTables();
  } catch (const common::ProgramEnd& stop) {
    std::fprintf(stderr, "%s\n", stop.Message.c_str());
    return stop.Status;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
