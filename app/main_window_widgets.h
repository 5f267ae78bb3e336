#pragma once
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace db {
class DataSource;
}

namespace pelmo::app {

// A label that shows one field of a data source's current row in the field's display format
// (nothing while the data set is closed, empty or has no such field).
class DBText : public QLabel {
    Q_OBJECT
public:
    DBText(db::DataSource* source, QString field, QWidget* parent = nullptr);
    void refresh();

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    db::DataSource* source_;
    QString field_;
};

// A bar between two parts of a window that the user drags to resize the part on one side of it:
// the part below a horizontal bar (its height), or the part right of a vertical bar (its width).
// The part keeps that size while the window resizes; only the other side stretches.
class PanelSplitter : public QWidget {
    Q_OBJECT
public:
    PanelSplitter(Qt::Orientation orientation, QWidget* target, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Qt::Orientation orientation_;
    QPointer<QWidget> target_;
    int pressAt_ = -1;
    int startSize_ = 0;
};

// Gives a widget a fixed height or width, the way the window's bottom and right parts are sized.
void setPartSize(QWidget* part, Qt::Orientation orientation, int size);

} // namespace pelmo::app
