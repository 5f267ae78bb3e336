/*
 * Builds the designer's side form for what the canvas has selected. It shows a band's settings
 * when only a band is chosen, the body's pipeline and no-data choice when nothing is chosen, and
 * otherwise the properties of the first selected component. Each edit goes to ReportDesign as a
 * change named by its caption, together with the whole selection or the band index. Every design
 * or selection change rebuilds the form from nothing, so no widget keeps showing values from
 * before a change. refused_ records whether the latest edit was refused, and takeTyped reports it
 * after pushing through a value still being typed.
 */
#include "reports/designer/property_panel.h"

#include "platform/imaging/jpeg.h"
#include "platform/report/hooks.h"
#include "platform/report/template.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guarded.h"
#include "platform/ui/widgets.h"
#include "reports/designer/chart_points_dialog.h"
#include "reports/designer/design_canvas.h"
#include "reports/designer/report_design.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace pelmo::reports {

using report::Component;
using report::ComponentKind;
using pelmo::ui::Dialogs;

namespace {

bool isAny(ComponentKind kind, std::initializer_list<ComponentKind> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

QFont toFont(const report::FontDef& def) {
    QFont font(def.family);
    font.setPointSizeF(def.size);
    font.setBold(def.bold);
    font.setItalic(def.italic);
    font.setUnderline(def.underline);
    return font;
}

report::FontDef fromFont(const QFont& font) {
    report::FontDef def;
    def.family = font.family();
    // pointSizeF is not positive for a font sized in pixels; 10 is stored then.
    def.size = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    def.bold = font.bold();
    def.italic = font.italic();
    def.underline = font.underline();
    return def;
}

QString colourText(const QColor& colour) {
    // An invalid colour stands for no colour and is shown as "None".
    return colour.isValid() ? colour.name() : QStringLiteral("None");
}

} // namespace

PropertyPanel::PropertyPanel(ReportDesign& design, DesignCanvas& canvas, PipelineFields pipelines,
                             const report::Hooks& hooks, QWidget* parent)
    : QWidget(parent), design_(design), canvas_(canvas), pipelines_(std::move(pipelines)), hooks_(hooks) {
    setObjectName(QStringLiteral("PropertyPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Any selection or design change replaces the whole form.
    connect(&canvas_, &DesignCanvas::selectionChanged, this, &PropertyPanel::rebuild);
    connect(&design_, &ReportDesign::changed, this, &PropertyPanel::rebuild);
    rebuild();
}

void PropertyPanel::setPipelines(PipelineFields pipelines) {
    // Equal pipelines keep the form as it is, so focus and typing in it survive.
    if (pipelines == pipelines_) return;
    pipelines_ = std::move(pipelines);
    rebuild();
}

// Commits a value still being typed in the focused box by emitting its editingFinished, so a
// caller can take it before going on. It returns false when that edit was refused. refused_ is
// cleared first and is set only by the handlers.
bool PropertyPanel::takeTyped() {
    QWidget* focused = window()->focusWidget();
    // Only a box of the form shown: one of a form being replaced has had its say.
    if (!focused || !form_ || !form_->isAncestorOf(focused)) return true;
    refused_ = false;
    // A number box types into a line of its own: the box is what takes it.
    for (QWidget* w = focused; w != form_; w = w->parentWidget())
        if (auto* number = qobject_cast<QAbstractSpinBox*>(w)) {
            number->interpretText();
            emit number->editingFinished();
            return !refused_;
        }
    // Combo and check boxes apply on activation or toggle, so only a line edit can hold a pending
    // value.
    if (auto* edit = qobject_cast<QLineEdit*>(focused)) emit edit->editingFinished();
    return !refused_;
}

void PropertyPanel::buildBandForm(QFormLayout& form, int band) {
    // A copy, since each change may rebuild the panel and replace the band.
    const report::Band b = design_.body().bands.at(size_t(band));
    const auto apply = [this, band](const QString& text, std::function<void(report::Band&)> change) {
        pelmo::ui::runGuarded([&] { design_.changeBand(band, text, change); });
    };
    auto* caption = new QLabel(design_.bandCaption(band), form_);
    caption->setObjectName(QStringLiteral("BandCaption"));
    form.addRow(QStringLiteral("Band:"), caption);

    auto* height = new QDoubleSpinBox(form_);
    height->setObjectName(QStringLiteral("BandHeightBox"));
    // A band stored taller than the page now leaves it is shown as it is, not as the box would cut it.
    height->setRange(ReportDesign::MinBandHeight, std::max(b.height, design_.maxBandHeight(band)));
    height->setDecimals(2);
    height->setSuffix(QStringLiteral(" mm"));
    height->setValue(b.height);
    connect(height, &QDoubleSpinBox::editingFinished, this, [this, height, band, old = b.height] {
        const double wanted = height->value();
        // qFuzzyCompare fails near zero, so 1 is added to both sides; leaving the box with the
        // height unchanged does nothing.
        if (qFuzzyCompare(wanted + 1, old + 1)) return;
        pelmo::ui::runGuarded([&] {
            // A band stored taller than the page now leaves it takes a lower height in the box, but
            // only one the page has room for.
            if (const QString fault = design_.bandHeightFault(band, wanted); !fault.isEmpty()) {
                // Lets takeTyped report the refusal to its caller.
                refused_ = true;
                // The box shows the height in force before the message box takes the focus from it.
                height->setValue(old);
                Dialogs::instance().error(fault);
                return;
            }
            design_.setBandHeight(band, wanted);
        });
    });
    form.addRow(QStringLiteral("Height:"), height);

    // Captures `form` by reference, so it may only be called while the form is being built.
    const auto checkBox = [&](const char* objectName, const QString& caption, bool value,
                              std::function<void(report::Band&, bool)> set) {
        auto* box = new QCheckBox(caption, form_);
        box->setObjectName(QString::fromLatin1(objectName));
        box->setChecked(value);
        // The caption also serves as the name of the change.
        connect(box, &QCheckBox::toggled, this, [apply, set, caption](bool on) {
            apply(caption, [&](report::Band& x) { set(x, on); });
        });
        form.addRow(box);
    };
    checkBox("BandVisibleCheck", QStringLiteral("Visible"), b.visible, [](report::Band& x, bool v) { x.visible = v; });
    checkBox("BandStretchCheck", QStringLiteral("Stretch"), b.stretch, [](report::Band& x, bool v) { x.stretch = v; });
    checkBox("KeepTogetherCheck", QStringLiteral("Keep together"), b.keepTogether,
             [](report::Band& x, bool v) { x.keepTogether = v; });
    // The page's own bands print on every page: a new page around them means nothing.
    if (b.kind != report::BandKind::PageHeader && b.kind != report::BandKind::PageFooter) {
        checkBox("NewPageBeforeCheck", QStringLiteral("New page before"), b.newPageBefore,
                 [](report::Band& x, bool v) { x.newPageBefore = v; });
        checkBox("NewPageAfterCheck", QStringLiteral("New page after"), b.newPageAfter,
                 [](report::Band& x, bool v) { x.newPageAfter = v; });
    }
    // Hooks are picked from what the program registers: a name typed by hand could name nothing.
    QStringList hooks = hooks_.bandHookNames();
    // An empty first entry stands for no hook; a stored name that is not registered gets index -1
    // and also shows as that empty entry.
    hooks.prepend(QString());
    auto* hook = new QComboBox(form_);
    hook->setObjectName(QStringLiteral("BeforePrintBox"));
    hook->addItems(hooks);
    hook->setCurrentIndex(std::max(0, int(hooks.indexOf(b.beforePrint))));
    // activated fires only on a user's choice, not on setCurrentIndex above, so building the form
    // changes nothing.
    connect(hook, &QComboBox::activated, this, [apply, hook] {
        const QString name = hook->currentText();
        apply(QStringLiteral("Before Print"), [&](report::Band& x) { x.beforePrint = name; });
    });
    form.addRow(QStringLiteral("Before print:"), hook);
}

QStringList PropertyPanel::fieldsOf(const QString& pipeline) const {
    // Matched without case; an unknown pipeline gives no fields.
    for (const auto& [name, fields] : pipelines_)
        if (name.compare(pipeline, Qt::CaseInsensitive) == 0) return fields;
    return {};
}

// Returns empty bytes after showing an error; callers treat empty bytes as nothing loaded.
QByteArray PropertyPanel::readPicture(const QString& path) {
    const QFileInfo info(path);
    // The size is looked at before anything is read, so a huge file costs nothing.
    if (!info.isFile() || info.size() > MaxPictureBytes) {
        Dialogs::instance().error(QStringLiteral("A picture must be a JPEG file of at most 4 MB."));
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Dialogs::instance().error(QStringLiteral("Could not read the file \"%1\".").arg(info.fileName()));
        return {};
    }
    // Reading one byte past the limit catches a file that grew after the size check.
    const QByteArray bytes = file.read(MaxPictureBytes + 1);
    // The content is checked as JPEG, whatever the file's extension.
    if (bytes.size() > MaxPictureBytes || !imaging::isJpeg(bytes)) {
        Dialogs::instance().error(QStringLiteral("A picture must be a JPEG file of at most 4 MB."));
        return {};
    }
    return bytes;
}

void PropertyPanel::rebuild() {
    // The old form may be the sender of the edit that led here: it goes once the edit is over.
    if (form_) {
        form_->hide();
        form_->deleteLater();
    }
    // The new form is added to the panel's layout beside the old one, which is only hidden until
    // it is deleted.
    form_ = new QWidget(this);
    layout()->addWidget(form_);
    auto* form = new QFormLayout(form_);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    const QStringList names = canvas_.selection();
    const Component* first = names.isEmpty() ? nullptr : design_.component(names.first());
    // A selected component wins over a selected band; a selected name the design does not hold
    // counts as no component.
    if (!first && canvas_.selectedBand()) {
        buildBandForm(*form, *canvas_.selectedBand());
        return;
    }
    if (!first) {
        auto* pipeline = new QComboBox(form_);
        pipeline->setObjectName(QStringLiteral("MainPipelineBox"));
        // The empty entry stands for no pipeline; a stored name not among the pipelines leaves
        // this entry current.
        pipeline->addItem(QString());
        for (const auto& [name, fields] : pipelines_) pipeline->addItem(name);
        pipeline->setCurrentText(design_.body().pipeline);
        connect(pipeline, &QComboBox::activated, this, [this, pipeline] {
            pelmo::ui::runGuarded([&] { design_.setMainPipeline(pipeline->currentText()); });
        });
        form->addRow(design_.inSubReport() ? QStringLiteral("Sub-report pipeline:") : QStringLiteral("Main pipeline:"),
                     pipeline);
        if (!design_.inSubReport()) {
            // What prints when the main pipeline has no rows.
            auto* noData = new QComboBox(form_);
            noData->setObjectName(QStringLiteral("NoDataBox"));
            noData->addItems({QStringLiteral("Print a blank page"), QStringLiteral("Print no page")});
            // Index 0 is a blank page and index 1 is no page; any other stored value shows as no
            // page.
            noData->setCurrentIndex(design_.def().noData == report::NoData::BlankPage ? 0 : 1);
            connect(noData, &QComboBox::activated, this, [this](int index) {
                pelmo::ui::runGuarded([&] {
                    design_.setNoData(index == 0 ? report::NoData::BlankPage : report::NoData::NoPage);
                });
            });
            form->addRow(QStringLiteral("No data:"), noData);
        }
        return;
    }
    const Component c = *first; // the report may change under the widgets
    const ComponentKind kind = c.kind;
    // Every change is passed with the whole selection's names, although the form shows only the
    // first component.
    const auto apply = [this, names](const QString& text, std::function<void(Component&)> change) {
        pelmo::ui::runGuarded([&] { design_.change(names, text, change); });
    };

    auto* name = new QLineEdit(c.name, form_);
    name->setObjectName(QStringLiteral("NameEdit"));
    // The name in force: a box whose name was taken may say it once more as it goes (losing the
    // focus as the panel is made anew), and the name is then the component's own.
    auto inForce = std::make_shared<QString>(c.name);
    connect(name, &QLineEdit::editingFinished, this, [this, name, inForce] {
        const QString wanted = name->text().trimmed();
        const QString old = *inForce;
        if (wanted == old) return;
        pelmo::ui::runGuarded([&] {
            // Only a name the report can be read back with, one its expressions read as the
            // component's rather than as a word of their own, and one no other component has: names
            // are the report's, so a sub-report's component may not take one the main report uses.
            bool taken = false;
            // An empty name is refused on its own account, whatever givenNameFault says of it.
            if (const QString fault = report::givenNameFault(wanted, design_.namesBeside(old),
                                                             QStringLiteral("component"), &taken);
                wanted.isEmpty() || !fault.isEmpty()) {
                // Lets takeTyped report the refusal to its caller.
                refused_ = true;
                // The box shows the name in force before the message box takes the focus from it:
                // it then finishes with that name rather than saying the refusal again.
                name->setText(old);
                Dialogs::instance().error(
                    wanted.isEmpty() || taken
                        ? QStringLiteral(
                              "The name \"%1\" cannot be used: another component has it, or it is empty.")
                              .arg(wanted)
                        : QStringLiteral("The name cannot be used: %1.").arg(fault));
                return;
            }
            *inForce = wanted;
            // The selection holds names, so the component is selected again under its new one.
            design_.rename(old, wanted);
            canvas_.select({wanted});
        });
    });
    form->addRow(QStringLiteral("Name:"), name);
    // A name from a report stored before the rule held is named as the fault to mend: one that
    // would be refused if typed.
    if (const QString fault =
            report::givenNameFault(c.name, design_.namesBeside(c.name), QStringLiteral("component"));
        !fault.isEmpty()) {
        auto* said = new QLabel(QStringLiteral("Change the name: %1.").arg(fault), form_);
        said->setObjectName(QStringLiteral("NameFault"));
        said->setWordWrap(true);
        said->setStyleSheet(QStringLiteral("color: #c00000"));
        form->addRow(said);
    }

    // An expression box takes only what would print: an expression refused here would otherwise
    // be saved, and refused only when the report is opened to print.
    const ExpressionCheck noCheck;
    const auto lineEdit = [&](const char* objectName, const QString& caption, const QString& value,
                              std::function<void(Component&, const QString&)> set,
                              const ExpressionCheck& check) {
        auto* edit = new QLineEdit(value, form_);
        edit->setObjectName(QString::fromLatin1(objectName));
        // Compared with the value the form was built with. An expression left blank is saved
        // without being checked.
        connect(edit, &QLineEdit::editingFinished, this, [this, apply, edit, set, caption, value, check] {
            if (edit->text() == value) return;
            const QString text = edit->text();
            if (check && !text.trimmed().isEmpty()) {
                bool refused = false;
                pelmo::ui::runGuarded([&] {
                    if (const QString fault = check(text); !fault.isEmpty()) {
                        // The local flag stops the apply below, and refused_ tells takeTyped.
                        refused = refused_ = true;
                        edit->setText(value);
                        Dialogs::instance().error(
                            QStringLiteral("The expression \"%1\" is wrong: %2.").arg(text.left(80), fault));
                    }
                });
                if (refused) return;
            }
            apply(caption, [&](Component& x) { set(x, text); });
        });
        form->addRow(caption + QLatin1Char(':'), edit);
        return edit;
    };
    // set receives both index and text: enums are stored by index and names by text.
    const auto comboBox = [&](const char* objectName, const QString& caption, const QStringList& items, int current,
                              std::function<void(Component&, int, const QString&)> set) {
        auto* box = new QComboBox(form_);
        box->setObjectName(QString::fromLatin1(objectName));
        box->addItems(items);
        box->setCurrentIndex(current);
        connect(box, &QComboBox::activated, this, [apply, box, set, caption] {
            const int index = box->currentIndex();
            const QString text = box->currentText();
            apply(caption, [&](Component& x) { set(x, index, text); });
        });
        form->addRow(caption + QLatin1Char(':'), box);
        return box;
    };
    const auto checkBox = [&](const char* objectName, const QString& caption, bool value,
                              std::function<void(Component&, bool)> set) {
        auto* box = new QCheckBox(caption, form_);
        box->setObjectName(QString::fromLatin1(objectName));
        box->setChecked(value);
        connect(box, &QCheckBox::toggled, this, [apply, set, caption](bool on) {
            apply(caption, [&](Component& x) { set(x, on); });
        });
        form->addRow(box);
    };
    const auto colourButton = [&](const char* objectName, const QString& caption, const QColor& value,
                                  std::function<void(Component&, const QColor&)> set) {
        auto* button = new QPushButton(colourText(value), form_);
        button->setObjectName(QString::fromLatin1(objectName));
        connect(button, &QPushButton::clicked, this, [apply, set, caption, value] {
            pelmo::ui::runGuarded([&] {
                // The colour dialog starts on white when there is no colour; cancelling changes
                // nothing.
                if (const std::optional<QColor> chosen = Dialogs::instance().color(value.isValid() ? value : Qt::white))
                    apply(caption, [&](Component& x) { set(x, *chosen); });
            });
        });
        form->addRow(caption + QLatin1Char(':'), button);
    };
    // Without case, so stored names match the listed names; -1 falls back to the empty first entry
    // through std::max.
    const auto indexOf = [](const QStringList& list, const QString& text) {
        for (int i = 0; i < list.size(); ++i)
            if (list[i].compare(text, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };

    // Where it stands in its band.
    // A value the design refuses or clamps goes back in the box to the one in force, whether or not
    // the edit changed anything.
    const auto number = [&](const char* objectName, const QString& caption, double value,
                            std::function<void(Component&, double)> set, std::function<double(const Component&)> get) {
        auto* box = new QDoubleSpinBox(form_);
        box->setObjectName(QString::fromLatin1(objectName));
        // Positions and sizes are limited to 0 to 1000 mm in the box.
        box->setRange(0, 1000);
        box->setDecimals(2);
        box->setSuffix(QStringLiteral(" mm"));
        box->setValue(value);
        connect(box, &QDoubleSpinBox::editingFinished, this,
                [this, apply, box, set, get, caption, value, name = c.name] {
                    if (qFuzzyCompare(box->value() + 1, value + 1)) return;
                    const double v = box->value();
                    apply(caption, [&](Component& x) { set(x, v); });
                    // Looked up again by name, since `c` is a copy taken before the change. For
                    // example, if the design keeps a typed left of 250 at 190, the box shows 190.
                    if (const Component* now = design_.component(name)) box->setValue(get(*now));
                });
        form->addRow(caption + QLatin1Char(':'), box);
    };
    // The design keeps a left or width typed past the printable width inside it; one already past it
    // (the page made narrower since) is marked.
    number("LeftBox", QStringLiteral("Left"), c.rect.x(), [](Component& x, double v) { x.rect.moveLeft(v); },
           [](const Component& x) { return x.rect.x(); });
    number("TopBox", QStringLiteral("Top"), c.rect.y(), [](Component& x, double v) { x.rect.moveTop(v); },
           [](const Component& x) { return x.rect.y(); });
    number("WidthBox", QStringLiteral("Width"), c.rect.width(), [](Component& x, double v) { x.rect.setWidth(v); },
           [](const Component& x) { return x.rect.width(); });
    number("HeightBox", QStringLiteral("Height"), c.rect.height(),
           [](Component& x, double v) { x.rect.setHeight(v); }, [](const Component& x) { return x.rect.height(); });
    // The 1e-6 margin keeps a component ending exactly at the edge from being marked because of
    // rounding.
    if (const double printable = design_.printableWidth(); c.rect.right() > printable + 1e-6) {
        auto* said = new QLabel(QStringLiteral("It reaches past the printable width of the page (%1 mm).")
                                    .arg(QString::number(printable, 'f', 1)),
                                form_);
        said->setObjectName(QStringLiteral("PastEdge"));
        said->setWordWrap(true);
        said->setStyleSheet(QStringLiteral("color: #c00000"));
        form->addRow(said);
    }

    if (isAny(kind, {ComponentKind::Label, ComponentKind::Memo}))
        lineEdit("TextEdit", QStringLiteral("Text"), c.text, [](Component& x, const QString& v) { x.text = v; },
                 noCheck);

    // The field list comes from the stored pipeline, so after a pipeline is chosen the rebuild
    // offers that pipeline's fields.
    if (isAny(kind, {ComponentKind::DataText, ComponentKind::DataMemo, ComponentKind::DataImage,
                     ComponentKind::CalcField})) {
        QStringList names;
        for (const auto& [pipelineName, fields] : pipelines_) names << pipelineName;
        names.prepend(QString());
        comboBox("PipelineBox", QStringLiteral("Pipeline"), names, std::max(0, indexOf(names, c.pipeline)),
                 [](Component& x, int, const QString& v) { x.pipeline = v; });
        QStringList fields = fieldsOf(c.pipeline);
        fields.prepend(QString());
        comboBox("FieldBox", QStringLiteral("Field"), fields, std::max(0, indexOf(fields, c.field)),
                 [](Component& x, int, const QString& v) { x.field = v; });
    }
    if (isAny(kind, {ComponentKind::DataText, ComponentKind::SystemVariable, ComponentKind::CalcField,
                     ComponentKind::Variable}))
        lineEdit("PictureEdit", QStringLiteral("Picture"), c.picture,
                 [](Component& x, const QString& v) { x.picture = v; }, noCheck);

    // Font, colours and alignment apply to every kind that shows text, which is every kind except
    // those listed.
    if (!isAny(kind, {ComponentKind::Shape, ComponentKind::Line, ComponentKind::Image, ComponentKind::DataImage,
                      ComponentKind::SubReport, ComponentKind::Chart})) {
        auto* font = new QPushButton(QStringLiteral("%1, %2 pt").arg(c.font.family).arg(c.font.size), form_);
        font->setObjectName(QStringLiteral("FontButton"));
        connect(font, &QPushButton::clicked, this, [apply, value = c.font] {
            pelmo::ui::runGuarded([&] {
                if (const std::optional<QFont> chosen = Dialogs::instance().font(toFont(value)))
                    apply(QStringLiteral("Font"), [&](Component& x) { x.font = fromFont(*chosen); });
            });
        });
        form->addRow(QStringLiteral("Font:"), font);
        colourButton("TextColourButton", QStringLiteral("Text colour"), c.textColour,
                     [](Component& x, const QColor& v) { x.textColour = v; });
        colourButton("BackColourButton", QStringLiteral("Background"), c.backColour,
                     [](Component& x, const QColor& v) { x.backColour = v; });
        // The item order is taken as the enum order: index i is stored as HAlign(i), and the same
        // holds for the other enum boxes.
        comboBox("HAlignBox", QStringLiteral("Alignment"),
                 {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")}, int(c.hAlign),
                 [](Component& x, int v, const QString&) { x.hAlign = report::HAlign(v); });
        comboBox("VAlignBox", QStringLiteral("Vertical"),
                 {QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")}, int(c.vAlign),
                 [](Component& x, int v, const QString&) { x.vAlign = report::VAlign(v); });
    }
    if (isAny(kind, {ComponentKind::Memo, ComponentKind::DataMemo, ComponentKind::Label, ComponentKind::DataText})) {
        checkBox("WordWrapCheck", QStringLiteral("Word wrap"), c.wordWrap, [](Component& x, bool v) { x.wordWrap = v; });
    }
    if (isAny(kind, {ComponentKind::Memo, ComponentKind::DataMemo}))
        checkBox("StretchCheck", QStringLiteral("Stretch"), c.stretch, [](Component& x, bool v) { x.stretch = v; });
    checkBox("VisibleCheck", QStringLiteral("Visible"), c.visible, [](Component& x, bool v) { x.visible = v; });

    if (kind == ComponentKind::SystemVariable)
        comboBox("SystemVariableBox", QStringLiteral("Shows"),
                 {QStringLiteral("Print Date"), QStringLiteral("Print Time"), QStringLiteral("Print Date Time"),
                  QStringLiteral("Page Number"), QStringLiteral("Page Count"), QStringLiteral("Page N of M")},
                 int(c.systemVariable),
                 [](Component& x, int v, const QString&) { x.systemVariable = report::SystemVariableKind(v); });

    if (kind == ComponentKind::CalcField) {
        comboBox("CalcBox", QStringLiteral("Calculation"),
                 {QStringLiteral("Sum"), QStringLiteral("Count"), QStringLiteral("Avg"), QStringLiteral("Min"),
                  QStringLiteral("Max")},
                 int(c.calc), [](Component& x, int v, const QString&) { x.calc = report::CalcKind(v); });
        // The empty first entry stands for no reset group.
        QStringList groups{QString()};
        for (const report::Group& g : design_.body().groups) groups << g.name;
        comboBox("ResetGroupBox", QStringLiteral("Reset group"), groups, std::max(0, indexOf(groups, c.resetGroup)),
                 [](Component& x, int, const QString& v) { x.resetGroup = v; });
    }
    if (isAny(kind, {ComponentKind::CalcField, ComponentKind::Variable})) {
        QLineEdit* edit = lineEdit("ExpressionEdit", QStringLiteral("Expression"), c.expression,
                                   [](Component& x, const QString& v) { x.expression = v; }, expressionCheck_);
        if (expressionEditor_) {
            // The editor's button beside the box, in the box's row.
            auto* row = new QWidget(form_);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            // The row lineEdit has just added is the last one; it is taken apart so the box can
            // share a row with the button.
            const int at = form->rowCount() - 1;
            const QFormLayout::TakeRowResult taken = form->takeRow(at);
            if (taken.labelItem) {
                // The label and the row's layout items are deleted; the edit widget itself is kept
                // and moved into the new row.
                delete taken.labelItem->widget();
                delete taken.labelItem;
            }
            delete taken.fieldItem; // the box itself goes into the row
            rowLayout->addWidget(edit, 1);
            auto* more = new QPushButton(QStringLiteral("..."), row);
            more->setObjectName(QStringLiteral("ExpressionButton"));
            more->setMaximumWidth(30);
            rowLayout->addWidget(more);
            form->addRow(QStringLiteral("Expression:"), row);
            // The editor opens on the stored expression, not on typing in the box that has not
            // been applied.
            connect(more, &QPushButton::clicked, this, [this, apply, value = c.expression] {
                pelmo::ui::runGuarded([&] {
                    if (const std::optional<QString> text = expressionEditor_(value))
                        apply(QStringLiteral("Expression"), [&](Component& x) { x.expression = *text; });
                });
            });
        }
    }

    // Hooks are picked from what the program registers: a name typed by hand could name nothing.
    if (kind == ComponentKind::Variable) {
        // Variables choose among value hooks and charts among chart hooks; every component also
        // gets a print hook below.
        QStringList hooks = hooks_.valueHookNames();
        hooks.prepend(QString());
        comboBox("HookBox", QStringLiteral("Hook"), hooks, std::max(0, indexOf(hooks, c.valueHook)),
                 [](Component& x, int, const QString& v) { x.valueHook = v; });
    } else if (kind == ComponentKind::Chart) {
        QStringList hooks = hooks_.chartHookNames();
        hooks.prepend(QString());
        comboBox("HookBox", QStringLiteral("Hook"), hooks, std::max(0, indexOf(hooks, c.chartHook)),
                 [](Component& x, int, const QString& v) { x.chartHook = v; });
    }
    {
        // Print hooks are chosen from the same names as a band's Before Print.
        QStringList hooks = hooks_.bandHookNames();
        hooks.prepend(QString());
        comboBox("PrintHookBox", QStringLiteral("Print hook"), hooks, std::max(0, indexOf(hooks, c.printHook)),
                 [](Component& x, int, const QString& v) { x.printHook = v; });
    }

    if (kind == ComponentKind::Shape)
        comboBox("ShapeBox", QStringLiteral("Shape"),
                 {QStringLiteral("Rectangle"), QStringLiteral("Rounded Rectangle"), QStringLiteral("Ellipse")},
                 int(c.shape), [](Component& x, int v, const QString&) { x.shape = report::ShapeKind(v); });
    if (isAny(kind, {ComponentKind::Shape, ComponentKind::Line})) {
        colourButton("PenColourButton", QStringLiteral("Pen"), c.penColour,
                     [](Component& x, const QColor& v) { x.penColour = v; });
        auto* width = new QDoubleSpinBox(form_);
        width->setObjectName(QStringLiteral("PenWidthBox"));
        width->setRange(0, 10);
        width->setSingleStep(0.25);
        width->setSuffix(QStringLiteral(" mm"));
        width->setValue(c.penWidth);
        connect(width, &QDoubleSpinBox::editingFinished, this, [apply, width, old = c.penWidth] {
            const double v = width->value();
            if (!qFuzzyCompare(v + 1, old + 1)) apply(QStringLiteral("Pen Width"), [&](Component& x) { x.penWidth = v; });
        });
        form->addRow(QStringLiteral("Pen width:"), width);
    }
    if (kind == ComponentKind::Shape)
        colourButton("BrushColourButton", QStringLiteral("Brush"), c.brushColour,
                     [](Component& x, const QColor& v) { x.brushColour = v; });
    if (kind == ComponentKind::Line)
        checkBox("VerticalCheck", QStringLiteral("Vertical"), c.vertical, [](Component& x, bool v) { x.vertical = v; });

    if (kind == ComponentKind::SubReport) {
        QStringList names{QString()};
        for (const auto& [pipelineName, fields] : pipelines_) names << pipelineName;
        comboBox("SubReportPipelineBox", QStringLiteral("Pipeline"), names,
                 std::max(0, indexOf(names, c.subReport ? c.subReport->pipeline : QString())),
                 [](Component& x, int, const QString& v) {
                     // The sub-report body is created when a pipeline is first chosen for it.
                     if (!x.subReport) x.subReport = std::make_unique<report::ReportBody>();
                     x.subReport->pipeline = v;
                 });
    }
    if (kind == ComponentKind::Chart) {
        comboBox("ChartKindBox", QStringLiteral("Chart"), {QStringLiteral("Pie"), QStringLiteral("Bar")}, int(c.chart),
                 [](Component& x, int v, const QString&) { x.chart = report::ChartKind(v); });
        lineEdit("ChartTitleEdit", QStringLiteral("Title"), c.chartTitle,
                 [](Component& x, const QString& v) { x.chartTitle = v; }, noCheck);
        auto* points = new QPushButton(QStringLiteral("%1 Points...").arg(c.points.size()), form_);
        points->setObjectName(QStringLiteral("ChartPointsButton"));
        connect(points, &QPushButton::clicked, this, [this, apply, value = c.points] {
            pelmo::ui::runGuarded([&] {
                // The dialog works on a copy of the points, which replace the component's points
                // only on OK.
                ChartPointsDialog dialog(value, expressionEditor_, expressionCheck_, this);
                if (pelmo::ui::execAbove(dialog, this) != QDialog::Accepted) return;
                const std::vector<report::ChartPointDef> chosen = dialog.points();
                apply(QStringLiteral("Chart Points"), [&](Component& x) { x.points = chosen; });
            });
        });
        form->addRow(QStringLiteral("Points:"), points);
    }
    if (kind == ComponentKind::Image) {
        auto* picture = new QPushButton(QStringLiteral("Load Picture..."), form_);
        picture->setObjectName(QStringLiteral("PictureButton"));
        connect(picture, &QPushButton::clicked, this, [apply] {
            pelmo::ui::runGuarded([&] {
                pelmo::ui::FileDialogOptions options;
                options.title = QStringLiteral("Load Picture");
                options.filter = QStringLiteral("JPEG Image (*.jpg;*.jpeg)|*.jpg;*.jpeg");
                const std::optional<pelmo::ui::FileChoice> chosen = Dialogs::instance().openFile(options);
                if (!chosen) return;
                const QByteArray bytes = readPicture(chosen->path);
                // Empty bytes mean the file was refused, and the error has already been shown.
                if (!bytes.isEmpty()) apply(QStringLiteral("Picture"), [&](Component& x) { x.image = bytes; });
            });
        });
        form->addRow(QStringLiteral("Picture:"), picture);
    }
}

} // namespace pelmo::reports
