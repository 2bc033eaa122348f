#pragma once

#include <optional>
#include <string>
#include <utility>

namespace plat::gfx {

// A value or the text of what went wrong.
template <class T>
class Outcome {
 public:
  Outcome(T value) : value_(std::move(value)) {}
  static Outcome Fail(std::string error) {
    Outcome o;
    o.error_ = std::move(error);
    return o;
  }
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  const std::string& error() const { return error_; }

 private:
  Outcome() = default;
  std::optional<T> value_;
  std::string error_;
};

// Success or the text of what went wrong.
struct Status {
  std::string error;
  bool ok() const { return error.empty(); }
  explicit operator bool() const { return ok(); }
  static Status Ok() { return {}; }
  static Status Fail(std::string e) { return Status{e.empty() ? std::string("failed") : std::move(e)}; }
};

}  // namespace plat::gfx
