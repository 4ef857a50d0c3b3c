#pragma once
// What a conversation keeps for its window while the window does not exist yet: notices and
// stored messages, replayed in order when the window is first created.

#include <QString>

#include <cstdint>

#include "Colorref.h"

struct PendingChatItem {
  enum Kind : std::int32_t {
    kHeaderNotice = 0,    // a notice in RGB(0, 110, 252), height 200
    kColouredNotice = 1,  // a notice in the item's colour, height 180
    kStoredMessage = 2,   // a message body and its style; sub-kind 2: a location text
    kNotRemind = 3,       // a "不再提醒" notice
  };
  // The sub-kind of a kept location message (content type 2): its text is the location the
  // window shows with its map picture once it exists.
  static constexpr std::int32_t kLocationSubKind = 2;

  std::int32_t kind = kHeaderNotice;
  std::int32_t subKind = 0;
  QString text;
  QString extraText;
  COLORREF colour = 0;
  // Filled by the callers and carried unread.
  std::uint32_t word1 = 0;
  std::uint32_t word2 = 0;
  std::uint32_t word3 = 0;
};

// How a notice line of the message view looks: colour and height (twips of the font).
struct NoticeLook {
  COLORREF colour = 0;
  int height = 0;
};

// The look a pending notice (kinds 0 and 1) is replayed with.
NoticeLook PendingNoticeLook(const PendingChatItem& item);
