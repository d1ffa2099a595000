#pragma once
// Soft assertions for programming errors: log file and line, then carry on.
// QN_ASSERT yields the condition, so callers can recover:  if (!QN_ASSERT(p)) return false;
// Tests install a handler that turns every soft assertion into a test failure.

namespace qn {

using AssertHandler = void (*)(const char* expression, const char* file, int line);

// Installs a handler and returns the previous one; nullptr restores the default (stderr).
AssertHandler SetAssertHandler(AssertHandler handler);

// Reports a failed assertion through the current handler.
void AssertFailed(const char* expression, const char* file, int line);

} // namespace qn

#define QN_ASSERT(cond) \
    (static_cast<bool>(cond) ? true : (::qn::AssertFailed(#cond, __FILE__, __LINE__), false))
