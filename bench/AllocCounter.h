#pragma once
// Counts heap allocations made by the benchmark program (operator new is replaced in bench_core.cpp).
#include <atomic>
#include <cstdint>

namespace zav::bench {
extern std::atomic<uint64_t> allocations;
}
