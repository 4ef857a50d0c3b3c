#pragma once
// One page of a visitor conversation's stored messages (answer 283), applied on the
// user-interface thread by the main window's handler of 3170: every message not yet received
// becomes a ReceivedMessage posted as 3169 (after its sid record), its attachments are queued
// for download, and the next page is asked for while pages come full.

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>

// The messages of a page per request.
inline constexpr std::uint32_t kVisitorPageSize = 100;

// data: the reassembled copy of 283 (16 bytes of header, then the body).
void OnVisitorMessages(const std::uint8_t* data, std::size_t size);

// True for a text "[\INSAUDIOID:<digits>]..." (or the video tag) naming a clip by number.
bool IsClipTag(const QString& text, QStringView tag);
