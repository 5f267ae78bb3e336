// DiabeticSetupDialog "Diabetic Report Setup": the person, the days, the kinds the daily diabetic
// report includes and the colours of its bands. OK writes them into the report module's state
// (DiabeticFromDate, DiabeticToDate, the include flags, the bands, DiabeticAccepted); the person is
// made Person_Tbl's current row, never filtered. Made for each run of the report, so that it lists the
// people as they are then.
#pragma once

#include "reports/setup_widgets.h"

#include <QFrame>
#include <array>

class QCheckBox;

namespace pelmo::reports {

// A colour swatch (`Shape1`, ...): a rectangle in its brush colour, outlined or not; a click asks
// for its colour.
class ColourSwatch : public QFrame {
    Q_OBJECT
public:
    ColourSwatch(const QString& objectName, const QColor& colour, QWidget* parent);

    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);
    bool outlined() const { return outlined_; }
    void setOutlined(bool outlined);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor colour_;
    bool outlined_ = true;
};

class DiabeticSetupDialog : public SetupDialog {
    Q_OBJECT
public:
    explicit DiabeticSetupDialog(ReportDataModule& dm, QWidget* parent = nullptr);

    // Clears DiabeticAccepted, shows the dialog modally above `parent` and says whether OK set it.
    bool askSetup(QWidget* parent);

private:
    struct Row {
        QCheckBox* include = nullptr; // none for the goals and the title
        ColourSwatch* swatch = nullptr;
        QCheckBox* useColour = nullptr;
        QCheckBox* border = nullptr;
    };

    void prepareRange() override;
    void followPickedPerson() override;
    void acceptSetup() override;
    // From: the person's first meal day, else their first glucose reading, else a week ago.
    void setFromFor(int personKey);
    void pickColour(ColourSwatch* swatch);

    std::array<Row, DiabeticRowCount> rows_;
    RangeGroup* range_ = nullptr;
};

// The reporting window's side: shows its dialog and, on OK, builds the time line and prints the
// report; nothing happens on Cancel. False when nothing printed.
bool runDiabeticReport(ReportDataModule& dm, DiabeticSetupDialog& dialog, QWidget* parent);

} // namespace pelmo::reports
