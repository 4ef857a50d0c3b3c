#pragma once
// Remote assistance in the open one-to-one conversations, as going offline and quitting see
// it: whether one runs or is being asked for, and giving the requests up. UI thread.

class ChatWindows;

// True when a live one-to-one conversation window has its remote-assistance panel open, or a
// request or session in progress (state 0 to 4). Changes nothing.
bool IsRemoteAssistanceRunning(const ChatWindows& windows);
// Every live one-to-one conversation with a request or session in progress drops it (state
// -1).
void EndRemoteAssistanceRequests(const ChatWindows& windows);
