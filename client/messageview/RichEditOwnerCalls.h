#pragma once
// What a message view asks of the window that owns it (by the owner's handle): the table of
// the items in a conversation window's message input, its queued pictures, whether the user
// left the conversation, the notice strip above the view, and the data-line window's own
// paste. The conversation windows register the implementation.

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
  // The ticket of the picture the view queued last with the compression worker: the owner
  // waits for it before sending.
  virtual void SetPackTicket(HWND /*owner*/, int /*ticket*/) {}
  // True when the user has left the owner's conversation: nothing is pasted into its input.
  virtual bool HasLeftConversation(HWND /*owner*/) { return false; }
  // Shows the tip in the owner's notice strip above its message view.
  virtual void ShowNoShakeTip(HWND /*owner*/, const QString& /*text*/) {}
  // The data-line window pastes the clipboard into its input itself.
  virtual void PasteIntoDataLine(HWND /*owner*/) {}
};
