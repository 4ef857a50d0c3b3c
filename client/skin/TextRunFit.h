#pragma once
// Text runs on one line (a name with its keyword highlighted: runs of other colours and
// fonts) cut to a width as one text: the runs that fit whole, then the first run that does not
// fit shortened so that "…" still fits after it. When not even "…" fits after that run's
// first character, the cut moves back into the run before it. Pure function.

#include <QString>

#include <functional>
#include <vector>

// measure(i, text): the width of text drawn in run i's font. The result holds the runs as
// drawn: unchanged when all fit; otherwise fewer, the last ending in "…"; empty when not even
// "…" fits.
std::vector<QString> FitRunsToWidth(const std::vector<QString>& runs, int width,
                                    const std::function<int(int, const QString&)>& measure);
