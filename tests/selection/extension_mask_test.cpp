/*
 * Checks ExtensionInMask, a case-insensitive substring search of an extension within a mask
 * string. It also checks MakeExtensionIcons, which fills a TIntegerHash mapping extensions to icon
 * numbers by asking a callback once per extension.
 */
#include "selection/extension_mask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz::selection {
namespace {

TEST(ExtensionInMask, IsACaseInsensitiveSubstringSearch) {
  struct Case {
    std::string extension;
    std::string mask;
    bool expected;
  };
  // The mask is not split into patterns. Fragments such as ".DW" or "G;*.d" match because they
  // occur in its text, and an empty extension or an empty mask never matches.
  const Case cases[] = {
      {".dwg", "*.DWG;*.DXF", true},
      {".Dxf", "*.DWG;*.DXF", true},
      {".dwf", "*.DWG;*.DXF", false},
      {".DW", "*.DWG;*.DXF", true},
      {".dwg;", "*.DWG;*.DXF", true},
      {"G;*.d", "*.DWG;*.DXF", true},
      {".dxf", "*.DWG", false},
      {".DWF", "*.DWF", true},
      {".dwfx", "*.DWF", false},
      {".DWG;*.DXF;", "*.DWG;*.DXF", false},
      {"", "*.DWG;*.DXF", false},
      {".dwg", "", false},
      // Only ASCII letters fold; other bytes must match exactly.
      {".d\xC3\xA9", "*.D\xC3\xA9", true},
      {".d\xC3\xA9", "*.D\xC3\x89", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension + " in " + c.mask);
    EXPECT_EQ(ExtensionInMask(c.extension, c.mask), c.expected);
  }
}

TEST(MakeExtensionIcons, BothCasesOfAnExtensionShareItsIcon) {
  std::vector<std::string> asked;
  TIntegerHash icons = MakeExtensionIcons([&asked](std::string_view upper_ext) {
    asked.emplace_back(upper_ext);
    return static_cast<int32_t>(10 * asked.size());
  });
  // The callback is asked in this order with upper-case extensions, returning 10, 20, 30. Each
  // answer is stored under both the upper and the lower spelling, which gives six keys.
  EXPECT_EQ(asked, (std::vector<std::string>{".DWG", ".DXF", ".DWF"}));
  EXPECT_EQ(icons.KeyCount(), 6);
  struct Case {
    const char* key;
    int32_t icon;
  };
  const Case cases[] = {{".dwg", 10}, {".DWG", 10}, {".dxf", 20},
                        {".DXF", 20}, {".dwf", 30}, {".DWF", 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(icons.GetValue(c.key), c.icon);
  }
  // Mixed-case spellings are absent because the table compares keys exactly, and GetValue of a
  // missing key throws EHashFindError.
  EXPECT_FALSE(icons.HasKey(".Dwg"));
  try {
    icons.GetValue(".TXT");
    ADD_FAILURE() << "no exception";
  } catch (const EHashFindError& e) {
    EXPECT_STREQ(e.what(), "Key \".TXT\" not found");
  }
}

}  // namespace
}  // namespace vz::selection
