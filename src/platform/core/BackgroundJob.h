#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace quillstow::platform {

// One piece of work on a thread of its own, and its result. The caller may wait a while
// for it and let go of it, which asks it to stop (the work sees a std::stop_token): work
// let go of runs to its end unseen and its result is dropped there, so it must own all it
// touches. Nothing here shows anything; a window that waits for the work decides what to
// show meanwhile.
template <typename Result>
class BackgroundJob final {
public:
    using Work = std::function<Result(std::stop_token)>;
    // Runs on the work's thread with the result, only while the caller still wants it:
    // where a result must be handed to the caller's thread (QObject::moveToThread).
    using HandOver = std::function<void(Result&)>;
    // Runs on the work's thread when it ends, while the caller still waits: a caller in an
    // event loop posts itself a wake-up from here.
    using Finished = std::function<void()>;

    explicit BackgroundJob(Work work, HandOver handOver = {}, Finished finished = {})
        : m_state(std::make_shared<State>())
    {
        m_state->handOver = std::move(handOver);
        m_state->finished = std::move(finished);
        m_thread = std::thread([state = m_state, work = std::move(work), stop = m_stop.get_token()] {
            Result result = work(stop);
            const std::lock_guard lock(state->mutex);
            if (!state->abandoned) {
                if (state->handOver)
                    state->handOver(result);
                state->result.emplace(std::move(result));
            }
            state->done = true;
            if (state->finished)
                state->finished();
            state->doneChanged.notify_all();
        });
    }

    // Lets go of work that has not ended, after asking it to stop.
    ~BackgroundJob()
    {
        bool done = false;
        {
            const std::lock_guard lock(m_state->mutex);
            done = m_state->done;
            m_state->abandoned = true;
            m_state->finished = {};
        }
        m_stop.request_stop();
        if (done)
            m_thread.join();
        else
            m_thread.detach();
    }

    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // True once the work has ended, waiting at most `timeout` for it.
    bool waitFor(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->doneChanged.wait_for(lock, timeout, [this] { return m_state->done; });
    }
    bool isDone() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->done;
    }

    // The result, once the work has ended: waits for it otherwise.
    Result takeResult()
    {
        std::unique_lock lock(m_state->mutex);
        m_state->doneChanged.wait(lock, [this] { return m_state->done; });
        return std::move(*m_state->result);
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable doneChanged;
        bool done = false;
        bool abandoned = false;
        std::optional<Result> result;
        HandOver handOver;
        Finished finished;
    };

    std::shared_ptr<State> m_state;
    std::stop_source m_stop;
    std::thread m_thread;
};

} // namespace quillstow::platform
