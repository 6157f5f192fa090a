/*
 * Builds the hint appended to an error about an unknown name: didYouMean formats what nearestName
 * picks, and nearestName ranks the candidates by editDistance.
 */
#include "engine/core/NearName.h"

#include <algorithm>
#include <cctype>

namespace wf {

int editDistance(const std::string& a, const std::string& b) {
    // Two rows are enough: prev holds the distances from the first i-1 letters of a to each prefix
    // of b, and cur is built from it for i letters.
    std::vector<int> prev(b.size() + 1), cur(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) prev[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        cur[0] = static_cast<int>(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            const int sub = prev[j - 1] + (std::tolower(a[i - 1]) == std::tolower(b[j - 1]) ? 0 : 1);
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, sub});
        }
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

std::string nearestName(const std::string& name, const std::vector<std::string>& candidates) {
    std::string best;
    int bestD = 1 << 30;
    for (const auto& c : candidates) {
        const int d = editDistance(name, c);
        if (d < bestD) {
            bestD = d;
            best = c;
        }
    }
    // Suggest only what is plausibly a typo.
    const int limit = std::max(2, static_cast<int>(name.size()) / 3);
    // A 12-letter name allows 4 edits, while names under 9 letters allow 2. With no candidates
    // bestD stays huge, so the result is empty.
    return bestD <= limit ? best : "";
}

std::string didYouMean(const std::string& name, const std::vector<std::string>& candidates, char quote) {
    const std::string near = nearestName(name, candidates);
    if (near.empty()) return "";
    return std::string(" (did you mean ") + quote + near + quote + "?)";
}

}  // namespace wf
