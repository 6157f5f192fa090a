/*
 * Translates key codes to lower-case names and back, and turns mouse button numbers into key
 * codes. One array, indexed by the numeric value of the code, is where the names are spelled; the
 * reverse map is built from it, so the two directions cannot drift apart. Both tables are made on
 * first use and only read afterwards.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>
#include <string>
#include <unordered_map>

namespace wf {

namespace {

constexpr std::size_t kCount = static_cast<std::size_t>(KeyCode::Count);

// Positions that no call to set fills keep an empty view. The views point at string literals, so
// they stay valid after the array is returned.
std::array<std::string_view, kCount> makeNames() {
    std::array<std::string_view, kCount> n{};
    auto set = [&n](KeyCode k, std::string_view name) { n[static_cast<std::size_t>(k)] = name; };
    static constexpr std::string_view letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                                   "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                                   "s", "t", "u", "v", "w", "x", "y", "z"};
    // Relies on A to Z being consecutive in KeyCode: i = 2 gives A + 2 the name "c". A code
    // inserted inside the run would shift the names after it.
    for (int i = 0; i < 26; ++i) set(static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i), letters[i]);
    static constexpr std::string_view digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static constexpr std::string_view pad[] = {"[0]", "[1]", "[2]", "[3]", "[4]",
                                               "[5]", "[6]", "[7]", "[8]", "[9]"};
    // The top-row digits and the keypad digits must each be consecutive and start at zero; i = 7
    // names them "7" and "[7]".
    for (int i = 0; i < 10; ++i) {
        set(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + i), digits[i]);
        set(static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + i), pad[i]);
    }
    static constexpr std::string_view fkeys[] = {"f1", "f2",  "f3",  "f4",  "f5",  "f6",  "f7", "f8",
                                                 "f9", "f10", "f11", "f12", "f13", "f14", "f15"};
    for (int i = 0; i < 15; ++i) set(static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i), fkeys[i]);
    set(KeyCode::None, "none");
    set(KeyCode::KeypadPeriod, "[.]");
    set(KeyCode::KeypadDivide, "[/]");
    set(KeyCode::KeypadMultiply, "[*]");
    set(KeyCode::KeypadMinus, "[-]");
    set(KeyCode::KeypadPlus, "[+]");
    set(KeyCode::KeypadEnter, "enter");
    set(KeyCode::KeypadEquals, "equals");
    set(KeyCode::UpArrow, "up");
    set(KeyCode::DownArrow, "down");
    set(KeyCode::LeftArrow, "left");
    set(KeyCode::RightArrow, "right");
    set(KeyCode::LeftShift, "left shift");
    set(KeyCode::RightShift, "right shift");
    set(KeyCode::LeftControl, "left ctrl");
    set(KeyCode::RightControl, "right ctrl");
    set(KeyCode::LeftAlt, "left alt");
    set(KeyCode::RightAlt, "right alt");
    set(KeyCode::LeftCommand, "left cmd");
    set(KeyCode::RightCommand, "right cmd");
    set(KeyCode::Space, "space");
    set(KeyCode::Return, "return");
    set(KeyCode::Escape, "escape");
    set(KeyCode::Tab, "tab");
    set(KeyCode::Backspace, "backspace");
    set(KeyCode::Delete, "delete");
    set(KeyCode::Insert, "insert");
    set(KeyCode::Home, "home");
    set(KeyCode::End, "end");
    set(KeyCode::PageUp, "page up");
    set(KeyCode::PageDown, "page down");
    set(KeyCode::CapsLock, "caps lock");
    set(KeyCode::Pause, "pause");
    set(KeyCode::Print, "print screen");
    set(KeyCode::Minus, "-");
    set(KeyCode::Equals, "=");
    set(KeyCode::LeftBracket, "[");
    set(KeyCode::RightBracket, "]");
    set(KeyCode::Semicolon, ";");
    set(KeyCode::Quote, "'");
    set(KeyCode::Comma, ",");
    set(KeyCode::Period, ".");
    set(KeyCode::Slash, "/");
    set(KeyCode::Backslash, "\\");
    set(KeyCode::BackQuote, "`");
    set(KeyCode::Mouse0, "mouse 0");
    set(KeyCode::Mouse1, "mouse 1");
    set(KeyCode::Mouse2, "mouse 2");
    return n;
}

const std::array<std::string_view, kCount>& names() {
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const auto n = makeNames();
    return n;
}

const std::unordered_map<std::string, KeyCode>& byName() {
    static const auto m = [] {
        std::unordered_map<std::string, KeyCode> m;
        const auto& n = names();
        // Index 0 is left out, so the name stored there cannot be looked up. emplace keeps an
        // existing entry, so of two codes sharing a name the lower one wins.
        for (std::size_t i = 1; i < kCount; ++i) m.emplace(std::string(n[i]), static_cast<KeyCode>(i));
        return m;
    }();
    return m;
}

}  // namespace

std::string_view keyName(KeyCode key) {
    const auto i = static_cast<std::size_t>(key);
    // A negative code becomes a huge index in the cast, so this one comparison rejects both ends.
    return i < kCount ? names()[i] : std::string_view("none");
}

std::optional<KeyCode> keyFromName(std::string_view name) {
    std::string lower(name);
    // tolower is undefined for negative values other than EOF, which a plain char may hold; hence
    // the cast to unsigned char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto& m = byName();
    auto it = m.find(lower);
    if (it == m.end()) return std::nullopt;
    return it->second;
}

KeyCode mouseButtonKey(int button) {
    if (button < 0 || button >= kMouseButtonCount) return KeyCode::None;
    // Needs the mouse codes to be consecutive: button 1 gives Mouse0 + 1.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}

}  // namespace wf
