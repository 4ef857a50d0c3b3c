#pragma once
// The system's font configuration (fontconfig's start: parsing some 60 files, which an empty Qt
// window never pays) read on a worker from the program's start, so that it overlaps the Qt
// application's start, the start's checks and the skin's loading. The window's thread waits for
// it before its first text: fontconfig does not share a read under way, so a font looked up
// meanwhile would read the whole configuration a second time on the window's path (and one of
// the two would be thrown away).

#include <functional>
#include <thread>

class FontConfigReader {
 public:
  // Starts the worker on read (fontconfig's own start with the program's font rules,
  // FontRules.h, unless a test gives another); a read that fails is logged. One reader runs at a
  // time, made and ended on the window's thread.
  explicit FontConfigReader(std::function<bool()> read = {});
  FontConfigReader(const FontConfigReader&) = delete;
  FontConfigReader& operator=(const FontConfigReader&) = delete;
  ~FontConfigReader();

  // Returns once the running reader has read the configuration; at once when none runs or it
  // has ended.
  static void WaitUntilRead();

 private:
  std::jthread m_worker;
};
