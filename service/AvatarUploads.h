#pragma once
// The users' own pictures: uploads of the small (39) and the big (127) picture, body {n, the
// file's n bytes}, stored in the directory's avatar table (read by the avatar server) with a
// new update time; no answer. After a small picture, every other online member of the
// uploader's organisation receives it at once (38: {user id, n, bytes}). Pictures above
// kMaxPicture bytes, or bodies that do not hold their n bytes, are refused.

#include <cstdint>

#include "Directory.h"
#include "RequestFamily.h"

class AvatarUploads : public RequestFamily {
 public:
  static constexpr std::size_t kMaxPicture = 8u << 20;

  // Creates the avatar table when missing. Throws std::runtime_error.
  explicit AvatarUploads(Directory& directory);

  // Uploads 39 and 127, reached through the request table (RequestDispatch.cpp).
  void OnUpload(ServiceHub& hub, std::uint32_t senderId, const InboundPacket& request);

 private:
  Directory& m_directory;
};
