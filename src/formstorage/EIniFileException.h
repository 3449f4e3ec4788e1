#pragma once

#include <stdexcept>
#include <string>

// A write to the settings file that the platform refused. Its message names the file as it was
// configured: "Unable to write to Quandrel.ini".
class EIniFileException : public std::runtime_error {
 public:
  explicit EIniFileException(const std::string& message) : std::runtime_error(message) {}
};
