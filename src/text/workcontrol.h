#pragma once
// What the thread that waits sees of long work running on another (a
// download, a page check, a replacement), and how it ends that work.
#include <QtGlobal>

#include <atomic>

namespace kv {

struct WorkControl
{
    // Set to end the work early; it ends soon after and counts as not done.
    std::atomic<bool> cancel{false};
    // How far the work has come, of how much; `total` is 0 while unknown.
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
};

} // namespace kv
