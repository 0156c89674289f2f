// Each kind of record described once: its subclasses and, per subclass, the group codes of
// its fields with the first and last release holding them. The DXF reader and writer walk
// these tables (and the DWG reader and writer are to walk the same ones), so the rules of
// which release holds what live here and nowhere else.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/model/release.h"

namespace vz::engine::model {

struct FieldSpec {
  int code;
  std::string_view name;
  Release first = Release::R9;
  Release last = Release::R2018;
  // Written with this value when the record lacks it (empty text: no default).
  std::string_view default_value = {};
};

struct SubclassSpec {
  std::string_view marker;  // "AcDbLine"; empty for fields that precede every marker
  std::vector<FieldSpec> fields;
};

struct KindSpec {
  std::string_view type;  // record type name as in DXF ("LINE", "LAYER", ...)
  Release first = Release::R9;
  bool entity = true;
  std::vector<SubclassSpec> subclasses;  // after AcDbEntity / AcDbSymbolTableRecord
};

// Fields every entity has (the AcDbEntity subclass).
const SubclassSpec& CommonEntityFields();
// Whether a group code is one of those fields.
bool IsCommonEntityCode(int code);
// nullptr for kinds kept as data only.
const KindSpec* FindKind(std::string_view type);
// Every kind described.
const std::vector<KindSpec>& AllKinds();

// Whether the field with `code` in subclass `subclass` of `kind` is held by `release`.
// `subclass` is the marker the field follows ("AcDbEntity" for the common entity fields), or
// empty for records without markers. Codes the tables do not describe are held.
bool ReleaseHoldsField(const KindSpec* kind, std::string_view subclass, int code,
                       Release release);

}  // namespace vz::engine::model
