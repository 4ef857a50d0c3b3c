/*
 * Copies each table entry into the array element its id selects, then hands that element to the
 * dialog; ids must lie within the array.
 */
#include "contactviews/trees/ElementFaces.h"

#include "ExControl.h"
#include "SkinDialogBase.h"

void AddElementFaces(CSkinDialogBase& dialog, CExControl* elements,
                     std::span<const ElementFace> faces) {
  for (const ElementFace& face : faces) {
    CExControl& element = elements[face.id];
    element.m_nID = face.id;
    element.m_nKind = face.kind;
    element.m_strText = QString::fromUtf16(face.text);
    element.MoveTo(face.place);
    dialog.AddControl(face.id, &element);
  }
}
