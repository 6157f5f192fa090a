#pragma once
// Level data as JSON text, for TestWorld::load and for scene files a test writes.
//
//   w.load(test::scene({test::ground(), test::box("Crate", {0, 2, 0}, {1, 1, 1})}));

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace wf::test {

/// {"objects": [...]} from object JSON texts.
std::string scene(const std::vector<std::string>& objects);
/// {"objects": [...]} around objects already joined by commas.
std::string scene(const std::string& objectsJson);
/// The same; keeps scene({"..."}) with one object unambiguous.
std::string scene(const char* objectsJson);

/// "[x, y, z]".
std::string vec(Vec3 v);

/// An object with a BoxCollider of `size`. `colliderFields` are extra fields of the collider
/// ("\"material\": \"…\"").
std::string box(const std::string& name, Vec3 position, Vec3 size, const std::string& colliderFields = "",
                Vec3 rotation = {0, 0, 0});

/// A flat ground box 200 × 1 × 200 whose top face is at `top`.
std::string ground(float top = 0, const std::string& colliderFields = "", const std::string& name = "Ground");

}  // namespace wf::test
