#pragma once
// The messages the demo finds waiting for alice: three one-to-one chat messages (from carol,
// erin and judy) kept for her as if sent while she was away, delivered by 209 → 210 at her
// sign-in. Kept once: a directory that holds kept messages for her already is left alone.
// Throws std::runtime_error when the demo organisation's accounts are missing.

#include <cstdint>
#include <functional>

class Directory;

void KeepDemoMessages(Directory& directory, const std::function<std::uint64_t()>& nextMessageId);
