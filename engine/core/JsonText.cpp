#include "engine/core/JsonText.h"

#include <filesystem>

namespace wf {

namespace {

// The library reports a number out of range without its place; a SAX pass over the same
// text stops at the first failure and knows the offset.
struct FindFailure final : nlohmann::json_sax<Json> {
    std::size_t offset = 0;
    std::size_t tokenLength = 0;
    std::string reason;
    bool found = false;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) override {
        found = true;
        offset = position;
        tokenLength = token.size();
        reason = e.what();
        return false;
    }
};

/// The library's text without its "[json.exception.x.n] parse error at line…: " prefix.
std::string plainReason(std::string what) {
    if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    if (what.rfind("parse error", 0) == 0)
        if (auto p = what.find(": "); p != std::string::npos) what = what.substr(p + 2);
    return what;
}

}  // namespace

std::string jsonLineColumn(std::string_view text, std::size_t offset) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

std::size_t jsonTooDeepAt(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

std::optional<Json> parseJsonText(std::string_view text, std::string& error) {
    // The parser and the loaders recurse once per level: refuse a file nested thousands deep
    // before it overflows the stack.
    if (const std::size_t at = jsonTooDeepAt(text); at != std::string_view::npos) {
        error = jsonLineColumn(text, at) + ": nested too deeply: more than " + std::to_string(kMaxJsonDepth) +
                " levels of lists and objects";
        return std::nullopt;
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        error = jsonLineColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": " + plainReason(e.what());
    } catch (const Json::exception& e) {
        FindFailure where;
        Json::sax_parse(text.begin(), text.end(), &where);
        const std::string reason = plainReason(e.what());
        if (where.found) {
            // Point at the start of the offending token (a number out of range), not past it.
            const std::size_t start =
                where.offset >= where.tokenLength ? where.offset - where.tokenLength : 0;
            error = jsonLineColumn(text, start) + ": " + reason;
        } else {
            error = "line 1, column 1: " + reason;
        }
    }
    return std::nullopt;
}

bool isFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace wf
