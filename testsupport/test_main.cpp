// Widget tests need an application object for the whole run: the programs' own, with its backstop
// behind the command boundary. An error that reaches Qt's event dispatch fails the test that let it.
#include "platform/ui/guarded_application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    pelmo::ui::GuardedApplication app(argc, argv);
    app.onEscape([](const std::exception_ptr& error) {
        ADD_FAILURE() << "An error reached Qt's event dispatch past the command boundary: "
                      << pelmo::ui::GuardedApplication::describe(error).toStdString();
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
