#pragma once

#include <stdexcept>

// Marks a failed move of the selected window.
class EMoveException : public std::runtime_error {
 public:
  EMoveException() : std::runtime_error("") {}
};
