#pragma once
// The contact model as the main window reaches it (ContactModelCalls.h): the own record and
// the presences of the store, the organisation configuration, and the messages the model
// handles. The program registers it for as long as the contact model lives. UI thread.

#include "ContactModel.h"
#include "ContactModelCalls.h"

class ContactModelForMainWindow final : public ContactModelCalls {
 public:
  explicit ContactModelForMainWindow(CContactModel& model) : m_model(model) {}

  ContactInfo& OwnRecord() override { return m_model.Store().OwnRecord(); }
  void MarkAllOffline() override { m_model.Store().MarkAllOffline(); }
  void LoadOrgConfig() override { m_model.Config().Load(); }
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    return m_model.HandleMessage(message, wParam, lParam);
  }

 private:
  CContactModel& m_model;
};
