/*
 * Tests the quick-chart export file: the bytes that quickChartFileBytes builds around a table
 * image from quickChartImage, how readQuickChartFile and addImportedQuickChart bring rows back
 * into the QuickChart table, and how bad files are refused. Each test adds rows through addChart,
 * then either writes bytes to disk or builds them in memory, and reads them back through load.
 * load follows the same read-then-add path that the manager's import uses. The fixture keeps one
 * staging table, one temporary folder and one fixed import time, so a chart whose name is already
 * taken gets a predictable 14-digit suffix.
 */
#include "datamodule/files/quick_chart_file.h"

#include "platform/db/error.h"
#include "platform/memdata/memtable.h"
#include "platform/memdata/table_image.h"
#include "testsupport/peak_memory.h"
#include "tracker_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

namespace pelmo::tracker::test {
namespace {

class QuickChartFileTest : public TrackerFixture {
protected:
    // Staging table that readQuickChartFile fills; load walks it afterwards, so the whole file is
    // read before any row is added.
    memdata::MemTable buffer{"dxMemChart"};
    QTemporaryDir dir;
    // Fixed import time; the suffix appended to taken names in the tests below is this time
    // printed as 14 digits.
    const QDateTime now{QDate(2008, 3, 15), QTime(14, 30, 0)};

    // Returns the key read from the current row, so it relies on add leaving the new row current.
    qint64 addChart(const QString& name, const QString& version = "version 14") {
        add(dm->QuickChart, {{"ChartName", name}, {"DateType", "One Week"}, {"WeightChecked", true},
                             {"SaveChart", "definition of " + name}, {"FileVersion", version}});
        return dm->QuickChart.fieldByName("key").asInteger();
    }
    QString write(const QByteArray& bytes) {
        // The same path every time, so each write in a loop replaces the previous file.
        const QString path = dir.filePath("QuickCharts2008-Mar-15-14-30-00.qc1");
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }
    // Loads the file's rows as the manager's import does.
    void load(const QString& path) {
        // A refused file throws here, before the loop, so nothing reaches QuickChart.
        files::readQuickChartFile(path, dm->QuickChart, buffer);
        for (buffer.first(); !buffer.eof(); buffer.next())
            files::addImportedQuickChart(dm->QuickChart, buffer, now);
    }
    // Sorted, so comparisons don't depend on the table's row order.
    QStringList rows(const char* column) {
        QStringList values;
        for (dm->QuickChart.first(); !dm->QuickChart.eof(); dm->QuickChart.next())
            values << dm->QuickChart.fieldByName(column).asString();
        values.sort();
        return values;
    }
};

TEST_F(QuickChartFileTest, AnExportOfTwoChartsIsTheFixedHeaderAndAnImageOfTheirRowsInSelectionOrder) {
    const qint64 first = addChart("Weight only");
    const qint64 second = addChart("Blood");
    // Keys are asked for as second, first, 999; 999 names no row, so it is counted in missing and
    // left out of the image.
    const files::QuickChartImage exported = files::quickChartImage(dm->QuickChart, {second, first, 999});
    EXPECT_EQ(exported.missing, 1);
    const QByteArray file = files::quickChartFileBytes(exported.image);

    // A 32-byte header followed by the image, with nothing after it.
    ASSERT_EQ(file.size(), 32 + exported.image.size());
    EXPECT_EQ(file.left(5), QByteArray::fromHex("17ce070014"));
    EXPECT_EQ(file.mid(5, 20), QByteArray("QuickChart117       "));
    EXPECT_EQ(file.mid(25, 3), QByteArray(3, '\0'));
    // Bytes 28 to 31 hold the image length as a little-endian 32-bit number.
    EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 28), exported.image.size());

    // Skip the 32-byte header and read the image on its own.
    memdata::ImageReader reader(QByteArrayView(file).sliced(32));
    ASSERT_TRUE(reader.readHead());
    int nameColumn = -1;
    for (size_t i = 0; i < reader.columns().size(); ++i)
        if (reader.columns()[i].name == "ChartName") nameColumn = int(i);
    ASSERT_GE(nameColumn, 0);
    int keyColumn = -1;
    for (size_t i = 0; i < reader.columns().size(); ++i)
        if (reader.columns()[i].name == "key") keyColumn = int(i);
    ASSERT_GE(keyColumn, 0);
    QStringList names;
    QList<qint64> keys;
    std::vector<QVariant> values;
    while (reader.readRow(values)) {
        names << values[size_t(nameColumn)].toString();
        keys << values[size_t(keyColumn)].toLongLong();
    }
    EXPECT_FALSE(reader.damaged());
    EXPECT_EQ(names, (QStringList{"Blood", "Weight only"}));
    // Rows come out in the order the keys were asked for, not in table order, and each keeps its
    // own key.
    EXPECT_EQ(keys, (QList<qint64>{second, first})) << "each row's own key";
}

