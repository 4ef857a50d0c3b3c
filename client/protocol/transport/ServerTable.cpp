/*
 * Converts endpoints between the host byte order used by the tables and the network byte order
 * that socket addresses need.
 */
#include "ServerTable.h"

sockaddr_in ServerEndpoint::SocketAddress() const {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_addr.s_addr = htonl(address);
  result.sin_port = htons(port);
  return result;
}

ServerEndpoint ServerEndpoint::FromSocketAddress(const sockaddr_in& address) {
  return ServerEndpoint{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}
