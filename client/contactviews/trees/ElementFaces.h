#pragma once
// The drawn elements of a fixed dialog given as data: id, kind, text and place of each, added
// to the dialog in one call.

#include <QRect>

#include <span>

class CExControl;
class CSkinDialogBase;

struct ElementFace {
  int id;
  int kind;  // CExControl::kLabel, kPushButton, ...
  const char16_t* text;
  QRect place;
};

// elements is indexed by element id; each face's element takes its id, kind, text and place
// and joins the dialog.
void AddElementFaces(CSkinDialogBase& dialog, CExControl* elements,
                     std::span<const ElementFace> faces);
