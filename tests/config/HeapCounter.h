// Counts the heap a program holds through operator new, for peak-memory
// checks by behaviour rather than by timing. Link HeapCounter.cpp into the
// program (outside any unity build): it replaces the global operator new and
// delete.
#pragma once

#include <cstddef>

namespace heap_counter {

// Bytes held now, and the most held since the last ResetPeak.
size_t Current();
size_t Peak();
void ResetPeak();

// The most the heap grew above its level at the start while `run` ran.
template <class F>
size_t PeakGrowth(F&& run) {
    const size_t before = Current();
    ResetPeak();
    run();
    return Peak() - before;
}

}  // namespace heap_counter
