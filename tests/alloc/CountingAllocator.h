#pragma once
// Counts the heap allocations the calling thread makes through operator new while counting is on,
// and keeps where they came from so a failing test can say where they came from.
//
// The program that links CountingAllocator.cpp replaces the global operator new and delete, so it
// must be a test program of its own.
//
//   test::AllocationCounter::start();
//   world.step(dt);
//   const long made = test::AllocationCounter::stop();  // test::AllocationCounter::sites() if not 0

#include <string>

namespace wf::test {

class AllocationCounter {
public:
    /// Clears the count and the kept stacks, and counts this thread's allocations from now on.
    static void start();
    /// Stops counting; returns the allocations made since start().
    static long stop();
    /// The first kKeptSites distinct call stacks (their innermost frames), each with how many
    /// allocations it made, for a failure message.
    static std::string sites();

    static constexpr int kKeptSites = 40;
};

}  // namespace wf::test
