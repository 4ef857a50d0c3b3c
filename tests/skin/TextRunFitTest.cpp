// Text runs cut to a width as one text: every character 10 pixels wide, "…" 12, and run 1 in
// a font twice as wide, so a cut that measured every run in one font would show.

#include <gtest/gtest.h>

#include "TextRunFit.h"

namespace {

int Measure(int run, const QString& text) {
  int width = 0;
  for (const QChar c : text)
    width += c == u'…' ? 12 : c.isLowSurrogate() ? 0 : 10;
  return run == 1 ? 2 * width : width;
}

TEST(TextRunFit, RunsThatOverflowEndInAnEllipsisAfterTheLastCharacterThatFits) {
  struct Case {
    std::vector<QString> runs;
    int width;
    std::vector<QString> shown;
  };
  const Case cases[] = {
      // Everything fits, to the last pixel.
      {{u"abc"_qs, u"de"_qs, u"f"_qs}, 100, {u"abc"_qs, u"de"_qs, u"f"_qs}},
      {{u"abc"_qs, u"de"_qs, u"f"_qs}, 80, {u"abc"_qs, u"de"_qs, u"f"_qs}},
      {{}, 0, {}},
      // The last run is cut within itself.
      {{u"abc"_qs, u"de"_qs, u"fghij"_qs}, 102, {u"abc"_qs, u"de"_qs, u"fg…"_qs}},
      {{u"abc"_qs, u"de"_qs, u"fghij"_qs}, 101, {u"abc"_qs, u"de"_qs, u"f…"_qs}},
      // The wide run overflows: cut inside it, measured in its own font.
      {{u"abc"_qs, u"defg"_qs}, 94, {u"abc"_qs, u"de…"_qs}},
      {{u"abc"_qs, u"defg"_qs}, 93, {u"abc"_qs, u"d…"_qs}},
      // No character of the overflowing run fits before "…": only "…" in that run.
      {{u"abc"_qs, u"de"_qs, u"fg"_qs}, 85, {u"abc"_qs, u"de"_qs, u"…"_qs}},
      // Not even "…" fits after the run before it: the cut moves back into that run.
      {{u"abc"_qs, u"de"_qs, u"f"_qs}, 75, {u"abc"_qs, u"d…"_qs}},
      {{u"abcdef"_qs, u"x"_qs}, 61, {u"abcd…"_qs}},
      // A run of one wide character right after the first: back into the first run.
      {{u"abc"_qs, u"d"_qs}, 40, {u"ab…"_qs}},
      // Too narrow for "…" alone.
      {{u"abc"_qs}, 11, {}},
      {{u"abc"_qs}, 12, {u"…"_qs}},
      // A character outside the basic plane is cut whole, never half a surrogate pair.
      {{QString::fromUtf8("ab\xF0\x9F\x9A\x80"
                          "cd")},
       45,
       {QString::fromUtf8("ab\xF0\x9F\x9A\x80…")}},
      {{QString::fromUtf8("ab\xF0\x9F\x9A\x80"
                          "cd")},
       41,
       {u"ab…"_qs}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.runs.size());
    EXPECT_EQ(FitRunsToWidth(c.runs, c.width, Measure), c.shown);
    // Whatever is shown fits.
    int drawn = 0;
    const std::vector<QString> shown = FitRunsToWidth(c.runs, c.width, Measure);
    for (std::size_t i = 0; i < shown.size(); ++i)
      drawn += Measure(static_cast<int>(i), shown[i]);
    EXPECT_LE(drawn, c.width);
  }
}

}  // namespace
