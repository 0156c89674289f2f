// Completes a database to the structure that drawings of R13 and later have: handles on every
// record, the nine tables with their standard entries, a block record per block, model and
// paper space blocks, owners, the root dictionary with groups, layouts and multiline styles.
// Data read from R12 and older files gain this structure, so every writer sees one shape.
#pragma once

#include <string>
#include <vector>

#include "engine/model/database.h"

namespace vz::engine::model {

void CompleteStructure(Database& db);

// A new drawing: the standard tables, model space and one paper layout.
Database NewDatabase();

// Layout objects in the order a user sees the tabs: Model first, then paper layouts by tab order.
std::vector<Object*> LayoutsInTabOrder(Database& db);

// Builds the tags of a LAYOUT object with default plot settings.
std::vector<Tag> DefaultLayoutTags(const std::string& name, int tab_order,
                                   uint64_t block_record);

}  // namespace vz::engine::model
