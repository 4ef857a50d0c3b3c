#pragma once
// The avatar refresh that a full contact list starts once per sign-in: one avatar thread
// (AvatarThread.h) signs in to the avatar server with the sign-in account and its password
// digest and fetches the pictures changed since the last time, knowing the avatar index of
// every person of the store and of the own record. UI thread.

class CContactStore;

// Starts the thread, detached and deleting itself; false when one still runs.
bool StartAvatarRefresh(const CContactStore& store);
