#pragma once

#include <QHashFunctions>
#include <QList>

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>

// Equality and hash of a plain struct from one list of its fields. The struct declares
//     auto fields() const { return std::tie(a, b, c); }
// takes both from it, and states that the list holds every member:
//     static_assert(listsEveryMember<State>());
// so a member added later is compared and hashed, or the build fails. A hash that left out
// what equality compares would send every state that differs only there to one bucket.
namespace quillstow::rtf {

namespace detail {

struct AnyMember {
    template <typename T>
    operator T() const; // never defined: only counts the members an aggregate takes
};

template <typename State, typename... Members>
constexpr std::size_t memberCount()
{
    if constexpr (requires { State{Members{}..., AnyMember{}}; })
        return memberCount<State, Members..., AnyMember>();
    else
        return sizeof...(Members);
}

template <typename T>
struct IsSequence : std::false_type {};
template <typename T, std::size_t N>
struct IsSequence<std::array<T, N>> : std::true_type {};
template <typename T>
struct IsSequence<QList<T>> : std::true_type {};

} // namespace detail

template <typename State>
constexpr bool listsEveryMember()
{
    return detail::memberCount<State>() == std::tuple_size_v<decltype(std::declval<const State&>().fields())>;
}

template <typename State>
size_t hashFields(const State& state, size_t seed = 0) noexcept;

template <typename T>
size_t hashField(const T& value, size_t seed) noexcept
{
    if constexpr (std::is_enum_v<T>) {
        return qHash(std::underlying_type_t<T>(value), seed);
    } else if constexpr (std::is_same_v<T, bool>) {
        return qHash(int(value), seed);
    } else if constexpr (requires { value.fields(); }) {
        return hashFields(value, seed);
    } else if constexpr (detail::IsSequence<T>::value) {
        for (const auto& item : value)
            seed = hashField(item, seed);
        return qHash(qsizetype(value.size()), seed);
    } else {
        return qHash(value, seed);
    }
}

template <typename State>
size_t hashFields(const State& state, size_t seed) noexcept
{
    std::apply([&seed](const auto&... field) { ((seed = hashField(field, seed)), ...); }, state.fields());
    return seed;
}

template <typename State>
bool sameFields(const State& a, const State& b) noexcept
{
    return a.fields() == b.fields();
}

} // namespace quillstow::rtf
