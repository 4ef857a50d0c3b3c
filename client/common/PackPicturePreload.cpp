/*
 * Loads a list of pictures on a worker thread into slots sized before the thread starts, so each
 * result has a fixed place.
 */
#include "PackPicturePreload.h"

#include <utility>

#include "SkinFiles.h"

PackPicturePreload::PackPicturePreload(std::vector<QString> sections, QString indexPath,
                                       QString packPath)
    : m_pictures(sections.size()),
      m_worker([this, sections = std::move(sections), indexPath = std::move(indexPath),
                packPath = std::move(packPath)](std::stop_token stop) {
        for (std::size_t i = sections.size(); i-- > 0 && !stop.stop_requested();)
          m_pictures[i] = LoadImageFromPack(sections[i], indexPath, packPath);
      }) {}

const std::vector<QImage>& PackPicturePreload::Finished() {
  // Joins without asking for a stop, so the remaining sections are loaded first; a second call
  // finds nothing to join.
  if (m_worker.joinable()) m_worker.join();
  return m_pictures;
}
