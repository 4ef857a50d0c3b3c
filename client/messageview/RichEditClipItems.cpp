// The message view's voice and video clip items: inserting them, turning waiting items into
// playable or failed ones when the clip worker reports, playing and stopping voice clips and
// opening video clips.

#include <QFileInfo>
#include <QUrl>

#include "AppPaths.h"
#include "AttachmentReceiver.h"
#include "AudioPlayer.h"
#include "AudioThread.h"
#include "ImageItem.h"
#include "ImageItemHandler.h"
#include "Log.h"
#include "MessageCodes.h"
#include "RichEditCtrlEx.h"
#include "SessionPaths.h"
#include "ShellOpener.h"
#include "VideoLength.h"
#include "WinFormat.h"

namespace {

QString SkinPicture(const char16_t* name) {
  return AppPaths::ProgramPath(QStringLiteral("skin/") + QString::fromUtf16(name));
}

enum class ClipState { Playable, Waiting, Failed };

constexpr int kVoiceWidth = 166;
constexpr int kVoiceHeight = 21;
constexpr int kVideoSide = 18;  // a clip waiting or failed: its icon alone
// A playable video clip: a frame of 120 x 72 standing for its picture, 4 pixels after the text
// before it and 2 from the lines around it.
constexpr int kVideoCardWidth = 124;
constexpr int kVideoCardHeight = 76;

// The item record of a clip item in each state (the position tables hold the clip's path).
MessageItem ClipRecord(ClipCode::Kind kind, ClipState state, const QString& clip) {
  const bool voice = kind == ClipCode::Kind::Voice;
  MessageItem record;
  const bool card = !voice && state == ClipState::Playable;
  record.width = voice ? kVoiceWidth : card ? kVideoCardWidth : kVideoSide;
  record.height = voice ? kVoiceHeight : card ? kVideoCardHeight : kVideoSide;
  switch (state) {
    case ClipState::Playable:
      record.path = voice ? clip : SkinPicture(u"playvideo.png");
      record.animated = voice ? 1 : 0;
      break;
    case ClipState::Waiting:
      record.path = SkinPicture(u"loader.gif");
      record.animated = 1;
      break;
    case ClipState::Failed:
      record.path = SkinPicture(voice ? u"failaudio.png" : u"failvideo.png");
      break;
  }
  return record;
}

MessageItem PositionRecord(ClipCode::Kind kind, const QString& clip) {
  const bool voice = kind == ClipCode::Kind::Voice;
  return MessageItem{clip, voice ? kVoiceWidth : kVideoCardWidth,
                     voice ? kVoiceHeight : kVideoCardHeight};
}

// A video clip's length as its card shows it ("12秒"); empty when the clip names none. Only a
// received clip's file is read, never a path another text names.
QString VideoLabel(const QString& path) {
  if (!IsReceivedClipPath(path, SessionPaths::UserFolder())) return {};
  const std::optional<std::int64_t> length = VideoLengthMs(path);
  if (!length) return {};
  return WinFormat(u"%lld秒", static_cast<long long>(std::max<std::int64_t>(*length / 1000, 1)));
}

}  // namespace

std::optional<QString> CRichEditCtrlEx::PrepareClip(const QString& path) {
  const std::unique_ptr<AudioPlayer> player = AudioPlayer::Create();
  if (!player || !player->Open(path)) return std::nullopt;
  const std::int64_t length = player->LengthMs();
  // The label shows whole seconds (at least 1); the progress uses the real length.
  const std::int64_t seconds = std::max<std::int64_t>(length / 1000, 1);
  m_clipDurations[path] = length;
  return WinFormat(u"%d秒", int(seconds));
}

void CRichEditCtrlEx::InsertVoiceItem(const QString& path) {
  QTextCursor cursor = textCursor();
  InsertClipItemAt(cursor, path, ClipCode::Kind::Voice);
  setTextCursor(cursor);
}

void CRichEditCtrlEx::InsertVideoItem(const QString& path) {
  QTextCursor cursor = textCursor();
  InsertClipItemAt(cursor, path, ClipCode::Kind::Video);
  setTextCursor(cursor);
}

