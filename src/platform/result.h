// How everything that can fail on the host or in the store says so: a Result holds either what
// was asked for or a Failure, the DOS error number (platform/dos_errors.h) and, for the user, what
// failed and why ("/home/ann/NOTEFILE.TPR: Permission denied"). A failure that a screen says more
// of is a Failure with more in it (the note file's NoteFileGone, with where the notes were kept).
// The caller decides what a failure means to it; only a failure that ends the program becomes a
// thrown RuntimeError, through Failure::End, which keeps both the number and the reason.
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "platform/runtime_error.h"

namespace temporia {

struct Failure {
  int code = 0;
  std::string reason;

  // Ends the program with this number and reason.
  [[noreturn]] void End() const { throw RuntimeError(code, reason); }
};

// The value of a Result that has nothing to give but its success.
struct Done {};

template <typename T = Done, typename E = Failure>
class Result {
 public:
  // Not explicit: a function returns its value, or its failure, as it stands.
  Result(T value) : state_(std::move(value)) {}
  Result(E failure) : state_(std::move(failure)) {}

  explicit operator bool() const { return std::holds_alternative<T>(state_); }

  // The value; only when there is one.
  T& operator*() { return std::get<T>(state_); }
  const T& operator*() const { return std::get<T>(state_); }
  T* operator->() { return &std::get<T>(state_); }
  const T* operator->() const { return &std::get<T>(state_); }

  // The failure; only when there is one.
  const E& Error() const { return std::get<E>(state_); }

  // The value, or the end of the program with the failure.
  T Take() && {
    if (!*this) Error().End();
    return std::move(std::get<T>(state_));
  }

 private:
  std::variant<T, E> state_;
};

}  // namespace temporia
