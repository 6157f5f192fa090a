// Stored settings survive a process killed in the middle of writing: each restart reads every
// key as its last committed value or the one in flight, never garbage, and always starts.

#include "engine/store/SettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wf {
namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 4;

// The payload written with value n: long enough to span pages, checkable for garbage.
std::string payload(int n) {
    return "v" + std::to_string(n) + ":" + std::string(3000 + n % 997, static_cast<char>('a' + n % 26));
}

// The child: writes n = first, first + 1, … for ever, value n to key "k<n % 4>" and its payload
// to "s<n % 4>", each its own commit.
[[noreturn]] void writeForever(const fs::path& folder, int first) {
    try {
        SettingsStore store(folder, [](const std::string&) {});
        for (int n = first;; ++n) {
            store.setInt("k" + std::to_string(n % kKeys), n);
            store.setString("s" + std::to_string(n % kKeys), payload(n));
        }
    } catch (...) {
        _exit(3);
    }
}

TEST(StoreDurability, AKilledWriterLeavesEveryKeyAtItsLastOrInFlightValue) {
    const fs::path folder = fs::temp_directory_path() / ("wf-durability-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    std::mt19937 random(20261225);
    std::uniform_int_distribution<int> delayMs(2, 40);
    int highest = 0;  // the highest n read back so far
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // Each writer starts again at the highest value read back, as a game would redo the step
        // it was killed in: the string that was in flight then gets written too.
        if (child == 0) writeForever(folder, std::max(1, highest));
        usleep(static_cast<useconds_t>(delayMs(random) * 1000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself (status " << status << ")";

        // The restart: opening must work, with nothing set aside as damaged.
        SettingsStore store(folder, [](const std::string& line) { ADD_FAILURE() << line; });
        int m = 0;
        for (int k = 0; k < kKeys; ++k) m = std::max(m, store.getInt("k" + std::to_string(k)));
        ASSERT_GE(m, highest) << "a committed write was lost";
        // Writes commit in order, so every key holds the last n below the highest one read.
        for (int k = 0; k < kKeys; ++k) {
            const int expected = m - ((m - k) % kKeys + kKeys) % kKeys;
            const int value = store.getInt("k" + std::to_string(k));
            if (expected <= 0) {
                EXPECT_FALSE(store.hasKey("k" + std::to_string(k)));
                continue;
            }
            EXPECT_EQ(value, expected) << "key k" << k;
            // Its string is written after it: that write may be the one in flight.
            const std::string s = store.getString("s" + std::to_string(k));
            EXPECT_TRUE(s == payload(expected) || s == payload(expected - kKeys) ||
                        (expected - kKeys <= 0 && s.empty()))
                << "key s" << k << " holds " << s.substr(0, 20) << "…";
        }
        highest = m;
    }
    EXPECT_GT(highest, 5) << "the writers hardly wrote: the trials tested little";
    fs::remove_all(folder);
}

}  // namespace
}  // namespace wf
