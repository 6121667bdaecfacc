#pragma once

#include "support/Patience.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

// Watches a FIFO that a test put where the code under test expects a file.
// When the code is still waiting on it after the test kit's patience (no
// honest read takes that long, however loaded the machine), the test fails and
// the FIFO is opened for writing and closed again, over and over until the
// guard goes: that ends every read waiting on it, so a regression fails the
// test with a message of its own instead of holding the whole run until
// CTest's time limit.
// Works whatever thread the waiting read runs on.
class FifoHangGuard {
public:
    explicit FifoHangGuard(const QString& fifoPath)
        : m_path(QFile::encodeName(fifoPath))
        , m_watcher([this] { watch(patience()); })
    {
    }

    ~FifoHangGuard()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_wake.notify_all();
        m_watcher.join();
        if (m_released)
            ADD_FAILURE() << "the code waited on the FIFO " << m_path.constData() << " until the guard released it";
    }

    FifoHangGuard(const FifoHangGuard&) = delete;
    FifoHangGuard& operator=(const FifoHangGuard&) = delete;

private:
    void watch(std::chrono::milliseconds deadline)
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, deadline, [this] { return m_finished; }))
            return;
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_finished; })) {
            // Succeeds only while a reader has the FIFO open; closing at once
            // gives that reader the end of the file.
            const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                ::close(writer);
                m_released = true;
            }
        }
    }

    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_finished = false;
    bool m_released = false;
    std::thread m_watcher;
};

// Makes a FIFO at `path`; fails the test when it cannot.
inline void makeFifo(const QString& path)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
}

} // namespace testsupport
