#pragma once
// The stand-in service running on a thread of the test process, on a fresh directory file.

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <thread>

#include "ServiceTestClient.h"
#include "StandinService.h"

class InProcessService {
 public:
  InProcessService() {
    ServiceOptions options;
    options.dbPath = DirectoryPath();
    m_service = std::make_unique<StandinService>(options);
    m_service->Open();
    m_thread = std::thread([this] { m_service->Run(); });
  }
  ~InProcessService() {
    m_service->Stop();
    m_thread.join();
  }
  InProcessService(const InProcessService&) = delete;
  InProcessService& operator=(const InProcessService&) = delete;

  std::uint16_t LoginPort() const { return m_service->Ports().login; }
  std::uint16_t VoicePort() const { return m_service->Ports().voice; }
  std::uint16_t AssistRelayPort() const { return m_service->Ports().assistRelay; }
  // One line to the test hook, its answer.
  std::string Hook(const std::string& line) const {
    return HookCommand(m_service->Ports().phone, line);
  }
  std::string DirectoryPath() const { return m_dir.filePath("directory.db").toStdString(); }

 private:
  QTemporaryDir m_dir;
  std::unique_ptr<StandinService> m_service;
  std::thread m_thread;
};
