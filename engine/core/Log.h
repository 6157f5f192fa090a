#pragma once
// The engine log: plain lines with a level, kept for tests and forwarded to sinks.

#include <functional>
#include <string>
#include <vector>

namespace wf {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(const LogLine&)>;

    void info(const std::string& text) { write(LogLevel::Info, text); }
    void warning(const std::string& text) { write(LogLevel::Warning, text); }
    void error(const std::string& text) { write(LogLevel::Error, text); }
    void write(LogLevel level, const std::string& text);

    /// Adds a sink that sees every later line; returns its id for removeSink.
    int addSink(Sink sink);
    void removeSink(int id);
    /// Lines so far (the most recent 10,000), oldest first.
    const std::vector<LogLine>& lines() const { return lines_; }
    /// True when some kept line contains `fragment`.
    bool contains(const std::string& fragment) const;
    /// Number of kept lines that contain `fragment`.
    int count(const std::string& fragment) const;
    void clear() { lines_.clear(); }
    /// Echo lines to stderr (on by default for programs, off in tests).
    void setEcho(bool on) { echo_ = on; }

private:
    std::vector<LogLine> lines_;
    std::vector<std::pair<int, Sink>> sinks_;
    int nextSink_ = 1;
    bool echo_ = false;
};

const char* toString(LogLevel level);

}  // namespace wf
