#pragma once
// The drawing editor's marks in drawing order, with undo and redo: undo hides the last
// visible stroke, redo shows the first hidden one again, and once a new stroke is started
// after an undo the hidden strokes are dropped for good when it is added.

#include <memory>
#include <vector>

#include "HStroke.h"

class CGraffitiStrokes {
 public:
  // A stroke was started: the hidden strokes go when the next stroke is added.
  void BeginStroke() { m_bNewStroke = true; }
  // Appends the stroke, then UpdateUndoButtons.
  void Add(std::unique_ptr<HStroke> stroke);
  void Undo();
  void Redo();
  // Drops the hidden strokes when a stroke was started since the last undo or redo.
  void UpdateUndoButtons();

  bool CanUndo() const;  // a visible stroke remains
  bool CanRedo() const;  // a hidden stroke remains
  bool Empty() const { return m_arrStrokes.empty(); }
  // Copies of every stroke (for a drawing worker).
  std::vector<std::unique_ptr<HStroke>> Copies() const;
  std::vector<std::unique_ptr<HStroke>>& Strokes() { return m_arrStrokes; }
  const std::vector<std::unique_ptr<HStroke>>& Strokes() const { return m_arrStrokes; }

 private:
  std::vector<std::unique_ptr<HStroke>> m_arrStrokes;
  bool m_bNewStroke = false;
};
