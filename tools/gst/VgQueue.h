// SPDX-License-Identifier: MIT
// A queue between threads: any thread puts, one thread takes, waiting
// while it is empty (or, with TakeBefore, until a deadline). Its lock is held only inside Put and Take, so it is
// the innermost lock wherever it is used.
#ifndef TOOLS_GST_VGQUEUE_H
#define TOOLS_GST_VGQUEUE_H

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

template <typename Item>
class VgQueue {
public:
    void Put(Item item)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Items.push_back(std::move(item));
        m_Put.notify_one();
    }

    Item Take()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Put.wait(lock, [this] { return !m_Items.empty(); });
        return Front();
    }

    // False when the deadline has passed with nothing put.
    bool TakeBefore(std::chrono::steady_clock::time_point deadline, Item& item)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (!m_Put.wait_until(lock, deadline, [this] { return !m_Items.empty(); }))
            return false;
        item = Front();
        return true;
    }

private:
    // Called with m_Mutex held and an item there.
    Item Front()
    {
        Item item = std::move(m_Items.front());
        m_Items.pop_front();
        return item;
    }

    std::mutex m_Mutex;
    std::condition_variable m_Put;
    std::deque<Item> m_Items;
};

#endif
