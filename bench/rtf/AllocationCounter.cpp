#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <malloc.h>

// glibc's own entry points, which the replacements below forward to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};

void added(void* pointer)
{
    if (!pointer)
        return;
    const std::size_t now = inUse.fetch_add(malloc_usable_size(pointer), std::memory_order_relaxed)
        + malloc_usable_size(pointer);
    std::size_t seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void removed(void* pointer)
{
    if (pointer)
        inUse.fetch_sub(malloc_usable_size(pointer), std::memory_order_relaxed);
}

} // namespace

extern "C" {

void* malloc(std::size_t size)
{
    void* pointer = __libc_malloc(size);
    added(pointer);
    return pointer;
}

void* calloc(std::size_t count, std::size_t size)
{
    void* pointer = __libc_calloc(count, size);
    added(pointer);
    return pointer;
}

void* realloc(void* old, std::size_t size)
{
    removed(old);
    void* pointer = __libc_realloc(old, size);
    added(pointer ? pointer : (size == 0 ? nullptr : old));
    return pointer;
}

void* memalign(std::size_t alignment, std::size_t size)
{
    void* pointer = __libc_memalign(alignment, size);
    added(pointer);
    return pointer;
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    return memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size)
{
    void* pointer = memalign(alignment, size);
    if (!pointer)
        return ENOMEM;
    *result = pointer;
    return 0;
}

void free(void* pointer)
{
    removed(pointer);
    __libc_free(pointer);
}

} // extern "C"

namespace quillstow::bench {

std::size_t heapInUse() { return inUse.load(); }
std::size_t heapPeak() { return peak.load(); }
void resetHeapPeak() { peak.store(inUse.load()); }

} // namespace quillstow::bench
