#pragma once

#include <cstddef>

// Counts the heap in use by the whole process, Qt's own allocations included (Qt's
// containers call malloc directly, not operator new, so malloc itself is counted).
namespace quillstow::bench {

std::size_t heapInUse();
std::size_t heapPeak();
void resetHeapPeak();

} // namespace quillstow::bench
