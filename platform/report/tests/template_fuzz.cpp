// libFuzzer entry: the template reader and checker must take any bytes without crashing, and
// refuse what they cannot use with a TemplateError alone.
#include "platform/report/hooks.h"
#include "platform/report/template.h"
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const report::Catalog catalog = [] {
        report::Catalog c;
        c.addPipeline("Meals_DB", {"Meal", "Food", "Protein_g"});
        return c;
    }();
    static const report::Hooks hooks;
    try {
        const report::ReportDef def =
            report::readTemplate(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), "Fuzz");
        report::checkTemplate(def, catalog, hooks, "Fuzz");
        // What loads writes back to what loads again, the same.
        if (!(report::readTemplate(report::writeTemplate(def), "Fuzz") == def)) __builtin_trap();
    } catch (const report::TemplateError&) {
    }
    return 0;
}
