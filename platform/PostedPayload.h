#pragma once
// The heap record that travels with a posted window message. The payload owns it on the way
// (in the post queue, then in the posted event) and hands it to the handler that takes it
// with the record's own type; whatever nobody takes (the window was gone, the handler did not
// ask, the program ended with the message still queued) is destroyed with its own type.

#include <memory>
#include <typeinfo>

class PostedPayload {
 public:
  PostedPayload() = default;
  template <typename T>
  explicit PostedPayload(std::unique_ptr<T> record)
      : m_record(record.release(), &Destroy<T>), m_type(&typeid(T)) {}

  PostedPayload(PostedPayload&&) noexcept = default;
  PostedPayload& operator=(PostedPayload&&) noexcept = default;

  explicit operator bool() const { return m_record != nullptr; }

  // The record when it is a T; null when there is none or it is of another type (a record of
  // another type stays here and is destroyed with the payload).
  template <typename T>
  std::unique_ptr<T> Take() {
    if (!m_record || *m_type != typeid(T)) return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(m_record.release()));
  }

 private:
  template <typename T>
  static void Destroy(void* record) {
    delete static_cast<T*>(record);
  }

  std::unique_ptr<void, void (*)(void*)> m_record{nullptr, nullptr};
  const std::type_info* m_type = nullptr;
};
