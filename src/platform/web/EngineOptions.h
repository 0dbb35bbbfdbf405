#pragma once

#include "platform/web/RenderMemoryWatch.h"

namespace quillstow::platform::web {

// The limits a browser control holds its pages to; tests make them small.
struct EngineOptions {
    // A page whose render process holds more memory than this is stopped.
    qint64 memoryLimit = RenderMemoryWatch::defaultLimit();
    // A page that gives no answer for this long is named as not responding.
    int unresponsiveMilliseconds = 5000;
};

} // namespace quillstow::platform::web
