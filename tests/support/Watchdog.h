#pragma once

#include <QByteArray>
#include <QFile>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace quillstow::testing {

// Ends the test program with a message when the scope it guards hangs or eats memory:
// a blocked main thread cannot fail a test by itself, and memory that grows without end
// would take the machine with it. The bounds are far beyond what the guarded work needs.
class Watchdog final {
public:
    explicit Watchdog(const char* what, std::chrono::seconds time = std::chrono::seconds(60),
                      long long maxResidentBytes = 3LL << 30)
        : m_thread([this, what, time, maxResidentBytes] {
              const auto deadline = std::chrono::steady_clock::now() + time;
              while (!m_done) {
                  const long long resident = residentBytes();
                  if (std::chrono::steady_clock::now() > deadline || resident > maxResidentBytes) {
                      std::fprintf(stderr, "FAIL! %s: hung or ran out of bounds (%lld MB resident)\n",
                                   what, resident >> 20);
                      std::fflush(stderr);
                      std::_Exit(3);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~Watchdog()
    {
        m_done = true;
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    static long long residentBytes()
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
    }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace quillstow::testing
