// platform/PlatformHeap.h: table memory from the C++ heap, for the platforms that take it from
// there (Windows, whose C library lacks aligned_alloc, and the platform on memory, whose
// sanitizers guard a table's ends as they guard every block). Included by their sources only.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>

#include "platform/Platform.h"

namespace kelvara {

// Aligned by the heap's operator new and cleared by hand; nullptr when the heap refuses.
inline void* HeapTableMemory(std::size_t bytes) {
    void* memory =
        ::operator new(bytes, static_cast<std::align_val_t>(TableAlignment), std::nothrow);
    if (memory != nullptr) std::memset(memory, 0, bytes);
    return memory;
}

inline void ReleaseHeapTableMemory(void* memory) {
    ::operator delete(memory, static_cast<std::align_val_t>(TableAlignment));
}

}  // namespace kelvara
