#pragma once
// The common part of the personal profile's pages: a page of the settings kind (its own
// elements and boxes, Enter and Esc as the frame's OK and close) that shows its part of the
// frame's profile record when it loads, checks its input, and puts what the user changed
// back into the record when the frame collects; the frame alone writes and sends. A page of
// another contact is read-only.

#include "ProfileRecord.h"
#include "SetupPageDlg.h"

class CProfilePageDlg : public CSetupPageDlg {
 public:
  CProfilePageDlg(QWidget* frame, int number, ProfileRecord& record)
      : CSetupPageDlg(frame, number), m_record(record) {}

  // Another contact's page: nothing can be changed.
  virtual void SetViewMode() { m_viewMode = true; }
  bool ViewMode() const { return m_viewMode; }

 protected:
  ProfileRecord& m_record;

 private:
  bool m_viewMode = false;
};
