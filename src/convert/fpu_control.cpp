#include "convert/fpu_control.h"

#if defined(__i386__) || defined(__x86_64__)
#include <fpu_control.h>
#define VZ_HAVE_X87 1
#endif

namespace vz::convert {

#ifdef VZ_HAVE_X87
uint16_t GetFpuControlWord() {
  fpu_control_t word = 0;
  _FPU_GETCW(word);
  return static_cast<uint16_t>(word);
}
void SetFpuControlWord(uint16_t word) {
  fpu_control_t value = word;
  _FPU_SETCW(value);
}
#else
// Other processors have no x87 unit; their floating-point state is left alone.
uint16_t GetFpuControlWord() { return kEngineControlWord; }
void SetFpuControlWord(uint16_t) {}
#endif

}  // namespace vz::convert
