// Named values of the export objects' integer settings. The surface keeps its integer
// setters (SetPdfOptionA..E, SetDwfOptionA/B, ExportPdf's flags, ExportDwf's codes); the
// writers pass these names and the engine reads them.
#pragma once

#include <cstdint>

namespace vz::engine {

// The switches SetPdfOptionA..E and SetDwfOptionA/B: zero is off, any other value is on
// (the writers pass -1, the surface's true).
inline constexpr int32_t kOptionOff = 0;
inline constexpr int32_t kOptionOn = -1;
constexpr bool IsOptionOn(int32_t value) { return value != kOptionOff; }

// What each switch turns on (engine/host/pdf_export.h and dwf_export.h say how):
//   PDF  A monochrome   B black paper   C lineweights off   D searchable text
//        E viewport frames;  text A the document title, text B its subject
//   DWF  A monochrome   B lineweights off

// ExportPdf's flags, bits; any other bit is an error.
inline constexpr int32_t kPdfFitToPaper = 1;     // every plot scaled to fit its paper
inline constexpr int32_t kPdfCenter = 2;         // every plot centred on its paper
inline constexpr int32_t kPdfDocumentInfo = 4;   // title, subject and creator written
inline constexpr int32_t kPdfBookmarks = 8;      // a bookmark per page, named after its layout
inline constexpr int32_t kPdfAllFlags = kPdfFitToPaper | kPdfCenter | kPdfDocumentInfo | kPdfBookmarks;

// ExportDwf's version codes: 4.2 and 5.5 write one W2D stream (one page), 6.0 a package.
inline constexpr int32_t kDwfVersion42 = 42;
inline constexpr int32_t kDwfVersion55 = 55;
inline constexpr int32_t kDwfVersion60 = 600;

// ExportDwf's format codes: how the W2D opcodes are written.
inline constexpr int32_t kDwfCompressed = 0;  // binary, in one zlib-compressed block
inline constexpr int32_t kDwfBinary = 1;
inline constexpr int32_t kDwfAscii = 2;

}  // namespace vz::engine
