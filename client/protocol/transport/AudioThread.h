#pragma once
// The voice and video clip worker. Voice clips arrive as AMR files, video clips as files
// without extension; the worker makes files the message views can play: a voice clip becomes
// "<clip>.wav" (AMR decoded to WAV), a video clip is copied to "<clip>.mp4". It serves the
// receive handlers (the clip of a voice broadcast, written with its message, which went to the
// main window at once) and the attachment download worker (the path of every downloaded clip
// the file table marks as voice or video).
//
// One process-wide queue holds the two lists under one lock: voice clips first, then video
// clips. The worker sleeps until something is queued or it is stopped.
//
// Every registered clip window (the message views) is told when a clip is ready: 4022 for a
// voice clip, 4021 for a video clip; wparam 1 when the playable file exists, 0 when the
// conversion or the copy failed; the record is the clip's path without extension (a copy for
// each window).

#include <QString>

#include "Msg.h"
#include "Thread.h"
#include "WinTypes.h"

// Queues a downloaded clip: kind 1 voice, 2 video; other kinds are ignored.
void AudioQueueAdd(int kind, const QString& path);
// Takes the first voice clip, else the first video clip: false (path empty, kind 0) when
// neither is queued.
bool AudioQueueTakeClip(QString& path, int& kind);
// Drops everything queued (at sign-out and in tests).
void AudioQueueClear();
// True from the clip's queueing until its windows are told that it is ready or failed. Any
// thread.
bool IsClipWaiting(const QString& clip);

// The windows told about ready clips. Thread-safe.
void RegisterClipWindow(HWND window);
void UnregisterClipWindow(HWND window);
// Posts the message to every registered window, each with its own copy of the path; wparam 1
// when done (the clip is playable, the picture arrived), 0 otherwise. Any thread.
void NotifyClipWindows(const Msg<QString>& message, const QString& path, bool done);

class CAudioThread : public CThread {
 protected:
  void Run() override;
  void Stop() override;
};
