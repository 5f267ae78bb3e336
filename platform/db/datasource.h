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

private:
    DataSet* dataSet_ = nullptr;
};

} // namespace db
