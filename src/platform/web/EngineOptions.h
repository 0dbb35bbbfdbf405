#pragma once

#include "platform/web/RenderMemoryWatch.h"

namespace quillstow::platform::web {

// The limits a browser control holds its pages to; tests make them small.
struct EngineOptions {
    // A page whose render process holds more memory than this is stopped.
    qint64 memoryLimit = RenderMemoryWatch::defaultLimit();
    // A page that gives no answer for this long is named as not responding.
    int unresponsiveMilliseconds = 5000;
    // The requests a page may make at once, and then each second: far more than the
    // largest pages load, far less than a flood of them.
    int requestBurst = 2000;
    int requestsPerSecond = 1000;
};

} // namespace quillstow::platform::web
