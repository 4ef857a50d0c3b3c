/*
 * Keeps strokes in drawing order and implements undo by hiding instead of deleting. BeginStroke
 * must follow the last Undo or Redo and precede Add, since both clear the flag that lets Add drop
 * hidden strokes. For example, with A, B, C and two undos, BeginStroke and Add(D) leave A, D.
 */
#include "GraffitiStrokes.h"

#include <algorithm>

void CGraffitiStrokes::Add(std::unique_ptr<HStroke> stroke) {
  if (!stroke) return;
  m_arrStrokes.push_back(std::move(stroke));
  UpdateUndoButtons();
}

void CGraffitiStrokes::Undo() {
  const auto last = std::find_if(m_arrStrokes.rbegin(), m_arrStrokes.rend(),
                                 [](const auto& s) { return !s->m_bHidden; });
  if (last != m_arrStrokes.rend()) (*last)->m_bHidden = true;
  // Cleared before UpdateUndoButtons, which with the flag set would erase the stroke just hidden
  // and leave Redo nothing to show.
  m_bNewStroke = false;
  UpdateUndoButtons();
}

void CGraffitiStrokes::Redo() {
  const auto first = std::find_if(m_arrStrokes.begin(), m_arrStrokes.end(),
                                  [](const auto& s) { return s->m_bHidden; });
  if (first != m_arrStrokes.end()) (*first)->m_bHidden = false;
  m_bNewStroke = false;
  UpdateUndoButtons();
}

void CGraffitiStrokes::UpdateUndoButtons() {
  if (!m_bNewStroke) return;
  // Destroys the hidden strokes, so pointers to them become invalid.
  std::erase_if(m_arrStrokes, [](const auto& s) { return s->m_bHidden; });
  m_bNewStroke = false;
}

bool CGraffitiStrokes::CanUndo() const {
  return std::any_of(m_arrStrokes.begin(), m_arrStrokes.end(),
                     [](const auto& s) { return !s->m_bHidden; });
}

bool CGraffitiStrokes::CanRedo() const {
  return std::any_of(m_arrStrokes.begin(), m_arrStrokes.end(),
                     [](const auto& s) { return s->m_bHidden; });
}

std::vector<std::unique_ptr<HStroke>> CGraffitiStrokes::Copies() const {
  std::vector<std::unique_ptr<HStroke>> copies;
  copies.reserve(m_arrStrokes.size());
  for (const auto& stroke : m_arrStrokes)
    copies.push_back(stroke->Clone());
  return copies;
}
