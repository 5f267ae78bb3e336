/*
 * Covers the chest file format: a 76-byte header followed by a master image and a detail image.
 * The header holds three little-endian 32-bit values (a kind magic, the master length and the
 * detail length), then a title length byte and up to 63 title bytes padded with zeros.
 * chestFileBytes and writeChestFile build files, TChestFileHead converts headers to and from
 * bytes, and readChestFile checks the magic and the lengths before returning a status and both
 * images.
 */
#include "datamodule/files/chest_file.h"
#include "platform/db/error.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <limits>

using namespace pelmo::files;

namespace {

// Builds a header with any lengths, so a test can pair it with bytes that do not match them.
QByteArray head(qint32 magic, qint32 master, qint32 detail) {
    TChestFileHead h;
    h.Magic = magic;
    h.MasterLength = master;
    h.DetailLength = detail;
    return h.bytes();
}

// Each instance owns its own temporary folder, removed with it. write truncates and rewrites
// plan.dri there and returns its path.
struct Files {
    QTemporaryDir dir;
    QString write(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("plan.dri"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }
};

} // namespace

TEST(ChestFile, HeaderBytesAreLaidOutLittleEndianWithTheTitleCutAndZeroPadded) {
    const QString seventy = QString(70, QLatin1Char('x'));
    const QByteArray file = chestFileBytes(DriPlanFileMagic, seventy, "MMM", "DD");
    // The 76 header bytes, then the 3 master bytes and the 2 detail bytes: 81 in all.
    ASSERT_EQ(file.size(), 76 + 3 + 2);
    EXPECT_EQ(file.left(4), QByteArray::fromHex("a90e4600"));
    EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 4), 3);
    EXPECT_EQ(qFromLittleEndian<qint32>(file.constData() + 8), 2);
    // The 70-character title is cut to 63, so the length byte at offset 12 is 63 and offsets 13 to
    // 75 all hold 'x'.
    EXPECT_EQ(quint8(file[12]), 63);
    EXPECT_EQ(file.mid(13, 63), QByteArray(63, 'x'));
    EXPECT_EQ(file.mid(76), QByteArray("MMMDD"));
    // Only the first four bytes are compared; the title and images are empty here.
    EXPECT_EQ(chestFileBytes(RecipeFileMagic, "", "", "").left(4), QByteArray::fromHex("eeada80a"));

    TChestFileHead named;
    named.Title = QStringLiteral("Canada RDA");
    const QByteArray bytes = named.bytes();
    // Ten title bytes fill offsets 13 to 22, so the 53 bytes from 23 to 75 must all be zero.
    EXPECT_EQ(quint8(bytes[12]), 10);
    EXPECT_EQ(bytes.mid(23), QByteArray(76 - 23, '\0'));
    EXPECT_EQ(TChestFileHead::fromBytes(bytes).Title, named.Title);
}

TEST(ChestFile, WrittenFileReadsBackWithTrailingBytesIgnored) {
    Files files;
    const QString path = files.dir.filePath(QStringLiteral("plan.dri"));
    // Writes the header and both images, then appends junk. The reader takes the image sizes from
    // the header, so bytes past them are not read into either image.
    writeChestFile(path, DriPlanFileMagic, QStringLiteral("Plan"), "master", "detail!");
    {
        QFile f(path);
        f.open(QIODevice::Append);
        f.write("junk after the images");
    }
    const ChestFile read = readChestFile(path, DriPlanFileMagic);
    ASSERT_EQ(read.status, ChestFile::Status::Loaded);
    EXPECT_EQ(read.master, QByteArray("master"));
    EXPECT_EQ(read.detail, QByteArray("detail!"));
    EXPECT_EQ(read.head.Title, QStringLiteral("Plan"));
}

TEST(ChestFile, ReaderRefusesOtherKindsAndDamagedFilesBeforeReadingImages) {
    // The last two cases have lengths no file here can hold. In the final one the two lengths
    // together exceed the 32-bit range, yet the read must still come back as Damaged.
    constexpr qint32 maxInt = std::numeric_limits<qint32>::max();
    const struct {
        const char* what;
        QByteArray bytes;
        ChestFile::Status status;
    } cases[] = {
        {"recipe file", chestFileBytes(RecipeFileMagic, "Soup", "m", "d"), ChestFile::Status::WrongMagic},
        {"empty file", QByteArray(), ChestFile::Status::Damaged},
        {"header cut short", head(DriPlanFileMagic, 0, 0).left(75), ChestFile::Status::Damaged},
        {"images cut short", chestFileBytes(DriPlanFileMagic, "P", "master", "detail").chopped(1),
         ChestFile::Status::Damaged},
        {"negative master", head(DriPlanFileMagic, -1, 0) + "xx", ChestFile::Status::Damaged},
        {"negative detail", head(DriPlanFileMagic, 1, -5) + "xx", ChestFile::Status::Damaged},
        {"huge detail", head(DriPlanFileMagic, 2, maxInt) + "xx", ChestFile::Status::Damaged},
        {"both huge", head(DriPlanFileMagic, maxInt, maxInt) + "xx", ChestFile::Status::Damaged},
        {"no images at all", head(DriPlanFileMagic, 0, 0), ChestFile::Status::Loaded},
    };
    // Each case gets a fresh folder and is read as a plan file; the recipe file is refused by its
    // magic alone.
    for (const auto& c : cases) {
        Files files;
        const ChestFile read = readChestFile(files.write(c.bytes), DriPlanFileMagic);
        EXPECT_EQ(read.status, c.status) << c.what;
        // Any refusal leaves both images empty.
        if (c.status != ChestFile::Status::Loaded) {
            EXPECT_TRUE(read.master.isEmpty()) << c.what;
            EXPECT_TRUE(read.detail.isEmpty()) << c.what;
        }
    }
    // A file that cannot be opened throws db::Error rather than returning a status.
    EXPECT_THROW(readChestFile(QStringLiteral("/nonexistent/folder/plan.dri"), DriPlanFileMagic), db::Error);
    // The message names only the file, without its folders.
    EXPECT_EQ(damagedChestFileMessage(QStringLiteral("/x/y/Plan.dri")),
              QStringLiteral("Plan.dri is damaged. Cannot load this file."));
}
