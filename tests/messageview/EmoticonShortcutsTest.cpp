// Cutting typed text at emoticon shortcuts: earliest first, the system table's order at one
// place, custom shortcuts only when strictly earlier.

#include <gtest/gtest.h>

#include "EmoticonShortcuts.h"

namespace {

struct ShortcutCase {
  const char* name;
  QString text;
  bool found;
  std::vector<EmoticonPiece> pieces;
};

TEST(EmoticonShortcuts, PiecesOfTypedText) {
  const EmoticonSet system{
      {QStringLiteral(":)"), QString(), QStringLiteral(":))"), QStringLiteral(":-(")},
      {QStringLiteral("s1.png"), QStringLiteral("s2.png"), QStringLiteral("s3.png"),
       QStringLiteral("s4.png")}};
  const EmoticonSet custom{{QStringLiteral(":)"), QStringLiteral("/cat")},
                           {QStringLiteral("c1.gif"), QStringLiteral("c2.gif")}};
  using P = EmoticonPiece;
  const std::vector<ShortcutCase> cases = {
      {"no shortcut", QStringLiteral("hello"), false, {{P::Text, {}, QStringLiteral("hello")}}},
      {"empty text", QString(), false, {}},
      {"system shortcut in text",
       QStringLiteral("a:)b"),
       true,
       {{P::Text, {}, QStringLiteral("a")},
        {P::System, QStringLiteral(":)"), QStringLiteral("s1.png")},
        {P::Text, {}, QStringLiteral("b")}}},
      // ":)" is listed before ":))" and starts at the same place: it wins.
      {"first listed wins at one place",
       QStringLiteral(":))"),
       true,
       {{P::System, QStringLiteral(":)"), QStringLiteral("s1.png")},
        {P::Text, {}, QStringLiteral(")")}}},
      // The custom ":)" starts at the same place as the system one: the system one wins.
      {"system wins over custom at one place",
       QStringLiteral(":)"),
       true,
       {{P::System, QStringLiteral(":)"), QStringLiteral("s1.png")}}},
      {"custom strictly earlier",
       QStringLiteral("/cat:-("),
       true,
       {{P::Custom, QStringLiteral("/cat"), QStringLiteral("c2.gif")},
        {P::System, QStringLiteral(":-("), QStringLiteral("s4.png")}}},
      {"shortcuts back to back",
       QStringLiteral(":):)"),
       true,
       {{P::System, QStringLiteral(":)"), QStringLiteral("s1.png")},
        {P::System, QStringLiteral(":)"), QStringLiteral("s1.png")}}},
  };
  for (const ShortcutCase& c : cases) {
    std::vector<EmoticonPiece> pieces;
    EXPECT_EQ(MatchEmoticonShortcuts(c.text, system, custom, pieces), c.found) << c.name;
    EXPECT_EQ(pieces, c.pieces) << c.name;
  }
}

}  // namespace
