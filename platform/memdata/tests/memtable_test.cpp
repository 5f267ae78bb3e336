/*
 * Tests MemTable, an in-memory data set, against hand-built and golden table images, and against
 * stored tables reached through a connection. Loads match image columns to fields by name whatever
 * the case, cut text to the field's width, convert values into the field's form, drop a truncated
 * last row, and refuse hostile images before allocating for them; saves reproduce the golden bytes
 * and keep the old file when a write fails. Other tests cover copying rows and structure, filters
 * that must keep the same rows as the stored table does, sorting, bookmarks and AutoInc numbering.
 * The helpers walk the view from first to eof, so they leave the cursor at eof.
 */
#include "image_bytes.h"
#include "platform/db/connection.h"
#include "platform/db/table.h"
#include "platform/memdata/memtable.h"
#include "testsupport/sanitizers.h"
#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace memdata {
namespace {

using db::FieldType;
using test::ImageBytes;
using Rows = std::vector<std::vector<QVariant>>;

db::FieldDef def(const QString& name, FieldType type, int size = 0) {
    return test::fieldDef(name, type, size);
}

// Every row in view order, every field but RecId.
Rows rowsOf(MemTable& table) {
    Rows rows;
    // The loop starts at 1 because field 0 is RecId, which the table numbers itself and which the
    // expected rows leave out.
    for (table.first(); !table.eof(); table.next()) {
        std::vector<QVariant> row;
        for (int i = 1; i < table.fieldCount(); ++i)
            row.push_back(table.field(i).value());
        rows.push_back(row);
    }
    return rows;
}

QVariantList column(MemTable& table, const QString& name) {
    QVariantList values;
    // Moves the table's cursor; afterwards it is at eof, not where it was.
    for (table.first(); !table.eof(); table.next())
        values.push_back(table.value(name));
    return values;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // EXPECT rather than ASSERT: a missing file gives empty bytes and a failure, and the calling
    // test goes on to fail its own checks.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// ---- The image with one column of every type the schema uses (tests/data/make_all_types.py) ----

std::vector<db::FieldDef> allTypes() {
    return {def("Name", FieldType::String, 20), def("Count", FieldType::Integer),
            def("Flag", FieldType::Boolean),    def("Amount", FieldType::Float),
            def("Day", FieldType::Date),        def("Stamp", FieldType::DateTime),
            def("Key", FieldType::AutoInc),     def("Picture", FieldType::Blob),
            def("Notes", FieldType::Memo)};
}

QByteArray allTypesImage() {
    return readFile(QStringLiteral(MEMDATA_TEST_DATA "/all_types.bin"));
}

Rows allTypesRows() {
    const QTime midnight(0, 0);
    return {
        {QString::fromUtf16(u"Caf\u00e9 \u20ac"), 42, true, 2.5, QDate(1, 1, 1),
         QDateTime(QDate(1899, 12, 30), midnight, Qt::UTC), 10, QByteArray("\x00\x01\xff", 3),
         "line1\r\nline2"},
        {{}, {}, {}, {}, {}, {}, 20, QByteArray(), QString()},
        {"x", -7, false, -0.125, QDate(1899, 12, 30), QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC), 30,
         QByteArray(), QString::fromUtf16(u"\u00e9")},
    };
}

void expectRows(const Rows& actual, const Rows& expected) {
    // Columns are compared up to expected's width, so each actual row must have at least as many
    // values.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t r = 0; r < actual.size(); ++r)
        for (size_t c = 0; c < expected[r].size(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            // Null and empty differ: an empty blob or memo is not null.
            EXPECT_EQ(actual[r][c].isValid(), expected[r][c].isValid());
            EXPECT_EQ(actual[r][c], expected[r][c]);
        }
}

TEST(MemTableImage, ExampleImageBothWays) {
    MemTable loaded;
    // Lowercase here while the image spells "Key": the load still matches it, since names are
    // compared without case.
    loaded.setFieldDefs({def("key", FieldType::Integer)}); // the image says "Key"
    const ImageLoadResult result = loaded.loadImage(test::keyExample());
    EXPECT_EQ(result.columns, 1);
    EXPECT_EQ(result.matchedColumns, 1);
    EXPECT_EQ(result.rows, 1);
    EXPECT_TRUE(result.complete);
    ASSERT_EQ(loaded.recordCount(), 1);
    EXPECT_EQ(loaded.value("key"), 7);
    // RecId is not in the image; the load numbers the loaded rows from 1.
    EXPECT_EQ(loaded.value("RecId"), 1);

    MemTable saved;
    saved.setFieldDefs({def("Key", FieldType::Integer)});
    saved.open();
    saved.append();
    saved.setValue("Key", 7);
    saved.post();
    // Comparing hex strings makes a mismatch print as readable digits rather than raw bytes.
    EXPECT_EQ(saved.saveImage().toHex(), test::keyExample().toHex());
}

TEST(MemTableImage, EverySchemaTypeRoundTrips) {
    const QByteArray golden = allTypesImage();
    MemTable table;
    table.setFieldDefs(allTypes());
    const ImageLoadResult result = table.loadImage(golden);
    EXPECT_EQ(result.matchedColumns, 9);
    EXPECT_EQ(result.rows, 3);
    EXPECT_TRUE(result.complete);
    expectRows(rowsOf(table), allTypesRows());
    EXPECT_EQ(column(table, "RecId"), (QVariantList{1, 2, 3}));

    // Loading and saving again reproduces the golden file byte for byte.
    EXPECT_EQ(table.saveImage().toHex(), golden.toHex());

    // Appended at the stream's position, after what a container already holds.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    buffer.write("HEAD");
    // The buffer already holds four bytes, so the image must follow them rather than overwrite
    // from the start.
    table.saveImage(buffer);
    EXPECT_EQ(buffer.data(), "HEAD" + golden);

    QTemporaryDir dir;
    const QString path = dir.filePath("day.bin");
    table.saveImageFile(path);
    EXPECT_EQ(readFile(path).toHex(), golden.toHex());
    MemTable again;
    again.setFieldDefs(allTypes());
    again.loadImageFile(path);
    expectRows(rowsOf(again), allTypesRows());

    // Loaded AutoInc values stay; rows added later number on from the largest.
    table.append();
    // The 1 is overwritten on post: the largest loaded Key is 30, so the new row gets 31, and
    // RecId goes on from 3 to 4.
    table.setValue("Key", 1);
    table.post();
    EXPECT_EQ(table.value("Key"), 31);
    EXPECT_EQ(table.value("RecId"), 4);
}

TEST(MemTableImage, TruncatedLastRowIsDropped) {
    MemTable table;
    table.setFieldDefs(allTypes());
    // Removing the last byte leaves the third row short; it is dropped, two rows remain and
    // complete is false.
    const ImageLoadResult result = table.loadImage(allTypesImage().chopped(1));
    EXPECT_EQ(result.rows, 2);
    EXPECT_FALSE(result.complete);
    Rows expected = allTypesRows();
    expected.pop_back();
    expectRows(rowsOf(table), expected);
}

TEST(MemTableImage, TextIsCutToTheColumnWidth) {
    const QByteArray forty = "0123456789abcdefghijABCDEFGHIJ0123456789";
    MemTable table;
    table.setFieldDefs({def("Food", FieldType::String, 30), def("Qty", FieldType::Integer)});
    table.loadImage(
        ImageBytes().header().i32(2).column("Food", 1, 40).column("Qty", 3, 4).text(forty).int32(3));
    EXPECT_EQ(table.value("Food"), QString(forty.left(30)));
    EXPECT_EQ(table.value("Qty"), 3);
}

TEST(MemTableImage, UnknownColumnBetweenKnownOnesIsSkipped) {
    ImageBytes image;
    image.header().i32(3).column("A", 3, 4).column("Mystery", 1, 50).column("B", 9, 4);
    // Mystery matches no field but its value must still be read by its own length, or every value
    // after it would be read from the wrong offset.
    image.int32(1).text("long enough to shift everything").u8(1).i32(693594);
    image.int32(2).null().u8(1).i32(1);
    // An empty text is not null, and B is null here with its four bytes still present.
    image.int32(3).text("").null(4);

    MemTable table; // other order, and one column the image lacks
    // The table's order differs from the image's, and C is absent from the image, so it stays null
    // in every row.
    table.setFieldDefs(
        {def("b", FieldType::Date), def("C", FieldType::String, 5), def("a", FieldType::Integer)});
    const ImageLoadResult result = table.loadImage(image);
    EXPECT_EQ(result.columns, 3);
    EXPECT_EQ(result.matchedColumns, 2);
    // Filled fields are listed in the table's field order and spelled as the table names them.
    EXPECT_EQ(result.filledFields, (QStringList{"b", "a"}));
    expectRows(rowsOf(table), {{QDate(1899, 12, 30), {}, 1}, {QDate(1, 1, 1), {}, 2}, {{}, {}, 3}});
}

// Of two columns of one name the later one's value is kept, null or not; a value not in its
// field's form is converted.
TEST(MemTableImage, TheLaterOfTwoColumnsOfOneNameIsKeptAndValuesTakeTheirFieldsForm) {
    ImageBytes image;
    // Qty and QTY are one name once case is ignored, so the later QTY decides; the Amount column
    // carries the same type code as the integers.
    image.header().i32(3).column("Qty", 3, 4).column("Amount", 3, 4).column("QTY", 3, 4);
    // Row one: Qty is 1 but QTY is null, so the kept value is null, and Amount 2 becomes the
    // double 2.0.
    image.int32(1).int32(2).null(4);
    // Row two: QTY 7 replaces Qty 5, and Amount is null.
    image.int32(5).null(4).int32(7);

    MemTable table;
    table.setFieldDefs({def("Qty", FieldType::Integer), def("Amount", FieldType::Float)});
    const ImageLoadResult result = table.loadImage(image);
    EXPECT_EQ(result.matchedColumns, 2);
    EXPECT_EQ(result.filledFields, (QStringList{"Qty", "Amount"}));
    expectRows(rowsOf(table), {{{}, 2.0}, {7, {}}});
    table.first();
    EXPECT_EQ(table.value("Amount").typeId(), QMetaType::Double);
}

// A load converts only the values not in their field's form: for those it keeps as they are, the
// conversion would give them back unchanged.
TEST(MemTableImage, AValueKeptAsItIsIsOneTheConversionWouldGiveBack) {
    MemTable table;
    table.setFieldDefs(allTypes());
    const QVariantList values{QVariant(),
                              3,
                              2.5,
                              QString("short"),
                              QString(30, u'x'),
                              QDate(2024, 3, 5),
                              QDate(),
                              QDateTime(QDate(2024, 3, 5), QTime(1, 2), Qt::UTC),
                              true,
                              QByteArray("ab")};
    int kept = 0;
    // For every field but RecId and every sample value, a value the field accepts as it stands
    // must come back from coerce with the same type and value.
    for (int i = 1; i < table.fieldCount(); ++i)
        for (const QVariant& value : values) {
            const db::Field& field = table.field(i);
            if (!field.inStorageForm(value)) continue;
            ++kept;
            SCOPED_TRACE(field.name().toStdString() + " " + value.toString().toStdString());
            const QVariant converted = field.coerce(value);
            EXPECT_EQ(converted.typeId(), value.typeId());
            EXPECT_EQ(converted, value);
        }
    EXPECT_EQ(kept, 18); // null in all nine fields, and its own form in all but DateTime (two texts in Memo)
    EXPECT_FALSE(table.fieldByName("Name").inStorageForm(QString(30, u'x'))); // longer than its 20
}

TEST(MemTableImage, ImageOfOtherColumnsIsDetectable) {
    MemTable table;
    table.setFieldDefs({def("Food", FieldType::String, 30)});
    // The image's only column is Key, which this table lacks: nothing matches, yet its one row is
    // still appended with every field null.
    const ImageLoadResult result = table.loadImage(test::keyExample());
    EXPECT_EQ(result.matchedColumns, 0);
    EXPECT_TRUE(result.filledFields.isEmpty());
    EXPECT_EQ(result.rows, 1); // appended, entirely null, as the format's reader does
    EXPECT_FALSE(table.field(1).value().isValid());

    // Neither is RecId ever filled from an image.
    MemTable withRecId;
    withRecId.setFieldDefs({def("Food", FieldType::String, 30)});
    const ImageLoadResult recId =
        withRecId.loadImage(ImageBytes().header().i32(1).column("RECID", 3, 4).int32(99).int32(98));
    EXPECT_EQ(recId.matchedColumns, 0);
    EXPECT_EQ(column(withRecId, "RecId"), (QVariantList{1, 2}));
}

TEST(MemTableImage, LoadErrors) {
    MemTable table;
    table.setFieldDefs({def("Key", FieldType::Integer)});
    table.loadImage(test::keyExample());

    // A missing file leaves the rows alone.
    EXPECT_THROW(table.loadImageFile(QDir::temp().filePath("no-such-image.bin")), db::Error);
    EXPECT_EQ(table.recordCount(), 1);

    // A name length above 255 is an error; the table is empty, open and usable.
    ImageBytes bad;
    // The descriptor declares a name length of 300, above the 255 allowed, with 299 name bytes and
    // a terminator following it.
    bad.header().i32(1).i32(4).i16(3).i16(300).raw(QByteArray(299, 'k')).u8(0).int32(1);
    try {
        table.loadImage(bad);
        FAIL() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "The data is incorrect");
    }
    EXPECT_TRUE(table.active());
    EXPECT_FALSE(table.controlsDisabled());
    // The failed load had already emptied the table, so none of the earlier rows remain.
    EXPECT_EQ(table.recordCount(), 0);

    // Fewer than three bytes: no image, no rows.
    const ImageLoadResult empty = table.loadImage(QByteArray("Ve"));
    EXPECT_FALSE(empty.complete);
    EXPECT_EQ(table.recordCount(), 0);
}

// An image of nothing but descriptors with short names, `bytes` long.
QByteArray descriptorsOnly(qsizetype bytes) {
    // One descriptor here is 4 + 2 + 2 + 3 + 1 = 12 bytes, so 100 MiB gives 104857600 / 12 =
    // 8738133 descriptors.
    const QByteArray one = ImageBytes().column("Col", 3, 4);
    const qint32 count = qint32(bytes / one.size());
    QByteArray image = ImageBytes().header().i32(count);
    image.reserve(image.size() + count * one.size());
    for (qint32 i = 0; i < count; ++i)
        image += one;
    return image;
}

// Images a few megabytes long whose rows would each cost a whole row of a wide table, and one
// whose head alone would take more than the budget. The
// target keeps its rows whatever happens, and nothing near the budget is ever allocated.
TEST(MemTableImage, HostileImagesAreRefusedBeforeTheyCostMemory) {
    // Four MiB of input per case.
    constexpr int kBytes = 4 << 20;
    // Shadows the file's rowsOf helper: repeats one row after the head until the image reaches
    // kBytes.
    const auto rowsOf = [](ImageBytes head, const QByteArray& row) {
        QByteArray image = head.bytes();
        image.reserve(image.size() + kBytes);
        while (image.size() < kBytes)
            image += row;
        return image;
    };
    ImageBytes zeroSize;
    zeroSize.header().i32(8);
    for (const char* name : {"Z1", "Z2", "Z3", "Z4", "Z5", "Z6", "Z7", "Z8"})
        zeroSize.column(name, 99, 0);
    struct Case {
        const char* name;
        QByteArray image;
        bool refused; // else: no rows and an incomplete load
    };
    const QByteArray unknown = ImageBytes().header().i32(1).column("Mystery", 99, 0);
    const Case cases[] = {
        {"one-byte rows of an unknown column", rowsOf(ImageBytes().raw(unknown), QByteArray(1, '\1')), true},
        {"one-byte rows of null text", rowsOf(ImageBytes().header().i32(1).column("N1", 1, 20), QByteArray(1, '\0')),
         true},
        {"empty blobs", rowsOf(ImageBytes().header().i32(1).column("N2", 13, 0), QByteArray(4, '\0')), true},
        {"zero-size columns", rowsOf(zeroSize, QByteArray(8, '\1')), true},
        {"rows of fewer bytes than columns",
         rowsOf(ImageBytes().i32(2).column("N1", 99, 1).column("N2", 99, 0), QByteArray(1, '\1')), false},
        {"huge column count", ImageBytes().header().i32(0x7FFFFFFF).column("N1", 3, 4).int32(1), false},
        {"a hundred megabytes of column descriptors", descriptorsOnly(100 << 20), true},
    };

    // Forty fields, so each accepted row would cost forty values: Key and 39 floats.
    std::vector<db::FieldDef> wide = {def("Key", FieldType::Integer)};
    for (int i = 1; i < 40; ++i)
        wide.push_back(def(QStringLiteral("N%1").arg(i), FieldType::Float));
    MemTable table;
    table.setFieldDefs(wide);
    // Key 7 in the table, so a refused load can be checked to have left the row untouched.
    table.loadImage(test::keyExample());

    rusage before{};
    // ru_maxrss is the process's peak resident size; the difference measured after all cases shows
    // how much the loads raised it.
    getrusage(RUSAGE_SELF, &before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refused) {
            try {
                table.loadImage(c.image);
                ADD_FAILURE() << "loaded";
            } catch (const db::Error& e) {
                EXPECT_TRUE(e.message().startsWith("The table image is too large to load")) << e.message().toStdString();
            }
            EXPECT_EQ(column(table, "Key"), (QVariantList{7})); // as it was
            EXPECT_FALSE(table.controlsDisabled());
        } else {
            const ImageLoadResult result = table.loadImage(c.image);
            EXPECT_EQ(result.rows, 0);
            EXPECT_FALSE(result.complete);
            // An accepted load has emptied the table, so the row is loaded again before the next
            // refused case checks for it.
            table.loadImage(test::keyExample());
        }
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // AddressSanitizer holds freed memory back for a while, so the peak says nothing under it.
    if (!kAddressSanitizer) {
        // The shift by 10 turns the kilobyte count into bytes before it is compared with a quarter
        // of the budget.
        EXPECT_LT((after.ru_maxrss - before.ru_maxrss) << 10, kImageMemoryBudget / 4);
    }

    // A file larger than the budget is not even read.
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.bin");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the budget is enough to make the file be refused unread.
        ASSERT_TRUE(file.resize(kImageMemoryBudget + 1));
    }
    EXPECT_THROW(table.loadImageFile(path), db::Error);
    EXPECT_EQ(column(table, "Key"), (QVariantList{7}));
}

