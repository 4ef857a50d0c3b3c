#pragma once
// What the public-group dialogs share: their elements' texts and visibility from the face
// table (GroupDialogForms.h), the three validation radios, the synopsis and verification
// edits that keep to their limit, and the frame drawn round an edit. UI thread.

#include <QPlainTextEdit>

#include <cstdint>

#include "ExControl.h"
#include "ExDialog.h"
#include "GroupDialogForms.h"
#include "PublicGroupInfo.h"

class CExEdit;
class QPainter;

// A multi-line edit without frame that keeps its text to limit UTF-16 units (a longer
// paste is cut without splitting a character).
class GroupTextEdit final : public QPlainTextEdit {
 public:
  GroupTextEdit(QWidget* parent, int limit);
  bool m_bHover = false;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int m_nLimit;
};

// A one-line edit without frame that keeps its text to limit UTF-16 units.
CExEdit* MakeGroupLineEdit(QWidget* parent, int limit);

// Sets every button and label element of the face its text, and shows exactly the elements
// the face shows among ids first..last (elements[id] is element id).
void ApplyFace(GroupDialogFace face, CExControl* elements, int first, int last);
// A button's text from the face.
void SetFaceText(GroupDialogFace face, CExControl& element);

// The radio element's picture ("kiv_btn_radio.png", 16 x 16, four frames) and text colour.
void SetRadioImage(CExControl& radio, const QImage* image);
// Checks the radio of the type among the three radios first, first + 1, first + 2.
void CheckValidationRadio(CExControl* elements, int first, std::uint16_t type);

// The group's picture ("skin/other/publicgroup.jpg" at 75 x 75, clipped to its circle, so
// the picture's white corners stay off the band) and the ring drawn round it.
void SetGroupPicture(CExDialog& dialog, CExControl& picture, CExControl& ring);
// Draws the round picture (the dialog base leaves round elements to their owner), then the
// ring over it when the ring is shown; the dialog keeps the ring out of its own element pass.
void DrawGroupPicture(QPainter* dc, CExControl& picture, CExControl& ring);

// The dialog's background: the form over the client area and the 57-pixel band at the
// bottom (inset one pixel at the sides and the bottom) in the skin's button-bar colour.
void DrawGroupDialogBackground(const CExDialog& dialog, QPainter* dc, const QImage* form);

// The one-pixel frame round an edit: the skin's highlight border colour while hot.
void DrawEditFrame(const CExDialog& dialog, QPainter* dc, const QWidget* edit, bool hot);

class CContactStore;
class CPublicGroupList;
class ContactPaneHost;

// What the group dialogs reach: the contact store (people, the own record and presence), the
// public-group pane's list (null without the pane) and the main window's contact cards (may
// be null).
struct GroupDialogContext {
  CContactStore* store = nullptr;
  CPublicGroupList* groups = nullptr;
  ContactPaneHost* host = nullptr;
};

// Opens the data window of the group row (or brings its open window forward), registered
// under the group's server id; memberOnly when ownId is neither master nor administrator.
void OpenGroupDataWindow(const GroupDialogContext& context, const PublicGroupInfo& row,
                         std::int32_t ownId);
