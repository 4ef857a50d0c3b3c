#pragma once
// What a message view asks of the conversation window that owns it (by the owner's handle):
// the table of the items in its message input and the notice strip above the view. The
// conversation window registers the implementation.

#include <QString>

#include <cstdint>

#include "UpwardCalls.h"
#include "WinTypes.h"

class RichEditOwnerCalls : public UpwardCalls<RichEditOwnerCalls> {
 public:
  // Records an item put into the owner's input: kind 0 a system emoticon (text: its
  // shortcut), 1 a picture or custom emoticon (text: its path), 2 a pasted screen picture.
  virtual void AddInputItem(HWND /*owner*/, std::int32_t /*itemId*/, int /*kind*/,
                            const QString& /*text*/) {}
  // Shows the tip in the owner's notice strip above its message view.
  virtual void ShowNoShakeTip(HWND /*owner*/, const QString& /*text*/) {}
};
