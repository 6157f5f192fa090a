#pragma once
// Near-name hints for error messages about a misspelt name.

#include <string>
#include <vector>

namespace wf {

/// Edit distance between two names, ignoring case.
int editDistance(const std::string& a, const std::string& b);
/// The candidate closest to `name`, or "" when none is close enough to be a plausible typo.
std::string nearestName(const std::string& name, const std::vector<std::string>& candidates);
/// " (did you mean 'x'?)" for the nearest candidate (quoted with `quote`), or "" when none is close.
std::string didYouMean(const std::string& name, const std::vector<std::string>& candidates,
                       char quote = '\'');

}  // namespace wf
