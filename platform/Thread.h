// Timing and threads: a 32-bit millisecond tick that wraps like the original platform's, and that
// tests can replace; a sleep; a lock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t GetTickCount();
// Tests replace the tick source (nullptr restores the clock). Safe to call from any thread
// while no other thread reads the tick.
void SetTickSourceForTest(std::function<uint32_t()> source);

void Sleep(uint32_t milliseconds);

// A non-recursive lock; the program never takes it twice on one thread.
using CriticalSection = std::mutex;
using CriticalSectionLock = std::lock_guard<std::mutex>;
