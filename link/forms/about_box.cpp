/*
 * Builds the fixed-size about dialog: a raised white panel holding the product picture beside bold
 * name and version labels and a caption, with an OK button below that accepts. The constructor
 * lays everything out and then calls FormCreate, which adds the payroll version to the name label.
 * showAboutBox runs the dialog modally, centred on the screen.
 */
#include "link/forms/about_box.h"

#include "common/product_version.h"
#include "link/forms/product_picture.h"
#include "link/payroll_version.h"
#include "platform/ui/qt/centre_on_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelm::link {

namespace {

QLabel* boldLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // The label's own font is copied and made bold, so size and family follow the label.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Vantrel"));
    setFixedSize(338, 164);

    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    // Autofill paints the panel in the palette's white window colour, on which black text is
    // drawn.
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    Panel1->setPalette(white);

    auto* ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(productPicture(64));
    ProgramIcon->setFixedSize(64, 64);
    // Scaled contents fit the picture to the fixed 64 by 64 label.
    ProgramIcon->setScaledContents(true);

    ProductName = boldLabel(QStringLiteral("Vantrel"), QStringLiteral("ProductName"), Panel1);
    // The caption's words are the form's; the number is the product's, as --version prints it.
    auto* Version = boldLabel(QStringLiteral("Version ") + QString::fromLatin1(productVersion()),
                              QStringLiteral("Version"), Panel1);
    auto* Copyright = new QLabel(
        QStringLiteral("Passes Quelm hours to the payroll.\nAll rights reserved."), Panel1);
    Copyright->setObjectName(QStringLiteral("Copyright"));

    auto* texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addWidget(Version);
    texts->addStretch();
    texts->addWidget(Copyright);
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->addWidget(ProgramIcon, 0, Qt::AlignTop);
    panelLayout->addLayout(texts, 1);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Panel1, 1);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);

    // Must run after ProductName is built, since it extends that label's text: "Vantrel" becomes
    // "Vantrel V" followed by kPayrollVersion.
    FormCreate();
}

void TAboutBox::FormCreate() {
    ProductName->setText(ProductName->text() + QStringLiteral(" V") +
                         QString::number(kPayrollVersion));
}

void showAboutBox(QWidget* owner) {
    // exec blocks until the box is closed; the box lives on the stack and is destroyed on return.
    TAboutBox box(owner);
    centreOnScreen(box);
    box.exec();
}

}  // namespace quelm::link
