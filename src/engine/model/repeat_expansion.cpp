/*
 * Writes out REPEAT ... ENDREP arrays as copies. ExpandRepeats first checks for either marker and
 * only then runs an Expander: Run walks the records, recursing at each REPEAT to gather the body
 * up to its ENDREP, and Repeat places the moved copies. The running count lives in the caller's
 * copies_made, so the kMaxRepeatCopies limit also counts what earlier calls with the same counter
 * added.
 */
#include "engine/model/repeat_expansion.h"
#include "engine/model/kind_id.h"

#include <algorithm>

namespace vz::engine::model {
namespace {


// Point coordinates of the record kinds these files hold: X in 10..18, Y in 20..28.
void Move(Object& o, double dx, double dy) {
  // Every tag in the coordinate code ranges is shifted, so a record with several points moves as a
  // whole.
  for (Tag& t : o.tags) {
    if (t.code >= 10 && t.code <= 18) t.real += dx;
    if (t.code >= 20 && t.code <= 28) t.real += dy;
  }
}

class Expander {
 public:
  explicit Expander(size_t& copies) : copies_(copies) {}

  // Expands records[begin, end) into out; returns the index after what it consumed.
  size_t Run(std::vector<Object>& records, size_t begin, size_t end, std::vector<Object>& out,
             bool nested) {
    size_t i = begin;
    while (i < end) {
      Object& r = records[i];
      if (KindOf(r) == Kind::kEndRep) {
        if (nested) return i;  // the caller's array ends here
        ++i;                   // an ENDREP without its REPEAT: nothing to repeat
        continue;
      }
      if (KindOf(r) != Kind::kRepeat) {
        out.push_back(std::move(r));
        ++i;
        continue;
      }
      std::vector<Object> body;
      // The nested call stops at the first ENDREP it meets and returns that index, so nested
      // arrays close innermost first.
      size_t close = Run(records, i + 1, end, body, true);
      // Without an ENDREP the nested walk ran to `end`, so nothing is left for this level either
      // and it returns at once.
      if (close >= end) {  // no ENDREP: the records stand once
        for (auto& b : body) out.push_back(std::move(b));
        return close;
      }
      Repeat(body, records[close], out);
      i = close + 1;
    }
    return i;
  }

  int left_out() const { return left_out_; }

 private:
  void Repeat(std::vector<Object>& body, const Object& end_record, std::vector<Object>& out) {
    // Counts below 1 are raised to 1, so a zero or negative count keeps the body once instead of
    // dropping it.
    const int64_t columns = std::max<int64_t>(1, end_record.Int(70, 1));
    const int64_t rows = std::max<int64_t>(1, end_record.Int(71, 1));
    const double dx = end_record.Real(40, 0), dy = end_record.Real(41, 0);
    // Copies beyond the one already there: columns 3, rows 2 and a body of 4 records give
    // (3*2-1)*4 = 20.
    const size_t extra = static_cast<size_t>(columns * rows - 1) * body.size();
    // The room left under the limit; a counter already past the limit leaves no room at all.
    if (extra > kMaxRepeatCopies - std::min(copies_, kMaxRepeatCopies)) {
      left_out_ += static_cast<int>(std::min<size_t>(extra, 1u << 30));
      for (auto& b : body) out.push_back(std::move(b));
      return;
    }
    copies_ += extra;
    // Row 0, column 0 places the body unmoved; column 2, row 1 with spacing 5 and 3 moves it by
    // (10, 3).
    for (int64_t row = 0; row < rows; ++row) {
      for (int64_t column = 0; column < columns; ++column) {
        for (const Object& b : body) {
          out.push_back(b);
          Move(out.back(), static_cast<double>(column) * dx, static_cast<double>(row) * dy);
        }
      }
    }
  }

  size_t& copies_;
  int left_out_ = 0;
};

}  // namespace

int ExpandRepeats(std::vector<Object>& records, size_t& copies_made) {
  bool any = std::any_of(records.begin(), records.end(), [](const Object& o) {
    const Kind k = KindOf(o);
    return k == Kind::kRepeat || k == Kind::kEndRep;
  });
  if (!any) return 0;
  Expander e(copies_made);
  std::vector<Object> out;
  out.reserve(records.size());
  e.Run(records, 0, records.size(), out, false);
  records = std::move(out);
  return e.left_out();
}

}  // namespace vz::engine::model
