/*
 * Relays a data set's observer notices as Qt signals. The source keeps its observer registration
 * on whichever single data set it is bound to. It also turns an editor's refusal during EditsDue
 * into db::Abort, which stops the post or move.
 */
#include "datasource.h"
#include "error.h"

namespace db {

DataSource::DataSource(DataSet* dataSet, QObject* parent) : QObject(parent) { setDataSet(dataSet); }

DataSource::~DataSource() {
    if (dataSet_) dataSet_->removeObserver(this);
}

void DataSource::setDataSet(DataSet* dataSet) {
    if (dataSet_ == dataSet) return;
    if (dataSet_) dataSet_->removeObserver(this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->addObserver(this);
    // Sent also when unbinding (false), so bound views learn the new state at once.
    emit activeChanged(dataSet_ && dataSet_->active());
}

void DataSource::dataSetEvent(DataSet& dataSet, DataEvent event, Field* field) {
    switch (event) {
    case DataEvent::Opened: emit activeChanged(true); break;
    case DataEvent::Closed: emit activeChanged(false); break;
    case DataEvent::StateChange: emit stateChanged(); break;
    case DataEvent::Scroll: emit scrolled(); break;
    case DataEvent::DataSetChange: emit dataChanged(); break;
    case DataEvent::RecordChange: emit recordChanged(field); break;
    case DataEvent::ControlsEnabled:
        emit activeChanged(dataSet.active());
        emit stateChanged();
        emit dataChanged();
        break;
    case DataEvent::EditsDue: {
        bool refused = false;
        // The flag is read right after the emit, so only listeners that run during the emit can
        // refuse.
        emit editsDue(&refused);
        if (refused) throw Abort();
        break;
    }
    }
}

} // namespace db
