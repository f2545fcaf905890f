/*
 * Shows a modal, fixed-size list of errors in a read-only text view, with buttons to save the list
 * or close. setErrors keeps the given lines and fills the view. SaveBtnClick asks the MessageSeam
 * for a file name and writes the kept lines through saveErrorList, reporting any failure through
 * the same seam. Save closes the dialog with reject, Close with accept; ShowErrors builds, fills,
 * centres and runs it.
 */
#include "link/forms/error_messages_form.h"

#include "common/error.h"
#include "link/error_list_file.h"
#include "platform/ui/message_seam.h"
#include "platform/ui/qt/centre_on_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quelm::link {

TErrorMessagesFrm::TErrorMessagesFrm(MessageSeam& messages, QWidget* owner)
    : QDialog(owner), messages_(messages) {
    setObjectName(QStringLiteral("ErrorMessagesFrm"));
    setWindowTitle(QStringLiteral("Sage Errors"));
    setFixedSize(404, 378);

    auto* Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    auto* Label1 = new QLabel(
        QStringLiteral("The following errors have occured when passing hours to Sage"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);

    ErrorListMem = new QPlainTextEdit(this);
    ErrorListMem->setObjectName(QStringLiteral("ErrorListMem"));
    ErrorListMem->setReadOnly(true);
    // Without wrapping each error stays on one visual line; long ones scroll sideways.
    ErrorListMem->setLineWrapMode(QPlainTextEdit::NoWrap);
    ErrorListMem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    SaveBtn = new QPushButton(QStringLiteral("Save To File"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setDefault(true);
    connect(SaveBtn, &QPushButton::clicked, this, &TErrorMessagesFrm::SaveBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TErrorMessagesFrm::CloseBtnClick);

    auto* top = new QHBoxLayout;
    top->addWidget(Image, 0, Qt::AlignTop);
    top->addWidget(Label1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SaveBtn);
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ErrorListMem, 1);
    layout->addLayout(buttons);
}

void TErrorMessagesFrm::setErrors(const QStringList& errors) {
    errors_ = errors;
    ErrorListMem->clear();
    // Lines are joined by LF, so an empty list shows an empty view.
    ErrorListMem->setPlainText(errors.join(QLatin1Char('\n')));
}

void TErrorMessagesFrm::SaveBtnClick() {
    FileDialogRequest request;
    request.fileName = QStringLiteral("SageErrors");
    request.filter = QStringLiteral("TextFiles|*.txt");
    request.defaultExtension = QStringLiteral("txt");
    const QString path = messages_.saveFileName(request);
    // An empty name means the user chose no file: nothing is written, but the window still closes.
    if (!path.isEmpty()) {
        try {
            saveErrorList(path, errors_);
        } catch (const Error& error) {
            // The failure is reported, not rethrown, so the window closes in either case.
            messages_.error(error.text());
        }
    }
    // Saving or not, the button closes the window as Cancel does.
    reject();
}

void TErrorMessagesFrm::CloseBtnClick() {
    accept();
}

void ShowErrors(QWidget* owner, const QStringList& errors, MessageSeam& messages) {
    TErrorMessagesFrm form(messages, owner);
    form.setErrors(errors);
    centreOnScreen(form);
    form.exec();
}

}  // namespace quelm::link
