#pragma once

namespace pelmo::ui {

// Shows a busy pointer for the lifetime of the guard, also when the work ends by an exception.
// Guards nest; each restores the pointer that was there before it.
class BusyCursor {
public:
    enum class Shape { Hourglass, HandPoint };
    explicit BusyCursor(Shape shape = Shape::Hourglass);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace pelmo::ui
