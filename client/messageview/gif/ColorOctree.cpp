/*
 * Reduces a picture to at most 256 colours: FeedBitmap grows the tree run by run and merges it
 * back to the limit, BuildPalette then averages and numbers the leaves, and FindPaletteIndex walks
 * the same path to translate a colour. The calls must come in that order, since a later insertion
 * or merge makes the numbers stale. Levels 0 to 7 each keep a list of their inner nodes, where
 * merging finds its candidates.
 */
#include "ColorOctree.h"

namespace {

// The child slot of a colour at a level: bit (7 - level) of red, green and blue.
int ChildSlot(int red, int green, int blue, int level) {
  // Red 200, green 100 and blue 50 have the top bits 1, 0 and 0, so level 0 gives slot 4; their
  // next bits 1, 1 and 0 give slot 6 at level 1.
  const int shift = 7 - level;
  return (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
}

}  // namespace

std::int32_t ColorOctree::NewNode(int level) {
  std::int32_t node;
  if (m_freeNodes >= 0) {
    node = m_freeNodes;
    // The link must be read before the node is reset, which also clears its old children and sums.
    m_freeNodes = m_nodes[node].next;
    m_nodes[node] = ColorOctreeNode();
  } else {
    node = static_cast<std::int32_t>(m_nodes.size());
    m_nodes.emplace_back();
  }
  if (level == levels) {
    m_nodes[node].isLeaf = true;
    ++m_leafCount;
  } else {
    m_nodes[node].next = m_reducible[level];
    m_reducible[level] = node;
  }
  return node;
}

void ColorOctree::FreeNode(std::int32_t node) {
  m_nodes[node].next = m_freeNodes;
  m_freeNodes = node;
}

void ColorOctree::InsertColor(int red, int green, int blue, std::uint64_t pixels) {
  if (m_root < 0) m_root = NewNode(0);
  std::int32_t node = m_root;
  for (int level = 0; !m_nodes[node].isLeaf; ++level) {
    const int slot = ChildSlot(red, green, blue, level);
    std::int32_t child = m_nodes[node].children[slot];
    if (child < 0) {
      child = NewNode(level + 1);
      // NewNode may grow the pool and move its nodes, so the parent is looked up again by index; a
      // reference taken before the call would dangle.
      m_nodes[node].children[slot] = child;
    }
    node = child;
  }
  ColorOctreeNode& leaf = m_nodes[node];
  leaf.pixelCount += pixels;
  leaf.redSum += pixels * static_cast<std::uint64_t>(red);
  leaf.greenSum += pixels * static_cast<std::uint64_t>(green);
  leaf.blueSum += pixels * static_cast<std::uint64_t>(blue);
}

void ColorOctree::MergeSmallestNode() {
  int level = levels - 1;
  while (level > 0 && m_reducible[level] < 0)
    --level;
  if (m_reducible[level] < 0) return;

  // An inner child would stand in a deeper list, and those are empty here, so every child summed
  // below is a leaf.
  std::int32_t best = -1;
  std::int32_t bestPrevious = -1;
  std::uint64_t bestSum = 0;
  for (std::int32_t previous = -1, node = m_reducible[level]; node >= 0;
       previous = node, node = m_nodes[node].next) {
    std::uint64_t sum = 0;
    for (std::int32_t child : m_nodes[node].children)
      if (child >= 0) sum += m_nodes[child].pixelCount;
    if (best < 0 || sum < bestSum) {
      best = node;
      bestPrevious = previous;
      bestSum = sum;
    }
  }
  if (bestPrevious < 0)
    m_reducible[level] = m_nodes[best].next;
  else
    m_nodes[bestPrevious].next = m_nodes[best].next;

  ColorOctreeNode& merged = m_nodes[best];
  int childCount = 0;
  for (std::int32_t& child : merged.children) {
    if (child < 0) continue;
    const ColorOctreeNode& leaf = m_nodes[child];
    merged.pixelCount += leaf.pixelCount;
    merged.redSum += leaf.redSum;
    merged.greenSum += leaf.greenSum;
    merged.blueSum += leaf.blueSum;
    FreeNode(child);
    child = -1;
    ++childCount;
  }
  merged.isLeaf = true;
  merged.next = -1;
  // Three children becoming one leaf lower the count by 2, but a lone child leaves it unchanged,
  // so one merge may not be enough for FeedBitmap's loop.
  m_leafCount += 1 - childCount;
}

void ColorOctree::FeedBitmap(const QImage& image) {
  for (int y = image.height() - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const int width = image.width();
    for (int x = 0; x < width;) {
      // The first pixel of a run of one colour goes in alone, since it may create a leaf and
      // bring merges; the rest of the run only adds to the leaf it then leads to.
      const QRgb colour = row[x];
      int run = 1;
      while (x + run < width && row[x + run] == colour)
        ++run;
      const int red = qRed(colour), green = qGreen(colour), blue = qBlue(colour);
      InsertColor(red, green, blue);
      while (m_leafCount > maxColors)
        MergeSmallestNode();
      if (run > 1) InsertColor(red, green, blue, static_cast<std::uint64_t>(run - 1));
      x += run;
    }
  }
}

void ColorOctree::NumberLeaves(std::int32_t node, std::vector<QRgb>& palette) {
  ColorOctreeNode& entry = m_nodes[node];
  if (entry.isLeaf) {
    entry.paletteIndex = static_cast<int>(palette.size());
    // Keeps a leaf that was inserted with 0 pixels from dividing by zero; it comes out black.
    const std::uint64_t count = entry.pixelCount ? entry.pixelCount : 1;
    palette.push_back(qRgb(static_cast<int>(entry.redSum / count),
                           static_cast<int>(entry.greenSum / count),
                           static_cast<int>(entry.blueSum / count)));
    return;
  }
  for (std::int32_t child : entry.children)
    if (child >= 0) NumberLeaves(child, palette);
}

std::vector<QRgb> ColorOctree::BuildPalette() {
  std::vector<QRgb> palette;
  if (m_root >= 0) NumberLeaves(m_root, palette);
  return palette;
}

bool ColorOctree::FindPaletteIndex(int red, int green, int blue, int& index) const {
  if (m_root < 0) return false;
  std::int32_t node = m_root;
  for (int level = 0; !m_nodes[node].isLeaf; ++level) {
    node = m_nodes[node].children[ChildSlot(red, green, blue, level)];
    // Happens only for a colour that was never inserted: merging shortens an inserted colour's
    // path but does not break it.
    if (node < 0) return false;
  }
  index = m_nodes[node].paletteIndex;
  return true;
}