TEST_F(QuickChartFileTest, ReimportedChartsTakeTheDateAfterTakenNamesAndNewKeysAndKeepTheirSettings) {
    const QString seventy = QString(70, 'n');
    // An empty version is stored; after the import it reads back as null.
    const qint64 a = addChart("Weight only", "");
    // A 70-character name: with the 14-digit suffix it is cut to 66 characters, so the full name
    // is 80.
    const qint64 b = addChart(seventy);
    const QString path = write(files::quickChartFileBytes(files::quickChartImage(dm->QuickChart, {a, b}).image));

    load(path);
    // Two originals plus two imported copies.
    ASSERT_EQ(dm->QuickChart.recordCount(), 4);
    QStringList keys = rows("key");
    keys.removeDuplicates();
    // All four keys are distinct, so the imported rows got new keys.
    EXPECT_EQ(keys.size(), 4);
    for (const QString& name : QStringList{"Weight only20080315143000", seventy.left(66) + "20080315143000"}) {
        ASSERT_TRUE(dm->QuickChart.locate("ChartName", name)) << name.toStdString();
        const qint64 key = dm->QuickChart.fieldByName("key").asInteger();
        EXPECT_TRUE(key != a && key != b) << key;
        EXPECT_EQ(dm->QuickChart.fieldByName("SaveChart").asString(),
                  "definition of " + (name.startsWith("W") ? QString("Weight only") : seventy));
        EXPECT_TRUE(dm->QuickChart.fieldByName("WeightChecked").asBoolean());
    }
    ASSERT_TRUE(dm->QuickChart.locate("ChartName", "Weight only20080315143000"));
    EXPECT_TRUE(dm->QuickChart.fieldByName("FileVersion").isNull()); // still to be upgraded
    EXPECT_TRUE(dm->QuickChart.locate("ChartName", seventy.left(66) + "20080315143000"));
    EXPECT_EQ(dm->QuickChart.fieldByName("FileVersion").asString(), "version 14");
    // 66 + 14 = 80 characters.
    EXPECT_EQ(dm->QuickChart.fieldByName("ChartName").asString().size(), 80);

    // Into another installation the names are free and stay as they were.
    restart();
    load(path);
    EXPECT_EQ(rows("ChartName"), (QStringList{"Weight only", seventy}));
}

TEST_F(QuickChartFileTest, AFileThatIsNotAQuickChartFileIsRefusedAndAddsNothing) {
    addChart("Mine");
    const QByteArray good = files::quickChartFileBytes(
        files::quickChartImage(dm->QuickChart, {dm->QuickChart.fieldByName("key").asInteger()}).image);
    QByteArray otherMagic = good;
    // Another first byte, so the fixed header no longer matches.
    otherMagic[0] = 0x18;
    QByteArray longer = good;
    // The length field claims the whole file size, more than the bytes that follow the header.
    qToLittleEndian<qint32>(good.size(), longer.data() + 28);
    QByteArray negative = good;
    qToLittleEndian<qint32>(-1, negative.data() + 28);
    QByteArray cut = good.left(good.size() - 5);
    // Five bytes cut off the end with the length set to match, so the header is consistent and
    // only the image is broken.
    qToLittleEndian<qint32>(cut.size() - 32, cut.data() + 28);
    // A well-formed header around bytes that are not a table image.
    const QByteArray notAnImage = files::quickChartFileBytes("not a table image at all");
    // good.left(20) is shorter than the 32-byte header.
    for (const QByteArray& bytes : {otherMagic, longer, negative, cut, notAnImage, good.left(20)}) {
        const QString path = write(bytes);
        try {
            load(path);
            ADD_FAILURE() << "loaded " << bytes.left(40).toHex().toStdString();
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), files::NotAQuickChartFile);
        }
        // After each refusal the table still holds only the original row.
        EXPECT_EQ(rows("ChartName"), QStringList{"Mine"});
    }

    // An image larger than the budget of a table image is refused before it is read: a sparse file
    // takes no room on disk.
    {
        QByteArray head = good.left(32);
        // The length field is set one byte over the image budget.
        qToLittleEndian<qint32>(qint32(memdata::kImageMemoryBudget + 1), head.data() + 28);
        const QString path = write(head);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The file is made as long as the header claims, so only the budget check, not a short
        // read, can refuse it.
        ASSERT_TRUE(file.resize(32 + memdata::kImageMemoryBudget + 1));
        file.close();
        const qint64 peak = pelmo::test::peakMemory([&] {
            try {
                load(path);
                ADD_FAILURE() << "loaded";
            } catch (const db::Error& e) {
                EXPECT_EQ(e.message(), files::NotAQuickChartFile);
            }
        });
        if (peak >= 0) {
            // Staying under 16 MiB shows the image was not read into memory; a negative peak means
            // peakMemory could not measure, and the check is skipped.
            EXPECT_LT(peak, 16 << 20);
        }
        EXPECT_EQ(rows("ChartName"), QStringList{"Mine"});
    }

    // Another tag is read.
    QByteArray otherTag = good;
    // Overwrites 13 of the 20 tag bytes at offset 5; the file still loads, so the tag is not
    // checked.
    otherTag.replace(5, 13, "SomethingElse");
    load(write(otherTag));
    // The name is taken in this installation, so the copy gets the suffix.
    EXPECT_EQ(rows("ChartName"), (QStringList{"Mine", "Mine20080315143000"}));
}

} // namespace
} // namespace pelmo::tracker::test
