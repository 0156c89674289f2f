// The data store of 2013-and-later DWG files (section AcDb:AcDsPrototype_1b): segments of
// records, each record a byte array that belongs to an object by its handle. Solids, regions
// and bodies keep their binary modeler data there instead of in their own records.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace vz::engine::dwg {

struct DataStoreRecords {
  std::map<uint64_t, std::vector<uint8_t>> modeler_data;  // by object handle
  // Empty when the store was read whole; else what was wrong and at which offset. Records
  // read before the damage are kept.
  std::string error;
};

// The records whose bytes are binary modeler data ("ACIS BinaryFile"/"ASM BinaryFile").
DataStoreRecords ReadDataStore(std::span<const uint8_t> store);

}  // namespace vz::engine::dwg
