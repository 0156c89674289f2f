// The common part of an entity (AcDbEntity): the properties every entity kind has. Read from
// that part alone, so that a kind's own field under the same code (a table's cell colour 62,
// an MTEXT's column width 48, a hatch's path type 92) never stands for it.
#pragma once

#include <array>
#include <string_view>

#include "engine/model/record_fields.h"

namespace vz::engine::model {

struct EntityCommonView {
  static constexpr std::string_view kPart = "AcDbEntity";
  static constexpr std::array<FieldAt, 8> kFields = {{{kPart, 8},
                                                      {kPart, 6},
                                                      {kPart, 62},
                                                      {kPart, 420},
                                                      {kPart, 370},
                                                      {kPart, 48},
                                                      {kPart, 60},
                                                      {kPart, 67}}};

  const Tag* layer = nullptr;         // 8
  const Tag* linetype = nullptr;      // 6
  const Tag* color = nullptr;         // 62: colour index
  const Tag* true_color = nullptr;    // 420
  const Tag* lineweight = nullptr;    // 370
  const Tag* linetype_scale = nullptr;  // 48
  const Tag* invisible = nullptr;     // 60
  const Tag* paper_space = nullptr;   // 67

  static EntityCommonView Of(const Object& e);
  // The view points into the record: a temporary record would leave it dangling.
  static EntityCommonView Of(const Object&&) = delete;
};

}  // namespace vz::engine::model
