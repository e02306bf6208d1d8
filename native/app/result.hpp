/*
 * Carries either a value or an error through return types. fail wraps an error in a Failure, which
 * converts to a Result of whatever value type the enclosing function returns, and the TRY macros
 * use that to pass an error from one Result type into another. Callers check ok before reading
 * either side.
 */
#pragma once
// Failures are values: a function that can fail returns Result<T, E>, and callers pass failures up with TRY.
#include <utility>
#include <variant>

#include "app/command_error.hpp"

namespace brs {

template <typename E>
struct Failure {
    E error;
};
// decay_t makes the Failure own its error even when `e` is an lvalue, so no reference to a local
// escapes.
template <typename E>
Failure<std::decay_t<E>> fail(E&& e) { return {std::forward<E>(e)}; }

template <typename T, typename E = CommandError>
class [[nodiscard]] Result {
public:
    Result(T value) : m_v(std::in_place_index<0>, std::move(value)) {}
    template <typename F>
    Result(Failure<F> f) : m_v(std::in_place_index<1>, std::move(f.error)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }
    // std::get throws std::bad_variant_access when the Result holds an error.
    T& value() { return std::get<0>(m_v); }
    const T& value() const { return std::get<0>(m_v); }
    T& operator*() { return value(); }
    T* operator->() { return &value(); }
    E& error() { return std::get<1>(m_v); }
    const E& error() const { return std::get<1>(m_v); }
    T release_value() { return std::move(std::get<0>(m_v)); }
    E release_error() { return std::move(std::get<1>(m_v)); }

private:
    // Built and read by index, so T and E may be the same type.
    std::variant<T, E> m_v;
};

struct Unit {};

// With no value to store, a flag marks failure. error() on a success returns the default-built E
// instead of throwing, so E needs a default constructor.
template <typename E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    template <typename F>
    Result(Failure<F> f) : m_error(std::move(f.error)), m_failed(true) {}
    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    E& error() { return m_error; }
    const E& error() const { return m_error; }
    E release_error() { return std::move(m_error); }

private:
    E m_error{};
    bool m_failed = false;
};

}  // namespace brs

// Evaluates to the value, or returns the failure from the enclosing function.
#define TRY(expr)                                                    \
    ({                                                               \
        auto _r = (expr);                                            \
        if (!_r.ok()) return ::brs::fail(_r.release_error());        \
        std::move(_r.value());                                       \
    })
// Evaluates expr once; the do-while makes it a single statement, usable in an unbraced if.
#define TRY_VOID(expr)                                               \
    do {                                                             \
        auto _r = (expr);                                            \
        if (!_r.ok()) return ::brs::fail(_r.release_error());        \
    } while (0)
