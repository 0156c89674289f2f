// One flat JSON object per line: string and whole-number fields only, as the run's report
// writes them. File names are bytes, not always UTF-8: a byte that is not part of valid UTF-8
// is written as the lone surrogate \udcXX (the convention Python's os.fsdecode reads back), and
// parsed back to the same byte, so that every path survives the round trip.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vz::convert {

using JsonValue = std::variant<std::string, int64_t>;
using JsonFields = std::vector<std::pair<std::string, JsonValue>>;

// The object on one line, without the line end.
std::string EncodeJsonLine(const JsonFields& fields);

// The fields of one line; nullopt when the line is not one flat object of strings and whole
// numbers (a line cut short by a killed writer, say). Later fields replace earlier ones of the
// same name.
std::optional<std::map<std::string, JsonValue>> ParseJsonLine(std::string_view line);

}  // namespace vz::convert
