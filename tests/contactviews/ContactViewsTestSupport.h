#pragma once
// Helpers of the contact list tests: mouse events with modifiers on a control's viewport, an
// owner window that records what the controls send, pictures drawn in plain colours, and
// contact records.

#include <QAbstractScrollArea>
#include <QColor>
#include <QEvent>
#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

#include "ContactInfo.h"
#include "Wnd.h"
#include "contactviews/trees/ContactListPictures.h"
#include "contactviews/trees/DroppedFiles.h"
#include "contactviews/trees/OwnerDrawTree.h"

// A mouse event on the control's viewport (viewport coordinates).
void SendMouse(QAbstractScrollArea* control, QEvent::Type type, const QPoint& point,
               Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The centre of the item's row; fails the test when the item is not shown.
QPoint RowCentre(const COwnerDrawTree& tree, HTREEITEM item);

struct SentMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class RecordingOwner : public CWnd {
 public:
  std::vector<SentMessage> messages;
  std::vector<DroppedFiles> drops;  // the records of UM_FILES_DROPPED, taken
  int Count(UINT message) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Picture colours the pixel tests look for.
inline const QColor kAvatarColour(30, 160, 60);
inline const QColor kBadgeColour(212, 48, 40);
// Built-in avatars 0 to 3 in kAvatarColour (grey ones made by the list), rings with a
// transparent middle, arrows and marks of 16 x 16.
ContactListPictures MakeTestPictures();

ContactInfo Person(std::int32_t id, const QString& name, std::int32_t state,
                   std::int32_t phoneState = 0, const QString& signature = {});
ContactInfo Department(std::int32_t id, const QString& name);

// Whether some pixel of the area has the colour (within a tolerance per channel).
bool HasColour(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 8);
// Whether every coloured pixel of the area is grey (equal channels within a tolerance) and
// there is at least one non-white one.
bool IsGreyOnly(const QImage& image, const QRect& area);
