// SPDX-License-Identifier: MIT
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Gives up when the server stops or the player hangs up.
void SendAll(int connection, const std::string& data, const std::atomic<bool>& stopping)
{
    std::size_t sent = 0;
    // The poll waits at most 100 ms at a time, so a player that stops reading cannot keep this
    // loop from seeing the stop flag.
    while (sent < data.size() && !stopping) {
        pollfd writable { connection, POLLOUT, 0 };
        if (poll(&writable, 1, 100) <= 0)
            continue;
        // MSG_NOSIGNAL turns a hang-up into an error return; without it SIGPIPE would end the
        // whole test process. MSG_DONTWAIT keeps a large chunk from blocking past the poll.
        ssize_t written = send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0 && errno != EAGAIN)
            return;
        sent += written > 0 ? static_cast<std::size_t>(written) : 0;
    }
}

std::string Status(int code, const char* text, const std::string& headers)
{
    // Each line in headers must bring its own CRLF, as the blank line that ends the head follows
    // directly.
    return "HTTP/1.1 " + std::to_string(code) + " " + text + "\r\n" + headers + "Connection: close\r\n\r\n";
}

} // namespace

LoopbackServer::LoopbackServer(const std::string& file, Ranges ranges)
    : m_Ranges(ranges)
{
    std::ifstream input(file, std::ios::binary);
    std::ostringstream content;
    content << input.rdbuf();
    m_Content = content.str();
    m_Socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(m_Socket, 8);
    // The port was left at zero, so the system picked a free one at bind; it is read back here for
    // Url().
    getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    // Started last, because the thread reads the content, the mode and the socket without a lock.
    m_Thread = std::thread(&LoopbackServer::Run, this);
}

LoopbackServer::~LoopbackServer()
{
    m_Stopping = true;
    // The accepting thread goes first: it alone appends to m_Connections, so the list can be
    // walked once it has ended.
    m_Thread.join();
    for (std::thread& connection : m_Connections)
        connection.join();
    close(m_Socket);
}

std::string LoopbackServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

// Polls so that the destructor's stop is seen within a tenth of a second.
// A seek opens a new connection while the old one may still be sending,
// so each has a thread of its own.
void LoopbackServer::Run()
{
    while (!m_Stopping) {
        pollfd waiting { m_Socket, POLLIN, 0 };
        if (poll(&waiting, 1, 100) <= 0)
            continue;
        int connection = accept(m_Socket, nullptr, nullptr);
        if (connection < 0)
            continue;
        // A player that connects and says nothing does not hold the server.
        timeval patience { 1, 0 };
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
        m_Connections.emplace_back([this, connection] {
            Serve(connection);
            close(connection);
        });
    }
}

void LoopbackServer::Serve(int connection)
{
    std::string request;
    char buffer[2048];
    // The request head may arrive in several pieces; a hang-up, an error or the receive timeout
    // ends the connection unanswered.
    while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t received = recv(connection, buffer, sizeof(buffer), 0);
        if (received <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(received));
    }
    // From "GET /clip HTTP/1.1" the first cut leaves "/clip HTTP/1.1", the second "/clip".
    std::string path = request.substr(request.find(' ') + 1);
    path = path.substr(0, path.find(' '));
    if (path == "/forbidden")
        return SendAll(connection, Status(403, "Forbidden", "Content-Length: 0\r\n"), m_Stopping);
    if (path != "/clip")
        return SendAll(connection, Status(404, "Not Found", "Content-Length: 0\r\n"), m_Stopping);
    std::size_t start = 0;
    std::size_t range = request.find("Range: bytes=");
    // Skips the 13 characters of "Range: bytes="; the number ends at the dash, so "200-" gives
    // 200. In the other modes start stays 0 and the body is the whole file.
    if (m_Ranges == Ranges::Served && range != std::string::npos)
        start = std::stoul(request.substr(range + 13));
    // Past this check at least one byte is left, so substr cannot throw and the last position
    // below cannot wrap.
    if (start >= m_Content.size())
        return SendAll(connection, Status(416, "Range Not Satisfiable", "Content-Length: 0\r\n"), m_Stopping);
    std::string body = m_Content.substr(start);
    std::string headers = "Content-Type: video/webm\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    if (m_Ranges == Ranges::Refused)
        return SendAll(connection, Status(200, "OK", headers + "Accept-Ranges: none\r\n") + body, m_Stopping);
    if (m_Ranges == Ranges::Ignored)
        return SendAll(connection, Status(200, "OK", headers) + body, m_Stopping);
    headers += "Accept-Ranges: bytes\r\n";
    if (range == std::string::npos)
        return SendAll(connection, Status(200, "OK", headers) + body, m_Stopping);
    // The last position is inclusive: for 1000 bytes asked from 200, the body is 800 long and this
    // reads "bytes 200-999/1000".
    headers += "Content-Range: bytes " + std::to_string(start) + "-" + std::to_string(m_Content.size() - 1) + "/"
        + std::to_string(m_Content.size()) + "\r\n";
    SendAll(connection, Status(206, "Partial Content", headers) + body, m_Stopping);
}
