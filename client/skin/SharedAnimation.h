#pragma once
// One decoder per animated picture file, shared by every item that shows the file. The
// decoder runs only while at least one of those items asks for it (an item on screen), and
// tells each item when the frame changed so that the item repaints only its own place. UI
// thread.

#include <QImage>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QMovie;

class SharedAnimation {
 public:
  // The decoder of the file, made on first use and gone when its last item lets go. The file
  // is checked by the caller (PictureLoader.h) before it is animated.
  static std::shared_ptr<SharedAnimation> ForFile(const QString& path);
  // How many decoders are alive, and how many of them are running (tests and benchmarks).
  static int LiveCount();
  static int RunningCount();

  ~SharedAnimation();
  SharedAnimation(const SharedAnimation&) = delete;
  SharedAnimation& operator=(const SharedAnimation&) = delete;

  QImage CurrentFrame() const;
  // Registers a callback run at every new frame; the token unregisters it.
  int Subscribe(std::function<void()> onFrame);
  void Unsubscribe(int token);
  // Each item that shows the animation on screen adds itself once and removes itself when it
  // leaves; the decoder runs while the count is positive.
  void AddRunner();
  void RemoveRunner();
  bool IsRunning() const { return m_runners > 0; }

 private:
  explicit SharedAnimation(const QString& path);

  QString m_path;
  std::unique_ptr<QMovie> m_movie;
  QImage m_frame;
  int m_runners = 0;
  int m_nextToken = 0;
  std::map<int, std::function<void()>> m_listeners;
};
