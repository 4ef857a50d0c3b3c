#pragma once
// The application centre's tool windows of the signed-in period (AppToolCalls.h): the address
// book, the votes window and the data line are served by their own owners, the bulletin board's
// launcher opens the bulletin window. Registered for as long as it lives. UI thread.

#include "AddressBookForAppCenter.h"
#include "AppToolCalls.h"
#include "BulletinWindowCalls.h"
#include "DataLineForAppCenter.h"
#include "Log.h"
#include "NoticeRecords.h"
#include "VotesForAppCenter.h"

class AppToolsForAppCenter final : public AppToolCalls {
 public:
  static constexpr int kAddressBookLauncher = 1;
  static constexpr int kBulletinLauncher = 5;
  static constexpr int kDataLineLauncher = 6;

  AppToolsForAppCenter() { AppToolCalls::Register(this); }
  ~AppToolsForAppCenter() override {
    if (&AppToolCalls::Current() == this) AppToolCalls::Register(nullptr);
  }
  AppToolsForAppCenter(const AppToolsForAppCenter&) = delete;
  AppToolsForAppCenter& operator=(const AppToolsForAppCenter&) = delete;

  void CreateHiddenTools(const QString& dataLineFolder) override {
    m_dataLine.CreateHidden(dataLineFolder);
  }
  void OpenTool(int launcherId) override {
    if (launcherId == kDataLineLauncher)
      m_dataLine.Open();
    else if (launcherId == kAddressBookLauncher)
      m_addressBook.Open();
    else if (launcherId == kBulletinLauncher)
      BulletinWindowCalls::Current().Open();
    else
      LogInfo(u"no tool window for launcher %d\r\n", launcherId);
  }
  bool IsVotesOpen() override { return m_votes.IsVotesOpen(); }
  void RaiseVotes() override { m_votes.RaiseVotes(); }
  void CreateVotes() override { m_votes.CreateVotes(); }
  void OnStartVoteResult(LPARAM value) override { m_votes.OnStartVoteResult(value); }
  void ReloadVotes() override { m_votes.ReloadVotes(); }
  void OnVoteEvent(WPARAM code, LPARAM value) override { m_votes.OnVoteEvent(code, value); }
  void OnDataLineFile(const DataLineFileRecord& file, bool picture, bool logged) override {
    m_dataLine.OnFile(file, picture, logged);
  }
  void OnDataLineText(const DataLineItem& item) override { m_dataLine.OnText(item); }

  DataLineForAppCenter& DataLine() { return m_dataLine; }
  VotesForAppCenter& Votes() { return m_votes; }

 private:
  AddressBookForAppCenter m_addressBook;
  VotesForAppCenter m_votes;
  DataLineForAppCenter m_dataLine;
};
