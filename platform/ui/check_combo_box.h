#pragma once
#include <QComboBox>
#include <QStringList>

namespace pelmo::ui {

// A drop-down list of items that each have a check box. The box itself reads the checked items'
// captions in list order, joined by ", ", or "None selected" when none is checked. A click on an item
// of the open list, or Space on it, checks or unchecks it and leaves the list open, so several are
// picked in one go.
class CheckComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr const char* Delimiter = ", ";
    static constexpr const char* NoneSelected = "None selected";

    explicit CheckComboBox(QWidget* parent = nullptr);

    // Replaces the items with these captions, none checked.
    void setItems(const QStringList& captions);
    void clearItems() { setItems({}); }
    int itemCount() const { return count(); }
    QString caption(int index) const { return itemText(index); }

    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
    void setAllChecked(bool checked);
    QStringList checkedCaptions() const;
    // What the box reads.
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // An item was checked or unchecked, or the items were replaced.
    void checksChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle(const QModelIndex& index);
};

} // namespace pelmo::ui
