/*
 * Carries the seam's requests out in Qt: message boxes built from the seam's button flags through
 * one table, file dialogs built from a request, folder choice, and event processing. Each box or
 * dialog is modal and parented to the stored window when one is set. An empty caption falls back
 * to the application's name, or to a fixed name when that is empty too.
 */
#include "platform/ui/qt/qt_message_seam.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <array>
#include <utility>

namespace quelm {

namespace {

// Buttons are added and looked up in this table's order. Each flag maps to exactly one standard
// button, so a clicked standard button maps back to exactly one seam button.
constexpr std::array<std::pair<MessageButton, QMessageBox::StandardButton>, 7> kButtons = {{
    {MessageButton::Ok, QMessageBox::Ok},
    {MessageButton::Cancel, QMessageBox::Cancel},
    {MessageButton::Yes, QMessageBox::Yes},
    {MessageButton::No, QMessageBox::No},
    {MessageButton::Retry, QMessageBox::Retry},
    {MessageButton::Abort, QMessageBox::Abort},
    {MessageButton::Ignore, QMessageBox::Ignore},
}};

QMessageBox::Icon iconFor(MessageKind kind) {
    switch (kind) {
        case MessageKind::Error:
            return QMessageBox::Critical;
        case MessageKind::Information:
            return QMessageBox::Information;
        case MessageKind::Warning:
            return QMessageBox::Warning;
        case MessageKind::Question:
            return QMessageBox::Question;
        // Plain shows no icon, as does any value the switch does not list.
        case MessageKind::Plain:
            break;
    }
    return QMessageBox::NoIcon;
}

QString captionFor(const Message& message) {
    if (!message.caption.isEmpty()) {
        return message.caption;
    }
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Quelm") : name;
}

}  // namespace

QString qtNameFilter(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read two at a time and a trailing odd part is dropped: "Text|*.txt;*.log|All|*"
    // becomes "Text (*.txt *.log);;All (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append(QStringLiteral("%1 (%2)").arg(parts[i], patterns));
    }
    return filters.join(QLatin1String(";;"));
}

MessageButton QtMessageSeam::show(const Message& message) {
    // Carriage returns break lines in the system's texts.
    QString text = message.text;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(iconFor(message.kind), captionFor(message), text, QMessageBox::NoButton,
                    parent_);
    for (const auto& [ours, theirs] : kButtons) {
        if (message.buttons.testFlag(ours)) {
            QPushButton* button = box.addButton(theirs);
            // A default that is not among the flagged buttons adds nothing, and the box then picks
            // its own default.
            if (ours == message.defaultButton) {
                box.setDefaultButton(button);
            }
        }
    }
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& [ours, theirs] : kButtons) {
        if (theirs == clicked) {
            return ours;
        }
    }
    // Closed by Escape or the title bar: the box's cancel button, if any, else its default.
    return message.buttons.testFlag(MessageButton::Cancel) ? MessageButton::Cancel
                                                           : message.defaultButton;
}

QString QtMessageSeam::openFileName(const FileDialogRequest& request) {
    QFileDialog dialog(parent_, request.title, request.directory, qtNameFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Without mustExist, the dialog also accepts the name of a file that does not exist yet.
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
    // The first selected file, or an empty text on cancel, as the seam's callers expect.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString QtMessageSeam::saveFileName(const FileDialogRequest& request) {
    QFileDialog dialog(parent_, request.title, request.directory, qtNameFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog adds this suffix when the typed name has none.
    dialog.setDefaultSuffix(request.defaultExtension);
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString QtMessageSeam::folderName(const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent_, title, start);
}

void QtMessageSeam::processPendingMessages() {
    QApplication::processEvents();
}

}  // namespace quelm
