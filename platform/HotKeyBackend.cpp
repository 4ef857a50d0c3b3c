#include "HotKeyBackend.h"

#include <atomic>

namespace {

// Before the main window registers its backend no global key can be had.
class NoHotKeys final : public HotKeyBackend {
 public:
  bool Register(HWND, int, UINT, UINT) override { return false; }
  bool Unregister(HWND, int) override { return false; }
};

std::atomic<HotKeyBackend*> g_registered{nullptr};

}  // namespace

HotKeyBackend& HotKeyBackend::Program() {
  static NoHotKeys none;
  HotKeyBackend* backend = g_registered.load();
  return backend ? *backend : none;
}

void HotKeyBackend::SetProgram(HotKeyBackend* backend) {
  g_registered.store(backend);
}
