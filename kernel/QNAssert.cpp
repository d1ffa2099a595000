/*
 * Sends failed soft assertions to one process-wide handler, held in an atomic pointer so that it
 * can be swapped while other threads report.
 */
#include "kernel/QNAssert.h"

#include <atomic>
#include <cstdio>

namespace qn {
namespace {

void DefaultHandler(const char* expression, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, expression);
}

std::atomic<AssertHandler> g_handler{&DefaultHandler};

} // namespace

AssertHandler SetAssertHandler(AssertHandler handler)
{
    // Null is replaced before storing, so AssertFailed can call the pointer unchecked.
    return g_handler.exchange(handler ? handler : &DefaultHandler);
}

void AssertFailed(const char* expression, const char* file, int line)
{
    g_handler.load()(expression, file, line);
}

} // namespace qn
