/*
 * Reads the SR28 release from xz-compressed text files into one Sr28Food per food. readSr28 reads
 * four files in a fixed order: FD_GROUP gives the group descriptions, FOOD_DES creates the foods
 * and the NDB index, then NUT_DATA and WEIGHT look foods up through that index. Reading FOOD_DES
 * first is required, because rows whose food is not indexed are skipped. Each file passes through
 * forEachRecord, which decompresses the whole file with readXz and splits every line into a Record
 * of views into that buffer. A field that does not parse becomes a std::runtime_error naming the
 * file and the line.
 */
#include "sr28.h"
#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <limits>
#include <lzma.h>
#include <map>
#include <stdexcept>
#include <string_view>

namespace pelmo::mkdata {

// The table is built once as a function-local static. readSr28 indexes it by release number in a
// 1000-slot table, and every number here is below 1000. For theobromine, 2057 mg per 100 g times
// 0.001 is stored as 2.057 g.
const std::vector<Sr28Nutrient>& sr28Nutrients() {
    // Theobromine is given in mg; its column holds grams.
    static const std::vector<Sr28Nutrient> list = {
        {Nutrient::Protein_g, 203},
        {Nutrient::Carbohydrates_g, 205},
        {Nutrient::Fat_Total_Lipids_g, 204},
        {Nutrient::Ash_g, 207},
        {Nutrient::Calories_kcal, 208},
        {Nutrient::Cholesterol_mg, 601},
        {Nutrient::Fibre_Total_Diet_g, 291},
        {Nutrient::Fructose_g, 212},
        {Nutrient::Galactose_g, 287},
        {Nutrient::Glucose_g, 211},
        {Nutrient::Lactose_g, 213},
        {Nutrient::Maltose_g, 214},
        {Nutrient::Sugars_Total_g, 269},
        {Nutrient::Theobromine_g, 263, 0.001},
        {Nutrient::Water_g, 255},
        {Nutrient::Alpha_Carotene_mcg, 322},
        {Nutrient::Beta_Carotene_mcg, 321},
        {Nutrient::Beta_Cryptoxanthin_mcg, 334},
        {Nutrient::Betaine_mg, 454},
        {Nutrient::Choline_mg, 421},
        {Nutrient::Folate_Total_mcg, 417},
        {Nutrient::Folate_Dfe_mcg, 435},
        {Nutrient::Folate_Food_mcg, 432},
        {Nutrient::Folic_Acid_mcg, 431},
        {Nutrient::Lycopene_mcg, 337},
        {Nutrient::Lutein_Zeaxanthin_mcg, 338},
        {Nutrient::Niacin_mg, 406},
        {Nutrient::Pantothenic_Acid_mg, 410},
        {Nutrient::Retinol_mcg, 319},
        {Nutrient::Riboflavin_mg, 405},
        {Nutrient::Thiamin_mg, 404},
        {Nutrient::Toc_Beta_mg, 341},
        {Nutrient::Toc_Delta_mg, 343},
        {Nutrient::Toc_Gam_mg, 342},
        {Nutrient::Vit_A_iu, 318},
        {Nutrient::Vit_A_rae_mcg, 320},
        {Nutrient::Vit_B6_mg, 415},
        {Nutrient::Vit_B12_mcg, 418},
        {Nutrient::Vit_C_mg, 401},
        {Nutrient::Vit_D_mcg, 328},
        {Nutrient::Vit_D_iu, 324},
        {Nutrient::Vit_E_Alpha_Toc_mg, 323},
        {Nutrient::Vit_K_mcg, 430},
        {Nutrient::Calcium_mg, 301},
        {Nutrient::Copper_mg, 312},
        {Nutrient::Fluoride_mcg, 313},
        {Nutrient::Iron_mg, 303},
        {Nutrient::Magnesium_mg, 304},
        {Nutrient::Manganese_mg, 315},
        {Nutrient::Phosphorus_mg, 305},
        {Nutrient::Potassium_mg, 306},
        {Nutrient::Selenium_mcg, 317},
        {Nutrient::Sodium_mg, 307},
        {Nutrient::Zinc_mg, 309},
        {Nutrient::Alanine_g, 513},
        {Nutrient::Arginine_g, 511},
        {Nutrient::Aspartic_Acid_g, 514},
        {Nutrient::Cystine_g, 507},
        {Nutrient::Glutamic_Acid_g, 515},
        {Nutrient::Glycine_g, 516},
        {Nutrient::Histidine_g, 512},
        {Nutrient::Hydroxyproline_g, 521},
        {Nutrient::Isoleucine_g, 503},
        {Nutrient::Leucine_g, 504},
        {Nutrient::Lysine_g, 505},
        {Nutrient::Methionine_g, 506},
        {Nutrient::Phenylalanine_g, 508},
        {Nutrient::Proline_g, 517},
        {Nutrient::Serine_g, 518},
        {Nutrient::Threonine_g, 502},
        {Nutrient::Tryptophan_g, 501},
        {Nutrient::Tyrosine_g, 509},
        {Nutrient::Valine_g, 510},
        {Nutrient::FA_Mono_Total_g, 645},
        {Nutrient::FA_Poly_Total_g, 646},
        {Nutrient::FA_Sat_Total_g, 606},
        {Nutrient::FA_Tran_Mon_Tot_g, 693},
        {Nutrient::FA_Tran_Poly_Tot_g, 695},
        {Nutrient::FA_Trans_Total_g, 605},
        {Nutrient::F4D0_g, 607},
        {Nutrient::F6D0_g, 608},
        {Nutrient::F8D0_g, 609},
        {Nutrient::F10D0_g, 610},
        {Nutrient::F12D0_g, 611},
        {Nutrient::F13D0_g, 696},
        {Nutrient::F14D0_g, 612},
        {Nutrient::F14D1_g, 625},
        {Nutrient::F15D0_g, 652},
        {Nutrient::F15D1_g, 697},
        {Nutrient::F16D0_g, 613},
        {Nutrient::F16D1_g, 626},
        {Nutrient::F16D1C_g, 673},
        {Nutrient::F16D1T_g, 662},
        {Nutrient::F17D0_g, 653},
        {Nutrient::F17D1_g, 687},
        {Nutrient::F18D0_g, 614},
        {Nutrient::F18D1_g, 617},
        {Nutrient::F18D1C_g, 674},
        {Nutrient::F18D1T_g, 663},
        {Nutrient::F18D2_g, 618},
        {Nutrient::F18D2i_g, 666},
        {Nutrient::F18D2CLA_g, 670},
        {Nutrient::F18D2CN6_g, 675},
        {Nutrient::F18D2T_g, 665},
        {Nutrient::F18D2TT_g, 669},
        {Nutrient::F18D3_g, 619},
        {Nutrient::F18D3CN3_g, 851},
        {Nutrient::F18D3CN6_g, 685},
        {Nutrient::F18D3i_g, 856},
        {Nutrient::F18D4_g, 627},
        {Nutrient::F20D0_g, 615},
        {Nutrient::F20D1_g, 628},
        {Nutrient::F20D2CN6_g, 672},
        {Nutrient::F20D3_g, 689},
        {Nutrient::F20D3N3_g, 852},
        {Nutrient::F20D3N6_g, 853},
        {Nutrient::F20D4_g, 620},
        {Nutrient::F20D4N6_g, 855},
        {Nutrient::F20D5_g, 629},
        {Nutrient::F21D5_g, 857},
        {Nutrient::F22D0_g, 624},
        {Nutrient::F22D1_g, 630},
        {Nutrient::F22D1C_g, 676},
        {Nutrient::F22D1T_g, 664},
        {Nutrient::F22D4_g, 858},
        {Nutrient::F22D5_g, 631},
        {Nutrient::F22D6_g, 621},
        {Nutrient::F24D0_g, 654},
        {Nutrient::F24D1C_g, 671},
        {Nutrient::Alcohol_Ethyl_g, 221},
        {Nutrient::Caffeine_mg, 262},
        {Nutrient::Campesterol_mg, 639},
        {Nutrient::Energy_kj, 268},
        {Nutrient::Phytosterols_mg, 636},
        {Nutrient::Stigmasterol_mg, 638},
        {Nutrient::Sitosterol_Beta_mg, 641},
        {Nutrient::Starch_g, 209},
        {Nutrient::Sucrose_g, 210},
    };
    // A reference to the static is returned, so its elements keep their addresses and readSr28 can
    // hold pointers to them.
    return list;
}

namespace {

// Every failure of this file is a std::runtime_error carrying the QString message; [[noreturn]]
// lets callers use it in a bare if.
[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

// Decodes the whole buffer in one pass and returns exactly the decoded bytes. A damaged or cut-off
// stream throws with the path.
QByteArray decompress(const QByteArray& compressed, const QString& path) {
    lzma_stream stream = LZMA_STREAM_INIT;
    // The memory limit is set to the maximum, so the decoder never stops for memory.
    if (lzma_stream_decoder(&stream, std::numeric_limits<uint64_t>::max(), 0) != LZMA_OK)
        fail(QStringLiteral("Cannot start the xz decoder for %1").arg(path));
    QByteArray out;
    // The first guess is eight times the input, or at least 64 KiB. For example, a 10 KiB input
    // starts with 80 KiB, and a 200 KiB result grows 80, 160, 320 and is then trimmed to 200.
    out.resize(std::max<qsizetype>(compressed.size() * 8, 1 << 16));
    stream.next_in = reinterpret_cast<const uint8_t*>(compressed.constData());
    stream.avail_in = size_t(compressed.size());
    stream.next_out = reinterpret_cast<uint8_t*>(out.data());
    stream.avail_out = size_t(out.size());
    for (;;) {
        // LZMA_FINISH is used because all input is already given. Any result other than OK or
        // STREAM_END, such as the one for a truncated file, ends the loop by throwing.
        const lzma_ret rc = lzma_code(&stream, LZMA_FINISH);
        if (rc == LZMA_STREAM_END) break;
        if (rc != LZMA_OK) {
            // The decoder is released before throwing, since fail does not return.
            lzma_end(&stream);
            fail(QStringLiteral("The file %1 is damaged (xz error %2)").arg(path).arg(int(rc)));
        }
        // Resizing can move the buffer, so next_out is recomputed from the new data pointer at the
        // offset already written.
        if (stream.avail_out == 0) {
            const qsizetype used = out.size();
            out.resize(used * 2);
            stream.next_out = reinterpret_cast<uint8_t*>(out.data()) + used;
            stream.avail_out = size_t(out.size() - used);
        }
    }
    // Drops the unused tail of the last doubling.
    out.resize(qsizetype(stream.total_out));
    lzma_end(&stream);
    return out;
}

// One record's fields: '^' separates them, '~' encloses text.
class Record {
public:
    // Splits on '^' and removes one pair of enclosing '~'. For example, "~01001~^~0100~^5" gives
    // 01001, 0100 and 5. Empty fields are kept, so "a^^b" has three fields and a trailing '^' adds
    // an empty one. Fields are views into `line`, so a Record must not outlive it.
    explicit Record(std::string_view line) {
        size_t start = 0;
        for (;;) {
            const size_t end = line.find('^', start);
            std::string_view f =
                line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
            if (f.size() >= 2 && f.front() == '~' && f.back() == '~') f = f.substr(1, f.size() - 2);
            fields_.push_back(f);
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
    }
    size_t size() const { return fields_.size(); }
    // An index past the end reads as empty, so text() gives "", number() gives nullopt and
    // integer() throws.
    std::string_view raw(size_t i) const { return i < fields_.size() ? fields_[i] : std::string_view(); }
    QString text(size_t i) const {
        const std::string_view f = raw(i);
        return QString::fromLatin1(f.data(), qsizetype(f.size()));
    }
    // A number field; nullopt when empty. Throws for anything else.
    std::optional<double> number(size_t i) const {
        const std::string_view f = raw(i);
        if (f.empty()) return std::nullopt;
        double v = 0;
        // The whole field must be consumed: "4.6" parses, but "4.6x" or " 4.6" throws.
        auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
        if (ec != std::errc() || end != f.data() + f.size()) throw std::invalid_argument("not a number");
        return v;
    }
    int integer(size_t i) const {
        const std::string_view f = raw(i);
        int v = 0;
        auto [end, ec] = std::from_chars(f.data(), f.data() + f.size(), v);
        // Leading zeros are accepted, so "01001" is 1001. A value outside the int range throws.
        if (ec != std::errc() || end != f.data() + f.size() || f.empty())
            throw std::invalid_argument("not an integer");
        return v;
    }

private:
    std::vector<std::string_view> fields_;
};

// Calls each(record) for every record of a file; a record that does not parse names file and line.
template <typename Each>
void forEachRecord(const QString& folder, const char* name, size_t minFields, Each each) {
    // The path is folder/name.txt.xz, for example folder/NUT_DATA.txt.xz.
    const QString path = folder + u'/' + QString::fromLatin1(name) + QStringLiteral(".txt.xz");
    // `bytes` lives for the whole loop, which keeps every Record's views valid while `each` runs.
    const QByteArray bytes = readXz(path);
    const std::string_view all(bytes.constData(), size_t(bytes.size()));
    size_t start = 0;
    int lineNo = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(start, end - start);
        // When the last line has no '\n', end is the size, so start passes the size and the loop
        // stops.
        start = end + 1;
        ++lineNo;
        // A trailing '\r' is stripped so CRLF files parse. Blank lines are skipped but still
        // counted, so lineNo matches the file.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        try {
            const Record record(line);
            if (record.size() < minFields) throw std::invalid_argument("too few fields");
            each(record);
        } catch (const std::invalid_argument& e) {
            fail(QStringLiteral("%1, line %2: %3").arg(path).arg(lineNo).arg(QString::fromLatin1(e.what())));
        }
    }
}

} // namespace

// A file that cannot be opened throws "Cannot read"; otherwise the whole file is read and
// decompressed.
QByteArray readXz(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("Cannot read %1").arg(path));
    return decompress(file.readAll(), path);
}

