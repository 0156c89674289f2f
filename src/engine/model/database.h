// The drawing database: header variables, classes, tables, blocks with their entities,
// the entities of model and paper space, and the non-graphical objects (dictionaries,
// layouts with their plot settings, groups, styles, and any object kept as data).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/object.h"
#include "engine/model/release.h"

namespace vz::engine::model {

struct HeaderVariable {
  std::string name;  // "$ACADVER"
  std::vector<Tag> values;
};

struct Table {
  std::string name;  // "LAYER"
  Object head;       // the TABLE record itself (handle, owner, xdata)
  std::vector<Object> entries;
  Object* Find(std::string_view entry_name);
};

struct Block {
  Object begin;  // BLOCK
  std::vector<Object> entities;
  Object end;  // ENDBLK
  std::string Name() const { return begin.Text(2); }
};

// A section this engine does not model (kept only for the release it came from).
struct RawSection {
  std::string name;
  std::vector<Tag> tags;
};

struct Database {
  Release release = Release::R2018;  // release the data was read from
  std::string codepage = "ANSI_1252";
  std::vector<HeaderVariable> header;
  std::vector<Object> classes;
  std::vector<Table> tables;
  std::vector<Block> blocks;
  std::vector<Object> entities;  // ENTITIES section: model space and the active paper space
  std::vector<Object> objects;
  std::vector<RawSection> raw_sections;  // THUMBNAILIMAGE, ACDSDATA, ...
  // Pictures the drawing holds itself (those of an imported DWF), by the file name their
  // IMAGEDEF gives: the file's bytes (PNG, JPEG, TIFF or BMP). Not saved with the drawing.
  std::map<std::string, std::vector<uint8_t>> embedded_pictures;
  // Binary solid-modeler data of REGION, 3DSOLID and BODY entities kept outside their
  // records (the data store of 2013-and-later DWG files), by entity handle. Not saved.
  std::map<uint64_t, std::vector<uint8_t>> modeler_data;

  HeaderVariable* FindHeader(std::string_view name);
  const HeaderVariable* FindHeader(std::string_view name) const;
  void SetHeader(std::string_view name, std::vector<Tag> values);
  Table* FindTable(std::string_view name);
  const Table* FindTable(std::string_view name) const;
  Block* FindBlock(std::string_view name);  // names compare without letter case
  Object* FindObject(uint64_t handle);      // in objects only

  uint64_t MaxHandle() const;
  uint64_t NewHandle();  // above every handle in use
  uint64_t next_handle = 0;
  size_t source_bytes = 0;  // size of the file read, to size outputs ahead
};

bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace vz::engine::model
