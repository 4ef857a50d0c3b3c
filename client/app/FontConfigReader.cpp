/*
 * Runs the read on a worker thread and lets the window's thread join it through a pointer to the
 * running reader.
 */
#include "FontConfigReader.h"

#include <fontconfig/fontconfig.h>

#include <utility>

#include "FontRules.h"
#include "Log.h"

namespace {

FontConfigReader* g_running = nullptr;

}  // namespace

FontConfigReader::FontConfigReader(std::function<bool()> read) {
  if (!read) read = [] { return FcInit() == FcTrue && ApplyProgramFontRules(); };
  m_worker = std::jthread([read = std::move(read)] {
    if (!read()) LogError(__FILE__, __LINE__, u"the font configuration could not be read\r\n");
  });
  g_running = this;
}

FontConfigReader::~FontConfigReader() {
  // The jthread member joins after this body, so destruction waits for a read under way.
  if (g_running == this) g_running = nullptr;
}

void FontConfigReader::WaitUntilRead() {
  if (g_running && g_running->m_worker.joinable()) g_running->m_worker.join();
}
