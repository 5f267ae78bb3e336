#pragma once
#include "tracker/tracker_window.h"
#include "tracker_fixture.h"

#include <memory>

namespace pelmo::tracker::test {

// The fixture's data module with a Progress Tracker shown over it (not modally) by open().
class TrackerWindowFixture : public TrackerFixture {
protected:
    void TearDown() override {
        form.reset();
        TrackerFixture::TearDown();
    }
    TForm2& open() {
        form = std::make_unique<TForm2>(*dm);
        form->show();
        return *form;
    }
    template <class T> T* w(const QString& name) {
        T* widget = form->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    std::unique_ptr<TForm2> form;
};

} // namespace pelmo::tracker::test
