#pragma once
// The round forms of the pictures the lists draw (RoundPicture.h), each made once per
// picture, size, pixel ratio and tone and kept for the most recently drawn ones: at most
// Capacity() forms, the least recently drawn one leaves first. A list scrolled over the whole
// organisation draws a few hundred pictures at one size; scaling and cutting each one at every
// paint was most of the paint's time. A picture is known by its QImage::cacheKey(), which
// changes whenever its pixels do, so a changed or replaced picture is made anew.
//
// A form is the picture scaled into its square and multiplied by a mask of the circle (one
// per size, made once with an antialiased ellipse): the same pixels as drawing the picture
// under a clip to the circle, without that clip's many short spans, which the raster engine
// hands to its thread pool a few at a time (waking threads cost more than the pixels).
// UI thread.

#include <QImage>
#include <QSize>

#include <cstddef>
#include <list>
#include <unordered_map>

#include "RoundPicture.h"

class RoundPictureCache {
 public:
  static constexpr std::size_t kDefaultCapacity = 256;

  static RoundPictureCache& Instance();

  explicit RoundPictureCache(std::size_t capacity = kDefaultCapacity);

  // The round form of the picture at size (device-independent pixels) for a device of the
  // pixel ratio, made grey first for kGrey; null for a null picture or an empty size.
  QImage RoundForm(const QImage& picture, const QSize& size, qreal ratio, PictureTone tone);

  std::size_t Size() const { return m_entries.size(); }
  std::size_t Capacity() const { return m_capacity; }
  void SetCapacity(std::size_t capacity);
  void Clear();

 private:
  struct Key {
    qint64 picture = 0;
    int width = 0;
    int height = 0;
    qreal ratio = 1;
    PictureTone tone = PictureTone::kColour;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };
  using Entry = std::pair<Key, QImage>;

  void Trim();
  // The picture scaled to size and cut to the circle, on a transparent ground.
  QImage MakeRoundForm(const QImage& picture, const QSize& size, qreal ratio);
  // The circle's coverage at size (opaque inside, antialiased at its edge, clear outside).
  const QImage& CircleMask(const QSize& size, qreal ratio);

  std::size_t m_capacity;
  std::list<Entry> m_entries;  // most recently drawn first
  std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> m_index;
  // By size and ratio, the tone and picture left 0; a list shows one or two sizes.
  std::unordered_map<Key, QImage, KeyHash> m_masks;
};
