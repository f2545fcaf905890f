/*
 * Tests the company JSON form and the building of company stores, both in-process. companyJson and
 * parseCompanyJson must round-trip, and any fault in a form is reported with the path of the bad
 * field. createCompanyStore and createCompanyStoreFromJson are then checked against the StoreTest
 * fixture, whose storePath already holds the sample company. These checks cover replacing only
 * when forced or not in use, copying permissions, and removing both a failed create's files and
 * the leftovers of killed creates.
 */
#include "common/error.h"
#include "platform/payroll_store/company_json.h"
#include "platform/payroll_store/company_store.h"
#include "tests/platform/payroll_store/store_fixture.h"
#include "tests/support/error_text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <sys/file.h>
#include <sys/stat.h>

namespace quelm::payroll::testing {
namespace {

using quelm::testing::errorTextOf;

TEST(CompanyJsonTest, TheFormReadsBackAsWritten) {
    CompanyData company = sampleAsStored();
    for (UserData& user : company.users) {
        user.password = QStringLiteral("x");
    }
    // Passwords are never written, so they are put back before comparing.
    QByteArray json = companyJson(company);
    EXPECT_FALSE(json.contains("password"));
    // This relies on companyJson writing the pair as "name": "MANAGER" with a space after the
    // colon; any other spacing leaves json unchanged and the comparison fails.
    json.replace("\"name\": \"MANAGER\"", "\"name\": \"MANAGER\", \"password\": \"x\"");
    EXPECT_EQ(parseCompanyJson(json), company);
}

// Each case breaks one thing in an otherwise valid form, and the message must name the fault's
// place, such as employees[0].payments[0].hours.
TEST(CompanyJsonTest, FaultsAreNamedByTheirPlace) {
    const QByteArray user = R"({"name":"M","password":"p"})";
    const QByteArray line = R"({"reference":101,"default_rate":1,"rate":1,"hours":0})";
    // The reference is spliced in as raw text, so it can be a string, a fraction or out of range;
    // rest appends extra fields.
    const auto employee = [&](const QByteArray& reference, const QByteArray& rest = "") {
        return "{\"reference\":" + reference +
               R"(,"works_number":"1","forename":"A","surname":"B","initials":"C","payments":[)" +
               line + "]" + rest + "}";
    };
    const auto company = [&](const QByteArray& employees) {
        return "{\"users\":[" + user + "],\"employees\":[" + employees + "]}";
    };
    const struct {
        QByteArray json;
        const char* failure;
    } cases[] = {
        {"{\"users\": [\n  {\"name\": \"M\",,}]}",
         "bad JSON at line 2, column 17: unterminated object"},
        {"[]", "the company must be a JSON object"},
        {R"({"users":[]})", "users: at least one user is needed to open the company"},
        {"{\"users\":[" + user + "]}", "employees: missing"},
        {"{\"users\":[" + user + "],\"employees\":{}}", "employees: must be an array"},
        {"{\"users\":[{\"name\":\"M\"}],\"employees\":[]}", "users[0].password: missing"},
        {R"({"users":[{"name":"M","password":"p"},{"name":"m","password":"q"}],"employees":[]})",
         "users[1].name: m is already the name of users[0]"},
        {company(employee("1") + "," + employee("2") + ",3"), "employees[2]: must be an object"},
        {company(employee("1") + "," + employee("\"2\"")),
         "employees[1].reference: must be a number"},
        {company(employee("1.5")),
         "employees[0].reference: must be a whole number from -2147483648 to 2147483647"},
        {company(employee("2147483648")),
         "employees[0].reference: must be a whole number from -2147483648 to 2147483647"},
        {company(employee("1") + "," + employee("2") + "," + employee("1")),
         "employees[2].reference: 1 is already the reference of employees[0]"},
        {company(employee("1", ",\"note\":1")), "employees[0].note: unknown field"},
        {company(R"({"reference":1,"forename":"A","surname":"B","initials":"C","payments":[]})"),
         "employees[0].works_number: missing"},
        {company(R"({"reference":1,"works_number":1,"forename":"A","surname":"B",)"
                 R"("initials":"C","payments":[]})"),
         "employees[0].works_number: must be a string"},
        {company(R"({"reference":1,"works_number":"1","forename":"A","surname":"B",)"
                 R"("initials":"C","payments":[{"reference":5,"default_rate":"x","rate":1,)"
                 R"("hours":0}]})"),
         "employees[0].payments[0].default_rate: must be a number"},
        {company(R"({"reference":1,"works_number":"1","forename":"A","surname":"B",)"
                 R"("initials":"C","payments":[{"reference":5,"default_rate":1,"rate":1}]})"),
         "employees[0].payments[0].hours: missing"},
        // Qt's reader keeps the last of a repeated name: the first would be lost unseen.
        {"{\"users\":[" + user + "],\"employees\":[],\n \"users\":[]}",
         "bad JSON at line 2, column 2: the name \"users\" stands twice in one object"},
        {company(R"({"reference":1,"works_number":"1","works_number":"2","forename":"A",)"
                 R"("surname":"B","initials":"C","payments":[]})"),
         "bad JSON at line 1, column 87: the name \"works_number\" stands twice in one object"},
        {company(R"({"reference":1,"works_number":"1","forename":"A","surname":"B",)"
                 R"("initials":"C","payments":[],"pay\u006dents":[]})"),
         "bad JSON at line 1, column 145: the name \"payments\" stands twice in one object"},
        {company(R"({"reference":1,"works_number":"A\ud800","forename":"A","surname":"B",)"
                 R"("initials":"C","payments":[]})"),
         "employees[0].works_number: holds half of a UTF-16 surrogate pair"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.json.toStdString());
        // errorTextOf runs the parse and returns the message of what it throws; the parse result
        // itself is discarded.
        EXPECT_EQ(errorTextOf([&] { parseCompanyJson(test.json); }),
                  QString::fromUtf8(test.failure));
    }
}

TEST(CompanyJsonTest, RepeatedWorksNumbersAndPaymentReferencesAreAllowed) {
    // Only employee references must be unique; works numbers and payment references may repeat,
    // references may be negative, and a password may be empty.
    const QByteArray json = R"({"users":[{"name":"M","password":""}],"employees":[
        {"reference":1,"works_number":"7","forename":"","surname":"","initials":"","payments":[
            {"reference":5,"default_rate":1,"rate":1,"hours":0},
            {"reference":5,"default_rate":2,"rate":2,"hours":0}]},
        {"reference":-3,"works_number":"7","forename":"","surname":"","initials":"",
         "payments":[]}]})";
    const CompanyData company = parseCompanyJson(json);
    ASSERT_EQ(company.employees.size(), 2u);
    EXPECT_EQ(company.employees[1].reference, -3);
}

