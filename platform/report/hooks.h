// Code a report runs while it prints, registered by name and named by templates: a variable's value,
// what a band shows, what a chart holds. A template naming a hook that is not registered does not
// load (template.h).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>

namespace chart {
class Chart;
}

namespace report {

// What a hook may read: the current row of every pipeline and the values of the report's
// variables and calculated fields.
class HookContext {
public:
    virtual ~HookContext() = default;
    virtual QVariant fieldValue(const QString& pipeline, const QString& field) const = 0;
    virtual QVariant componentValue(const QString& component) const = 0;
};

// What a band hook may change, before its band (or the component it belongs to) is placed: whether
// the band prints, and the visibility and text of the band's components.
class BandContext : public HookContext {
public:
    virtual void setBandVisible(bool visible) = 0;
    virtual void setVisible(const QString& component, bool visible) = 0;
    virtual void setText(const QString& component, const QString& text) = 0;
};

class Hooks {
public:
    using ValueHook = std::function<QVariant(const HookContext&)>;
    using BandHook = std::function<void(BandContext&)>;
    // Fills the chart, whose series the hook clears or replaces.
    using ChartHook = std::function<void(chart::Chart&, const HookContext&)>;

    void addValueHook(const QString& name, ValueHook hook) { values_[name] = std::move(hook); }
    void addBandHook(const QString& name, BandHook hook) { bands_[name] = std::move(hook); }
    void addChartHook(const QString& name, ChartHook hook) { charts_[name] = std::move(hook); }

    // nullptr when there is none of that name.
    const ValueHook* valueHook(const QString& name) const { return find(values_, name); }
    const BandHook* bandHook(const QString& name) const { return find(bands_, name); }
    const ChartHook* chartHook(const QString& name) const { return find(charts_, name); }

    // The names registered, in name order: what a designer offers to pick from.
    QStringList valueHookNames() const { return names(values_); }
    QStringList bandHookNames() const { return names(bands_); }
    QStringList chartHookNames() const { return names(charts_); }

private:
    template <typename T> static QStringList names(const std::map<QString, T>& hooks) {
        QStringList result;
        for (const auto& entry : hooks) result << entry.first;
        return result;
    }
    template <typename T> static const T* find(const std::map<QString, T>& hooks, const QString& name) {
        const auto it = hooks.find(name);
        return it == hooks.end() ? nullptr : &it->second;
    }

    std::map<QString, ValueHook> values_;
    std::map<QString, BandHook> bands_;
    std::map<QString, ChartHook> charts_;
};

} // namespace report
