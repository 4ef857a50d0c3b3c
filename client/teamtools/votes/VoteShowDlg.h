#pragma once
// The right-hand pane of the votes window that shows one vote: its subject, initiator,
// deadline and choice type; its options as choices to tick with the vote button and "查看结果"
// while the user has not voted in an open vote, else with their results; "删除" for the
// initiator; and the vote's comments in the comments page with a box to write one.
//
// Casts are checked by the vote model before they are queued (a refusal is shown as its
// text); a delete is asked first and only queued: the vote leaves the window when the server's
// deletion notice arrives. Comments are shown when the server's comment list was stored, each
// once, whichever order they arrive in.

#include <QLineEdit>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "EmoticonFile.h"
#include "ExControl.h"
#include "ExDialog.h"
#include "VoteRecord.h"

class CHtmlDialogEx;
class CVoteListDlg;
class VoteHost;
class VoteModel;

class CVoteShowDlg : public CExDialog {
 public:
  enum Element {
    kDelete = 1,
    kCast = 2,
    kSend = 5,
    kCommentCount = 6,
    kShowResults = 7,
    kType = 8
  };

  CVoteShowDlg(QWidget* parent, VoteHost& host, const VoteModel& model, std::int32_t ownId);
  ~CVoteShowDlg() override;

  void Create();
  void ShowVote(const VoteRecord& vote);
  // Brings the comments page up to date for the vote (another vote empties it first).
  void ShowComments(std::int32_t sid);

  void CastVote();
  void DeleteVote();
  void SendComment();
  void RevealResults();

  const VoteRecord& Shown() const { return m_vote; }
  CVoteListDlg* Options() const { return m_options; }
  QLineEdit* CommentBox() const { return m_commentBox; }
  CHtmlDialogEx* CommentsPage() const { return m_page; }
  CExControl& ElementAt(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  int CommentCount() const { return static_cast<int>(m_commentsShown.size()); }

  // Before a cast is queued: the vote's sid, so that the window follows it to "往期".
  std::function<void(std::int32_t)> m_onCast;

 protected:
  bool OnInitDialog() override;
  bool OnControlClick(int id) override;
  void DrawDialog(QPainter* dc) override;
  void LoadSkin() override;
  bool PreTranslateMessage(const InputMessage& msg) override;

 private:
  void CreateElements();

  VoteHost& m_host;
  const VoteModel& m_model;
  std::int32_t m_ownId;
  VoteRecord m_vote;
  std::int32_t m_commentsOf = 0;
  std::set<std::int32_t> m_commentsShown;  // commentids in the page
  CVoteListDlg* m_options = nullptr;       // children, deleted with the pane
  CHtmlDialogEx* m_page = nullptr;
  QLineEdit* m_commentBox = nullptr;
  QFont m_small, m_large;
  std::vector<EmoticonEntry> m_emoticons;  // the system set, read once
  QString m_thumbnails;
  std::array<CExControl, kType + 1> m_elements;
};
