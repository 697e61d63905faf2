#pragma once

#include <QtGlobal>

#include <thread>
#include <vector>

// Runs `work` on `threads` threads at once, the calling one among them, and returns when every
// one has finished. The callers' work takes its shares from a counter they all read, so a
// thread that starts late simply finds less to do.
template<typename Work>
void runOnThreads(qsizetype threads, const Work &work)
{
    std::vector<std::thread> helpers;
    for (qsizetype t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread &helper : helpers)
        helper.join();
}
