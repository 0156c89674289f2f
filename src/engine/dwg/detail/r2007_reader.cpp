#include "dwg/detail/family_reader.h"

namespace vz::engine::dwg::detail {

namespace {
class R2007Reader final : public FamilyReader {
 public:
  void Read(ReadContext& ctx, std::span<const uint8_t>) override {
    ctx.Throw("file header", 0, "R2007 not yet read");
  }
};
}  // namespace

std::unique_ptr<FamilyReader> MakeR2007Reader() { return std::make_unique<R2007Reader>(); }

}  // namespace vz::engine::dwg::detail
