#pragma once
// The queue of the new-mail tip: mail events (kind 8, one new mail with its subject; 9,
// several new mails) wait first in, first out; a tick every 100 ms takes the next one when
// none is on show, and each event holds the tip for 100 ticks (ten seconds), shown or not: with
// the tip switched off the events drain silently, one per ten seconds. UI thread.

#include <QString>

#include <deque>

struct MailEvent {
  int kind = 0;
  QString text;
};

class NewMailQueue {
 public:
  static constexpr int kTicksShown = 100;

  enum class Step {
    None,     // nothing changes
    Repaint,  // the first tick of an event: the tip draws it
    Show,     // an event was taken: the tip shows it
    Take,     // an event was taken while the tip is switched off: nothing is shown
    Hide,     // the event's time ran out: the tip hides and the sound stops
  };

  void Queue(int kind, const QString& text) { m_queue.push_back({kind, text}); }
  // One tick; popUp is whether the tip is shown at all (the user's setting).
  Step Tick(bool popUp);

  const MailEvent& Current() const { return m_current; }
  bool Showing() const { return m_showing; }
  std::size_t Waiting() const { return m_queue.size(); }

 private:
  std::deque<MailEvent> m_queue;
  MailEvent m_current;
  int m_ticks = 0;
  bool m_showing = false;
};
