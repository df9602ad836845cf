#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace halvicor {

// A value or the English failure text that the page receives unchanged.
template <class T>
class Result {
 public:
  Result(T success) : state_(std::in_place_index<0>, std::move(success)) {}  // NOLINT(google-explicit-constructor)

  // Anything T can be made from, in one step (a JSON value of another flavour, say).
  template <class U>
  requires(!std::is_same_v<std::remove_cvref_t<U>, T> && !std::is_same_v<std::remove_cvref_t<U>, Result> &&
           std::is_constructible_v<T, U&&>) Result(U&& success)  // NOLINT(google-explicit-constructor)
      : state_(std::in_place_index<0>, T(std::forward<U>(success))) {}

  static Result failure(std::string text) { return Result(Failure{std::move(text)}); }

  [[nodiscard]] bool ok() const noexcept { return state_.index() == 0; }
  [[nodiscard]] const T& value() const& { return std::get<0>(state_); }
  [[nodiscard]] T& value() & { return std::get<0>(state_); }
  [[nodiscard]] T&& value() && { return std::get<0>(std::move(state_)); }
  [[nodiscard]] const std::string& error() const { return std::get<1>(state_).text; }

 private:
  struct Failure {
    std::string text;
  };
  explicit Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  std::variant<T, Failure> state_;
};

struct Unit {};

}  // namespace halvicor