using CompanyFileTest = StoreTest;

TEST_F(CompanyFileTest, ACompanyMadeFromTheFormReadsBackInItWithoutPasswords) {
    const QByteArray form =
        R"({"users":[{"name":"M","password":"p"}],"employees":[{"reference":4,)"
        R"("works_number":"9","forename":"Al","surname":"Bo","initials":"AB","payments":[)"
        R"({"reference":3,"default_rate":1.5,"rate":2,"hours":7.25}]}]})";
    createCompanyStoreFromJson(path(QStringLiteral("form.mdb")), form, false,
                               quelm::testing::kTestHashIterations);
    // The store is read back as JSON and compared after parsing, with the password removed from
    // the form it was made from.
    EXPECT_EQ(QJsonDocument::fromJson(companyStoreJson(path(QStringLiteral("form.mdb")))),
              QJsonDocument::fromJson(QByteArray(form).replace(R"(,"password":"p")", "")));
}

TEST_F(CompanyFileTest, AnExistingFileIsReplacedOnlyWhenAsked) {
    CompanyData smaller = sampleCompany();
    smaller.employees.resize(1);
    // Called without the force argument, the create is refused with "already exists", and the
    // stored company is unchanged.
    EXPECT_EQ(errorTextOf([&] { createCompanyStore(storePath(), smaller); }),
              storePath() + QStringLiteral(" already exists"))
        << "replaced without being asked";
    EXPECT_EQ(stored(), sampleAsStored());

    // With force set to true, the replacement holds only the one remaining employee.
    createCompanyStore(storePath(), smaller, true, quelm::testing::kTestHashIterations);
    CompanyData expected = sampleAsStored();
    expected.employees.resize(1);
    EXPECT_EQ(stored(), expected);
}