void CRichEditCtrlEx::InsertClipItemAt(QTextCursor& cursor, const QString& path,
                                       ClipCode::Kind kind) {
  RegisterForDownloads();
  const bool voice = kind == ClipCode::Kind::Voice;
  ClipState state = ClipState::Playable;
  if (!QFileInfo::exists(path)) {
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString base = dot < 0 ? path : path.left(dot);
    const int fileState = AttachmentReceiver::Current().FileState(base);
    // Downloading, or on disk and waiting for the clip worker.
    if (fileState == 1 || IsClipWaiting(base))
      state = m_receivesDownloads ? ClipState::Waiting : ClipState::Failed;
    else if (fileState == 3)
      state = ClipState::Failed;
  }
  std::optional<QString> label;
  if (voice && state == ClipState::Playable) {
    label = PrepareClip(path);
    if (!label) state = ClipState::Failed;
  }
  auto item = std::make_unique<CImageItem>();
  bool loaded = false;
  if (voice && state == ClipState::Playable)
    loaded = item->SetVoice(*label, SkinPicture(u"playaudio.png"), kVoiceWidth, kVoiceHeight);
  else if (state == ClipState::Playable)
    loaded = item->SetVideo(VideoLabel(path), ClipRecord(kind, state, path).path, kVideoCardWidth,
                            kVideoCardHeight);
  else
    loaded = item->LoadFile(ClipRecord(kind, state, path).path);
  if (!loaded) {
    LogInfo(voice ? u"插入语音失败1\r\n" : u"插入视频失败1\r\n");
    return;
  }
  const std::int32_t id = EmbedItem(cursor, std::move(item));
  m_items[id] = ClipRecord(kind, state, path);
  if (state == ClipState::Waiting) (voice ? m_pendingVoices : m_pendingVideos)[id] = path;
  if (state == ClipState::Playable && !cursor.hasSelection() && cursor.position() > 0)
    (voice ? m_voiceByPosition : m_videoByPosition)[cursor.position() - 1] =
        PositionRecord(kind, path);
}

void CRichEditCtrlEx::OnVoiceMessage(const QString& path) {
  OnClipReady(path + QStringLiteral(".wav"), ClipCode::Kind::Voice, true);
}

void CRichEditCtrlEx::OnVideoMessage(const QString& path, bool ready) {
  OnClipReady(path + QStringLiteral(".mp4"), ClipCode::Kind::Video, ready);
}

void CRichEditCtrlEx::OnClipReady(const QString& clip, ClipCode::Kind kind, bool ready) {
  const bool voice = kind == ClipCode::Kind::Voice;
  std::set<std::int32_t> waiting;
  for (const auto& [id, path] : voice ? m_pendingVoices : m_pendingVideos)
    if (path == clip) waiting.insert(id);
  if (waiting.empty()) return;
  // Every item waiting for the clip is updated; for a voice clip, preparing it decides.
  std::optional<QString> label;
  if (voice) label = PrepareClip(clip);
  for (const auto& [position, id] : EmbeddedObjects()) {
    CImageItem* item = waiting.contains(id) ? ItemObject(id) : nullptr;
    if (!item) continue;
    const bool playable = voice ? label.has_value() : ready;
    const ClipState state = playable ? ClipState::Playable : ClipState::Failed;
    const MessageItem record = ClipRecord(kind, state, clip);
    const bool loaded = voice && playable ? item->SetVoice(*label, SkinPicture(u"playaudio.png"),
                                                           kVoiceWidth, kVoiceHeight)
                                          : item->LoadFile(record.path);
    if (!loaded) continue;
    m_items[id] = record;
    if (playable)
      (voice ? m_voiceByPosition : m_videoByPosition)[position] = PositionRecord(kind, clip);
    document()->markContentsDirty(position, 1);
  }
}

CImageItem* CRichEditCtrlEx::ObjectAtPosition(int position) const {
  return ItemObject(ImageItemIdOf(CharFormatAt(position)));
}

void CRichEditCtrlEx::SetItemAnimation(int position, bool on) {
  CImageItem* item = ObjectAtPosition(position);
  if (!item) return;
  if (on)
    item->StartPlaying();
  else
    item->StopPlaying();
}

void CRichEditCtrlEx::PlayOrStopVoice(int position, const QString& path) {
  if (const auto playing = m_players.find(path); playing != m_players.end()) {
    SetItemAnimation(position, false);
    playing->second->Stop();
    m_players.erase(playing);
    return;
  }
  SetItemAnimation(position, true);
  std::unique_ptr<AudioPlayer> player = AudioPlayer::Create();
  if (player && player->Open(path) && player->Play()) {
    m_players[path] = std::move(player);
    WakeViewTimer();
    return;
  }
  // Nothing plays: the item does not pretend to.
  SetItemAnimation(position, false);
  LogInfo(u"voice clip not played: %s\r\n", path);
}

void CRichEditCtrlEx::OpenVideo(const QString& path) {
  // Only a clip received into the user's recvpic folder is handed to the desktop.
  if (!IsReceivedClipPath(path, SessionPaths::UserFolder())) {
    LogInfo(u"video clip not opened: %s\r\n", path);
    return;
  }
  if (!ShellOpener::Current().OpenUrl(QUrl::fromLocalFile(path)))
    LogInfo(u"video clip not opened: %s\r\n", path);
}

void CRichEditCtrlEx::ReleasePlayers() {
  for (auto& [path, player] : m_players)
    player->Stop();
  m_players.clear();
}
