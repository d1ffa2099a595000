#pragma once
// Sets a process-wide hook (a message box presenter, a dialog runner, ...) for the guard's
// scope and puts the previous one back when the scope ends, also when a test fails early.
// The setter answers the hook it replaces, as every hook setter of the program does:
//
//   qn::test::ScopedHook presenter(&SetMessageBoxPresenter, &Answer::Present);

#include <type_traits>
#include <utility>

namespace qn::test {

template <class Hook>
class ScopedHook {
public:
    using Setter = Hook (*)(Hook);

    ScopedHook(Setter set, std::type_identity_t<Hook> hook) : m_set(set), m_previous(set(std::move(hook))) {}
    ~ScopedHook() { m_set(std::move(m_previous)); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    Setter m_set;
    Hook m_previous;
};

} // namespace qn::test
