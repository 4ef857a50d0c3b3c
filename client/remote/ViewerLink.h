#pragma once
// What the viewer's surface drives of its session: the session's state, the input events, the
// heartbeat and the quality. ViewerSession is the real one; tests record.

#include "RemoteWire.h"

class ViewerLink {
 public:
  virtual ~ViewerLink() = default;
  // 0 closed, 1 registered, 3 running.
  virtual int State() const = 0;
  virtual bool Closed() const = 0;
  virtual bool FirstFrameDrawn() const = 0;
  virtual bool SendInput(const RemoteWire::InputEvent& event) = 0;
  // False (and the failure reported) when a send failed.
  virtual bool SendHeartbeat() = 0;
  virtual bool SetHighDefinition(bool on) = 0;
  // The measured rate, KB per second.
  virtual double Rate() const = 0;
};
