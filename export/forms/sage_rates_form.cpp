/*
 * Builds and runs the rate mapping dialog. A grid pairs each Quelm rate label with a short edit
 * for its payroll code, and a zero-hours check box and OK and Cancel sit below it. ShowRates
 * copies RateCodes and OutputZeroHours into the controls before exec. SaveRates gathers the edits
 * and the check box and hands them to StoreRates. OK accepts only after that store succeeds.
 */
#include "export/forms/sage_rates_form.h"

#include "common/error.h"
#include "platform/ui/message_seam.h"
#include "platform/ui/qt/centre_on_screen.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm::exporting {

Tsageratesfrm::Tsageratesfrm(MessageSeam& messages, QWidget* owner)
    : QDialog(owner), messages_(messages) {
    setObjectName(QStringLiteral("sageratesfrm"));
    setWindowTitle(QStringLiteral("Sage Rates"));
    setFixedSize(203, 290);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(new QLabel(QStringLiteral("Quelm Rate"), GroupBox1), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Sage Rate"), GroupBox1), 0, 1);
    // Rates are numbered from 1 in labels and object names but stored from index 0. Rate 1 is
    // Rate1 and sagedt1, sits in grid row 1 below the headings in row 0, and lives at index 0.
    for (int rate = 1; rate <= kRateCount; ++rate) {
        const auto index = static_cast<std::size_t>(rate - 1);
        const QString name = QStringLiteral("Rate") + QString::number(rate);
        rateLabels_[index] = new QLabel(name, GroupBox1);
        rateLabels_[index]->setObjectName(name);
        rateEdits_[index] = new QLineEdit(GroupBox1);
        rateEdits_[index]->setObjectName(QStringLiteral("sagedt") + QString::number(rate));
        // The edit limits typing to kRateCodeLength characters, so codes already fit that length
        // when they reach SaveRates.
        rateEdits_[index]->setMaxLength(kRateCodeLength);
        rateEdits_[index]->setFixedWidth(40);
        grid->addWidget(rateLabels_[index], rate, 0);
        grid->addWidget(rateEdits_[index], rate, 1);
    }

    ZeroHrsChkBx = new QCheckBox(QStringLiteral("Ouput Zero Hours"), this);
    ZeroHrsChkBx->setObjectName(QStringLiteral("ZeroHrsChkBx"));
    BitBtn1 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("&Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &Tsageratesfrm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tsageratesfrm::BitBtn2Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(ZeroHrsChkBx);
    layout->addLayout(buttons);
}

int Tsageratesfrm::ShowRates() {
    for (std::size_t i = 0; i < rateEdits_.size(); ++i) {
        // Every showing overwrites the edits from the stored mapping, so text typed before a
        // Cancel does not carry over to the next showing.
        rateEdits_[i]->setText(RateCodes[i]);
    }
    ZeroHrsChkBx->setChecked(OutputZeroHours);
    centreOnScreen(*this);
    return exec();
}

void Tsageratesfrm::SaveRates() {
    std::array<QString, kRateCount> codes;
    for (std::size_t i = 0; i < rateEdits_.size(); ++i) {
        codes[i] = rateEdits_[i]->text();
    }
    // The codes and the check box state go in a single StoreRates call. An Error thrown there
    // propagates to BitBtn1Click, which keeps the dialog open.
    StoreRates(codes, ZeroHrsChkBx->isChecked());
}

void Tsageratesfrm::BitBtn1Click() {
    // A mapping that could not be written is not taken for saved: the dialog stays open.
    try {
        SaveRates();
    } catch (const Error& error) {
        messages_.error(error.text());
        return;
    }
    accept();
}

void Tsageratesfrm::BitBtn2Click() {
    reject();
}

}  // namespace quelm::exporting
