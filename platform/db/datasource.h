#pragma once
#include "dataset.h"
#include <QObject>

namespace db {

// What grids and editors bind to: the data set's notices as Qt signals. Nothing is sent while
// the data set's controls are disabled; one dataChanged follows when they are enabled again.
class DataSource : public QObject, public DataSetObserver {
    Q_OBJECT
public:
    explicit DataSource(DataSet* dataSet = nullptr, QObject* parent = nullptr);
    ~DataSource() override;

    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const { return dataSet_; }

    void dataSetEvent(DataSet& dataSet, DataEvent event, Field* field) override;

signals:
    void activeChanged(bool active);
    void stateChanged();
    void scrolled();
    void dataChanged();             // resync everything
    void recordChanged(db::Field* field); // current record (field null: all of it)
    // The data set is about to post or leave its row: an editor that holds what the user typed and
    // has not written it yet writes it now. One that cannot (the user was told why) sets *refused,
    // and the post or move stops.
    void editsDue(bool* refused);

private:
    DataSet* dataSet_ = nullptr;
};

} // namespace db
