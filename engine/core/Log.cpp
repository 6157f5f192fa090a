/*
 * Keeps log lines in memory up to a fixed limit and hands each new one to stderr, if echo is on,
 * and then to the sinks in the order they were added.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace wf {

namespace {
constexpr std::size_t kKeptLines = 10000;
}

const char* toString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::write(LogLevel level, const std::string& text) {
    // Dropping the oldest tenth in one go spares a shift of the whole vector on each write: at
    // 10,000 lines, 1,000 go and the new line makes 9,001.
    if (lines_.size() >= kKeptLines) lines_.erase(lines_.begin(), lines_.begin() + kKeptLines / 10);
    lines_.push_back({level, text});
    if (echo_) std::fprintf(stderr, "[%s] %s\n", toString(level), text.c_str());
    // A sink may add or remove sinks; iterate over a copy.
    auto sinks = sinks_;
    for (auto& [id, sink] : sinks) sink(lines_.back());
}

int Log::addSink(Sink sink) {
    sinks_.emplace_back(nextSink_, std::move(sink));
    return nextSink_++;
}

void Log::removeSink(int id) {
    std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

bool Log::contains(const std::string& fragment) const {
    return count(fragment) > 0;
}

int Log::count(const std::string& fragment) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    }));
}

}  // namespace wf
