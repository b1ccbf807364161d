#pragma once
// Rasterising SVG pictures off the frame loop: the one rasteriser call, and the worker thread
// that runs it on pictures queued ahead.

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sdl/RenderCommon.h"
#include "platform/sdl/SdlSupport.h"

namespace selva::platform::sdl {

// The picture's SVG text rasterised at width x height as ARGB, or null (SDL_GetError says
// why). Only a picture that passes checkSvg reaches the rasteriser. Safe on any thread.
SurfacePtr rasterSvg(const std::string& svg, int width, int height);

// Rasterises pictures queued ahead on a thread of its own, so they cost the frame loop only
// their upload. The thread starts with the first job and sleeps while there is none. Built
// without threads (the browser's page), take() rasterises a few milliseconds of jobs instead,
// so the same work is spread over the frames.
class BackgroundRasteriser {
public:
    struct Job {
        PictureKey key;
        std::string svg;
    };
    struct Done {
        PictureKey key;
        SurfacePtr surface;  // null when the picture could not be drawn
    };

    ~BackgroundRasteriser() { stop(); }
    void add(Job job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
#if SELVA_NO_THREADS
        return;
#endif
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        wake_.notify_one();
    }
    std::vector<Done> take() {
#if SELVA_NO_THREADS
        runSlice();
#endif
        std::lock_guard lock(mutex_);
        return std::exchange(done_, {});
    }
    bool idle() const {
        std::lock_guard lock(mutex_);
        return jobs_.empty() && !working_ && done_.empty();
    }
    // Forgets every job and result, the one under way included.
    void cancel() {
        std::lock_guard lock(mutex_);
        jobs_.clear();
        done_.clear();
        ++generation_;
    }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        done_.clear();
    }

private:
    static constexpr Uint64 kSliceMilliseconds = 4;
    // At least one job, then more while the slice lasts.
    void runSlice() {
        const Uint64 start = SDL_GetTicks64();
        while (!jobs_.empty()) {
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            SurfacePtr surface = rasterSvg(job.svg, job.key.width, job.key.height);
            done_.push_back({std::move(job.key), std::move(surface)});
            if (SDL_GetTicks64() - start >= kSliceMilliseconds) break;
        }
    }
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            working_ = true;
            const unsigned generation = generation_;
            lock.unlock();
            SurfacePtr surface = rasterSvg(job.svg, job.key.width, job.key.height);
            lock.lock();
            working_ = false;
            if (generation == generation_)
                done_.push_back({std::move(job.key), std::move(surface)});
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<Done> done_;
    bool working_ = false, stopping_ = false;
    unsigned generation_ = 0;
    std::thread thread_;
};

}  // namespace selva::platform::sdl
