// The headless session's steps on the zero-latency simulator: what one
// read costs in C++, the figure the Python package's overhead is measured
// against (bench/python_read_cells.py).

#include <benchmark/benchmark.h>

#include "headless/Session.h"

namespace {

using kestrav::headless::Session;

std::unique_ptr<Session> openTen() {
  auto s = Session::open("sim:10", {});
  if (!s) return nullptr;
  (void)(*s)->setBoards(10);
  return std::move(*s);
}

void BM_SessionReadCells(benchmark::State& state) {
  auto s = openTen();
  for (auto _ : state) {
    auto r = s->readCells(0, true);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SessionReadCells);

void BM_SessionReadAllTenBoards(benchmark::State& state) {
  auto s = openTen();
  for (auto _ : state) {
    auto all = s->readAll();
    benchmark::DoNotOptimize(all);
  }
}
BENCHMARK(BM_SessionReadAllTenBoards)->Unit(benchmark::kMillisecond);

}  // namespace