// A company shared with a group stays shared when replaced; a new one is its maker's alone.
TEST_F(CompanyFileTest, AReplacedCompanyKeepsTheGroupPermissionsOfTheOneItReplaces) {
    const auto modeOf = [](const QString& file) {
        struct stat status {};
        ::stat(QFile::encodeName(file).constData(), &status);
        return status.st_mode & 07777;
    };
    // Sets the store to 0660 before the umask is narrowed, so keeping 0660 after the replace shows
    // the mode is taken from the old file.
    ASSERT_EQ(::chmod(QFile::encodeName(storePath()).constData(), 0660), 0);
    const mode_t saved = ::umask(077);
    createCompanyStore(storePath(), sampleCompany(), true, quelm::testing::kTestHashIterations);
    createCompanyStore(path(QStringLiteral("new.mdb")), sampleCompany(), false,
                       quelm::testing::kTestHashIterations);
    ::umask(saved);
    EXPECT_EQ(modeOf(storePath()), 0660u);
    // A brand-new file gets only what the 077 umask leaves.
    EXPECT_EQ(modeOf(path(QStringLiteral("new.mdb"))), 0600u);
}

TEST_F(CompanyFileTest, ACompanyInUseIsNotReplaced) {
    // An open connection holds the store, and a forced replace is refused even though it comes
    // from this same program.
    const std::shared_ptr<IConnection> connection = connect();
    EXPECT_EQ(errorTextOf([&] {
                  createCompanyStore(storePath(), CompanyData{sampleCompany().users, {}}, true,
                                     quelm::testing::kTestHashIterations);
              }),
              storePath() + QStringLiteral(" is open in another program"))
        << "replaced a company in use";
    EXPECT_EQ(stored(), sampleAsStored());
}

TEST_F(CompanyFileTest, AFailedCreateLeavesNothingBehind) {
    CompanyData repeated = sampleCompany();
    // Gives employees[3] the reference of employees[0]; this needs the sample company to have at
    // least four employees.
    repeated.employees[3].reference = repeated.employees[0].reference;
    const QString target = path(QStringLiteral("new.mdb"));
    EXPECT_THROW(createCompanyStore(target, repeated, false, quelm::testing::kTestHashIterations),
                 Error);
    // Only the fixture's own store is left: neither new.mdb nor any hidden temporary for it.
    EXPECT_EQ(QDir(root()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("payroll.mdb")});
}

// A killed create leaves its temporary company and SQLite's sidecars of it, with hashes and names.
TEST_F(CompanyFileTest, ACreateRemovesWhatAKilledCreateLeftButNotACreateInProgress) {
    const QStringList stale{".new.mdb.AbC123", ".new.mdb.AbC123-wal", ".new.mdb.AbC123-shm",
                            ".new.mdb.xyz789"};
    // Live12 is locked below as a create still in progress. The other names belong to a different
    // target or have a suffix other than -wal or -shm.
    const QStringList kept{".new.mdb.Live12", ".other.mdb.AbC123", ".new.mdb.AbC123.txt"};
    for (const QString& name : stale + kept) {
        writeFile(name, "hashes and names");
    }
    QFile inProgress(path(QStringLiteral(".new.mdb.Live12")));
    ASSERT_TRUE(inProgress.open(QIODevice::ReadOnly));
    // LOCK_NB makes the test fail at once instead of blocking; the lock lasts until inProgress is
    // closed at the end of the test.
    ASSERT_EQ(::flock(inProgress.handle(), LOCK_EX | LOCK_NB), 0);

    createCompanyStore(path(QStringLiteral("new.mdb")), sampleCompany(), false,
                       quelm::testing::kTestHashIterations);
    // Every stale temporary is removed, including xyz789, which has no sidecars.
    for (const QString& name : stale) {
        EXPECT_FALSE(QFile::exists(path(name))) << name.toStdString();
    }
    for (const QString& name : kept) {
        EXPECT_TRUE(QFile::exists(path(name))) << name.toStdString();
    }
}

}  // namespace
}  // namespace quelm::payroll::testing
