/*
 * Supplies the millisecond tick from the steady clock or a test's replacement, and a sleep.
 */
#include "platform/Thread.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {
std::shared_ptr<std::function<uint32_t()>> g_source;   // read and swapped atomically
}

uint32_t GetTickCount()
{
    // The local shared pointer keeps the source alive through the call, even if another thread
    // replaces g_source in the meantime.
    auto source = std::atomic_load(&g_source);
    if (source && *source) return (*source)();
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetTickSourceForTest(std::function<uint32_t()> source)
{
    std::shared_ptr<std::function<uint32_t()>> p;
    if (source) p = std::make_shared<std::function<uint32_t()>>(std::move(source));
    std::atomic_store(&g_source, p);
}

void Sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
