/*
 * Replaces global operator new and delete so that every block passing through them adjusts a
 * shared atomic total, while allocations also raise a peak.
 */
#include "HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace heap_counter {

namespace {

std::atomic<size_t> current{0};
std::atomic<size_t> peak{0};

void Add(void* p) {
    const size_t size = malloc_usable_size(p);
    const size_t now = current.fetch_add(size) + size;
    size_t seen = peak.load();
    // A failed exchange reloads seen, so the loop ends once another thread has stored a peak at
    // least as high.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
}

void Remove(void* p) {
    if (p) current.fetch_sub(malloc_usable_size(p));
}

}  // namespace

size_t Current() { return current.load(); }
size_t Peak() { return peak.load(); }
// Starting from the current level, not zero, keeps PeakGrowth's subtraction from wrapping when
// nothing is allocated.
void ResetPeak() { peak.store(current.load()); }

}  // namespace heap_counter

void* operator new(size_t n) {
    // malloc(0) may return null, which would look like exhaustion.
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    heap_counter::Add(p);
    return p;
}

void* operator new(size_t n, std::align_val_t a) {
    const size_t align = static_cast<size_t>(a);
    // Rounds up to a multiple of the alignment: 20 bytes at 16 becomes 32.
    void* p = std::aligned_alloc(align, (n + align - 1) / align * align);
    if (!p) throw std::bad_alloc();
    heap_counter::Add(p);
    return p;
}

void operator delete(void* p) noexcept {
    // The size must be read before free releases the block.
    heap_counter::Remove(p);
    std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { operator delete(p); }
