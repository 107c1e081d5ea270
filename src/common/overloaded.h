#pragma once

#include <concepts>

namespace voxpile {

// One callable made of several lambdas, for std::visit: each call goes to the lambda whose
// parameter fits the argument.
template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

// A lambda parameter `const OneOf<A, B> auto&` takes an A or a B and nothing else, so one handler
// can serve several named alternatives without becoming a catch-all.
template <typename T, typename... Alternatives>
concept OneOf = (std::same_as<T, Alternatives> || ...);

}  // namespace voxpile
