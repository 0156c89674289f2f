// The errors of the drawing engine's object surface. Every part of the engine may throw
// them, so this header stands alone.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace vz::engine {

class EngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file beyond one of the engine's limits (EngineLimits): a source larger than the input
// limit, a layout that needs more than the plot budget. `summary` says which limit, without
// the file's name.
class LimitError : public EngineError {
 public:
  LimitError(const std::string& message, std::string summary)
      : EngineError(message), summary_(std::move(summary)) {}
  const std::string& summary() const { return summary_; }

 private:
  std::string summary_;
};

// The work in hand stopped because the cancellation check asked for it.
class CancelledError : public EngineError {
 public:
  using EngineError::EngineError;
};

}  // namespace vz::engine
