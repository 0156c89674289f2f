// Every DWG of the shared corpus: R13 and later must give their header variables, classes and
// every object of the object map with a valid CRC and its own handle; older releases must be
// refused by name. Prints a count per release.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/dwg/bit_reader.h"
#include "engine/dwg/dwg_container.h"
#include "dwg_files.h"

namespace vz::engine::dwg {
namespace {

using test::CorpusDir;
using test::DwgManifest;
using test::ReadFile;

const std::set<std::string> kContainerReleases = {"AC1012", "AC1014", "AC1015", "AC1018",
                                                  "AC1021", "AC1024", "AC1027", "AC1032"};

// Structure every drawing has, whatever it holds.
void CheckDrawing(const DwgContainer& c, size_t file_size) {
  ASSERT_FALSE(c.objects.empty());
  // At least the table controls, their standard records and the model/paper blocks.
  EXPECT_GE(c.objects.size(), 20u);
  EXPECT_LE(c.objects.size(), file_size / 8);
  EXPECT_GT(c.header_variables_bits, 1000u);
  EXPECT_LE(c.header_variables_bits, c.header_variables.size() * 8);

  std::map<uint16_t, int> per_type;
  for (size_t i = 0; i < c.objects.size(); ++i) {
    const ObjectRecord& o = c.objects[i];
    if (i > 0) {
      ASSERT_LT(c.objects[i - 1].handle, o.handle);
    }
    ASSERT_EQ(c.Bytes(o).size(), o.size);
    ASSERT_LE(o.main_bits, uint64_t{o.size} * 8);
    ASSERT_LT(o.handle_bit, o.main_bits);
    if (o.type >= 500) {
      EXPECT_NE(c.FindClass(o.type), nullptr) << "type " << o.type;
    }
    ++per_type[o.type];
  }
  EXPECT_EQ(per_type[0x30], 1) << "block control objects";
  EXPECT_EQ(per_type[0x32], 1) << "layer control objects";
  EXPECT_EQ(per_type[0x38], 1) << "linetype control objects";
  EXPECT_GE(per_type[0x33], 1) << "layers";
  EXPECT_GE(per_type[0x31], 2) << "block records (model and paper space)";
  EXPECT_EQ(c.FindObject(c.objects.back().handle), &c.objects.back());

  if (AtLeast(c.release, Release::R2007)) {
    // Names come from the string stream: layer "0" must be among them.
    bool layer_zero = false;
    for (const auto& o : c.objects) {
      if (o.type != 0x33 || !o.string_stream_bit) continue;
      BitReader r(c.Bytes(o), o.main_bits);
      r.Seek(*o.string_stream_bit);
      const std::string name = r.TU();
      EXPECT_TRUE(r.ok()) << r.error();
      layer_zero = layer_zero || name == "0";
    }
    EXPECT_TRUE(layer_zero);
  }
}

TEST(DwgCorpus, EveryFileReadsOrIsRefusedByName) {
  const auto rows = DwgManifest();
  ASSERT_GT(rows.size(), 300u) << "corpus manifest not found under " << CorpusDir();
  std::map<std::string, std::pair<int, int>> per_release;  // files, read
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    const auto bytes = ReadFile(CorpusDir() + row.path);
    ASSERT_FALSE(bytes.empty());
    auto& count = per_release[row.release];
    ++count.first;
    if (kContainerReleases.count(row.release)) {
      try {
        const DwgContainer c = ReadDwgContainer(bytes, row.path);
        EXPECT_EQ(c.version, row.release);
        CheckDrawing(c, bytes.size());
        ++count.second;
      } catch (const DwgError& e) {
        ADD_FAILURE() << e.what();
      }
    } else {
      try {
        ReadDwgContainer(bytes, row.path);
        ADD_FAILURE() << "an R12 or older file was read";
      } catch (const DwgError& e) {
        EXPECT_NE(std::string(e.what()).find("not supported yet"), std::string::npos)
            << e.what();
      }
    }
  }
  for (const auto& [release, count] : per_release)
    std::printf("%-7s %3d files, %3d read\n", release.c_str(), count.first, count.second);
}

}  // namespace
}  // namespace vz::engine::dwg
