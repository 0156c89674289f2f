// Writes each drawing named on the command line (DWG or DXF) as DWG of one release, reads the
// DWG back with the strict reader and compares its census with that of the DXF of the same
// release written from the same drawing. One line per file:
//   SAME|DIFF|FAIL <n> <file> left_out=N [kinds] ; differences follow DIFF lines; and
//   ROUNDTRIP <n> when the DWG written again from the DWG read back gives another DXF or other
//   layout records; and for
//   DWG input of a release newer than the one written that reads without damaged, unknown or
//   undecoded records, DXFSAME <n> or DXFDIFF <n> <line>: whether the DXF of the DWG read back
//   is the DXF written directly from the input (the first differing line).
// Usage: dwg_write_census --release 2007|2004|2000|14|13 [--out DIR] FILE...
// With --out, the DWG outputs and the DXF compared with them are kept as DIR/<n>.dwg and
// DIR/<n>.dxf (n counts the files from 1 in argument order), and the DXF of what our reader
// reads from the DWG as DIR/<n>.back.dxf.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/dxf/dxf_reader.h"
#include "engine/dxf/dxf_writer.h"
#include "engine/model/downgrade.h"
#include "engine/model/kind_id.h"
#include "engine/dwg/tools/model_summary.h"
#include "engine/dwg/tools/record_compare.h"

namespace {

// The layout records of a drawing by handle: their tags.
std::map<uint64_t, std::vector<vz::engine::model::Tag>> LayoutRecords(
    const vz::engine::model::Database& db) {
  std::map<uint64_t, std::vector<vz::engine::model::Tag>> out;
  for (const auto& o : db.objects)
    if (vz::engine::model::KindOf(o) == vz::engine::model::Kind::kLayout) out[o.handle] = o.tags;
  return out;
}

// Whether DWG of the release holds layout records that its DXF leaves out (R13, R14).
bool LayoutsOnlyInDwg(vz::engine::model::Release source, vz::engine::model::Release target) {
  using vz::engine::model::ObjectLeftOut, vz::engine::model::SaveFormat;
  return ObjectLeftOut("LAYOUT", source, target, SaveFormat::kDxf) !=
         ObjectLeftOut("LAYOUT", source, target, SaveFormat::kDwg);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vz::engine;
  model::Release release = model::Release::R2000;
  std::string out_dir;
  int failed = 0, n = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--release" && i + 1 < argc) {
      std::string r = argv[++i];
      release = r == "13"   ? model::Release::R13
                : r == "14"   ? model::Release::R14
                : r == "2004" ? model::Release::R2004
                : r == "2007" ? model::Release::R2007
                              : model::Release::R2000;
      continue;
    }
    if (arg == "--out" && i + 1 < argc) {
      out_dir = argv[++i];
      continue;
    }
    ++n;
    std::string state = "SAME", detail;
    bool round_trip_differs = false;
    std::string newer_round_trip;  // DXFSAME / DXFDIFF line for fully decoded newer input
    dwg::DwgWriteResult written;
    try {
      std::string text = dxf::ReadFileBytes(arg);
      std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
      model::Database db;
      bool fully_decoded_newer = false;
      if (dwg::LooksLikeDwg(bytes)) {
        dwg::DwgReadResult r = dwg::ReadDwgDatabase(bytes, arg, true);
        fully_decoded_newer = r.damaged == 0 && r.undecoded == 0 &&
                              r.database.release > release;
        db = std::move(r.database);
      } else
        db = dxf::ReadDxf(text, arg, {.recover = true}).database;
      written = dwg::WriteDwg(db, release);
      if (!out_dir.empty()) {
        std::ofstream o(out_dir + "/" + std::to_string(n) + ".dwg", std::ios::binary);
        o.write(reinterpret_cast<const char*>(written.bytes.data()),
                static_cast<std::streamsize>(written.bytes.size()));
      }
      dwg::DwgReadResult back = dwg::ReadDwgDatabase(written.bytes, arg + " (written)", false);
      // The DXF of the release from the same drawing, converted as the DWG writer converts
      // kinds newer than the release.
      model::Database downgraded = db;
      model::Downgrade(downgraded, release);
      std::string dxf_text = dxf::WriteDxf(downgraded, release);
      if (!out_dir.empty()) {
        std::ofstream o(out_dir + "/" + std::to_string(n) + ".dxf", std::ios::binary);
        o << dxf_text;
      }
      dxf::ReadResult twin = dxf::ReadDxf(dxf_text, arg + " (DXF)", {});
      if (fully_decoded_newer) {
        // Both DXF read again: every record of the direct one is in the one via DWG with the
        // same tags, but kinds the DWG writer left out (and what they own).
        const dxf::ReadResult via_dwg =
            dxf::ReadDxf(dxf::WriteDxf(back.database, release), arg + " (via DWG)", {});
        int compared = 0;
        const std::string diff = dwg::FirstRecordDifference(
            twin.database, via_dwg.database,
            [&](const model::Object& o) {
              return written.left_out.count(o.type) || written.dependents.count(o.type);
            },
            &compared);
        newer_round_trip = (diff.empty() ? "DXFSAME\t" : "DXFDIFF\t") + std::to_string(n) +
                           "\t" + std::to_string(compared) + " records" +
                           (diff.empty() ? "" : "; " + diff) + "\n";
      }
      if (!out_dir.empty()) {
        std::ofstream o(out_dir + "/" + std::to_string(n) + ".back.dxf", std::ios::binary);
        o << dxf::WriteDxf(back.database, release);
      }
      // Written again from what was read back: the same drawing, so the same DXF.
      {
        const std::string once = dxf::WriteDxf(back.database, release);
        const dwg::DwgWriteResult again = dwg::WriteDwg(back.database, release);
        dwg::DwgReadResult back2 = dwg::ReadDwgDatabase(again.bytes, arg + " (again)", false);
        // DXF of R13 and R14 holds no layouts, their DWG does: those are compared as read.
        if (dxf::WriteDxf(back2.database, release) != once ||
            LayoutRecords(back2.database) != LayoutRecords(back.database))
          round_trip_differs = true;
      }
      dwg::ModelSummary expected = dwg::Summarize(twin.database, false);
      // Where DWG and DXF files of the release differ about layouts (R13, R14), the DWG is to
      // hold those of the drawing as changed for DWG.
      if (LayoutsOnlyInDwg(db.release, release)) {
        model::Database dwg_form = db;
        model::Downgrade(dwg_form, release, model::SaveFormat::kDwg);
        expected.layouts = dwg::Summarize(dwg_form).layouts;
      }
      detail = dwg::Differences(dwg::Summarize(back.database), expected);
      if (!detail.empty()) state = "DIFF";
    } catch (const std::exception& e) {
      state = "FAIL";
      detail = std::string(e.what()) + "\n";
    }
    if (state != "SAME") ++failed;
    std::string kinds;
    for (const auto& [kind, count] : written.left_out) {
      std::string word = kind;  // one word per kind ("of kinds R13 does not hold")
      std::replace(word.begin(), word.end(), ' ', '_');
      kinds += " " + word + "=" + std::to_string(count);
    }
    std::printf("%s\t%d\t%s\tleft_out=%d%s\n%s", state.c_str(), n, arg.c_str(), written.LeftOutCount(),
                kinds.c_str(), detail.c_str());
    if (round_trip_differs)
      std::printf("ROUNDTRIP\t%d\tthe DWG written from the DWG read back gives another DXF\n", n);
    std::fputs(newer_round_trip.c_str(), stdout);
  }
  return failed == 0 ? 0 : 1;
}
