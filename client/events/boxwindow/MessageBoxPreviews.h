#pragma once
// The read-only previews of the message box window: the waiting messages and notices of a
// conversation in a message view, a broadcast or system notice in a plain rich edit, and a
// verification request in a second message view. Each writer empties its view first. Picture
// items resolve only to files under the user's received-pictures folder, received RTF goes
// through the plain edit's bounded reader, and links open only for http, https and mailto.
// UI thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "MsgBoxEntry.h"
#include "MsgBoxItem.h"
#include "NoticeLine.h"

class CRichEditCtrlEx;
class CRichEditEx;

struct PreviewContext {
  std::int32_t ownId = 0;
  // A contact's display text, empty when the id names nobody.
  std::function<QString(std::int32_t)> displayName;
  QString faceName;    // the face of headings
  QString userFolder;  // pictures come from <userFolder>/recvpic
};

// Colours (0x00BBGGRR) and heights (twips) of what the previews write.
namespace PreviewStyle {
inline constexpr std::uint32_t kHeading = 0xFC6E00;
inline constexpr std::uint32_t kNotice = kNoticeColour;
inline constexpr std::uint32_t kRequestHeading = 0x408100;
inline constexpr std::uint32_t kGreyRest = 0x808080;
inline constexpr int kHeadingHeight = 200;
inline constexpr int kIndentTwips = 170;
}  // namespace PreviewStyle

// The entry's items (in list order) as headed messages and orange notice lines.
void ShowChatPreview(CRichEditCtrlEx& view, const std::vector<const MsgBoxItem*>& items,
                     const PreviewContext& context);
// A broadcast's RTF body followed by a line break; without a body, a notice about the user's
// own sending as its first line in orange and the rest in grey, any other subject as it is.
void ShowPlainPreview(CRichEditEx& view, const MsgBoxEntry& entry, const PreviewContext& context);
// The request's sender and time in green, its result text and, when it has one, its remark.
void ShowRequestPreview(CRichEditCtrlEx& view, const MsgBoxEntry& request, const QString& resultText,
                        const PreviewContext& context);
// The text with every picture item made from the message's picture codes pointing into
// <userFolder>/recvpic; picture items the sender typed are broken so that they show as text.
QString PreviewBodyText(const QString& content, std::int32_t pictureOwner, const QString& userFolder);
