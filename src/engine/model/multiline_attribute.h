// Multi-line attributes (ATTRIB and ATTDEF as 2018 files hold them): after the attribute's
// own fields come its form (71: 2 a multi-line attribute, 4 a multi-line definition), 72, its
// alignment point (11) and, from group 101 "Embedded Object" on, the fields of the MTEXT
// that shows the text. Its single-line text (group 1 of AcDbText) is then empty.
#pragma once

#include "engine/model/object.h"

namespace vz::engine::model {

// Whether `a` (an ATTRIB or ATTDEF) holds the multi-line form.
bool IsMultiLineAttribute(const Object& a);

// The MTEXT the embedded fields describe, with the attribute's layer, colour, linetype and
// text style; for drawing it.
Object EmbeddedMText(const Object& a);

// The single-line attribute releases before 2018 hold: the text of the MTEXT (its lines
// joined by a space, without formatting codes) as its value, the multi-line fields removed.
// Returns whether something the single line cannot show was lost (line breaks or formatting).
bool ToSingleLineAttribute(Object& a);

}  // namespace vz::engine::model
