#pragma once
// A skinned dialog that holds child controls in tests and records the messages they post
// to it (notices, activation, row deletion, pop-up closing) before handling them as usual.

#include <vector>

#include "ExDialog.h"
#include "SkinGlobals.h"
#include "SkinTestSupport.h"

class CRecordingHolder : public CExDialog {
 public:
  struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Posted&) const = default;
  };

  CRecordingHolder() { resize(360, 240); }

  // The recorded messages of one number, in order.
  std::vector<Posted> Of(UINT message) const {
    std::vector<Posted> found;
    for (const Posted& p : m_posted) {
      if (p.message == message) found.push_back(p);
    }
    return found;
  }
  // Forgets what was recorded, after delivering what is still queued.
  void Clear() {
    ProcessEvents();
    m_posted.clear();
  }

  std::vector<Posted> m_posted;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CHILD_NOTIFY || message == WM_CHILD_ACTIVATE ||
        message == WM_COMBO_DELETE_ROW || message == WM_CLOSE_POPUPS) {
      m_posted.push_back({message, wParam, lParam});
    }
    return CExDialog::WindowProc(message, wParam, lParam);
  }
};

// The lParam a child control posts with its notices: the child itself.
inline LPARAM ChildParam(const QWidget* child) {
  return reinterpret_cast<LPARAM>(child);
}
