#pragma once

#include <utility>
#include <variant>

// A value, or the reason it could not be produced. The engine's fallible calls hand one back
// instead of throwing: the file readers with a FileReadError (IoResult), the services with a
// ServiceError (ServiceResult). Callers test it, then read value() or error(), the same way
// for both.
template<typename T, typename E>
class Result
{
public:
    // The default error; there because QCoro::waitFor needs a default value.
    Result() : m_data(std::in_place_index<1>) {}
    Result(T value) : m_data(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : m_data(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<0>(m_data); }
    T &value() & { return std::get<0>(m_data); }
    T &&value() && { return std::get<0>(std::move(m_data)); }
    const T *operator->() const { return &std::get<0>(m_data); }
    const T &operator*() const & { return std::get<0>(m_data); }

    const E &error() const { return std::get<1>(m_data); }

private:
    std::variant<T, E> m_data;
};
