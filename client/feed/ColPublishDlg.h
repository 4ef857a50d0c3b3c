#pragma once
// The publish window ("发布动态"): the signed-in user writes a post of at most 2000 characters
// (a line break counts as one) with emoticons and @-mentions, and adds up to nine pictures
// (each at most 5 MB) shown five at a time in a strip with previous and next arrows. On
// "发布" the typed text becomes the feed's text (emoticon codes, "[\INSPICID:<id>]" for an own
// emoticon picture copied to the user's sendpic folder), the mentions of known colleagues are
// cut out, every chosen picture is copied to sendpic/<picture id> and queued for upload (kind
// 7), the post is handed to the feed controller and the recently mentioned colleagues are
// rewritten (dongtai_recentat, at most ten, newest first). Chosen pictures are queued on the
// picture compression worker at once; the post goes with their compressed copies. Publishing
// never blocks: the window waits for the worker to finish the pictures (at most ten seconds)
// and for the place of the computer (looked up on a worker, at most locateLimitMs) while it
// stays usable, its publish button disabled until the answer, which clears the window
// (OnPublished). Closing only hides it (dropping a publish that has not been handed over yet);
// what it holds stays until a publish succeeds.
// Typing after an "@" offers the colleagues whose names hold the typed fragment (the recent
// mentions for "@" alone) in a drop-down under the caret that takes Up, Down, Enter and the
// wheel; a blank, a click or ten mentions in the text close it. The recognised mentions are
// shown in blue in the input.
// UI thread.

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QTimer>

#include "ExControl.h"
#include "ExDialog.h"
#include "FeedRequests.h"
#include "ImagePicker.h"
#include "MentionText.h"
#include "PlaceLookupThread.h"

class CComboxList;
class CRichEditCtrlEx;
struct PictureUpload;

class CColPublishDlg final : public CExDialog {
 public:
  enum Element : int {
    kClose = 1,
    kMinimise = 2,
    kEmoticons = 3,
    kAddPictures = 4,
    kInsertAt = 5,
    kPublish = 6,
    kPrevious = 7,
    kNext = 8,
    kTitle = 9,
    kCounter = 10,
    kPictureCount = 11,
    kFirstThumbnail = 13,  // 13 to 17: slots 0 to 4
    kFirstRemove = 18,     // 18 to 22
  };
  static constexpr int kWidth = 435;
  static constexpr int kHeight = 320;
  static constexpr int kTextLimit = 2000;
  static constexpr int kMaxPictures = 9;
  static constexpr int kSlots = 5;
  static constexpr qint64 kMaxPictureBytes = 5 * 1024 * 1024;

  struct Host {
    // Stores the post and queues it; false when it could not be stored.
    std::function<bool(const FeedPost&)> storeOwnFeed;
    // The colleagues a text may mention, and the display name of one (empty when unknown).
    std::function<std::vector<MentionCandidate>()> candidates;
    std::function<QString(std::int32_t contactId)> contactName;
    // The files the user chose in the open-file dialog; empty when cancelled.
    std::function<QStringList(QWidget* owner)> choosePictures;
    // "提示" with the text over the window.
    std::function<void(QWidget* owner, const QString& text)> tell;
    std::function<void(const PictureUpload&)> upload;
    // The detail window's recently mentioned colleagues, read and replaced.
    std::function<std::vector<std::int32_t>()> recentAt;
    std::function<void(std::vector<std::int32_t>)> setRecentAt;
    std::function<std::int64_t()> now;  // seconds since 1970
    // The signed-in user's contact id, read when the pictures are queued.
    std::function<std::int32_t()> ownId;
    // The computer's place; runs on a worker thread. Null: the post goes without a place.
    CPlaceLookupThread::Lookup locate;
    // How long a publish waits for the place before it goes without one.
    int locateLimitMs = 5000;
  };

  // One chosen picture.
  struct Picture {
    QString path;
    QImage thumbnail;  // 70 x 50
    std::uint32_t id = 0;
    qint64 size = 0;
    int height = 0;
    int width = 0;
  };

  explicit CColPublishDlg(Host host);
  ~CColPublishDlg() override;

