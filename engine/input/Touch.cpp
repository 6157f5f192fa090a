/*
 * Gives each touch phase a fixed lower-case name, returned as a view of a string literal.
 */
#include "engine/input/Touch.h"

namespace wf {

std::string_view touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "began";
        case TouchPhase::Moved:
            return "moved";
        case TouchPhase::Stationary:
            return "stationary";
        case TouchPhase::Ended:
            return "ended";
        case TouchPhase::Cancelled:
            return "cancelled";
    }
    // Reached only by a value outside the enumerators.
    return "cancelled";
}

}  // namespace wf
