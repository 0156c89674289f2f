// Hooks of counted references: lists of handles and dictionary entries.
// Each hook's reading (bits to DXF-shaped tags) and writing (tags back to bits) side by side.
#include <string>
#include <vector>

#include "dwg/kinds/hook_codecs.h"
#include "dwg/kinds/hook_writer.h"
#include "dwg/kinds/tag_builder.h"

namespace vz::engine::dwg {

using model::Tag;

// The count is rejected when it is negative or exceeds the handle-stream bits left divided by 8;
// for example, 40 bits left allow at most 5. On failure the stored count is 0.
void DecodeCount(TagBuilder& o, const DwgField&) {
  BitReader& in = o.in();
  int64_t n = in.BL();
  // Each reference takes at least a byte of the handle stream.
  if (n < 0 || static_cast<uint64_t>(n) > o.r().HandleBitsLeft() / 8) in.Fail("count out of range");
  o.count = in.ok() ? n : 0;
}

void write::EncodeCount(write::HookWriter& hw, const DwgField&) {
  RecordWriter& w = hw.w;
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  HookState& s = hw.s;
  const DwgKindFields& kind = hw.kind;
  const size_t index = hw.index;
  // The count of the references a later field of this kind writes.
  int code = 0;
  for (size_t k = index + 1; k < kind.fields.size() && !code; ++k)
    if (kind.fields[k].hook == Hook::kCountedHandles) code = kind.fields[k].code;
  s.count = 0;
  for (const Tag* x : t.tags())
    if (x->code == code && w.ctx().Writes(model::ParseHandle(x->text))) ++s.count;
  d.BL(static_cast<int32_t>(s.count));
}

void DecodeCountedHandles(TagBuilder& o, const DwgField& f) {
  for (int64_t i = 0; i < o.count && o.r().ok(); ++i) {
    uint64_t h = o.r().Handle();
    // Null handles, and every handle when f.code is 0, are consumed from the stream but produce no
    // tag.
    if (h && f.code) o.Handle(f.code, h);
  }
}

void write::EncodeCountedHandles(write::HookWriter& hw, const DwgField& f) {
  RecordWriter& w = hw.w;
  TagSource& t = hw.w.tags();
  for (const Tag* x : t.TakeAll(f.code)) {
    const uint64_t h = model::ParseHandle(x->text);
    if (w.ctx().Writes(h)) w.Ref(kHardPointer, h);
  }
}

void DecodeEntryCount(TagBuilder& o, const DwgField&) {
  BitReader& in = o.in();
  // No range check is done here; DecodeDictEntries checks the count before using it.
  o.count = in.BL();
}

void write::EncodeEntryCount(write::HookWriter& hw, const DwgField&) {
  RecordWriter& w = hw.w;
  TagSource& t = hw.w.tags();
  BitWriter& d = hw.w.data();
  HookState& s = hw.s;
  s.count = 0;
  uint64_t pending = 0;
  bool named = false;
  // A 350 or 360 handle is counted only when a code 3 name has come before it since the last pair.
  // This matches the pairing EncodeDictEntries uses to write entries.
  for (const Tag* x : t.tags()) {
    if (x->code == 3) named = true, pending = 0;
    if ((x->code == 350 || x->code == 360) && named) {
      pending = model::ParseHandle(x->text);
      if (w.ctx().Writes(pending)) ++s.count;
      named = false;
    }
  }
  d.BL(static_cast<int32_t>(s.count));
}

void DecodeDictEntries(TagBuilder& o, const DwgField& f) {
  BitReader& in = o.in();
  if (o.count < 0 || static_cast<uint64_t>(o.count) > in.bits_left()) {
    in.Fail("entry count out of range");
    return;
  }
  std::vector<std::string> names;
  // All names are read from the data first, and then one handle per name from the reference
  // stream, paired in order; a nonzero 280 makes the handles 360 tags, otherwise 350.
  for (int64_t i = 0; i < o.count && in.ok(); ++i) names.push_back(o.TV());
  const int code = o.d().object.Int(280) ? 360 : 350;
  for (const auto& name : names) {
    o.Str(f.code, name);
    o.Handle(code, o.r().Handle());
  }
}

void write::EncodeDictEntries(write::HookWriter& hw, const DwgField&) {
  RecordWriter& w = hw.w;
  TagSource& t = hw.w.tags();
  const bool hard = t.Peek(280) && t.Peek(280)->AsInt() != 0;
  std::string name;
  bool named = false;
  for (const Tag* x : t.tags()) {
    if (x->code == 3) {
      name = x->text;
      named = true;
    } else if ((x->code == 350 || x->code == 360) && named) {
      const uint64_t h = model::ParseHandle(x->text);
      named = false;
      // A skipped pair still clears named, so a following handle without its own name is not
      // written under this name.
      if (!w.ctx().Writes(h)) continue;
      w.Text(name);
      w.Ref(hard ? kHardOwner : kSoftOwner, h);
    }
  }
}

}  // namespace vz::engine::dwg
