/*
 * Replaces the global new and delete so that allocations made between start() and stop() are
 * counted and grouped by call stack. Each form of new passes through allocate or allocateAligned,
 * which call note() before taking memory; note() records the stack and keep() files it in a fixed
 * table that sites() prints later. The switch belongs to the thread, but the total and the table
 * are shared without a lock, so only one thread may count at a time.
 */
#include "tests/alloc/CountingAllocator.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <sstream>

namespace wf::test {

namespace {

// Frames 0-2 are note(), the allocate helper and operator new; a site is told by the next kDepth,
// of which the first kShown outside the standard library are printed.
constexpr int kSkipped = 3;
// Stacks that differ only beyond this depth are merged into one site.
constexpr int kDepth = 16;
constexpr int kShown = 6;

// Only the first `depth` entries of frames are filled; the others hold nothing meaningful.
struct Site {
    void* frames[kDepth];
    int depth = 0;
    long count = 0;
};

// Plain statics: the counter must not allocate, and runs before and after every constructor.
thread_local bool tCounting = false;
thread_local bool tInside = false;  // backtrace() itself must not be counted
long gCount = 0;
Site gSites[AllocationCounter::kKeptSites];
int gKept = 0;

// Three allocations from the same stack make one entry with a count of 3. Once the table is full a
// new stack is dropped, but note() still adds it to the total, so the site counts can sum to less
// than stop() returns.
void keep(void* const* frames, int depth) {
    for (int i = 0; i < gKept; ++i) {
        Site& s = gSites[i];
        if (s.depth == depth && std::equal(frames, frames + depth, s.frames)) {
            ++s.count;
            return;
        }
    }
    if (gKept == AllocationCounter::kKeptSites) return;
    Site& s = gSites[gKept++];
    std::copy(frames, frames + depth, s.frames);
    s.depth = depth;
    s.count = 1;
}

void note() {
    if (!tCounting || tInside) return;
    tInside = true;
    // Room for 19 addresses, the 3 skipped and 16 kept; a trace of 10 leaves 7 for the site.
    void* frames[kSkipped + kDepth];
    const int depth = backtrace(frames, kSkipped + kDepth);
    // A trace this short names no caller, so it is counted without a site.
    if (depth > kSkipped) keep(frames + kSkipped, depth - kSkipped);
    ++gCount;
    tInside = false;
}

void* allocate(std::size_t size) {
    note();
    // new must return a non-null pointer even for size 0, whereas malloc(0) may return null.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    note();
    const std::size_t a = static_cast<std::size_t>(align);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc traditionally requires:
    // 20 bytes at alignment 16 become 32.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

// The function's name where the program exports it, and always the file and offset, for
// `addr2line -fiCe FILE OFFSET` to name what was inlined there.
std::string describe(void* address) {
    Dl_info info{};
    std::ostringstream s;
    if (!dladdr(address, &info)) {
        s << address;
        return s.str();
    }
    if (info.dli_sname) {
        int status = 0;
        // The demangler returns a malloc'ed buffer, so it is released with free, which also
        // accepts the null of a failure.
        char* name = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        s << (status == 0 && name ? name : info.dli_sname) << ' ';
        std::free(name);
    }
    // The offset is taken from where the file was loaded, so it stays the same when the load
    // address changes between runs.
    s << "(" << (info.dli_fname ? info.dli_fname : "?") << " 0x" << std::hex
      << static_cast<const char*>(address) - static_cast<const char*>(info.dli_fbase) << ")";
    return s.str();
}

}  // namespace

void AllocationCounter::start() {
    // The first backtrace() loads the unwinder, which allocates: do it before counting.
    void* warm[2];
    backtrace(warm, 2);
    gCount = 0;
    gKept = 0;
    // Set last, so neither the warm-up nor the reset is counted.
    tCounting = true;
}

// The table is left alone, so sites() can still be read until the next start().
long AllocationCounter::stop() {
    tCounting = false;
    return gCount;
}

// Call it after stop(): the strings built here allocate, and would otherwise be counted and alter
// the table being printed.
std::string AllocationCounter::sites() {
    std::ostringstream out;
    for (int i = 0; i < gKept; ++i) {
        out << gSites[i].count << " from:\n";
        for (int f = 0, shown = 0; f < gSites[i].depth && shown < kShown; ++f) {
            const std::string frame = describe(gSites[i].frames[f]);
            // Works on the demangled name that describe() puts first. A frame without a name
            // begins with "(" and is therefore printed.
            if (frame.starts_with("std::") || frame.starts_with("operator new") ||
                frame.starts_with("__gnu_cxx::") || frame.starts_with("void std::"))
                continue;
            out << "    " << frame << '\n';
            ++shown;
        }
    }
    return out.str();
}

}  // namespace wf::test

// ---- the replaced global allocation functions ----

void* operator new(std::size_t size) {
    return wf::test::allocate(size);
}
void* operator new[](std::size_t size) {
    return wf::test::allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        // This form reports failure by null, so the bad_alloc from the helper must not leave it.
        return wf::test::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return wf::test::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return wf::test::allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return wf::test::allocateAligned(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return wf::test::allocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return wf::test::allocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p) noexcept {
    // Memory from malloc and from aligned_alloc is both released by free, so every delete form can
    // do the same and ignore size and alignment.
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    // The nothrow forms are called when a constructor throws after the matching nothrow new.
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