TEST(MemTableImage, ClosedTableWritesNothing) {
    MemTable table;
    table.setFieldDefs({def("Key", FieldType::Integer)});
    // The table was never opened, so saving yields no bytes at all, not even a header.
    EXPECT_TRUE(table.saveImage().isEmpty());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    table.saveImage(buffer);
    EXPECT_TRUE(buffer.data().isEmpty());
    QTemporaryDir dir;
    table.saveImageFile(dir.filePath("none.bin"));
    // The file is not created either.
    EXPECT_FALSE(QFile::exists(dir.filePath("none.bin")));
}

TEST(MemTableImageDeathTest, FailedWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("favorites.bin");
    // Runs in a death-test child process, so the file-size limit and the signal setting do not
    // reach the rest of the test process; the exit code carries the result.
    const auto child = [&] {
        QFile old(path);
        if (!old.open(QIODevice::WriteOnly) || old.write("old") != 3) std::exit(2);
        old.close();
        MemTable table;
        table.setFieldDefs(allTypes());
        table.loadImage(allTypesImage());
        // Files may not grow beyond 64 bytes: the write fails part-way.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        bool threw = false;
        try {
            table.saveImageFile(path);
        } catch (const db::Error&) {
            threw = true;
        }
        const bool oldKept = readFile(path) == "old";
        // Exactly one file left means the failed save removed any temporary file it wrote.
        const bool noLeftovers = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 1;
        std::exit(threw && oldKept && noLeftovers ? 0 : 1);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

// ---- Copies ----

TEST(MemTableCopy, CopyRowsAppendsAndRaisesTheAutoIncCounter) {
    MemTable source;
    source.setFieldDefs({def("Key", FieldType::AutoInc), def("Food", FieldType::String, 20),
                         def("Code", FieldType::Integer), def("Amount", FieldType::Float)});
    // A label and a hidden field, so the structure copy below can be checked to keep them.
    source.field(2).setDisplayLabel("Food name");
    source.field(4).setVisible(false);
    ImageBytes image;
    // The image lacks Amount, so Amount stays null in the source's rows.
    image.header().i32(3).column("Key", 12, 4).column("Food", 1, 20).column("Code", 3, 4);
    image.int32(5).text("apple").int32(11);
    image.int32(9).text("pear").int32(12);
    source.loadImage(image);

    MemTable target;
    target.setFieldDefs({def("key", FieldType::AutoInc), def("Food", FieldType::String, 4),
                         def("Code", FieldType::String, 5)});
    target.open();
    target.append();
    target.setValue("Food", "mine");
    target.post();

    // Appends after the target's own row and walks the source to its end.
    target.copyRows(source);
    EXPECT_TRUE(source.eof());
    // Same name and type only: Code is text here, so it stays null.
    expectRows(rowsOf(target), {{1, "mine", {}}, {5, "appl", {}}, {9, "pear", {}}});
    EXPECT_EQ(column(target, "RecId"), (QVariantList{1, 2, 3}));
    target.append();
    target.post();
    // The AutoInc counter was raised to the largest copied value, 9, so the next row gets 10.
    EXPECT_EQ(target.value("key"), 10);

    // A table without fields takes the source's structure first.
    MemTable copy;
    copy.copyRows(source);
    // RecId plus the source's four fields, including Amount, which holds only nulls.
    ASSERT_EQ(copy.fieldCount(), 5);
    EXPECT_EQ(copy.field(0).name(), "RecId");
    EXPECT_EQ(copy.field(1).type(), FieldType::AutoInc);
    EXPECT_EQ(copy.field(2).size(), 20);
    EXPECT_EQ(copy.field(2).displayLabel(), "Food name");
    EXPECT_FALSE(copy.field(4).visible());
    expectRows(rowsOf(copy), {{5, "apple", 11, {}}, {9, "pear", 12, {}}});

    // CopyStructure alone drops the rows and leaves the table closed.
    copy.copyStructure(target);
    EXPECT_FALSE(copy.active());
    ASSERT_EQ(copy.fieldCount(), 4);
    EXPECT_EQ(copy.field(3).name(), "Code");
}

TEST(MemTableCopy, CopyRowsFromAStoredTableTakesItsCurrentView) {
    QTemporaryDir dir;
    db::Connection::createTable(dir.path(), db::TableDef{QStringLiteral("meals"),
                                                         {{"Key_Autoinc", FieldType::AutoInc},
                                                          {"PerDayKey", FieldType::Integer},
                                                          {"Food", FieldType::String, 30},
                                                          {"Amount", FieldType::Float}},
                                                         {{"PERDAYKEY", {"PerDayKey"}}}});
    db::Connection connection(dir.path());
    connection.connect();
    db::Table meals(connection, QStringLiteral("Meals"));
    meals.setTableName(QStringLiteral("meals"));
    meals.setIndexName(QStringLiteral("PERDAYKEY"));
    meals.open();
    const std::vector<std::tuple<int, QString, double>> rows = {
        {1, "oats", 40.0}, {2, "rice", 100.0}, {1, "milk", 250.0}};
    for (const auto& [day, food, amount] : rows) {
        meals.append();
        meals.setValue("PerDayKey", day);
        meals.setValue("Food", food);
        meals.setValue("Amount", amount);
        meals.post();
    }
    // Only PerDayKey 1 stays in view: oats and milk, whose AutoInc values are 1 and 3.
    meals.setRange({1});

    MemTable copy(QStringLiteral("dxMemCopy"));
    copy.copyRows(meals);
    EXPECT_TRUE(meals.eof());
    ASSERT_EQ(copy.fieldCount(), 5);
    EXPECT_EQ(copy.field(3).size(), 30);
    // The AutoInc values 1 and 3 come across as they are, not renumbered.
    expectRows(rowsOf(copy), {{1, 1, "oats", 40.0}, {3, 1, "milk", 250.0}});
    copy.append();
    copy.post();
    // The counter goes on from the largest copied value, 3.
    EXPECT_EQ(copy.value("Key_Autoinc"), 4);
}

// ---- One filter, one meaning ----

// The same rows in a stored table and, copied, in memory; each filter keeps the same rows from
// both, and the rows it should.
TEST(MemTableFilter, SameFilterKeepsTheSameRowsInMemoryAndInSql) {
    QTemporaryDir dir;
    // Name is wide enough for the 60000-character row.
    db::Connection::createTable(dir.path(), db::TableDef{QStringLiteral("foods"),
                                                         {{"Key", FieldType::Integer},
                                                          {"Name", FieldType::String, 70000},
                                                          {"Amount", FieldType::Float},
                                                          {"Day", FieldType::Date}},
                                                         {}});
    db::Connection connection(dir.path());
    connection.connect();
    db::Table stored(connection);
    stored.setTableName(QStringLiteral("foods"));
    stored.open();
    const QString xs(60000, u'x');
    const std::vector<std::tuple<int, QVariant, QVariant, QVariant>> rows = {
        {1, "O'Brien", 1.5, QDate(2024, 1, 5)},
        {2, "100% juice", 10.0, QDate(2024, 2, 1)},
        {3, "a_b", 0.25, {}},
        {4, "axb", {}, QDate(2023, 12, 31)},
        {5, "[x]", 100.0, QDate(2024, 1, 31)},
        {6, QString::fromUtf16(u"\u00dcber"), 2.0, {}},
        {7, QString::fromUtf16(u"\u00fcber"), {}, {}},
        {8, QString::fromUtf16(u"\u00dcBER"), {}, {}},
        {9, QString::fromUtf16(u"stra\u00dfe"), {}, {}},
        {10, "STRASSE", {}, {}},
        {11, QString::fromUtf16(u"\u03a9mega"), {}, {}},
        {12, QString::fromUtf16(u"\u03c9mega"), {}, {}},
        {13, QString::fromUtf16(u"\U0001F600 smile"), {}, {}},
        {14, QString::fromUtf16(u"\uff21\uff22"), {}, {}},
        {15, "", {}, {}},
        {16, {}, {}, {}},
        {17, xs, {}, {}},
    };
    {
        db::ControlsGuard batch(stored);
        for (const auto& [key, name, amount, day] : rows) {
            stored.append();
            stored.setValue("Key", key);
            stored.setValue("Name", name);
            stored.setValue("Amount", amount);
            stored.setValue("Day", day);
            stored.post();
        }
    }
    MemTable memory;
    memory.copyRows(stored);

    using Op = db::Condition::Op;
    // Case-insensitive unless a case passes false.
    const auto name = [](Op op, const QVariantList& values, bool ci = true) {
        return db::Filter::where("Name", op, values, ci);
    };
    const QString u = QString::fromUtf16(u"\u00fc");
    struct Case {
        const char* what;
        db::Filter filter;
        QList<int> keys;
    };
    const Case cases[] = {
        {"non-ASCII folds", name(Op::Like, {"%" + u + "%"}), {6, 7, 8}},
        {"non-ASCII case kept", name(Op::Like, {QString::fromUtf16(u"%\u00dc%")}, false), {6, 8}},
        {"quote", name(Op::Like, {"%o'brien%"}), {1}},
        {"percent", name(Op::Like, {"100%"}), {2}},
        {"underscore", name(Op::Like, {"a_b"}, false), {3, 4}},
        {"brackets are themselves", name(Op::Like, {"[x]"}, false), {5}},
        {"closing bracket", name(Op::Like, {"%]"}), {5}},
        {"equal folds", name(Op::Equal, {u + "BER"}), {6, 7, 8}},
        {"folding is one to one", name(Op::Equal, {QString::fromUtf16(u"stra\u00dfe")}), {9}},
        {"Greek", name(Op::Like, {QString::fromUtf16(u"%\u03a9MEGA")}), {11, 12}},
        {"code point order", name(Op::Greater, {QString::fromUtf16(u"\uff21\uff22")}, false), {13}},
        {"less, folded", name(Op::Less, {"b"}), {2, 3, 4, 5, 15}},
        {"between", name(Op::Between, {"a", "z"}, false), {3, 4, 9, 17}},
        {"in", name(Op::In, {u + "ber", "strasse"}), {6, 7, 8, 10}},
        {"not like", name(Op::NotLike, {QString::fromUtf16(u"%\u00df%")}),
         {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 17}},
        {"not equal", name(Op::NotEqual, {u + "BER"}),
         {1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14, 15, 17}},
        {"empty", name(Op::Equal, {""}), {15}},
        {"null", name(Op::IsNull, {}), {16}},
        {"50,000-character pattern", name(Op::Like, {QString(49999, u'x') + "%"}), {17}},
        {"50,000 characters beyond ASCII", name(Op::Like, {"%" + QString(49998, u'\u00fc') + "%"}), {}},
        {"numbers as shown", db::Filter::where("Amount", Op::Like, {"%0"}, true), {2, 5}},
        {"dates as stored", db::Filter::where("Day", Op::Like, {"2024-01%"}, true), {1, 5}},
        {"dates by time", db::Filter::where("Day", Op::Less, {QDate(2024, 1, 31)}, true), {1, 4}},
    };
    const auto keys = [](db::DataSet& ds, const db::Filter& filter) {
        ds.setFilter(filter);
        ds.setFiltered(true);
        QList<int> kept;
        for (ds.first(); !ds.eof(); ds.next())
            kept << ds.value("Key").toInt();
        // Sorted, since the stored and in-memory views need not list the rows in the same order.
        std::sort(kept.begin(), kept.end());
        return kept;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keys(stored, c.filter), c.keys);
        EXPECT_EQ(keys(memory, c.filter), c.keys);
    }
}

// ---- The data set ----

TEST(MemTable, SortedFieldOrdersRowsAndKeepsTiesInInsertionOrder) {
    MemTable table;
    table.setFieldDefs({def("sortKey", FieldType::Integer), def("meal", FieldType::String, 20)});
    table.setSortedField("sortKey");
    table.open();
    const std::vector<std::pair<int, QString>> rows = {{3, "c"}, {1, "a1"}, {2, "b"}, {1, "a2"}};
    for (const auto& [key, meal] : rows) {
        table.append();
        table.setValue("sortKey", key);
        table.setValue("meal", meal);
        table.post();
    }
    // The two rows keyed 1 keep the order they were added in: a1 before a2.
    EXPECT_EQ(column(table, "meal"), (QVariantList{"a1", "a2", "b", "c"}));

    ASSERT_TRUE(table.locate("meal", "a1"));
    table.edit();
    table.setValue("sortKey", 2);
    table.post();
    // a1 now ties with b at 2 and was added before b, so it comes first among the 2s.
    EXPECT_EQ(column(table, "meal"), (QVariantList{"a2", "a1", "b", "c"})); // a1 was added before b

    struct Case {
        bool caseInsensitive;
        QVariantList order;
    };
    table.setSortedField("meal");
    ASSERT_TRUE(table.locate("meal", "a2"));
    table.edit();
    table.setValue("meal", "B"); // the last row added
    table.post();
    // Case kept, "B" sorts before the lowercase names; ignoring case, b and B tie and b was added
    // earlier.
    for (const Case& c : {Case{false, {"B", "a1", "b", "c"}}, Case{true, {"a1", "b", "B", "c"}}}) {
        table.setSortCaseInsensitive(c.caseInsensitive);
        EXPECT_EQ(column(table, "meal"), c.order) << c.caseInsensitive;
    }
    table.setSortedField("");
    // With no sorted field the rows return to insertion order.
    EXPECT_EQ(column(table, "meal"), (QVariantList{"c", "a1", "b", "B"}));

    // A load orders its rows the same way: by the sorted field, ties in the image's order.
    table.setSortedField("sortKey");
    ImageBytes image;
    image.header().i32(2).column("sortKey", 3, 4).column("meal", 1, 20);
    for (const auto& [key, meal] : std::vector<std::pair<int, QByteArray>>{{3, "c"}, {1, "a1"}, {2, "b"}, {1, "a2"}})
        image.int32(key).text(meal);
    table.loadImage(image);
    EXPECT_EQ(column(table, "meal"), (QVariantList{"a1", "a2", "b", "c"}));
    // RecIds follow the image's order, c 1, a1 2, b 3, a2 4, so the sorted view reads 2, 4, 3, 1.
    EXPECT_EQ(column(table, "RecId"), (QVariantList{2, 4, 3, 1}));

    // Null first; a NaN from a damaged image after every number, in an order sorting can trust.
    MemTable amounts;
    amounts.setFieldDefs({def("Amount", FieldType::Float)});
    amounts.setSortedField("Amount");
    ImageBytes floats;
    floats.header().i32(1).column("Amount", 6, 8);
    for (const double v : {2.5, std::nan(""), -1.0, 2.5})
        floats.u8(1).f64(v);
    floats.null(8);
    amounts.loadImage(floats);
    // Values by RecId: 2.5, NaN, -1, 2.5, null; the order is null 5, -1 3, the two 2.5s as 1 and
    // 4, then the NaN 2.
    EXPECT_EQ(column(amounts, "RecId"), (QVariantList{5, 3, 1, 4, 2}));
}

TEST(MemTable, RecordNumbersBookmarksAndAutoInc) {
    MemTable table("dxExBuffer");
    table.setFieldDefs({def("AutoInc", FieldType::AutoInc), def("Exercise", FieldType::String, 75)});
    table.open();
    for (const char* name : {"Walking", "Rowing", "Cycling"}) {
        table.append();
        table.setValue("AutoInc", 77); // the table numbers its rows itself
        // Both values are overwritten on post: AutoInc and RecId are numbered by the table.
        table.setValue("RecId", 55);
        table.setValue("Exercise", name);
        table.post();
    }
    EXPECT_EQ(column(table, "AutoInc"), (QVariantList{1, 2, 3}));
    EXPECT_EQ(column(table, "RecId"), (QVariantList{1, 2, 3}));

    ASSERT_TRUE(
        table.locate("exercise", "row", db::LocateOption::PartialKey | db::LocateOption::CaseInsensitive));
    // The bookmark is the row's RecId.
    EXPECT_EQ(table.bookmark(), 2);
    table.remove();
    table.append();
    table.setValue("Exercise", "Swimming");
    table.post();
    // After the removal the new row takes 4, not the freed 2.
    EXPECT_EQ(table.bookmark(), 4); // numbers are not given twice
    EXPECT_FALSE(table.gotoBookmark(2));
    ASSERT_TRUE(table.gotoBookmark(1));
    EXPECT_EQ(table.value("Exercise"), "Walking");

    table.setFilterFunction([](db::DataSet& ds) { return ds.value("Exercise").toString().endsWith("ing"); });
    table.setFiltered(true);
    table.edit();
    // "Walk" no longer ends in "ing", so once posted the row leaves the filtered view.
    table.setValue("Exercise", "Walk");
    table.post();
    EXPECT_EQ(column(table, "Exercise"), (QVariantList{"Cycling", "Swimming"}));
    table.setFiltered(false);

    // Closing drops the rows; numbering starts again.
    table.close();
    // Reopening starts empty, and both RecId and AutoInc begin again at 1.
    table.open();
    EXPECT_TRUE(table.isEmpty());
    table.append();
    table.post();
    EXPECT_EQ(table.value("RecId"), 1);
    EXPECT_EQ(table.value("AutoInc"), 1);
}

} // namespace
} // namespace memdata
