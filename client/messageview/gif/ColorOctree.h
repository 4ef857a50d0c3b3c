#pragma once
// The octree colour quantiser of the GIF writer: every pixel's colour walks down one level
// per bit of red, green and blue (most significant first) to a leaf at depth 8; whenever the
// tree holds more than 256 leaves, the inner node of the deepest level whose children hold
// the fewest pixels is merged into one leaf. The leaves, numbered depth first, are the
// palette.
//
// Nodes live in one pool owned by the tree and refer to each other by index, so merging
// returns nodes to the pool instead of freeing them one by one.

#include <QImage>
#include <QRgb>

#include <array>
#include <cstdint>
#include <vector>

struct ColorOctreeNode {
  bool isLeaf = false;
  // Pixels that ended in this leaf and the sums of their components: 64-bit, so that a
  // picture of more than 16 million pixels of one colour keeps its colour.
  std::uint64_t pixelCount = 0;
  std::uint64_t redSum = 0;
  std::uint64_t greenSum = 0;
  std::uint64_t blueSum = 0;
  int paletteIndex = 0;                  // the leaf's index in the finished palette
  std::array<std::int32_t, 8> children;  // pool indices, -1 for none
  std::int32_t next = -1;                // next node in its level's reducible list
  ColorOctreeNode() { children.fill(-1); }
};

class ColorOctree {
 public:
  static constexpr int levels = 8;
  static constexpr int maxColors = 256;

  // Adds pixels of the colour to the leaf it leads to; creates the nodes on its way (a leaf
  // at level 8, every other node pushed at the head of its level's reducible list). Does not
  // merge.
  void InsertColor(int red, int green, int blue, std::uint64_t pixels = 1);
  // Merges the inner node of the deepest non-empty reducible list whose children hold the
  // fewest pixels (on equal sums the one nearer the list's head) into a leaf.
  void MergeSmallestNode();
  // Adds every pixel of an RGB32 picture, bottom row first, left to right, merging after
  // each pixel while the tree holds more than maxColors leaves.
  void FeedBitmap(const QImage& image);
  // Numbers the leaves depth first (children in index order) and returns their colours, the
  // truncated averages of their pixels, in that order (alpha 255).
  std::vector<QRgb> BuildPalette();
  // The palette index of the leaf the colour leads to; false (index unchanged) when the walk
  // meets a missing child. Valid after BuildPalette.
  bool FindPaletteIndex(int red, int green, int blue, int& index) const;

  int leafCount() const { return m_leafCount; }

 private:
  std::int32_t NewNode(int level);
  void FreeNode(std::int32_t node);
  void NumberLeaves(std::int32_t node, std::vector<QRgb>& palette);

  std::vector<ColorOctreeNode> m_nodes;
  std::int32_t m_freeNodes = -1;  // pool nodes given back, linked through next
  std::int32_t m_root = -1;
  int m_leafCount = 0;
  std::array<std::int32_t, levels + 1> m_reducible{-1, -1, -1, -1, -1, -1, -1, -1, -1};
};
