// A small HTTP/1.1 server on 127.0.0.1 for the WinHTTP client's tests: each path answers in
// one scripted way (a body, a lie about its length, a redirect, or a hang until stopped).
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace quillon::test {

// One thread accepts connections and gives each its own worker, so a hanging answer doesn't hold
// up the others. The answer map isn't changed after construction, which lets workers read it
// without a lock.
class LoopbackServer {
 public:
  // Writes the whole answer to the socket; `stopping` turns true when the server stops.
  using Answer = std::function<void(SOCKET client, const std::atomic<bool>& stopping)>;

  explicit LoopbackServer(std::map<std::string, Answer> answers) : answers_(std::move(answers)) {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the system picks a free one; getsockname then reads it back for
    // url().
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    int size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // Started last, because serve() needs the listening socket.
    thread_ = std::thread([this] { serve(); });
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  ~LoopbackServer() {
    // The order matters. The flag ends hanging answers, and closing the listener wakes the blocked
    // accept. The accepting thread is joined before the workers because it adds to their list, and
    // Winsock is released once no thread uses it.
    stopping_.store(true);
    closesocket(listener_);
    thread_.join();
    for (auto& worker : workers_) worker.join();
    WSACleanup();
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  static void send_text(SOCKET client, const std::string& text) {
    std::size_t sent = 0;
    // send may take only part of the text, so the loop continues from there. An error ends it
    // quietly, since a client may hang up early.
    while (sent < text.size()) {
      const int n = send(client, text.data() + sent, static_cast<int>(text.size() - sent), 0);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }
  // Each extra header must bring its own line ending, because the blank line that closes the
  // headers follows directly.
  static Answer body(std::string content, std::string extra_headers = "") {
    return [content = std::move(content), extra_headers = std::move(extra_headers)](SOCKET client, const std::atomic<bool>&) {
      send_text(client, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(content.size()) +
                            "\r\nConnection: close\r\n" + extra_headers + "\r\n" + content);
    };
  }

 private:
  void serve() {
    while (!stopping_.load()) {
      const SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      workers_.emplace_back([this, client] {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
          const int n = recv(client, buffer, sizeof buffer, 0);
          if (n <= 0) break;
          request.append(buffer, static_cast<std::size_t>(n));
        }
        // For "GET /build HTTP/1.1" start is 4 and the path is "/build", which must equal a map
        // key exactly.
        const auto start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        const auto answer = answers_.find(path);
        if (answer != answers_.end()) {
          answer->second(client, stopping_);
        } else {
          send_text(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        }
        shutdown(client, SD_BOTH);
        closesocket(client);
      });
    }
  }

  std::map<std::string, Answer> answers_;
  SOCKET listener_ = INVALID_SOCKET;
  unsigned short port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::vector<std::thread> workers_;
};

}  // namespace quillon::test
