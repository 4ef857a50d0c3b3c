/*
 * Plays one sound file at a time through libcanberra and repeats it when asked to loop. Play
 * cancels the current sound, takes a new id and calls Start; when the sound ends, the library's
 * callback queues Finished to the player, which calls Start again for a loop. The id and m_loop
 * together decide whether an end that arrives late may still restart anything.
 */
#include "CanberraSoundPlayer.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <canberra.h>

#include <memory>

namespace {

// What the library's thread reports back: the player (gone when it was destroyed meanwhile).
struct FinishTarget {
  QPointer<QObject> player;
};

}  // namespace

CanberraSoundPlayer::CanberraSoundPlayer() {
  const int created = ca_context_create(&m_context);
  if (created != CA_SUCCESS) {
    // Null marks the player as silent: Play returns early and Stop has nothing to cancel.
    m_context = nullptr;
    LogFailureOnce("create", created);
  }
}

CanberraSoundPlayer::~CanberraSoundPlayer() {
  if (m_context) ca_context_destroy(m_context);
}

void CanberraSoundPlayer::LogFailureOnce(const char* what, int error) {
  if (m_failureLogged) return;
  m_failureLogged = true;
  qWarning("Event sounds stay silent: %s failed (%s)", what, ca_strerror(error));
}

void CanberraSoundPlayer::Play(const QString& path, bool loop) {
  Stop();
  if (!m_context || !QFileInfo(path).isFile()) return;
  m_path = path;
  m_loop = loop;
  ++m_id;
  Start();
}

bool CanberraSoundPlayer::Start() {
  ca_proplist* properties = nullptr;
  if (ca_proplist_create(&properties) != CA_SUCCESS) return false;
  const QByteArray file = QFileInfo(m_path).absoluteFilePath().toUtf8();
  ca_proplist_sets(properties, CA_PROP_MEDIA_FILENAME, file.constData());
  ca_proplist_sets(properties, CA_PROP_MEDIA_ROLE, "event");
  // On success the callback owns this record and frees it; on failure it is deleted below.
  auto* target = new FinishTarget{this};
  const int played = ca_context_play_full(
      m_context, m_id, properties,
      [](ca_context*, std::uint32_t id, int error, void* data) {
        std::unique_ptr<FinishTarget> finished(static_cast<FinishTarget*>(data));
        if (!finished->player) return;
        // Queued because Finished may start the sound again, and libcanberra must not be called
        // from inside its own callback.
        QMetaObject::invokeMethod(
            finished->player,
            [player = finished->player, id, error] {
              if (player) static_cast<CanberraSoundPlayer*>(player.data())->Finished(id, error);
            },
            Qt::QueuedConnection);
      },
      target);
  ca_proplist_destroy(properties);
  if (played != CA_SUCCESS) {
    // The callback does not come for a sound that never started.
    delete target;
    LogFailureOnce("play", played);
    m_loop = false;
    return false;
  }
  return true;
}

void CanberraSoundPlayer::Finished(std::uint32_t id, int error) {
  // If sound 4 ends after Play has moved on to 5, the ids differ and nothing restarts. A cancelled
  // sound reports an error and stays stopped as well.
  if (id != m_id || !m_loop || error != CA_SUCCESS) return;
  Start();
}

void CanberraSoundPlayer::Stop() {
  // Cleared before the cancel, so an end that is already queued cannot restart the loop.
  m_loop = false;
  if (m_context) ca_context_cancel(m_context, m_id);
}
