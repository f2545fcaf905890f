#include "tests/platform/payroll_store/store_fixture.h"

#include "platform/payroll_store/company_store.h"

#include <QFile>
#include <QTemporaryDir>

namespace quelm::payroll::testing {

CompanyData sampleCompany() {
    CompanyData company;
    company.users = {{QString::fromLatin1(kUser), QString::fromLatin1(kPassword)}};
    company.employees = {
        {1,
         QStringLiteral("100"),
         QStringLiteral("Ann"),
         QStringLiteral("Lee"),
         QStringLiteral("A"),
         {{101, 10.0, 10.0, 0.0}, {102, 15.0, 16.0, 1.5}}},
        {2,
         QStringLiteral("101"),
         QStringLiteral("Ben"),
         QStringLiteral("Ode"),
         QStringLiteral("B"),
         {{101, 11.0, 11.0, 0.0}}},
        {7,
         QStringLiteral("AB12"),
         QStringLiteral("Cat"),
         QStringLiteral("Ma"),
         QStringLiteral("C"),
         {}},
        {9,
         QStringLiteral("103"),
         QStringLiteral("Dan"),
         QStringLiteral("Roe"),
         QStringLiteral("DR"),
         {{101, 9.5, 9.5, 0.0}, {103, 20.0, 21.0, 2.0}, {104, 5.0, 5.0, 0.0}}},
    };
    return company;
}

CompanyData sampleAsStored() {
    CompanyData company = sampleCompany();
    for (UserData& user : company.users) {
        user.password.clear();
    }
    return company;
}

namespace {

const QString& templateStore() {
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("template.mdb"));
        createCompanyStore(file, sampleCompany());
        return file;
    }();
    return path;
}

}  // namespace

void StoreTest::SetUp() {
    TempFolderTest::SetUp();
    ASSERT_TRUE(QFile::copy(templateStore(), storePath()));
}

std::shared_ptr<IConnection> StoreTest::connect(const ConnectionFactory& factory) {
    std::shared_ptr<IConnection> connection = factory();
    const Status status = connection->ConnectToDatabase(storePath(), QString::fromLatin1(kUser),
                                                        QString::fromLatin1(kPassword));
    EXPECT_EQ(status, kOk) << lastError(*connection).toStdString();
    return connection;
}

std::shared_ptr<IEmployee> cursorOf(IConnection& connection) {
    std::shared_ptr<IEmployee> cursor;
    EXPECT_EQ(connection.GetEmployee(&cursor), kOk) << lastError(connection).toStdString();
    return cursor;
}

std::shared_ptr<IEmployeePayment> paymentsAt(IEmployee& cursor, std::int32_t index) {
    std::shared_ptr<IEmployeePayment> payments;
    EXPECT_EQ(cursor.MoveTo(index), kOk);
    EXPECT_EQ(cursor.GetPayment(&payments), kOk);
    return payments;
}

QString lastError(IConnection& connection) {
    std::shared_ptr<ILastError> lastError;
    std::int32_t code = 0;
    QString text;
    if (failed(connection.GetLastError(&lastError)) || failed(lastError->get_Code(&code)) ||
        failed(lastError->get_Text(&text))) {
        return QStringLiteral("(no last error)");
    }
    return QStringLiteral("%1: %2").arg(code).arg(text);
}

CompanyData StoreTest::stored() const {
    return readCompanyStore(storePath());
}

}  // namespace quelm::payroll::testing
