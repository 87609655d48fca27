// Item generation speed: the four calls per item, written to a discarding sink.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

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
#include "report/formats.hpp"
#include "report/report.hpp"
#include "tables/item_tables.hpp"

namespace {

using namespace quorvane;

// /dev/null through the batch report's buffered stream, as in
// `quorvane --count N > /dev/null`, for as long as a benchmark runs.
class DevNull {
 public:
  DevNull() : fd_(::open("/dev/null", O_WRONLY | O_CLOEXEC)), sink_(fd_, "/dev/null") {}
  ~DevNull() {
    sink_.Flush();
    ::close(fd_);
  }
  DevNull(const DevNull&) = delete;
  DevNull& operator=(const DevNull&) = delete;
  common::BufferedSink& Sink() { return sink_; }

 private:
  int fd_;
  common::BufferedSink sink_;
};

// One item an iteration from seed 1, through the four calls of a report, then afterItem().
template <typename AfterItem>
void MakeItems(benchmark::State& state, AfterItem afterItem) {
  generation::SeedSetting = 1;
  generation::SeedGenerator();
  for (auto _ : state) {
    generation::ChooseTable();
    generation::ChooseRow();
    generation::AddNamePrefix();
    generation::FinishItem();
    afterItem();
  }
  benchmark::DoNotOptimize(common::TotalValue);
  state.SetItemsProcessed(state.iterations());
}

void BM_MakeItem(benchmark::State& state) {
  DevNull out;
  common::OutFile = &out.Sink();
  common::PrintValue = state.range(0) != 0;
  MakeItems(state, [] {});
  common::OutFile = nullptr;
}
BENCHMARK(BM_MakeItem)->Arg(1)->Arg(0)->ArgName("values");

// The same with every draw recorded, as --explain does, the record emptied after each item.
void BM_MakeItemRecorded(benchmark::State& state) {
  DevNull out;
  common::OutFile = &out.Sink();
  common::PrintValue = true;
  std::vector<generation::RollRecord> rolls;
  generation::RecordRolls(&rolls);
  MakeItems(state, [&rolls] {
    benchmark::DoNotOptimize(rolls.data());
    rolls.clear();
  });
  generation::RecordRolls(nullptr);
  common::OutFile = nullptr;
}
BENCHMARK(BM_MakeItemRecorded);

// The printer run's own loop around the item calls (the stop rule and the look for a
// pending signal before each item), for a run of 100000 items.
void BM_PrinterReport(benchmark::State& state) {
  common::NullSink discard;
  generation::SeedSetting = 1;
  generation::SeedGenerator();
  constexpr int Items = 100000;
  const report::RunSettings settings{.Count = Items};
  for (auto _ : state) report::PrinterReport(settings, discard);
  benchmark::DoNotOptimize(common::TotalValue);
  state.SetItemsProcessed(state.iterations() * Items);
}
BENCHMARK(BM_PrinterReport)->Unit(benchmark::kMillisecond);

// The same items as one JSON document, as in `quorvane --format json --count N > /dev/null`:
// the printer lines go nowhere and the format writes each item.
void BM_MakeJsonItem(benchmark::State& state) {
  DevNull out;
  common::NullSink discard;
  common::OutFile = &discard;
  common::PrintValue = true;
  const report::OutputFormat& json = *report::FindOutputFormat("json");
  const report::FormatContext context;
  report::FormatListener listener(json, out.Sink(), context);
  json.Heading(out.Sink(), context);
  generation::SetItemListener(&listener);
  MakeItems(state, [] {});
  generation::SetItemListener(nullptr);
  common::OutFile = nullptr;
}
BENCHMARK(BM_MakeJsonItem);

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
