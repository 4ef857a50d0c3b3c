#pragma once
// Decodes pictures of a skin pack on a worker while the window that shows them is still being
// set up. The window loads its pictures as before (LoadImageFromPack): a picture the worker has
// decoded is shared, one it is decoding is waited for, one it has not reached yet is decoded
// by the window itself and skipped by the worker. The worker walks the list from its end, so
// that a window loading its pictures in the list's order meets it at most at one picture.
// The decoded pictures are held until this object ends, so that none is let go before the
// window has taken it.

#include <QImage>
#include <QString>

#include <thread>
#include <vector>

class PackPicturePreload {
 public:
  // Starts the worker on the sections of the pack (indexPath, packPath), in the order the
  // window loads them.
  PackPicturePreload(std::vector<QString> sections, QString indexPath, QString packPath);
  PackPicturePreload(const PackPicturePreload&) = delete;
  PackPicturePreload& operator=(const PackPicturePreload&) = delete;
  // Stops the worker after the picture it is decoding and lets the held pictures go.
  ~PackPicturePreload() = default;

  // Waits for the worker and gives the pictures it holds, by section (null for a section it
  // could not read or decode, or did not reach).
  const std::vector<QImage>& Finished();

 private:
  std::vector<QImage> m_pictures;  // written by the worker only until it has ended
  std::jthread m_worker;
};
