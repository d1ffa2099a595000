#pragma once
// Result of an operation that can fail in an expected way (a file that does not open,
// a damaged archive, a refused value): either a value or an error with a code and a
// message a user can read. Programming errors use QN_ASSERT instead.

#include <string>
#include <utility>
#include <variant>

namespace qn {

struct Error {
    int code = -1;
    std::string message;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const { return std::get<1>(m_state); }

    template <typename U>
    T value_or(U&& fallback) const&
    {
        return ok() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

private:
    std::variant<T, Error> m_state;
};

// Result without a value.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_failed(true), m_error(std::move(error)) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return m_error; }

private:
    bool m_failed = false;
    Error m_error;
};

inline Error Fail(int code, std::string message) { return Error{code, std::move(message)}; }

// The user stopped the operation (a cancelled dialog): nothing to report.
inline constexpr int kCancelledCode = -2;
inline Error Cancelled() { return Error{kCancelledCode, {}}; }
inline bool IsCancelled(const Error& error) { return error.code == kCancelledCode; }

} // namespace qn
