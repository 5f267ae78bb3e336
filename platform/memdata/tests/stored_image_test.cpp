#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/table.h"
#include "platform/memdata/memtable.h"
#include "platform/memdata/stored_image.h"
#include "platform/memdata/table_image.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace memdata {
namespace {

using db::FieldType;

// A stored table with a column of every type, its rows written by plain SQL as any program could
// write them, so that values the table layer never writes (text past its width, dates that are no
// dates, numbers stored as text) are there too.
class StoredImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db::Connection::createTable(dir.path(), db::TableDef{QStringLiteral("Things"),
                                                             {{"Key", FieldType::AutoInc},
                                                              {"Person", FieldType::String, 10},
                                                              {"Name", FieldType::String, 8},
                                                              {"Count", FieldType::Integer},
                                                              {"Flag", FieldType::Boolean},
                                                              {"Amount", FieldType::Float},
                                                              {"Day", FieldType::Date},
                                                              {"Stamp", FieldType::DateTime},
                                                              {"Picture", FieldType::Blob},
                                                              {"Notes", FieldType::Memo}},
                                                             {{"PERSON", {"Person"}}}});
        connection.setPath(dir.path());
        connection.connect();
        const QByteArray picture("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01", 12);
        const QVariant null;
        const std::vector<QVariantList> rows = {
            {"Ann", QString::fromUtf16(u"Caf\u00e9 \u20ac"), 42, 1, 2.5, "2024-02-29", "2024-02-29 13:45:10.123",
             picture, QString::fromUtf16(u"line1\r\nline2 \u00e9")},
            {"Ann", null, null, null, null, null, null, null, null},
            {"Ann", QString::fromUtf16(u"\u65e5\u672c \U0001F600 x"), -7, 0, -0.125, "0001-01-01", "1899-12-30",
             QByteArray(""), ""},
            {"Bob", "much longer than eight", "12", 5, "1e308", "not a date", "2024-13-01 00:00:00",
             QByteArray(1, '\0'), QString::fromUtf16(u"\u0152uvre \u65e5")},
            {"Ann", QString::fromUtf16(u"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"), "abc",
             "yes", "x", "2023-01-05 07:00:00", "2023-01-05", QByteArray("\x01", 1), null},
        };
        db::Query insert(connection, QStringLiteral("insert"));
        insert.setSql({"insert into Things (Person, Name, Count, Flag, Amount, Day, Stamp, Picture, Notes)",
                       "values (:p, :n, :c, :f, :a, :d, :s, :b, :m)"});
        for (const QVariantList& row : rows) {
            int i = 0;
            for (const char* param : {"p", "n", "c", "f", "a", "d", "s", "b", "m"})
                insert.setParam(param, row[i++]);
            insert.execSql();
        }
        table.setTableName(QStringLiteral("Things"));
        table.setIndexName(QStringLiteral("PERSON"));
        table.open();
    }

    // The image the rows of a data set's view give when copied into memory and saved from there,
    // with a value set in every row.
    static QByteArray copiedImage(db::DataSet& source, const QString& setField = {}, const QVariant& setValue = {}) {
        MemTable copy(QStringLiteral("dxMemCopy"));
        copy.copyStructure(source);
        copy.copyRows(source);
        if (!setField.isEmpty())
            for (copy.first(); !copy.eof(); copy.next()) {
                copy.edit();
                copy.setValue(setField, setValue);
                copy.post();
            }
        return copy.saveImage();
    }

    QTemporaryDir dir;
    db::Connection connection;
    db::Table table{connection, QStringLiteral("Things")};
};

// A view, whole or in a range, streamed from the file: byte for byte the image of the same rows
// copied into memory, also with a value standing for one column in every row.
TEST_F(StoredImageTest, ViewImageIsTheImageOfTheRowsCopiedIntoMemory) {
    for (const QString person : {"", "Ann"}) {
        SCOPED_TRACE(person.toStdString());
        if (person.isEmpty())
            table.cancelRange();
        else
            table.setRange({person});
        EXPECT_EQ(viewImage(table).toHex(), copiedImage(table).toHex());

        std::vector<QVariant> fixed(size_t(table.fieldCount()));
        fixed[size_t(table.fieldByName("Person").index())] = "Everyone";
        EXPECT_EQ(viewImage(table, fixed).toHex(), copiedImage(table, "Person", "Everyone").toHex());
    }

    // What the image holds, as a reader decodes it; the columns that lost characters are named.
    table.cancelRange();
    const UnwritableText unwritable;
    const QByteArray image = viewImage(table);
    EXPECT_EQ(unwritable.columns(), (QStringList{"Name", "Notes"}));
    ImageReader reader(image);
    ASSERT_TRUE(reader.readHead());
    std::vector<QVariant> row;
    QStringList names;
    while (reader.readRow(row))
        names << row[2].toString();
    EXPECT_FALSE(reader.damaged());
    EXPECT_EQ(names, (QStringList{QString::fromUtf16(u"Caf\u00e9 \u20ac"), QString(), "?? ? x",
                                  QString::fromUtf16(u"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"),
                                  "much lon"}));

    // An edit in progress is posted first; the cursor stays.
    table.first();
    table.next();
    table.edit();
    table.setValue("Count", 99);
    const QByteArray edited = viewImage(table);
    EXPECT_FALSE(table.editing());
    EXPECT_EQ(table.value("Count"), 99);
    EXPECT_EQ(edited.toHex(), copiedImage(table).toHex());

    table.close();
    EXPECT_TRUE(viewImage(table).isNull());
}

// A read-only query streamed once: the image of its rows copied into memory, each row seen with the
// values the opened query reads, and a query without rows gives the header alone.
TEST_F(StoredImageTest, QueryImageIsTheImageOfTheQuerysRows) {
    for (const char* person : {"Ann", "Nobody"}) {
        SCOPED_TRACE(person);
        db::Query query(connection, QStringLiteral("dxMemAll"));
        query.setFieldDefs(table.fieldDefs());
        query.setSql({"select * from Things where Person = :p order by Key desc"});
        query.setParam("p", person);
        std::vector<std::vector<QVariant>> seen;
        const QByteArray streamed = queryImage(query, [&](const db::StoredRow& row) {
            seen.emplace_back();
            for (int c = 0; c < row.columnCount(); ++c)
                seen.back().push_back(row.variant(c));
        });
        EXPECT_FALSE(query.active());

        query.open();
        EXPECT_EQ(streamed.toHex(), copiedImage(query).toHex());
        std::vector<std::vector<QVariant>> read;
        for (query.first(); !query.eof(); query.next()) {
            read.emplace_back();
            for (int c = 0; c < query.fieldCount(); ++c)
                read.back().push_back(query.field(c).value());
        }
        EXPECT_EQ(seen, read);
        EXPECT_EQ(seen.size(), QLatin1String(person) == QLatin1String("Ann") ? 4u : 0u);
    }

    // A live query's rows are its table's: they stream as a view, and a read-only query's do not.
    db::Query live(connection, QStringLiteral("live"));
    live.setSql({"select * from Things where Count < 10"});
    live.setLive(true);
    EXPECT_THROW(queryImage(live), db::Error);
    live.open();
    EXPECT_EQ(viewImage(live).toHex(), copiedImage(live).toHex());
    db::Query readOnly(connection, QStringLiteral("readOnly"));
    readOnly.setSql({"select * from Things"});
    readOnly.open();
    EXPECT_THROW(viewImage(readOnly), db::Error);
}

} // namespace
} // namespace memdata
