// SPDX-License-Identifier: MIT
// A small HTTP/1.1 server on 127.0.0.1 for the player's http:// URLs: it
// serves one file at /clip (with byte ranges, so the player can seek;
// saying "Accept-Ranges: none"; or, as the simplest servers do, answering
// a range with the whole file and saying nothing of ranges), 403 at
// /forbidden and 404 for every other path, one thread per connection.
#ifndef TESTS_GST_LOOPBACKSERVER_H
#define TESTS_GST_LOOPBACKSERVER_H

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
public:
    enum class Ranges { Served, Refused, Ignored };

    LoopbackServer(const std::string& file, Ranges ranges);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string Url(const std::string& path) const;

private:
    void Run();
    void Serve(int connection);

    std::string m_Content;
    Ranges m_Ranges;
    int m_Socket = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping { false };
    std::thread m_Thread;
    std::vector<std::thread> m_Connections;
};

#endif
