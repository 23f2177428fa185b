// A steady physics step takes nothing from the heap for the solver (its own
// allocator counts that). Our own code's operator new is counted in
// bench/bench_physics.cpp, the one program that replaces it: replacing it here
// would change allocation for every test in this binary, sanitizer builds included.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"
#include "support/RollingFrame.h"

namespace zav {
namespace {

TEST(PhysicsWorldAllocation, SteadySolverStepsTakeNothingFromTheHeap) {
    // A three-wheeled frame rolls back and forth through a trigger zone, past
    // rows of static boxes, probing the ground: pairs, contacts and reports come
    // and go every cycle, but nothing new happens after the first.
    PhysicsWorld w;
    test::RollingFrame rolling(w);
    for (int i = 0; i < 200; ++i) rolling.step();  // warm up: pools and lists reach their sizes
    int enters = 0;
    uint64_t solverBefore = PhysicsWorld::backendHeapStats().heapAllocations;
    for (int i = 200; i < 600; ++i) enters += rolling.step();
    if (PhysicsWorld::backendHeapStats().pooled) {  // sanitizer builds hand every block to the heap
        EXPECT_EQ(PhysicsWorld::backendHeapStats().heapAllocations, solverBefore);
    }
    EXPECT_GE(enters, 2) << "the frame did pass through the zone";
}

}  // namespace
}  // namespace zav
