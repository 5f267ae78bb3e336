#pragma once
// The meal copy buffer: the foods a copy from the meal grid put into the data module's dxMemCopy,
// and what a paste into a day or a recipe takes from them. The rows stay for the whole run.
namespace memdata {
class MemTable;
}

namespace pelmo::mealday {

class CopyBuffer {
public:
    enum class Kind {
        Nothing, // no copy since the main window showed: a paste explains and stops
        Food,    // a paste takes the first row
        Day,     // a paste takes every row (a day, a meal or the selected foods)
    };

    explicit CopyBuffer(memdata::MemTable& rows) : rows_(rows) {}
    CopyBuffer(const CopyBuffer&) = delete;
    CopyBuffer& operator=(const CopyBuffer&) = delete;

    memdata::MemTable& rows() { return rows_; }
    Kind kind() const { return kind_; }
    bool full() const { return kind_ != Kind::Nothing; }
    // Set as a copy ends, also one an error cut short: the rows buffered so far are what a paste gets.
    void filled(Kind kind) { kind_ = kind; }
    // Nothing counts as copied any more; the rows themselves are left as they are.
    void forget() { kind_ = Kind::Nothing; }

private:
    memdata::MemTable& rows_;
    Kind kind_ = Kind::Nothing;
};

} // namespace pelmo::mealday
