#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/colour_sets.h"
#include "console/screen.h"
#include "console_support.h"
#include "resources/catalog.h"
#include "resources/shipped_catalog.h"

namespace kel {
namespace {

std::vector<char> g_block;

void parse(const std::string& text) {
  g_block.assign(text.begin(), text.end());
  g_block.push_back('\0');
  parse_message_catalog(g_block.data());
}

TEST(Catalog, ShippedCatalogIsTheDocumentedFile) {
  EXPECT_EQ(kShippedCatalogSize, 2304u);
  load_shipped_catalog();
  // The table of the shipped catalog: 1 to 29, 31, 32, 98, 99, 100 and 101 to 108.
  EXPECT_EQ(g_catalog.count, 42);
  EXPECT_STREQ(message_text(19), "Binary file");
  EXPECT_STREQ(message_text(5), "Press Enter");
  EXPECT_STREQ(message_text(1),
               "Welcome to KEL's installations\n\n%1, to start the installation. You may select the target drive "
               "and directory with F1 and a path to your batchfiles with F2.\nYou may abort this installation "
               "anytime with ESCAPE !");
  EXPECT_STREQ(message_text(9), "Archive %1:\nFile %2");
  EXPECT_STREQ(message_text(22), "%1%2Start the program with:\n%3\n%4");
  EXPECT_STREQ(message_text(100),
               "\nUsage : %1 [flags]\n\nThe following flags are supported :\n\nO<dir> Target-directory\n"
               "W<drv> Source drive\nF<file> Archive(es) to install\n");
  EXPECT_STREQ(message_text(108), "%s skipped\n");
  EXPECT_EQ(message_text(0), nullptr);
  EXPECT_EQ(message_text(30), nullptr);
}

TEST(Catalog, ShippedColourSetsAreTheBuiltInValues) {
  load_shipped_catalog();
  ColourSet colour = kBuiltInColourSet, mono = kBuiltInMonochromeSet;
  load_colour_set(colour, 98);
  load_colour_set(mono, 99);
  // The catalog's colour set differs from the built-in one only in role 6.
  const ColourSet catalog_colours = {{0x07, 0x70, 0x5E, 0x71, 0x1E, 0x70, 0x1F, 0x0B, 0x1B, 0x5F}};
  EXPECT_EQ(0, std::memcmp(&colour, &catalog_colours, sizeof colour));
  EXPECT_EQ(0, std::memcmp(&mono, &kBuiltInMonochromeSet, sizeof mono));
}

TEST(Catalog, ColourTexts) {
  parse("1:\r\n07,70\r\n2:\r\n07,00,70\r\n3:\r\n123\r\n4:\r\n1,2,3,4,5,6,7,8,9,a,b\r\n");
  struct { int number; std::vector<uint8_t> expect; } cases[] = {
      {1, {0x07, 0x70, 0xEE}}, {2, {0x07, 0x70, 0xEE}}, {3, {0x23, 0xEE}},
      {4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (auto& c : cases) {
    ColourSet set;
    std::memset(&set, 0xEE, sizeof set);
    load_colour_set(set, static_cast<int16_t>(c.number));
    for (size_t i = 0; i < c.expect.size(); ++i) EXPECT_EQ(set.attribute[i], c.expect[i]) << c.number << " " << i;
  }
  ColourSet untouched;
  std::memset(&untouched, 0xEE, sizeof untouched);
  load_colour_set(untouched, 77);
  EXPECT_EQ(untouched.attribute[0], 0xEE);
}

TEST(Catalog, ParserRules) {
  struct Case {
    const char* source;
    int number;
    const char* text;  // null: no such message
  } cases[] = {
      {"5:\r\n a  b\r\n  c\r\n\r\n6:\r\nx\r\n", 5, " a b c"},  // the first message keeps its blank
      {"4:\r\nw\r\n5:\r\n a  b\r\n  c\r\n\r\n6:\r\nx\r\n", 5, "a b c"},
      {"5:\r\nline\\n   \r\nnext\r\n9:\r\n", 5, "line\nnext"},
      {"5:\r\n~a b\r\nc~ d\r\n9:\r\n", 5, "a_b\nc d"},
      {"5:\r\nlast\r\n", 5, "last "},               // the file's last message keeps its space
      {"5:\r\nback\\slash \\~\r\n", 5, "back\\slash \\~"},
      {"1\r\n2:\r\ntwelve\r\n9:\r\n", 12, "twelve"},         // a label broken over two lines
      {"0:\r\nx\r\n", 0, nullptr},                     // 0 is no label
      {"5:\r\nfirst\r\n42 gone\r\n", 5, "first"},       // digits at a line start end the message
      {"5:\r\nkept\r\n6:", 6, nullptr},                 // a label without line end adds nothing
      {"7:\r\nA\r\n7:\r\nB\r\n", 7, "A"},               // the first of two equal numbers wins
      {"5:\r\n12,34\r\n9:\r\n", 5, "12,34"},                  // the first text line may begin with digits
      // As Windows and DOS editors leave a file: a byte-order mark, an end-of-file mark.
      {"\xEF\xBB\xBF" "1:\r\nfirst\r\n", 1, "first "},
      {"5:\r\n%s skipped\\n\r\n\x1A", 5, "%s skipped\n"},
      {"5:\nlf\n\x1A\x1A" "6:\nx\n", 6, nullptr},
  };
  for (const auto& c : cases) {
    parse(c.source);
    const char* t = message_text(static_cast<int16_t>(c.number));
    if (c.text == nullptr) {
      EXPECT_EQ(t, nullptr) << c.source;
    } else {
      ASSERT_NE(t, nullptr) << c.source;
      EXPECT_STREQ(t, c.text) << c.source;
    }
  }
}

TEST(Catalog, ParsingStopsAtTheSixtiethLabel) {
  std::string source;
  for (int i = 1; i <= 70; ++i) source += std::to_string(i) + ":\r\ntext " + std::to_string(i) + "\r\n";
  parse(source);
  EXPECT_EQ(g_catalog.count, 60);
  EXPECT_STREQ(message_text(58), "text 58");
  EXPECT_STREQ(message_text(60), "");
  EXPECT_EQ(message_text(61), nullptr);
}

}  // namespace
}  // namespace kel
