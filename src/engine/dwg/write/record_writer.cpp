/*
 * Turns one model object into a binary object record. TagSource gathers the object's tags that lie
 * outside the 102 groups and extended data, and hands them out field by field, marking each one as
 * taken. RecordWriter fills a data stream, a handle stream and, from R2007, a string stream. A
 * caller constructs the writer, calls Common() for the shared start, adds its own fields through
 * data(), tags(), Text and Ref, and then calls Finish. Finish patches the size placeholder that
 * Common left and wraps the streams in an MS size and a CRC-16.
 */
#include "engine/dwg/write/record_writer.h"

#include <algorithm>
#include <cstring>

#include "engine/dwg/dwg_crc.h"
#include "engine/dwg/write/colour_encoding.h"
#include "engine/dwg/write/string_stream_writer.h"
#include "engine/model/kind_id.h"

namespace vz::engine::dwg::write {

using model::Tag;

// Compares bytes after tolower, so "Layer" and "LAYER" are equivalent. The cast to unsigned char
// keeps bytes above 0x7F from reaching tolower as negative values.
bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

// Returns 0 both for an unknown table and for an unknown name, and callers treat 0 as "no handle".
uint64_t WriteContext::Named(const std::string& table, const std::string& name) const {
  auto t = names.find(table);
  if (t == names.end()) return 0;
  auto it = t->second.find(name);
  return it == t->second.end() ? 0 : it->second;
}

// Maps a lineweight to its position in the 24-value table, for example 25 to 7 and 211 to 23. The
// values -1, -2 and -3 map to 29, 30 and 31, and any value not in the table also maps to 31.
int LineweightIndex(int64_t lw) {
  static constexpr int kValues[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                    53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  if (lw == -1) return 29;
  if (lw == -2) return 30;
  if (lw == -3) return 31;
  for (int i = 0; i < 24; ++i)
    if (kValues[i] == lw) return i;
  return 31;
}

// ---- TagSource -------------------------------------------------------------------------

TagSource::TagSource(const model::Object& o) {
  // Only tags before the extended data are offered.
  const size_t end = o.XDataBegin();
  bool in_group = false;
  for (size_t i = 0; i < end; ++i) {
    const Tag& t = o.tags[i];
    if (t.code == 102) {
      // A 102 tag starting with '{' opens a group and any other 102 tag closes it; the tags in
      // between are skipped.
      in_group = !t.text.empty() && t.text[0] == '{';
      continue;
    }
    if (in_group) continue;
    tags_.push_back(&t);
  }
  // taken_ runs parallel to tags_, index for index.
  taken_.assign(tags_.size(), false);
}

// The part runs from just after the first matching 100 tag up to the next 100 tag. When the marker
// is missing, begin and end stay 0, so Take falls straight to the whole-record search.
void TagSource::EnterPart(std::string_view marker) {
  part_begin_ = part_end_ = 0;
  for (size_t i = 0; i < tags_.size(); ++i)
    if (tags_[i]->code == 100 && tags_[i]->text == marker) {
      part_begin_ = part_end_ = i + 1;
      while (part_end_ < tags_.size() && tags_[part_end_]->code != 100) ++part_end_;
      return;
    }
}

// Searches the entered part first and then the whole record in order, so a code found in no part
// still resolves to its first untaken occurrence.
const Tag* TagSource::Take(int code) {
  for (size_t i = part_begin_; i < part_end_; ++i)
    if (!taken_[i] && tags_[i]->code == code) {
      taken_[i] = true;
      return tags_[i];
    }
  for (size_t i = 0; i < tags_.size(); ++i)
    if (!taken_[i] && tags_[i]->code == code) {
      taken_[i] = true;
      return tags_[i];
    }
  return nullptr;
}

// Ignores the taken marks and never sets one, so it can read a value that a later Take still
// consumes.
const Tag* TagSource::Peek(int code) const {
  for (const Tag* t : tags_)
    if (t->code == code) return t;
  return nullptr;
}

double TagSource::Real(int code, double fallback) {
  const Tag* t = Take(code);
  return t ? t->AsReal() : fallback;
}

int64_t TagSource::Int(int code, int64_t fallback) {
  const Tag* t = Take(code);
  return t ? t->AsInt() : fallback;
}

std::string TagSource::Text(int code, std::string fallback) {
  const Tag* t = Take(code);
  return t ? t->text : fallback;
}

// Takes code, code+10 and code+20, for example 10, 20 and 30. Each coordinate falls back on its
// own when its tag is missing.
Point3 TagSource::P3(int code, Point3 fallback) {
  return {Real(code, fallback.x), Real(code + 10, fallback.y), Real(code + 20, fallback.z)};
}

Point2 TagSource::P2(int code, Point2 fallback) {
  return {Real(code, fallback.x), Real(code + 10, fallback.y)};
}

int64_t TagSource::Flags(int code) const {
  const Tag* t = Peek(code);
  return t ? t->AsInt() : 0;
}

// Counts only the tags not yet taken, so the result shrinks as fields are read.
size_t TagSource::Count(int code) const {
  size_t n = 0;
  for (size_t i = 0; i < tags_.size(); ++i) n += !taken_[i] && tags_[i]->code == code;
  return n;
}

std::vector<const Tag*> TagSource::TakeAll(int code) {
  std::vector<const Tag*> out;
  for (size_t i = 0; i < tags_.size(); ++i)
    if (!taken_[i] && tags_[i]->code == code) {
      taken_[i] = true;
      out.push_back(tags_[i]);
    }
  return out;
}

// ---- RecordWriter ------------------------------------------------------------------------

RecordWriter::RecordWriter(const WriteContext& ctx, const model::Object& o, const Links& links,
                           uint16_t type)
    : ctx_(ctx), object_(o), links_(links), type_(type), tags_(o) {
  // Reactors and the extension dictionary from the 102 groups.
  std::string group;
  // Scans the same range as TagSource, collecting the 330 tags inside {ACAD_REACTORS and the 360
  // tag inside {ACAD_XDICTIONARY; a later 360 overwrites an earlier one.
  const size_t end = o.XDataBegin();
  for (size_t i = 0; i < end; ++i) {
    const Tag& t = o.tags[i];
    if (t.code == 102) {
      group = (!t.text.empty() && t.text[0] == '{') ? t.text : std::string();
      continue;
    }
    if (group.empty()) continue;
    const uint64_t h = model::ParseHandle(t.text);
    if (!ctx.Writes(h)) continue;  // a reference to a record left out
    if (group == "{ACAD_REACTORS" && t.code == 330) reactors_.push_back(h);
    if (group == "{ACAD_XDICTIONARY" && t.code == 360) xdictionary_ = h;
  }
}

// Before R2007 the text goes inline through the context's encoding. From R2007 it goes to
// strings_, and the flag tells Finish to close that stream.
void RecordWriter::Text(std::string_view utf8) {
  if (!AtLeast(Release::R2007)) {
    ctx_.Text(data_, utf8);
    return;
  }
  strings_.TU(utf8);
  has_strings_ = true;
}

// Field order is type, then the size placeholder (from R2000 right after the type), then handle
// and extended data. Before R2000 the placeholder comes after the extended data, and for entities
// after the proxy graphics.
void RecordWriter::Common() {
  data_.OT(type_, AtLeast(Release::R2010));
  if (AtLeast(Release::R2000)) {
    size_at_ = data_.position();
    data_.RL(0);
  }
  data_.H(0, object_.handle);
  ExtendedData();
  if (links_.entity) {
    EntityCommon();
    return;
  }
  if (!AtLeast(Release::R2000)) {
    size_at_ = data_.position();
    data_.RL(0);
  }
  // The object tail is the reactor count and the extension dictionary flag in the data, then
  // owner, reactors and extension dictionary in the handle stream.
  data_.BL(static_cast<int32_t>(reactors_.size()));
  XDictionaryFlag();
  Ref(kSoftPointer, links_.owner);
  for (uint64_t r : reactors_) Ref(kSoftPointer, r);
  XDictionaryRef();
}

// From R2004 a flag says whether the extension dictionary reference is there at all.
void RecordWriter::XDictionaryFlag() {
  // The bit is true when there is no extension dictionary.
  if (AtLeast(Release::R2004)) data_.B(xdictionary_ == 0);
}

void RecordWriter::XDictionaryRef() {
  // Before R2004 the reference is always written, with handle 0 when there is none. From R2004 it
  // is written only when the flag said it exists.
  if (xdictionary_ != 0 || !AtLeast(Release::R2004)) Ref(kHardOwner, xdictionary_);
}

void RecordWriter::EntityCommon() {
  TagSource& t = tags_;
  uint64_t book_colour = 0;  // the DBCOLOR of a colour-book colour (R2004 on)
  // Proxy graphics, which only proxies carry here.
  const std::vector<uint8_t> graphics = object_.type == "ACAD_PROXY_ENTITY"
                                            ? ProxyGraphicsOf(object_)
                                            : std::vector<uint8_t>();
  // The byte count is a BLL from R2010 and an RL before.
  data_.B(!graphics.empty());
  if (!graphics.empty()) {
    if (AtLeast(Release::R2010))
      data_.BLL(graphics.size());
    else
      data_.RL(static_cast<uint32_t>(graphics.size()));
    data_.RawBytes(graphics);
  }
  if (!AtLeast(Release::R2000)) {
    size_at_ = data_.position();
    data_.RL(0);
  }
  data_.BB(static_cast<unsigned>(links_.entity_mode));
  data_.BL(static_cast<int32_t>(reactors_.size()));
  XDictionaryFlag();
  // The layer name defaults to "0"; a name the table lacks yields handle 0.
  const uint64_t layer = ctx_.Named("LAYER", t.Text(8, "0"));
  const std::string ltype = t.Text(6);
  int ltype_flags = 0;
  uint64_t ltype_handle = 0;
  // Linetype flags are 1 for BYBLOCK, 2 for CONTINUOUS and 3 for a name found in the LTYPE table.
  // An empty name, BYLAYER or an unknown name leaves flags 0 with no handle.
  if (model::EqualsNoCase(ltype, "BYBLOCK")) {
    ltype_flags = 1;
    ltype_handle = ctx_.ltype_byblock;
  } else if (model::EqualsNoCase(ltype, "CONTINUOUS")) {
    ltype_flags = 2;
    ltype_handle = ctx_.ltype_continuous;
  } else if (!ltype.empty() && !model::EqualsNoCase(ltype, "BYLAYER")) {
    ltype_handle = ctx_.Named("LTYPE", ltype);
    ltype_flags = ltype_handle ? 3 : 0;
  }
  // Before R2000 any linetype but the layer's is a reference.
  const bool r13_bylayer = ltype_handle == 0;
  if (!AtLeast(Release::R2000)) data_.B(r13_bylayer);
  // Before R2004 the flag is written false, and the prev and next handles follow in the handle
  // stream.
  const bool links = !AtLeast(Release::R2004);
  if (links) data_.B(false);  // the neighbours are given
  int64_t color = t.Int(62, 256);
  // A negative index is written as its magnitude, for example -7 as 7.
  if (color < 0) color = -color;
  if (AtLeast(Release::R2004)) {
    EntityColour c;
    c.index = static_cast<int>(color);
    if (const Tag* rgb = t.Take(420)) c.rgb = static_cast<uint32_t>(rgb->AsInt());
    if (const Tag* tr = t.Take(440)) c.transparency = static_cast<uint32_t>(tr->AsInt());
    // A colour-book name counts only when the context maps it to a record the file writes; that
    // handle is referenced later in the handle stream.
    if (const Tag* name = t.Take(430)) {
      const auto it = ctx_.book_colours.find(name->text);
      if (it != ctx_.book_colours.end() && ctx_.Writes(it->second)) book_colour = it->second;
    }
    c.book = book_colour != 0;
    WriteEntityColour(data_, c);
  } else {
    data_.BS(static_cast<int16_t>(color));
  }
  data_.BD(t.Real(48, 1.0));
  // A plot style of its own (by handle) when the entity names one the file holds; else by
  // layer.
  const model::Tag* style = object_.FindIn(390, "AcDbEntity");
  const uint64_t plot_style = style ? model::ParseHandle(style->text) : 0;
  const bool own_plot_style = AtLeast(Release::R2000) && ctx_.Writes(plot_style);
  if (style) t.Take(390);
  if (AtLeast(Release::R2000)) {
    data_.BB(static_cast<unsigned>(ltype_flags));
    data_.BB(own_plot_style ? 3 : 0);
  }
  // From 2007: the material (by layer unless the entity names one the file holds) and the
  // shadow flags.
  uint64_t material = 0;
  if (AtLeast(Release::R2007)) {
    if (const model::Tag* m = object_.FindIn(347, "AcDbEntity")) {
      material = model::ParseHandle(m->text);
      if (!ctx_.Writes(material)) material = 0;
    }
    // The 347 tag is taken even before a handle is resolved, so it never reaches a later field.
    t.Take(347);
    data_.BB(material ? 3 : 0);
    // The shadow flags are written as 0.
    data_.RC(0);
  }
  data_.BS(static_cast<int16_t>(t.Int(60, 0)));
  // A missing lineweight reads as -1, giving index 29.
  if (AtLeast(Release::R2000)) data_.RC(static_cast<uint8_t>(LineweightIndex(t.Int(370, -1))));
  // The 67 tag is consumed without being written; the space is carried by entity_mode instead.
  t.Take(67);

  // Handle order is owner (only in mode 0), reactors, extension dictionary, then layer and
  // linetype before R2000, then prev and next before R2004, the book colour, and from R2000 layer,
  // linetype, material and plot style.
  if (links_.entity_mode == 0) Ref(kSoftPointer, links_.owner);
  for (uint64_t r : reactors_) Ref(kSoftPointer, r);
  XDictionaryRef();
  if (!AtLeast(Release::R2000)) {
    Ref(kHardPointer, layer);
    if (!r13_bylayer) Ref(kHardPointer, ltype_handle);
  }
  if (links) {
    Ref(kSoftPointer, links_.prev);
    Ref(kSoftPointer, links_.next);
  }
  if (book_colour) Ref(kHardPointer, book_colour);
  if (AtLeast(Release::R2000)) {
    Ref(kHardPointer, layer);
    if (ltype_flags == 3) Ref(kHardPointer, ltype_handle);
    if (material) Ref(kHardPointer, material);
    if (own_plot_style) Ref(kHardPointer, plot_style);
  }
}

namespace {

// Writes little-endian, low byte first; for example 0x1234 over 2 bytes gives 34 12.
void Le(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void LeDouble(std::vector<uint8_t>& out, double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  Le(out, u, 8);
}

// Any character that is not a hex digit reads as 0.
uint8_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return 0;
}

}  // namespace

// Each 1001 group is encoded into bytes and written as a BS size, the APPID handle and the bytes.
// A group with an unknown APPID, no encodable items or 0x7FFF or more bytes is dropped. A BS 0
// always ends the list.
void RecordWriter::ExtendedData() {
  const auto& tags = object_.tags;
  // An XRECORD's data items take every code: its tags are all written as items.
  size_t i = model::KindOf(object_) == model::Kind::kXRecord ? tags.size() : object_.XDataBegin();
  while (i < tags.size()) {
    if (tags[i].code != 1001) {
      ++i;
      continue;
    }
    const uint64_t app = ctx_.Named("APPID", tags[i].text);
    std::vector<uint8_t> bytes;
    size_t k = i + 1;
    for (; k < tags.size() && tags[k].code != 1001; ++k) {
      const Tag& t = tags[k];
      const int c = t.code;
      switch (c) {
        case 1000: {
          if (AtLeast(Release::R2007)) {
            // From 2007 a count of UTF-16 units and the units, without a code page.
            std::vector<uint16_t> units = Utf8ToUtf16(t.text);
            // Truncated to 0x7FFF units, the most the 2-byte count carries here.
            if (units.size() > 0x7FFF) units.resize(0x7FFF);
            bytes.push_back(0);
            Le(bytes, units.size(), 2);
            for (uint16_t u : units) Le(bytes, u, 2);
            break;
          }
          // Before R2007 an item is code 0, a length byte, the 2-byte code page and at most 255
          // encoded bytes.
          std::string s = ctx_.Encode(t.text);
          if (s.size() > 255) s.resize(255);
          bytes.push_back(0);
          bytes.push_back(static_cast<uint8_t>(s.size()));
          Le(bytes, static_cast<uint64_t>(ctx_.code_page), 2);
          bytes.insert(bytes.end(), s.begin(), s.end());
          break;
        }
        case 1002:
          bytes.push_back(2);
          // A control item is 0 for an opening brace and 1 for "}".
          bytes.push_back(t.text == "}" ? 1 : 0);
          break;
        case 1003:
        case 1005: {
          bytes.push_back(static_cast<uint8_t>(c - 1000));
          const uint64_t h = model::ParseHandle(t.text);
          // Handles are written most significant byte first, unlike the little-endian numbers.
          for (int b = 7; b >= 0; --b) bytes.push_back(static_cast<uint8_t>(h >> (8 * b)));
          break;
        }
        case 1004: {
          // Hex pairs become bytes; an odd trailing digit is dropped and the count is capped at
          // 255. For example, "A1F" gives the single byte 0xA1.
          const size_t n = std::min<size_t>(t.text.size() / 2, 255);
          bytes.push_back(4);
          bytes.push_back(static_cast<uint8_t>(n));
          for (size_t b = 0; b < n; ++b)
            bytes.push_back(static_cast<uint8_t>(HexDigit(t.text[2 * b]) << 4 |
                                                 HexDigit(t.text[2 * b + 1])));
          break;
        }
        case 1010: case 1011: case 1012: case 1013: {
          // Pulls y and z from the immediately following c+10 and c+20 tags when present, else 0.
          // For example, 1011 followed only by 1021 gives z = 0.
          double v[3] = {t.real, 0, 0};
          for (int d = 1; d < 3; ++d)
            if (k + 1 < tags.size() && tags[k + 1].code == c + 10 * d) v[d] = tags[++k].real;
          bytes.push_back(static_cast<uint8_t>(c - 1000));
          for (double x : v) LeDouble(bytes, x);
          break;
        }
        case 1040: case 1041: case 1042:
          bytes.push_back(static_cast<uint8_t>(c - 1000));
          LeDouble(bytes, t.real);
          break;
        case 1070:
          // A 1070 value takes 2 bytes and a 1071 value takes 4.
          bytes.push_back(70);
          Le(bytes, static_cast<uint64_t>(t.integer), 2);
          break;
        case 1071:
          bytes.push_back(71);
          Le(bytes, static_cast<uint64_t>(t.integer), 4);
          break;
        default:
          break;  // a value no release's extended data holds
      }
    }
    if (app && !bytes.empty() && bytes.size() < 0x7FFF) {
      data_.BS(static_cast<int16_t>(bytes.size()));
      data_.H(kHardPointer, app);
      data_.RawBytes(bytes);
    }
    i = k;
  }
  data_.BS(0);
}

// Closes the string stream from R2007, then writes the data stream's bit count into the RL
// reserved by Common. It appends the handle bits, pads to a byte and prefixes the byte size as an
// MS. The CRC-16, seeded 0xC0C1, covers the size and the body.
std::vector<uint8_t> RecordWriter::Finish() {
  if (AtLeast(Release::R2007)) CloseStringStream(data_, strings_, has_strings_);
  const uint64_t main_bits = data_.position();
  data_.PatchRL(size_at_, static_cast<uint32_t>(main_bits));
  AppendBits(data_, handles_);
  data_.AlignToByte();
  const std::vector<uint8_t> body = data_.Take();
  BitWriter out;
  out.MS(static_cast<uint32_t>(body.size()));
  out.RawBytes(body);
  const uint16_t crc = Crc16(0xC0C1, out.bytes());
  out.RS(crc);
  return out.Take();
}

}  // namespace vz::engine::dwg::write
