#pragma once
// Runs a clean-up when the scope ends, however it ends: a failed check leaves the test function
// at once, and whatever the test made on the shared display must go all the same.

#include <utility>

template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() { f_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
};
