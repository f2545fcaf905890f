// The built export library driven as the Quelm main program drives it: loaded by bare name,
// DoPayroll called with the data folder as a long string, the dialog answered as a user would;
// the export hands its file to the built link library, which posts it into the payroll company.

#include "common/export_abi.h"
#include "export/pay_periods.h"
#include "platform/library/deliverable_library.h"
#include "tests/export/payroll_data_fixture.h"
#include "tests/support/modal_window_closer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace quelm::exporting {
namespace {

using testing::GroupSpec;

class OstrumExportTest : public testing::PayrollDataTest {
protected:
    void SetUp() override {
        PayrollDataTest::SetUp();
        makeYears({2023, 2024});
        makeGroups({{1, "Hourly", PayPeriodKind::Weekly, 0, {2023, 4, 3}},
                    {2, "Office", PayPeriodKind::MonthlyOnDate, 20, {2024, 1, 20}}});
        makeEmployees();
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
        setIniValue(QStringLiteral("Dir"), path(QStringLiteral("out")));
        setIniValue(QStringLiteral("PerNum"), QStringLiteral("2"));

        installPayrollCompany(QStringLiteral("export_company"));
    }
};

TEST_F(OstrumExportTest, DoPayrollExportsThePeriodAndTheLinkPostsIt) {
    const DeliverableLibrary library(QStringLiteral("Ostrum"));
    ASSERT_NE(library.handle(), 0u) << library.lastError().toStdString();
    auto doPayroll = reinterpret_cast<TextEntryPoint>(library.entryPoint("DoPayroll"));
    ASSERT_NE(doPayroll, nullptr);

    // The user checks the period the dialog offers and presses OK.
    int periodShown = 0;
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->objectName() == QLatin1String("PayrollSel")) {
            periodShown = modal->findChild<QSpinBox*>(QStringLiteral("PerNumEdit"))->value();
            modal->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            user.stop();
        }
    });
    user.start();
    const quelm::testing::ModalWindowCloser closer;
    const LongStringArgument argument(QFile::encodeName(folder()));
    doPayroll(argument.pointer());

    EXPECT_EQ(periodShown, 2);
    EXPECT_EQ(readFile(path(QStringLiteral("out/APAY.TXT"))),
              "1001,1,008.00\r\n1001,2,002.00\r\n1002,1,007.50\r\n");
    EXPECT_EQ(closer.seen(), (QStringList{"box: Payroll Export File Created",
                                          "box: Payroll Export to Sage Complete"}));
    EXPECT_EQ(paymentHours(), (QList<QList<double>>{{8, 2}, {7.5}, {1}}));
    EXPECT_EQ(iniValue(QStringLiteral("PerNum")), QLatin1String("2"));
}

TEST_F(OstrumExportTest, OnlyDoPayrollLeavesTheLibrary) {
    const DeliverableLibrary library(QStringLiteral("Ostrum"));
    ASSERT_NE(library.handle(), 0u);
    EXPECT_NE(library.entryPoint("DoPayroll"), nullptr);
    for (const char* hidden : {"ApplyDateFormats", "_ZN5quelm15ApplyDateFormatsEv"}) {
        EXPECT_EQ(library.entryPoint(hidden), nullptr) << hidden;
    }
}

}  // namespace
}  // namespace quelm::exporting
