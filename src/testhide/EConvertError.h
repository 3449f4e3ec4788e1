#pragma once

#include <stdexcept>

// Raised when a text does not hold the number it is meant to hold.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
