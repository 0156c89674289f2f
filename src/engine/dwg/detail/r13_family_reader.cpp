/*
 * Reads an R13, R14 or R2000 file. The file header holds a table of section locators, each a
 * section number with an absolute file offset and size, followed by a CRC and a closing sentinel.
 * Read checks that table, then passes the header variables, classes and object map sections to the
 * shared section parsers in that order. Objects are located last, against the whole file, because
 * object map offsets are absolute.
 */
#include <array>
#include <cstdio>

#include "engine/dwg/detail/family_reader.h"
#include "engine/dwg/detail/section_parsers.h"
#include "engine/dwg/dwg_crc.h"
#include "engine/dwg/detail/sentinels.h"

namespace vz::engine::dwg::detail {

namespace {


struct Locator {
  uint8_t number = 0;
  uint32_t seeker = 0;
  uint32_t size = 0;
};

class R13FamilyReader final : public FamilyReader {
 public:
  void Read(ReadContext& ctx, std::span<const uint8_t> file) override {
    const std::string name = "file header";
    BitReader r(file);
    r.Seek(0x0B * 8);
    ctx.out.maintenance_version = r.RC();
    r.Seek(0x13 * 8);
    ctx.out.code_page = r.RS();
    const uint32_t count = r.RL();
    ctx.Check(r, name);
    // Three sections are required below and the locator array holds 16, so the count must lie in
    // 3..16.
    if (count < 3 || count > 16)
      ctx.Throw(name, 0x15, "section locator count " + std::to_string(count) + " is not 3..16");
    std::array<Locator, 16> locators{};
    for (uint32_t i = 0; i < count; ++i) {
      locators[i].number = r.RC();
      locators[i].seeker = r.RL();
      locators[i].size = r.RL();
    }
    // The CRC covers every byte before it. With 3 locators of 9 bytes each, starting at 0x19, the
    // CRC sits at byte 52 and covers bytes 0..51.
    const uint64_t crc_at = r.position() / 8;
    const uint16_t stored = r.RS();
    ctx.Check(r, name);
    const uint16_t computed = Crc16(0xC0C1, file.first(crc_at));
    if (kVerifyChecksums && stored != computed)
      ctx.Throw(name, crc_at, "section locator CRC mismatch");
    r.Sentinel(kLocatorsEnd);
    ctx.Check(r, name);

    auto section = [&](uint8_t number, const char* what) {
      // The first locator carrying the wanted number is used; a number with no locator at all is
      // an error.
      for (uint32_t i = 0; i < count; ++i) {
        const Locator& l = locators[i];
        if (l.number != number) continue;
        // Tested as a subtraction so that seeker plus size cannot wrap around.
        if (l.seeker > file.size() || l.size > file.size() - l.seeker)
          ctx.Throw(what, l.seeker, "section (size " + std::to_string(l.size) +
                                        ") lies outside the file");
        return std::pair{file.subspan(l.seeker, l.size), uint64_t{l.seeker}};
      }
      ctx.Throw(name, 0x15, std::string("no locator for the ") + what);
    };

    const auto [header, header_at] = section(0, "header variables");
    ParseHeaderVariables(ctx, header, header_at, "header variables");
    const auto [classes, classes_at] = section(1, "classes");
    ParseClasses(ctx, classes, classes_at, "classes");
    const auto [map, map_at] = section(2, "object map");
    const auto entries = ParseObjectMap(ctx, map, map_at, "object map");
    // The whole file becomes the object stream, so the absolute offsets from the object map index
    // it directly.
    ctx.out.object_stream.assign(file.begin(), file.end());
    LocateObjects(ctx, entries, "objects");
  }
};

}  // namespace

std::unique_ptr<FamilyReader> MakeR13FamilyReader() {
  return std::make_unique<R13FamilyReader>();
}

}  // namespace vz::engine::dwg::detail
