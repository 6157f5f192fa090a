#pragma once
// Vector comparisons for EXPECT_TRUE / ASSERT_TRUE that print both sides when they fail.
//
//   EXPECT_TRUE(test::near(t.position(), {0, 1, 0}));

#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wf::test {

/// Component-wise comparison of two vectors within eps, printing both on failure.
inline ::testing::AssertionResult near(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

}  // namespace wf::test
