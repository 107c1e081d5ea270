// The failure of decoding a record the program wrote itself (a training event, a session review).
#pragma once

#include <stdexcept>
#include <string>

namespace voxpile {

class RecordDecodeError : public std::runtime_error {
 public:
  explicit RecordDecodeError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace voxpile
