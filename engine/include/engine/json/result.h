#pragma once
// A value or the text of what went wrong: the return of loaders that must not throw.

#include <string>
#include <utility>
#include <variant>

namespace engine {

/// The error side of a Result, spelled out at the return: `return engine::Failure{"…"};`.
struct Failure {
  std::string message;
};

template <typename T>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit on purpose
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}  // NOLINT

  bool Ok() const { return state_.index() == 0; }
  explicit operator bool() const { return Ok(); }

  /// The value; only valid when Ok().
  const T& Value() const& { return std::get<0>(state_); }
  T& Value() & { return std::get<0>(state_); }
  T&& Value() && { return std::get<0>(std::move(state_)); }
  const T* operator->() const { return &Value(); }
  T* operator->() { return &Value(); }
  const T& operator*() const& { return Value(); }
  T& operator*() & { return Value(); }

  /// The value, or `fallback` when there is none.
  T ValueOr(T fallback) const& { return Ok() ? Value() : std::move(fallback); }

  /// What went wrong; empty when Ok().
  const std::string& Error() const {
    static const std::string kNone;
    return Ok() ? kNone : std::get<1>(state_).message;
  }
  /// Hands the error on to a Result of another type: `if (!file) return file.AsFailure();`.
  Failure AsFailure() const { return Failure{Error()}; }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace engine