std::vector<Sr28Food> readSr28(const QString& folder, int foodsPerGroup) {
    std::map<QString, QString> groups; // code -> description
    // If a group code repeats, the later description wins.
    forEachRecord(folder, "FD_GROUP", 2, [&](const Record& r) { groups[r.text(0)] = r.text(1); });

    std::vector<Sr28Food> foods;
    // Maps NDB numbers 0 to 99999 to positions in `foods`. The value -1 marks a number not seen or
    // dropped.
    std::vector<int> byNdb(100000, -1);
    std::map<QString, int> keptPerGroup;
    forEachRecord(folder, "FOOD_DES", 3, [&](const Record& r) {
        const int ndb = r.integer(0);
        if (ndb < 0 || ndb >= int(byNdb.size())) throw std::invalid_argument("NDB number out of range");
        const QString code = r.text(1);
        // The count per group code grows before the limit test. With foodsPerGroup 2, the third
        // and later foods of a group in file order are dropped, and their nutrient and weight rows
        // are later skipped.
        if (foodsPerGroup > 0 && keptPerGroup[code]++ >= foodsPerGroup) return;
        auto group = groups.find(code);
        // Only kept foods are checked, so a dropped food with an unknown group does not fail.
        if (group == groups.end()) throw std::invalid_argument("unknown food group");
        Sr28Food food;
        food.ndb = ndb;
        food.group = group->second;
        food.description = r.text(2);
        // NaN marks a nutrient without a value, which keeps a missing value apart from a stored 0.
        food.per100g.fill(std::nan(""));
        // The index is the size before push_back, which is the new food's position.
        byNdb[size_t(ndb)] = int(foods.size());
        foods.push_back(std::move(food));
    });
    // The pointer stays valid because `foods` is not resized after FOOD_DES. Rows of unknown or
    // dropped foods give null and are ignored, but a non-integer NDB still throws.
    auto foodOf = [&](const Record& r) -> Sr28Food* {
        const int ndb = r.integer(0);
        if (ndb < 0 || ndb >= int(byNdb.size()) || byNdb[size_t(ndb)] < 0) return nullptr;
        return &foods[size_t(byNdb[size_t(ndb)])];
    };

    std::vector<const Sr28Nutrient*> byNumber(1000, nullptr);
    for (const Sr28Nutrient& n : sr28Nutrients())
        byNumber[size_t(n.number)] = &n;
    forEachRecord(folder, "NUT_DATA", 3, [&](const Record& r) {
        Sr28Food* food = foodOf(r);
        if (!food) return;
        const int number = r.integer(1);
        // Nutrient numbers that sr28Nutrients does not list are skipped.
        if (number < 0 || number >= int(byNumber.size()) || !byNumber[size_t(number)]) return;
        const auto value = r.number(2);
        // An empty value field leaves the NaN in place. A repeated row for the same food and
        // nutrient overwrites the earlier one.
        if (!value) return;
        const Sr28Nutrient& n = *byNumber[size_t(number)];
        // The release value is converted to the column's unit by multiplying with n.factor.
        food->per100g[size_t(n.column)] = *value * n.factor;
    });

    // The first household measure is the one of the lowest sequence number.
    std::vector<int> measureSeq(foods.size(), std::numeric_limits<int>::max());
    forEachRecord(folder, "WEIGHT", 5, [&](const Record& r) {
        Sr28Food* food = foodOf(r);
        if (!food) return;
        const int seq = r.integer(1);
        // The food's position, found by pointer difference, indexes the parallel measureSeq, which
        // starts at the int maximum so the first usable row always wins.
        int& best = measureSeq[size_t(food - foods.data())];
        // Lower sequence numbers win whatever the row order. With an equal number, the first row
        // read is kept.
        if (seq >= best) return;
        const auto amount = r.number(2);
        const auto grams = r.number(4);
        // An unusable row leaves `best` unchanged. For example, with seq 1 lacking grams and seq 2
        // being "1 pat = 5 g", the pat is chosen; a food with no usable row keeps no measure.
        if (!amount || !grams || *grams <= 0) return;
        best = seq;
        food->measure = Measure{*amount, r.text(3), *grams};
    });
    return foods;
}

} // namespace pelmo::mkdata
