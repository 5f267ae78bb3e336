#pragma once
#include "tracker/tracker_window.h"
#include "tracker_fixture.h"

#include <QComboBox>
#include <QStringList>
#include <memory>

namespace pelmo::tracker::test {

// The fixture's data module with a Progress Tracker shown over it (not modally) by open().
class TrackerWindowFixture : public TrackerFixture {
protected:
    void TearDown() override {
        form.reset();
        TrackerFixture::TearDown();
    }
    ProgressTrackerWindow& open() {
        form = std::make_unique<ProgressTrackerWindow>(*dm);
        form->show();
        return *form;
    }
    template <class T> T* w(const QString& name) {
        T* widget = form->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    // The quick chart picker and the names it lists, in its order.
    QComboBox* picker() { return w<QComboBox>("cxComboBox100"); }
    QStringList listed() {
        QStringList items;
        for (int i = 0; i < picker()->count(); ++i)
            items << picker()->itemText(i);
        return items;
    }

    std::unique_ptr<ProgressTrackerWindow> form;
};

} // namespace pelmo::tracker::test
