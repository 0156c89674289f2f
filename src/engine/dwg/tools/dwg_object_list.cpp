// Lists the objects of one DWG, one line each: handle, type number, kind, size in bytes and
// how decoding went (ok, the error, or "not decoded"). For looking into a file that does not
// read as its twin says it should. With a handle (hex) after the file name, lists instead the
// references of that object's handle stream.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/dwg/dwg_container.h"
#include "engine/dwg/object_decoders.h"
#include "engine/model/tag.h"

int main(int argc, char** argv) {
  using namespace vz::engine::dwg;
  if (argc < 2) {
    std::fprintf(stderr, "usage: dwg_object_list FILE.dwg\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  try {
    const DwgContainer c = ReadDwgContainer(bytes, argv[1]);
    if (argc > 2) {
      const ObjectRecord* rec = c.FindObject(std::stoull(argv[2], nullptr, 16));
      if (!rec) return 1;
      BitReader h(c.Bytes(*rec), uint64_t{rec->size} * 8);
      h.Seek(rec->main_bits);
      while (h.ok() && h.bits_left() >= 8) {
        HandleRef ref = h.H();
        if (h.ok())
          std::printf("%d.%d.%llX -> %s\n", ref.code, ref.counter,
                      static_cast<unsigned long long>(ref.value),
                      vz::engine::model::FormatHandle(AbsoluteHandle(ref, rec->handle)).c_str());
      }
      return 0;
    }
    for (const ObjectRecord& rec : c.objects) {
      std::string kind = TypeName(c, rec.type);
      std::string state = "not decoded";
      if (IsDecodedKind(kind)) {
        DecodedObject d;
        std::string error;
        state = DecodeObject(c, rec, kind, d, &error)
                    ? "ok, " + std::to_string(d.data_bits_left) + " bits left"
                    : error;
      }
      std::printf("%s\t%u\t%s\t%u\t%s\n", vz::engine::model::FormatHandle(rec.handle).c_str(),
                  rec.type, kind.empty() ? "?" : kind.c_str(), rec.size, state.c_str());
    }
  } catch (const DwgError& e) {
    std::printf("FAIL\t%s\n", e.what());
    return 1;
  }
  return 0;
}
