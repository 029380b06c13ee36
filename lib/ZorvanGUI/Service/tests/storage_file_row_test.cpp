// The storage file row: what a new row holds, copies that share nothing
// with their source, and the Qt registration the list models carry it by.
#include "Service/FileItemCache.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using ZORVAN::FileItemCache;

std::string ficRowText(const HVariant& v) { return v.toString() != nullptr ? v.toString() : "<none>"; }

TEST(StorageFileRow, ANewRowIsAnUnknownEntryOfTheFirstDayOf2000)
{
    const FileItemCache row;
    EXPECT_EQ(row.kind, FileItemCache::kOther);
    EXPECT_EQ(row.timestamp.year, 2000);
    EXPECT_EQ(row.timestamp.month, 1);
    EXPECT_EQ(row.timestamp.day, 1);
    EXPECT_EQ(row.timestamp.hour + row.timestamp.minute + row.timestamp.second, 0);
    EXPECT_FALSE(row.handle.isValid());
    EXPECT_EQ(row.handle.getIndex(), -1);
    for (const HVariant* t : {&row.displayName, &row.fileName, &row.comment, &row.timeText}) {
        EXPECT_EQ(ficRowText(*t), "");
    }
    EXPECT_EQ(row.attribute, 0);
    EXPECT_EQ(row.flag, 0);
    EXPECT_FALSE(row.isSelected);
    EXPECT_EQ(row.owner, nullptr);
    EXPECT_FALSE(row.isValid());
}

TEST(StorageFileRow, ACopySharesNothingWithItsSource)
{
    FileItemCache source;
    // The length counts the closing zero: eight characters make 9 here, and "Show" makes 5.
    source.fileName = HVariant("Show.qzf", 9);
    source.displayName = HVariant("Show", 5);
    source.comment = HVariant("Main hall", 10);
    source.kind = FileItemCache::kFile;
    source.handle = MMSFUNC::ListItemHandle(4, "Show.qzf");
    source.timestamp.year = 2026;

    FileItemCache copy(source);
    EXPECT_EQ(ficRowText(copy.fileName), "Show.qzf");
    EXPECT_EQ(copy.handle.getName(), "Show.qzf");
    EXPECT_EQ(copy.timestamp.year, 2026);
    // Changes the copy through three fields and then reads the source, so a shared buffer would
    // show up there.
    copy.fileName = HVariant("Other.qzf", 10);
    copy.comment = HVariant("", 1);
    copy.handle = MMSFUNC::ListItemHandle(7, "Other.qzf");
    EXPECT_EQ(ficRowText(source.fileName), "Show.qzf");
    EXPECT_EQ(ficRowText(source.comment), "Main hall");
    EXPECT_EQ(source.handle.getIndex(), 4);
    EXPECT_EQ(source.handle.getName(), "Show.qzf");

    FileItemCache assigned;
    assigned = source;
    // The other direction: now the source changes and the assigned row must keep its text.
    source.displayName = HVariant("Changed", 8);
    EXPECT_EQ(ficRowText(assigned.displayName), "Show");
    // Self-assignment must keep the text; an assignment that dropped its old text before copying
    // would lose it here.
    assigned = assigned;
    EXPECT_EQ(ficRowText(assigned.displayName), "Show");
}

TEST(StorageFileRow, RegisteredUnderItsOwnNamesAndCarriedInVariants)
{
    ZORVAN::registerStorageMetaTypes();
    // A repeated registration must leave the names and type ids intact.
    ZORVAN::registerStorageMetaTypes();
    EXPECT_EQ(QMetaType::type("ZORVAN::FileItemCache"), qMetaTypeId<FileItemCache>());
    EXPECT_EQ(QMetaType::type("ZORVAN::StorageInfo"), qMetaTypeId<ZORVAN::StorageInfo>());
    FileItemCache row;
    row.fileName = HVariant("Bank.qzp", 9);
    const QVariant v = QVariant::fromValue(row);
    // Emptied after wrapping, to show that the variant holds its own copy.
    row.fileName = HVariant("", 1);
    EXPECT_EQ(ficRowText(v.value<FileItemCache>().fileName), "Bank.qzp");
    // A variant of no row gives a new row.
    EXPECT_EQ(QVariant(5).value<FileItemCache>().kind, FileItemCache::kOther);
    // An invalid variant yields a default-built StorageInfo, whose status starts at 1, not 0.
    const ZORVAN::StorageInfo info = QVariant().value<ZORVAN::StorageInfo>();
    EXPECT_EQ(info.status, 1);
    EXPECT_EQ(info.flags, 0);
}

}  // namespace
