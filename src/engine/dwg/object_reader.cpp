/*
 * Reads one DWG object record through three bit readers over the same bytes. The data stream runs
 * from handle_bit up to main_bits, the handle stream from main_bits to the record's end, and the
 * R2007+ string stream from string_stream_bit, also bounded by main_bits. ReadCommonObject and
 * ReadCommonEntity read the leading fields and extended data from the data stream, then
 * ReadCommonHandles takes handles from the handle stream in a fixed order. Entity fields kept in
 * private flags decide which of those handles are present, so the data part must be read before
 * the handles. Stream failures are kept in the readers and reported by Error.
 */
#include "engine/dwg/object_reader.h"

#include <cstring>

#include "engine/dwg/detail/byte_io.h"
#include "engine/dwg/text_codec.h"
#include "engine/dxf/text_codec.h"

namespace vz::engine::dwg {

using model::Tag;

// Indexes 0 to 23 map through the table (index 7 gives 25), 29 gives -1 bylayer, 30 gives -2
// byblock, and any other index gives -3 default.
int LineweightFromIndex(int index) {
  static constexpr int kValues[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                    53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
  if (index >= 0 && index < 24) return kValues[index];
  if (index == 29) return -1;
  if (index == 30) return -2;
  return -3;
}

ObjectReader::ObjectReader(const DwgContainer& container, const ObjectRecord& record)
    : container_(container), record_(record), release_(container.release) {
  std::span<const uint8_t> bytes = container.Bytes(record);
  // The data reader ends at main_bits, so reading too far fails instead of running into the
  // handles.
  data_ = BitReader(bytes, record.main_bits);
  data_.Seek(record.handle_bit);
  handles_ = BitReader(bytes, static_cast<uint64_t>(record.size) * 8);
  handles_.Seek(record.main_bits);
  if (record.string_stream_bit) {
    // The string stream lies inside the main data, so it has the same end as the data reader.
    strings_ = BitReader(bytes, record.main_bits);
    strings_.Seek(*record.string_stream_bit);
    has_strings_ = true;
  }
}

std::string ObjectReader::TV() {
  // Without a string stream every text of the object is empty.
  std::string text = !AtLeast(Release::R2007) ? data_.T(container_.code_page)
                     : has_strings_           ? strings_.TU()
                                              : std::string();
  // Characters outside the code page are held as \U+XXXX, as in DXF: decoded the same way.
  if (text.find("\\U+") == std::string::npos && text.find("\\u+") == std::string::npos)
    return text;
  return dxf::DecodeUnicodeEscapes(text);
}

int64_t ObjectReader::DataBitsLeft() const {
  // Example: with main_bits 1000 and the data position at 996, 4 bits are left. A position of 1003
  // gives -3.
  uint64_t end = record_.string_stream_bit ? *record_.string_stream_bit : record_.main_bits;
  return static_cast<int64_t>(end) - static_cast<int64_t>(data_.position());
}

// Handles stored as offsets are resolved against this record's own handle.
uint64_t ObjectReader::Handle() { return AbsoluteHandle(handles_.H(), record_.handle); }

bool ObjectReader::NextTypedHandle(int* code, uint64_t* value) {
  // Eight bits are required because no handle is shorter than a byte.
  if (handles_.failed() || handles_.bits_left() < 8) return false;
  // The handle is read from a copy and kept only if that read succeeds, so a short or broken
  // handle leaves the stream unchanged and not failed.
  BitReader probe = handles_;
  HandleRef ref = probe.H();
  if (probe.failed()) return false;
  handles_ = probe;
  *code = ref.code >= 2 && ref.code <= 5 ? ref.code : 0;
  *value = AbsoluteHandle(ref, record_.handle);
  return true;
}

std::string ObjectReader::Error() const {
  // Streams are checked in the order data, handles, strings, so only the first failure found is
  // reported.
  if (data_.failed()) return "object data: " + data_.error();
  if (handles_.failed()) return "handle stream: " + handles_.error();
  if (has_strings_ && strings_.failed()) return "string stream: " + strings_.error();
  return {};
}

void ObjectReader::ReadExtendedData(CommonData& c) {
  const bool unicode = AtLeast(Release::R2007);
  for (;;) {
    // Each application block is a BS byte size, the application handle and that many bytes. A size
    // of zero or less ends the extended data.
    int size = data_.BS();
    if (size <= 0 || data_.failed()) break;
    uint64_t app = AbsoluteHandle(data_.H(), record_.handle);
    std::vector<uint8_t> bytes = data_.RawBytes(static_cast<uint64_t>(size));
    if (data_.failed()) break;
    std::vector<Tag> items;
    detail::LeCursor in{bytes};
    while (in.ok && in.pos < bytes.size()) {
      // The item's type byte plus 1000 gives the group code: byte 0 gives 1000 and byte 70 gives
      // 1070.
      int code = 1000 + static_cast<int>(in.Uint(1));
      switch (code) {
        case 1000: {
          std::string text;
          // R2007+ text is UTF-16 with a two-byte unit count. Earlier text has a one-byte length
          // and a code page, then bytes converted using the file's code page.
          if (unicode) {
            size_t n = in.Uint(2);
            std::vector<uint16_t> units;
            for (size_t i = 0; i < n && in.ok; ++i)
              units.push_back(static_cast<uint16_t>(in.Uint(2)));
            text = Utf16ToUtf8(units);
          } else {
            size_t n = in.Uint(1);
            in.Uint(2);  // code page of the text
            if (in.Need(n)) {
              text = CodePageToUtf8(
                  std::string_view(reinterpret_cast<const char*>(bytes.data() + in.pos), n),
                  container_.code_page);
              in.pos += n;
            }
          }
          items.push_back(Tag::Text(code, text));
          break;
        }
        case 1002:
          // A nonzero byte closes a brace group and zero opens one.
          items.push_back(Tag::Text(code, in.Uint(1) ? "}" : "{"));
          break;
        case 1003:
        case 1005: {
          // Handles are stored with their most significant byte first (checked against the
          // corpus), unlike the other values.
          uint64_t h = 0;
          for (int i = 0; i < 8 && in.Need(1); ++i) h = (h << 8) | bytes[in.pos++];
          items.push_back(Tag::Handle(code, h));
          break;
        }
        case 1004: {
          // A one-byte length is followed by the data, shown in upper-case hex, two characters per
          // byte: bytes 0x1F 0xA0 give "1FA0".
          size_t n = in.Uint(1);
          std::string hex;
          static const char* kHex = "0123456789ABCDEF";
          for (size_t i = 0; i < n && in.Need(1); ++i) {
            uint8_t v = bytes[in.pos++];
            hex += kHex[v >> 4];
            hex += kHex[v & 15];
          }
          items.push_back(Tag::Text(code, hex));
          break;
        }
        case 1010:
        case 1011:
        case 1012:
        case 1013: {
          // One point item becomes three tags: code 1010 gives 1010, 1020 and 1030.
          double x = in.Double(), y = in.Double(), z = in.Double();
          items.push_back(Tag::Real(code, x));
          items.push_back(Tag::Real(code + 10, y));
          items.push_back(Tag::Real(code + 20, z));
          break;
        }
        case 1040:
        case 1041:
        case 1042:
          items.push_back(Tag::Real(code, in.Double()));
          break;
        case 1070:
          // The two-byte and four-byte values are taken as signed.
          items.push_back(Tag::Int(code, static_cast<int16_t>(in.Uint(2))));
          break;
        case 1071:
          items.push_back(Tag::Int(code, static_cast<int32_t>(in.Uint(4))));
          break;
        default:
          in.ok = false;  // an item this reader does not know: the application's data is dropped
          break;
      }
    }
    // A block with an unknown item or a short read is dropped whole. Its bytes were already taken
    // from the data stream, so the blocks after it are still read.
    if (!in.ok) continue;
    c.xdata.push_back(Tag::Handle(1001, app));
    c.xdata.insert(c.xdata.end(), items.begin(), items.end());
  }
}

void ObjectReader::ReadCommonHandles(CommonData& c, bool entity, int reactors, bool xdic_missing) {
  // An entity whose mode says paper or model space has no owner handle. Objects always have one.
  if (!entity || c.entity_mode == 0) c.owner = Handle();
  for (int i = 0; i < reactors && handles_.ok(); ++i) c.reactors.push_back(Handle());
  if (!xdic_missing) c.xdictionary = Handle();
  if (!entity) return;
  // Before R2000 the layer comes here, and the linetype follows unless the entity's bylayer flag
  // was set. linetype_flags is set to 3 so the linetype is taken as given by handle.
  if (!AtLeast(Release::R2000)) {
    c.layer = Handle();
    if (!r13_bylayer_linetype_) {
      c.linetype = Handle();
      c.linetype_flags = 3;
    }
  }
  if (!AtLeast(Release::R2004) && !c.no_links) {
    c.prev_entity = Handle();
    c.next_entity = Handle();
  }
  // R2004+ colour-book colour (flag 0x4000 of the colour field) refers to a DBCOLOR object by this
  // handle.
  if (AtLeast(Release::R2004) && (color_flags_ & 0x4000)) c.book_colour = Handle();
  if (AtLeast(Release::R2000)) {
    c.layer = Handle();
    if (c.linetype_flags == 3) c.linetype = Handle();
    if (AtLeast(Release::R2007) && material_flags_ == 3) c.material = Handle();
    if (plot_style_flags_ == 3) c.plot_style = Handle();
    // R2010+: one handle follows for each visual-style flag set. These handles are read only to
    // step past them.
    if (AtLeast(Release::R2010))
      for (bool v : visual_styles_)
        if (v) Handle();
  }
}

void ObjectReader::ReadCommonObject(CommonData& c) {
  // The object's own handle is stored as an absolute value, so it is resolved against 0.
  c.handle = AbsoluteHandle(data_.H(), 0);
  ReadExtendedData(c);
  if (!AtLeast(Release::R2000)) data_.RL();  // size in bits, known from the object map
  int reactors = data_.BL();
  // From R2004 a set bit means there is no extended dictionary handle. Before R2004 one is always
  // read.
  bool xdic_missing = AtLeast(Release::R2004) ? data_.B() != 0 : false;
  if (AtLeast(Release::R2013)) data_.B();  // data store flag
  // Each handle takes at least one byte, so a count above the handle bytes left cannot be right.
  // The failure is recorded on the data stream and reported by Error.
  if (reactors < 0 || static_cast<uint64_t>(reactors) > handles_.bits_left() / 8)
    data_.Fail("reactor count out of range");
  ReadCommonHandles(c, false, reactors, xdic_missing);
}

void ObjectReader::ReadCommonEntity(CommonData& c) {
  c.handle = AbsoluteHandle(data_.H(), 0);
  ReadExtendedData(c);
  // The graphics size is in bytes, BLL from R2010 and RL before. It must fit in the data left, and
  // the bytes are skipped so the fields after them line up.
  if (data_.B()) {  // proxy graphics: located here, read by the records that carry them
    uint64_t size = AtLeast(Release::R2010) ? data_.BLL() : data_.RL();
    if (size > data_.bits_left() / 8) {
      data_.Fail("graphics size out of range");
    } else {
      c.graphics_bit = data_.position();
      c.graphics_bytes = size;
      data_.Skip(size * 8);
    }
  }
  if (!AtLeast(Release::R2000)) data_.RL();
  c.entity_mode = data_.BB();
  int reactors = data_.BL();
  bool xdic_missing = AtLeast(Release::R2004) ? data_.B() != 0 : false;
  if (AtLeast(Release::R2013)) data_.B();  // data store flag
  // R13 to R14: a set bit means bylayer linetype, and no linetype handle follows.
  if (!AtLeast(Release::R2000)) r13_bylayer_linetype_ = data_.B() != 0;
  // From R2004 entities carry no previous and next links.
  c.no_links = AtLeast(Release::R2004) ? true : data_.B() != 0;
  if (!AtLeast(Release::R2004)) {
    c.color = data_.BS();
  } else {
    // From R2004 the low 9 bits are the colour index and the top three bits are flags: 0x8000 an
    // RGB value follows, 0x4000 a colour-book colour, 0x2000 a transparency value follows.
    int v = static_cast<uint16_t>(data_.BS());
    color_flags_ = v & 0xE000;
    c.color = v & 0x1FF;
    // A colour from a colour book (0x4000) is the book colour object's: no value follows.
    if ((v & 0x8000) && !(v & 0x4000)) {
      uint32_t rgb = static_cast<uint32_t>(data_.BL());
      c.true_color = rgb & 0xFFFFFF;
      // The high byte says how the colour is given: 0xC3 is an index in the low byte.
      if ((rgb >> 24) == 0xC3)
        c.color = static_cast<int>(rgb & 0xFF), c.true_color = -1;
      else if ((rgb >> 24) == 0xC0)
        c.color = 256, c.true_color = -1;
      else if ((rgb >> 24) == 0xC1)
        c.color = 0, c.true_color = -1;
    }
    if (v & 0x2000) c.transparency = static_cast<uint32_t>(data_.BL());
  }
  c.linetype_scale = data_.BD();
  if (AtLeast(Release::R2000)) {
    // From R2000 the linetype and plot-style flags decide whether their handles follow: a value of
    // 3 means they do.
    c.linetype_flags = data_.BB();
    plot_style_flags_ = data_.BB();
  }
  if (AtLeast(Release::R2007)) {
    material_flags_ = data_.BB();
    c.shadow = data_.RC();
  }
  if (AtLeast(Release::R2010))
    for (bool& v : visual_styles_) v = data_.B() != 0;
  c.invisible = data_.BS();
  if (AtLeast(Release::R2000)) c.lineweight = LineweightFromIndex(data_.RC());
  if (reactors < 0 || static_cast<uint64_t>(reactors) > handles_.bits_left() / 8)
    data_.Fail("reactor count out of range");
  // The handles come last because the flags read above decide which of them are present.
  ReadCommonHandles(c, true, reactors, xdic_missing);
}

}  // namespace vz::engine::dwg
