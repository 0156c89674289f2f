// A layer of a true colour: DWG files of 2004 on hold ByLayer as its index; read, it takes the
// index nearest to its colour, as the DXF files of the same drawings give it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "dwg_files.h"
#include "engine/dwg/dwg_database.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/model/aci_palette.h"
#include "engine/model/structure.h"

namespace vz::engine::dwg {
namespace {

// Index and true colour pairs of layers and entities in the corpus's DXF files of 2004 on.
const std::map<uint32_t, int> kTwinPairs = {
    {2918427, 86},   {8404418, 183},  {3459352, 82},   {5288959, 151}, {14848000, 42},
    {16564615, 31},  {8200527, 247},  {16059027, 230}, {10175212, 193}, {1151726, 150},
    {15886114, 30},  {13443111, 242}, {1284936, 114},  {11096992, 215}, {15854367, 2},
};

TEST(LayerTrueColour, NearestIndexAsTheFilesGiveIt) {
  for (const auto& [rgb, index] : kTwinPairs) EXPECT_EQ(model::NearestAci(rgb), index) << rgb;
  // Exact colours give their own index; white is 7, not the grey 255 of the same colour.
  EXPECT_EQ(model::NearestAci(0xFF0000), 1);
  EXPECT_EQ(model::NearestAci(0xFFFFFF), 7);
  EXPECT_EQ(model::NearestAci(model::AciRgb(250)), 250);
}

TEST(LayerTrueColour, ReadWithItsNearestIndex) {
  // The smallest case: a layer as files hold it (ByLayer index, a true colour), written as
  // DWG 2004 and read back.
  model::Database db = model::NewDatabase();
  model::Object layer = *db.FindTable("LAYER")->Find("0");
  layer.handle = 0;
  layer.Set(model::Tag::Text(2, "True"));
  layer.Set(model::Tag::Int(62, 256));
  layer.tags.push_back(model::Tag::Int(420, 8200527));
  db.FindTable("LAYER")->entries.push_back(layer);
  DwgReadResult back =
      ReadDwgDatabase(WriteDwg(db, model::Release::R2004).bytes, "written", false);
  const model::Object* read = back.database.FindTable("LAYER")->Find("True");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Int(62), 247);
  EXPECT_EQ(read->Int(420), 8200527);

  // A drawing's own file against its DXF twin.
  const char* file = "acadsharp-samples/dwg/sample_AC1018.dwg";
  DwgReadResult twin = ReadDwgDatabase(test::ReadFile(test::CorpusDir() + file), file, false);
  for (const auto& [name, index] : std::map<std::string, int>{
           {"Layer_true_color", 150}, {"color_125_33_79", 247}, {"Layer_color_book", 31}}) {
    const model::Object* l = twin.database.FindTable("LAYER")->Find(name);
    ASSERT_NE(l, nullptr) << name;
    EXPECT_EQ(l->Int(62), index) << name;
  }
}

}  // namespace
}  // namespace vz::engine::dwg
