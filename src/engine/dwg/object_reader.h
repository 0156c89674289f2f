// Reading one DWG object record: its three streams (data, handles, R2007+ strings) and the
// data every object and every entity starts with, for each release from R13 on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/dwg/bit_reader.h"
#include "engine/dwg/dwg_container.h"
#include "engine/model/tag.h"

namespace vz::engine::dwg {

// Handles an object refers to, resolved to absolute values.
struct CommonData {
  uint64_t handle = 0;
  uint64_t owner = 0;          // 0 when the entity mode says model or paper space
  int entity_mode = 0;         // entities: 0 owner given, 1 paper space, 2 model space
  std::vector<uint64_t> reactors;
  uint64_t xdictionary = 0;
  std::vector<model::Tag> xdata;        // 1001 tags hold the application's handle as text
  // Entities only.
  uint64_t layer = 0;
  uint64_t linetype = 0;       // 0: by the flags below
  int linetype_flags = 0;      // 0 bylayer, 1 byblock, 2 continuous, 3 handle
  uint64_t plot_style = 0;
  uint64_t material = 0;
  int color = 256;             // ACI; 256 bylayer, 0 byblock
  int64_t true_color = -1;     // 0xRRGGBB when the entity has one
  int64_t transparency = -1;
  uint64_t book_colour = 0;    // R2004+: the DBCOLOR of a colour-book colour
  double linetype_scale = 1.0;
  int invisible = 0;
  int lineweight = -1;         // DXF value: -1 bylayer, -2 byblock, -3 default
  int shadow = 0;
  bool no_links = true;
  uint64_t prev_entity = 0, next_entity = 0;
  // Proxy graphics of the entity: where the bytes start in the data stream, and how many.
  uint64_t graphics_bit = 0, graphics_bytes = 0;
};

class ObjectReader {
 public:
  ObjectReader(const DwgContainer& container, const ObjectRecord& record);

  Release release() const { return release_; }
  const DwgContainer& container() const { return container_; }
  const ObjectRecord& record() const { return record_; }
  bool AtLeast(Release r) const { return release_ >= r; }
  int code_page() const { return container_.code_page; }

  // Reads the common part of the data stream and, for entities, the common handles.
  void ReadCommonObject(CommonData& c);
  void ReadCommonEntity(CommonData& c);

  // Data-stream fields.
  BitReader& data() { return data_; }
  // Text fields: TV from the string stream for R2007+, T before.
  std::string TV();
  // Handle-stream fields, resolved against this object's handle.
  uint64_t Handle();
  // The next handle of the handle stream with its reference code (2 soft owner, 3 hard owner,
  // 4 soft pointer, 5 hard pointer; offset codes as 0), resolved; false, with nothing read,
  // when the bits left hold no whole handle.
  bool NextTypedHandle(int* code, uint64_t* value);
  // The first error of any stream, or empty.
  std::string Error() const;
  bool ok() const { return Error().empty(); }
  uint64_t handle() const { return record_.handle; }
  // Bits of the data stream not read yet, up to the string stream where there is one
  // (negative when the fields read run into it).
  int64_t DataBitsLeft() const;
  uint64_t HandleBitsLeft() const { return handles_.bits_left(); }

 private:
  void ReadExtendedData(CommonData& c);
  void ReadCommonHandles(CommonData& c, bool entity, int reactors, bool xdic_missing);

  const DwgContainer& container_;
  const ObjectRecord& record_;
  Release release_;
  BitReader data_;
  BitReader handles_;
  BitReader strings_;
  bool has_strings_ = false;
  // Entity fields read from the data stream that select handles.
  int color_flags_ = 0;
  bool r13_bylayer_linetype_ = true;
  int plot_style_flags_ = 0, material_flags_ = 0;
  bool visual_styles_[3] = {false, false, false};
};

// The DXF lineweight of the DWG lineweight index.
int LineweightFromIndex(int index);

}  // namespace vz::engine::dwg
