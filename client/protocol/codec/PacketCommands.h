#pragma once
// Which commands travel in parts.

#include <cstdint>

// The 50 session commands that the server always sends in parts (and the application
// channel's fragmented answers) (even a short one, as one part with
// flags 3); the receiver reassembles them before a handler sees them.
bool IsServerPartCommand(std::uint16_t command);
// The commands that the client sends in parts (the builders that cut their bodies).
bool IsClientPartCommand(std::uint16_t command);
// Client part commands whose acknowledged parts the sender keeps until the last part is
// acknowledged, so that an unsent message can be put together again.
bool IsHeldPartCommand(std::uint16_t command);

// The application channel (votes and the activity feed): its requests and answers use
// command numbers above the session's range.
bool IsAppChannelCommand(std::uint16_t command);
// Answers of the feed (30009-30034) and of votes (31002-31016).
bool IsFeedAnswerCommand(std::uint16_t command);
bool IsVoteAnswerCommand(std::uint16_t command);
// A session command (below CMDS_MAX) or one of the application channel.
bool IsValidCommand(std::uint16_t command);
