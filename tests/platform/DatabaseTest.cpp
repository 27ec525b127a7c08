/*
 * Exercises the SQLite wrapper on real files. The fixture gives its tests a fresh temporary
 * folder, an open connection and an empty table T, and failures are expected as SqlException
 * rather than as return values. Where locking matters, more connections are opened on the same
 * path, since a lock shows only between connections. The busy timeout override is shared by the
 * whole process, so a connection must read it after it is set and the fixture clears it after its
 * tests.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/Database.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

using quorlen_test::TempDir;

namespace {

// SQLite's result code for a lock that another connection still holds when the busy timeout has
// run out.
constexpr int kSqliteBusy = 5;

class DatabaseTest : public testing::Test {
protected:
    void SetUp() override
    {
        path_ = dir_.File(u"数据.db");   // a name outside ASCII goes to SQLite as UTF-8
        db_.Open(path_, true);
        db_.SetBusyTimeout(DatabaseBusyTimeout());
        db_.ExecDML("create table T(id integer primary key, n int, s blob);");
    }
    // Runs after a failed assertion too, so a shortened timeout does not reach the next test; 0
    // brings back the default.
    void TearDown() override { SetDatabaseBusyTimeoutForTest(0); }

    TempDir dir_;
    WString path_;
    SqlDatabase db_;
};

TEST_F(DatabaseTest, ExecuteQueryAndFields)
{
    EXPECT_TRUE(PathExistsOnDisk(path_));
    EXPECT_EQ(db_.ExecDML("insert into T (n, s) values (7, 'a'), (NULL, NULL), (-3, 'b');"), 3);
    EXPECT_EQ(db_.LastRowId(), 3);
    // Row 3 matches by n = -3 and row 2 by its NULL, so two rows change and the 7 stays.
    EXPECT_EQ(db_.ExecDML("update T set n = 1 where n < 0 or n is null;"), 2);
    EXPECT_EQ(db_.ExecScalar("select count(*) from T;"), 3);
    EXPECT_EQ(db_.ExecScalar("select max(n) from T where id > 100;"), 0);   // NULL reads as 0
    // An aggregate over no rows still yields one row, holding NULL, while a plain select yields no
    // row at all, and that throws.
    EXPECT_THROW(db_.ExecScalar("select n from T where id > 100;"), SqlException);

    db_.ExecDML("insert into T (id, n, s) values (9, NULL, NULL);");
    SqlQuery q = db_.ExecQuery("select * from T where id = 9;");
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.NumFields(), 3);
    EXPECT_EQ(q.FieldIndex("s"), 2);
    EXPECT_THROW(q.FieldIndex("missing"), SqlException);
    EXPECT_EQ(q.FieldType(q.FieldIndex("n")), SqlType::Null);
    EXPECT_EQ(q.GetIntField("n"), 0);
    // The fallback replaces a NULL, not a failed read: past the last row the same call throws.
    EXPECT_EQ(q.GetIntField("n", 42), 42);
    EXPECT_EQ(q.GetTextField("s"), "");
    EXPECT_EQ(q.FieldType(0), SqlType::Integer);
    q.NextRow();
    EXPECT_TRUE(q.Eof());
    EXPECT_THROW(q.GetIntField(0), SqlException);

    int rows = 0;
    for (SqlQuery all = db_.ExecQuery("select id from T order by id;"); !all.Eof(); all.NextRow()) ++rows;
    // Ids 1 to 3 from the first insert, and 9.
    EXPECT_EQ(rows, 4);
}

TEST_F(DatabaseTest, TextKeepsRawBytesThroughQuoting)
{
    // Bytes that are no valid UTF-8, and a quote, survive %Q and come back unchanged.
    const std::string raw = "\x02\xFE\xFF\x80\xC3'\x7F end";
    // %Q adds the outer quotes and doubles the one inside. The argument is a C string, so raw must
    // hold no zero byte or the rest would be lost.
    db_.ExecDML(SqlFormat("insert into T (id, s) values (%d, %Q);", 1, raw.c_str()));
    SqlQuery q = db_.ExecQuery("select s from T where id = 1;");
    EXPECT_EQ(q.FieldType(0), SqlType::Text);
    EXPECT_EQ(q.GetTextField(0), raw);
}

TEST(SqlFormatTest, ArgumentsOfTheirCTypes)
{
    EXPECT_EQ(SqlFormat("%lu", static_cast<unsigned long>(4294967295u)), "4294967295");
    EXPECT_EQ(SqlFormat("%d", INT_MIN), "-2147483648");
    EXPECT_EQ(SqlFormat("v = %Q;", "it's"), "v = 'it''s';");
    // A null pointer becomes the bare SQL keyword without quotes, not the text 'NULL'.
    EXPECT_EQ(SqlFormat("v = %Q;", static_cast<const char*>(nullptr)), "v = NULL;");
}

TEST_F(DatabaseTest, FailuresThrow)
{
    EXPECT_THROW(db_.ExecDML("insert into Missing values (1);"), SqlException);
    EXPECT_THROW(db_.ExecQuery("select * from"), SqlException);
    SqlDatabase other;
    EXPECT_THROW(other.Open(dir_.File(u"absent.db"), false), SqlException);   // no create
    EXPECT_FALSE(PathExistsOnDisk(dir_.File(u"absent.db")));
    EXPECT_THROW(other.Open(dir_.File(u"no/folder/x.db"), true), SqlException);
    EXPECT_THROW(other.ExecDML("select 1;"), SqlException);                     // not open

    // A file that is no database fails at its first statement.
    const WString junk = dir_.File(u"junk.db");
    quorlen_test::WriteFileBytes(NativePath(junk), std::string(4096, 'j'));
    // Opening succeeds because SQLite reads the file header only when a statement needs it.
    other.Open(junk, false);
    EXPECT_THROW(other.ExecScalar("select count(*) from sqlite_master;"), SqlException);
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted)
{
    {
        // The inner block matters: the rollback comes from the destructor at its closing brace,
        // before the count is taken.
        SqlTransaction tx(db_, SqlTransaction::Immediate);
        db_.ExecDML("insert into T (n) values (1);");
    }
    EXPECT_EQ(db_.ExecScalar("select count(*) from T;"), 0);
    {
        SqlTransaction tx(db_, SqlTransaction::Immediate);
        db_.ExecDML("insert into T (n) values (1);");
        tx.Commit();
    }
    EXPECT_EQ(db_.ExecScalar("select count(*) from T;"), 1);
}

TEST_F(DatabaseTest, LockedFileTimesOutWithBusy)
{
    SqlDatabase holder;
    holder.Open(path_, false);
    holder.ExecDML("BEGIN EXCLUSIVE;");

    // Must come before SetBusyTimeout below, which hands the value over once. With 30 ms the
    // refused calls return quickly instead of waiting for a minute.
    SetDatabaseBusyTimeoutForTest(30);
    SqlDatabase second;
    second.Open(path_, false);
    second.SetBusyTimeout(DatabaseBusyTimeout());
    try {
        second.ExecDML("insert into T (n) values (1);");
        ADD_FAILURE() << "a locked file must not take a write";
    } catch (const SqlException& e) {
        EXPECT_EQ(e.Code(), kSqliteBusy);
    }
    EXPECT_THROW(second.ExecQuery("select * from T;"), SqlException);   // not even a read
    holder.ExecDML("ROLLBACK;");
    // The same connection works again once the lock is gone, and its refused insert left no row.
    EXPECT_EQ(second.ExecScalar("select count(*) from T;"), 0);

    SetDatabaseBusyTimeoutForTest(0);
    EXPECT_EQ(DatabaseBusyTimeout(), 60000);
}

}   // namespace
