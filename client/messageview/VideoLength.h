#pragma once
// The length of a received video clip, read from its MP4 movie header: the file's top-level
// boxes are walked to the movie box and, inside it, to the movie header, whose time scale and
// duration give the length. Every box's size is checked against the file and its parent; a
// file that holds no sound movie header has no length. Any thread.

#include <QString>

#include <cstdint>
#include <optional>

// The clip's length in milliseconds; none when the file cannot be read or names no length.
std::optional<std::int64_t> VideoLengthMs(const QString& path);