  CRichEditCtrlEx& Input() { return *m_input; }
  // The drop-down of mention candidates under the caret.
  CComboxList& MentionList() { return *m_mentionList; }
  CExControl& ElementAt(int id) { return m_elements[static_cast<std::size_t>(id)]; }
  const std::vector<Picture>& Pictures() const { return m_pictures; }
  // The position of the picture slot 0 shows.
  int FirstShown() const { return m_first; }
  bool Publishing() const { return m_publishing; }
  // Publish was pressed and the post waits for its pictures or its place.
  bool Preparing() const { return m_stage != Stage::Idle; }
  // The ticket of the compression worker for the last picture chosen.
  int LastCompressTicket() const { return m_lastCompressTicket; }
  // The recently mentioned colleagues offered: (id, display name).
  const std::vector<std::pair<std::int32_t, QString>>& RecentMentions() const {
    return m_recentMentions;
  }

  // Shows, restores and raises the window; the recent mentions keep only known colleagues.
  void Present();
  void PruneMentions();
  // The publish answer arrived: the window is emptied.
  void OnPublished();
  // Hides the window; a pending publish no longer keeps the publish button disabled.
  void HideWindow();

  // The operations of the elements. AddPictures asks the user for files and adds them as
  // AddPictureFiles does, stopping at the first problem with its message.
  void AddPictures();
  void AddPictureFiles(const QStringList& files);
  void ShowPreviousPictures();
  void ShowNextPictures();
  void RemovePicture(int slot);
  void InsertAt();
  void ShowEmoticons();
  void InsertEmoticon(const EmoticonPick& pick);
  // Starts publishing: once the pictures are compressed and the place is known (or their
  // time ran out), the post is handed over.
  void Publish();
  // The input's text as the feed stores it, mentions not yet cut out; own emoticon pictures
  // are copied to sendpic as a side effect.
  QString ContentText();

  bool OnControlClick(int id) override;

 protected:
  // Wheel turns, clicks and the focus loss of the input while the candidates are shown.
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool OnInitDialog() override;
  void LoadSkin() override;
  void DrawDialog(QPainter* dc) override;
  bool PreTranslateMessage(const InputMessage& msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  struct InputObject {
    int kind = 0;  // 0 a system emoticon (its code), 1 an own emoticon picture (its file)
    QString text;
    std::uint32_t pictureId = 0;
  };
  enum class Stage { Idle, Pictures, Place };
  void WaitForPictures();
  void LookUpPlace();
  void OnWaitLimit();
  // Builds the post (with the place when one was found) and hands it over.
  void HandOver(const LookedUpPlace* place);
  void OnTextChanged();
  // Colours every recognised mention of the input (the "@" and the name, at most ten) and keeps
  // them in m_mentionScratch until the end of the change; the rest of the text is black.
  void HighlightMentions(const QString& text);
  // Offers the colleagues for the text typed after "@" at the screen point: the recent
  // mentions for an empty fragment, else every colleague whose name holds the fragment.
  void ShowMentionCandidates(const QString& fragment, const QPoint& at);
  void FillMentionList(const std::vector<MentionCandidate>& rows);
  void UpdatePublishButton();
  void ShowStrip();
  // A picture or object id from the time, unique within the window.
  std::uint32_t NewId();
  void SaveRecentAt(const std::vector<MentionRef>& mentions);
  void RebuildRecentMentions(const std::vector<std::int32_t>& ids);
  static QString SendPicturePath(std::uint32_t id);

  Host m_host;
  CRichEditCtrlEx* m_input = nullptr;  // a child of this window
  std::unique_ptr<CComboxList> m_mentionList;
  std::vector<MentionCandidate> m_candidates;  // offered for m_lastFragment
  std::vector<MentionRef> m_mentionScratch;    // found by the last highlight, within a change
  QString m_lastFragment;
  QString m_lastText;
  std::array<CExControl, kFirstRemove + kSlots> m_elements;
  const QImage* m_form = nullptr;
  CImagePicker m_picker;
  std::vector<Picture> m_pictures;
  int m_first = 0;
  std::map<std::int32_t, InputObject> m_objects;  // by the input's item id
  std::vector<std::uint32_t> m_usedIds;
  std::vector<std::pair<std::int32_t, QString>> m_recentMentions;
  bool m_publishing = false;
  Stage m_stage = Stage::Idle;
  WPARAM m_round = 0;  // tells a notice of this publish from that of one dropped before
  QTimer m_waitLimit;  // the time a stage may take
  int m_lastCompressTicket = 0;
};
