#pragma once
// The system notice: command 126, or a notice embedded in a stored or chat message.
//
// From the time on the layout is: u32 time T, then five texts, each a u32 length and that many
// UTF-8 bytes. Command 126 puts the 8-byte message number and the u32 update time U before T.
// Every length is checked against the bytes that arrived before it is read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "CommandHandlers.h"
#include "InboundPacket.h"

// Reads a notice block (from T on). Nothing when a field reaches beyond the block, or when
// text 1, text 4 or text 5 is empty (such notices are not shown). Text 2 empty becomes " ",
// text 3 empty becomes text 1.
std::optional<CommandHandlers::SystemNotice> ParseSystemNotice(std::span<const std::uint8_t> block);

// Command 126: parses the notice, records its message number (PostUiRecord, type 10) and posts
// it to the main window.
void OnSystemNotice(const InboundPacket& message);
