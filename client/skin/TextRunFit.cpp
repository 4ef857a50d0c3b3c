#include "TextRunFit.h"

namespace {

// Drops the last character; a surrogate pair goes whole.
void ChopCharacter(QString& text) {
  text.chop(1);
  if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
}

}  // namespace

std::vector<QString> FitRunsToWidth(const std::vector<QString>& runs, int width,
                                    const std::function<int(int, const QString&)>& measure) {
  const int count = static_cast<int>(runs.size());
  std::vector<int> starts(1, 0);  // where each run starts
  int overflow = count;
  for (int i = 0; i < count; ++i) {
    const int end = starts.back() + measure(i, runs[static_cast<std::size_t>(i)]);
    if (end > width) {
      overflow = i;
      break;
    }
    starts.push_back(end);
  }
  if (overflow == count) return runs;
  // Keep the longest beginning that leaves room for "…", from the overflowing run backwards.
  for (int j = overflow; j >= 0; --j) {
    QString text = runs[static_cast<std::size_t>(j)];
    for (;;) {
      if (starts[static_cast<std::size_t>(j)] + measure(j, text + u'…') <= width) {
        std::vector<QString> fitted(runs.begin(), runs.begin() + j);
        fitted.push_back(text + u'…');
        return fitted;
      }
      if (text.isEmpty()) break;
      ChopCharacter(text);
    }
  }
  return {};
}
