// libFuzzer entry: the expression parser must take any text without crashing or recursing past its
// limits, and fail only with an ExpressionError.
#include "platform/report/expression.h"
#include <cstddef>
#include <cstdint>

namespace {

class AnyRow : public report::ExpressionNames, public report::ExpressionValues {
public:
    int field(const QString& pipeline, const QString&) const override { return pipeline.size() % 3 - 1; }
    int component(const QString& name) const override { return name.size() % 2 - 1 + 1; }
    QVariant field(int) const override { return QVariant(); }
    QVariant component(int) const override { return 2.5; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const AnyRow row;
    try {
        const report::Expression e = report::Expression::compile(
            QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)), row);
        e.evaluate(row);
    } catch (const report::ExpressionError&) {
    }
    return 0;
}
