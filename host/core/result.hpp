// A value or an error message: how results cross module boundaries without exceptions.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace vorn {

struct Error {
  std::string message;
};

template <class T>
class Result {
 public:
  // Both constructors are implicit so that a function can return a bare value or an Error
  // directly. T must not be Error itself, since the lookups by type would no longer compile.
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  // Throws std::bad_variant_access when an error is held, so test ok() first.
  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const std::string& error() const { return std::get<Error>(state_).message; }

 private:
  std::variant<T, Error> state_;
};

struct Unit {};
using Status = Result<Unit>;
inline Status ok_status() { return Unit{}; }

}  // namespace vorn
