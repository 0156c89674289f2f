// The x87 control word the engine runs under: kept, set for the engine's time of use, and
// restored on every path out.
#pragma once

#include <cstdint>

namespace vz::convert {

// All six floating-point exceptions masked, 64-bit precision, rounding to nearest.
inline constexpr uint16_t kEngineControlWord = 0x133F;

uint16_t GetFpuControlWord();
void SetFpuControlWord(uint16_t word);

class ScopedFpuControlWord {
 public:
  explicit ScopedFpuControlWord(uint16_t word) : saved_(GetFpuControlWord()) {
    SetFpuControlWord(word);
  }
  ~ScopedFpuControlWord() { SetFpuControlWord(saved_); }
  ScopedFpuControlWord(const ScopedFpuControlWord&) = delete;
  ScopedFpuControlWord& operator=(const ScopedFpuControlWord&) = delete;

 private:
  uint16_t saved_;
};

}  // namespace vz::convert
