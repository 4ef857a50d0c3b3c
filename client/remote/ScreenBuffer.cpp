/*
 * Keeps one picture behind one lock and turns padded bottom-up rows into packed top-down ones; a
 * snapshot is a full copy, so its reader never sees a half-drawn rectangle.
 */
#include "ScreenBuffer.h"

#include <cstring>

#include "RemoteWire.h"

void ScreenBuffer::Resize(int width, int height) {
  std::lock_guard lock(m_lock);
  if (m_picture.width == width && m_picture.height == height) return;
  m_picture.width = width;
  m_picture.height = height;
  m_picture.pixels.assign(static_cast<std::size_t>(width) * 3 * height, 0);
}

bool ScreenBuffer::Draw(int x, int y, int width, int height, const std::uint8_t* bottomUp) {
  std::lock_guard lock(m_lock);
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > m_picture.width ||
      y + height > m_picture.height)
    return false;
  // The two row lengths differ: a rectangle 3 pixels wide has source rows of 12 bytes (9 padded to
  // 4), while a screen 100 pixels wide has rows of exactly 300.
  const std::size_t stride = RemoteWire::RowBytes(width);
  const std::size_t line = static_cast<std::size_t>(m_picture.width) * 3;
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* from = bottomUp + stride * (height - 1 - row);
    std::memcpy(m_picture.pixels.data() + line * (y + row) + 3 * static_cast<std::size_t>(x), from,
                3 * static_cast<std::size_t>(width));
  }
  ++m_drawn;
  return true;
}

ScreenBuffer::Picture ScreenBuffer::Snapshot() const {
  std::lock_guard lock(m_lock);
  return m_picture;
}

std::uint64_t ScreenBuffer::Drawn() const {
  std::lock_guard lock(m_lock);
  return m_drawn;
}
