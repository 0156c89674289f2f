/*
 * Lists the thirteen save-as rows in index order: DWG releases newest first in rows 0 to 5, then
 * DXF newest first in rows 6 to 12. Each row pairs a caption with its file type, release, engine
 * code and extension.
 */
#include "writers/save_as_versions.h"

namespace vz::writers {

const std::array<SaveAsVersion, kSaveAsVersionCount> SaveAsVersions = {{
    {"AutoCAD DWG 2007/2008/2009", FileType::kDwg, "2007", 36, ".dwg"},
    {"AutoCAD DWG 2004/2005/2006", FileType::kDwg, "2004", 24, ".dwg"},
    {"Autocad DWG 2000/2002", FileType::kDwg, "2000", 12, ".dwg"},
    {"Autocad DWG 14", FileType::kDwg, "14", 8, ".dwg"},
    {"Autocad DWG 13", FileType::kDwg, "13", kDwgR13SaveAsCode, ".dwg"},
    {"Autocad DWG 12", FileType::kDwg, "12", -3, ".dwg"},
    {"DXF 2007/2008/2009", FileType::kDxf, "2007", 37, ".dxf"},
    {"DXF 2004/2005/2006", FileType::kDxf, "2004", 25, ".dxf"},
    {"DXF 2000/2002", FileType::kDxf, "2000", 13, ".dxf"},
    {"DXF 14", FileType::kDxf, "14", 9, ".dxf"},
    {"DXF 12", FileType::kDxf, "12", 1, ".dxf"},
    {"DXF 10", FileType::kDxf, "10", -4, ".dxf"},
    {"DXF 9", FileType::kDxf, "9", -5, ".dxf"},
}};

}  // namespace vz::writers
