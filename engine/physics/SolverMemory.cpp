// The solver's small allocations go through free lists that keep their blocks.
//
// The solver allocates a few small arrays whenever two objects start to
// overlap (a moving body passing static boxes does that all the time), and
// frees them when they part. Kept blocks make those steps heap-free once the
// lists have grown to the scene's needs. Blocks above kLargest go to the heap.
//
// Sanitizer builds leave every block to the heap so that the sanitizer sees
// the solver's objects come and go; the count still works there.
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#include <LinearMath/btAlignedAllocator.h>

#include "engine/physics/PhysicsWorld.h"

namespace zav {

void installSolverMemory();

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr size_t kGranule = 16;
constexpr size_t kLargest = 1024;
constexpr size_t kClasses = kLargest / kGranule;
constexpr uint64_t kMagic = 0x7a61762d736f6c76ull;  // marks our blocks

// In front of every block, keeping the block 16-byte aligned.
struct alignas(16) Header {
    uint64_t magic;
    uint64_t sizeClass;  // 0: a large block straight from the heap
};
struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex mutex;
    FreeBlock* lists[kClasses + 1] = {};
    uint64_t heapAllocations = 0;
};

Pool& pool() {
    static Pool* p = new Pool;  // never destroyed: blocks may be freed during exit
    return *p;
}

void* allocate(size_t size) {
    Pool& p = pool();
    size_t cls = 0;
    if (kPooled && size <= kLargest) cls = size == 0 ? 1 : (size + kGranule - 1) / kGranule;
    std::lock_guard lock(p.mutex);
    if (cls != 0 && p.lists[cls]) {
        FreeBlock* b = p.lists[cls];
        p.lists[cls] = b->next;
        return b;
    }
    ++p.heapAllocations;
    size_t bytes = sizeof(Header) + (cls != 0 ? cls * kGranule : size);
    auto* h = static_cast<Header*>(std::malloc(bytes));
    if (!h) return nullptr;
    h->magic = kMagic;
    h->sizeClass = cls;
    return h + 1;
}

void release(void* block) {
    if (!block) return;
    Header* h = static_cast<Header*>(block) - 1;
    if (h->magic != kMagic || h->sizeClass == 0) {
        if (h->magic == kMagic) h->magic = 0;
        std::free(h);
        return;
    }
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = p.lists[h->sizeClass];
    p.lists[h->sizeClass] = b;
}

// Installed before main (and at the latest by the first world), so that every
// solver block carries our header.
const bool installedAtStart = (installSolverMemory(), true);

}  // namespace

void installSolverMemory() {
    static const bool once = [] {
        btAlignedAllocSetCustom(allocate, release);
        return true;
    }();
    (void)once;
}

PhysicsWorld::HeapStats PhysicsWorld::backendHeapStats() {
    (void)installedAtStart;
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    return {p.heapAllocations, kPooled};
}

}  // namespace zav
