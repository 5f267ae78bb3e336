// An editable pick box over a library table (medications, Vitalog items): its list is read again
// each time it drops down, so rows added to the library meanwhile are offered; text the library
// lacks may still be typed.
#pragma once

#include <QComboBox>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace pelmo::tracker {

class LibraryPicker : public QComboBox {
    Q_OBJECT
public:
    // One line of the list: the texts of its columns (the first is the box's text) and the
    // library row's key.
    struct Item {
        QStringList texts;
        QVariant key;
    };
    using Source = std::function<std::vector<Item>()>;

    explicit LibraryPicker(QWidget* parent = nullptr);

    // Where the list comes from; more than one heading shows the list as a small grid.
    void setSource(Source source, const QStringList& headings = {});
    // Reads the list again, keeping the text in the box.
    void refresh();
    // The key of the library row the box points at: the line picked, or the first line whose
    // text is the box's exactly; none for text the library lacks.
    QVariant currentKey() const;

    void showPopup() override;

signals:
    // A line was picked, or other text typed and the box left.
    void chosen();

private:
    Source source_;
};

} // namespace pelmo::tracker
